#pragma once
// Test support: a writer of MVS streams made from the format's description (not from the
// decoder): an MSB-first bit writer, the variable-length codes, the block run header, Huffman AC
// codes of the standard JPEG AC luminance table (its canonical codes derived here), and the three
// update messages.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace halvane::test {

class MVSBitWriter {
public:
    // The low n bits of the value, most significant first.
    void put(uint32_t value, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            putBit((value >> i) & 1);
    }
    void putBit(uint32_t bit)
    {
        if (bits_ % 8 == 0) bytes_.push_back(0);
        if (bit) bytes_.back() |= static_cast<uint8_t>(0x80 >> (bits_ % 8));
        ++bits_;
    }
    // L - 1 ones and the terminating zero.
    void unary(int length)
    {
        for (int i = 1; i < length; ++i)
            putBit(1);
        putBit(0);
    }
    int64_t bitCount() const { return bits_; }
    // The bytes, the last one padded with zero bits.
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int64_t bits_ = 0;
};

// Frequency index of each zigzag position, walked here from the zigzag's own rule.
inline int mvsTestFrequency(int k)
{
    int v = 0, u = 0;
    for (int i = 0; i < k; ++i) {
        if ((u + v) % 2 == 0) {
            if (u == 7) ++v; else if (v == 0) ++u; else { ++u; --v; }
        } else {
            if (v == 7) ++u; else if (u == 0) ++v; else { --u; ++v; }
        }
    }
    return v * 8 + u;
}

// The magnitude above `base` and the sign as the d bits of a code.
inline uint32_t mvsTestD(int value, int base)
{
    return static_cast<uint32_t>(((std::abs(value) - base) << 1) | (value < 0 ? 1 : 0));
}

inline void putExpandDC(MVSBitWriter& w, int value)
{
    int m = std::abs(value);
    if (m <= 1) {
        w.unary(1);
        w.putBit(m);
        if (m) w.putBit(value < 0);
    } else if (m <= 3) {
        w.unary(2);
        w.put(mvsTestD(value, 2), 2);
    } else if (m <= 7) {
        w.unary(3);
        w.put(mvsTestD(value, 4), 3);
    } else {
        int length = (m + 24) / 8;
        w.unary(length);
        w.put(mvsTestD(value, 8 * length - 24), 4);
    }
}

// Magnitudes 2..249 (positions 1..5).
inline void putLowMagnitude(MVSBitWriter& w, int value)
{
    int m = std::abs(value);
    if (m <= 17) {
        int length = (m + 2) / 4;
        w.unary(length);
        w.put(mvsTestD(value, 4 * length - 2), 3);
    } else {
        int length = (m + 22) / 8;
        w.unary(length);
        w.put(mvsTestD(value, 8 * length - 22), 4);
    }
}

// Magnitudes 2..143 (positions 6..63).
inline void putHighMagnitude(MVSBitWriter& w, int value)
{
    int m = std::abs(value);
    if (m <= 3) {
        w.unary(1);
        w.put(mvsTestD(value, 2), 2);
    } else if (m <= 7) {
        w.unary(2);
        w.put(mvsTestD(value, 4), 3);
    } else {
        int length = (m + 16) / 8;
        w.unary(length);
        w.put(mvsTestD(value, 8 * length - 16), 4);
    }
}

inline void putRunHeader(MVSBitWriter& w, int type, int64_t blocks)
{
    w.put(static_cast<uint32_t>(type), 3);
    if (blocks == 1) {
        w.putBit(0);
        return;
    }
    w.putBit(1);
    if (blocks <= 16) {
        w.put(static_cast<uint32_t>(blocks - 2), 4);
        return;
    }
    w.put(15, 4);
    int64_t number = blocks - 17;
    if (number < 128) {
        w.put(static_cast<uint32_t>(number), 8);
    } else if (number < 128 * 128) {
        w.put(static_cast<uint32_t>((number & 127) | 128), 8);
        w.put(static_cast<uint32_t>(number >> 7), 8);
    } else {
        w.put(static_cast<uint32_t>((number & 127) | 128), 8);
        w.put(static_cast<uint32_t>(((number >> 7) & 127) | 128), 8);
        w.put(static_cast<uint32_t>(number >> 14), 8);
    }
}

// Canonical codes of JPEG's table K.5 (AC luminance), by symbol: (code, length).
inline const std::vector<std::pair<uint32_t, int>>& mvsTestACCodes()
{
    static const std::vector<std::pair<uint32_t, int>> codes = [] {
        const int counts[17] = {0, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125};
        // Symbols in code order: 0x01 0x02 0x03 0x00 0x04 0x11 ... as the table lists them.
        const uint8_t symbols[162] = {
            0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
            0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0,
            0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28,
            0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
            0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
            0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
            0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
            0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5,
            0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
            0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
            0xf9, 0xfa};
        std::vector<std::pair<uint32_t, int>> out(256, {0, 0});
        uint32_t code = 0;
        int next = 0;
        for (int length = 1; length <= 16; ++length) {
            for (int i = 0; i < counts[length]; ++i)
                out[symbols[next++]] = {code++, length};
            code <<= 1;
        }
        return out;
    }();
    return codes;
}

inline void putACSymbol(MVSBitWriter& w, int symbol)
{
    const auto& code = mvsTestACCodes()[static_cast<size_t>(symbol)];
    w.put(code.first, code.second);
}

// Huffman AC coefficients: (zero run before it, value) pairs; a run of 16 or more is sent as
// ZRL symbols; `endOfBlock` adds EOB.
inline void putHuffmanAC(MVSBitWriter& w, const std::vector<std::pair<int, int>>& coefficients, bool endOfBlock)
{
    for (auto [run, value] : coefficients) {
        while (run >= 16) {
            putACSymbol(w, 0xF0);
            run -= 16;
        }
        int m = std::abs(value), size = 0;
        while ((1 << size) <= m)
            ++size;
        putACSymbol(w, (run << 4) | size);
        w.put(static_cast<uint32_t>(value > 0 ? value : value + (1 << size) - 1), size);
    }
    if (endOfBlock) putACSymbol(w, 0x00);
}

// A colour of the data stream: Y of 8 bits, Cb and Cr of 6.
inline void putColor(MVSBitWriter& w, int y, int cb, int cr)
{
    w.put(uint32_t(y), 8);
    w.put(uint32_t(cb), 6);
    w.put(uint32_t(cr), 6);
}

// A row mask, then the pixel byte of each row whose bit is clear.
inline void putMask(MVSBitWriter& w, uint8_t rows, const uint8_t pixels[8])
{
    w.put(rows, 8);
    for (int row = 0; row < 8; ++row)
        if (!(rows & (0x80 >> row))) w.put(pixels[row], 8);
}

// One luma DCT block of a full update in the simple form: flags f, the DC differences (chroma
// ones only without f bit 2) and the coefficient units by zigzag position 1..63 (0 for none; the
// decoder multiplies them), ended with the end-of-block escape after the last non-zero one.
struct MVSTestDCT {
    int flags = 0;
    int cbDifference = 0, crDifference = 0, lumaDifference = 0;
    std::vector<std::pair<int, int>> units; // (zigzag position, unit value)
};

inline void putDCTBlock(MVSBitWriter& w, const MVSTestDCT& block)
{
    w.putBit(0);
    w.put(static_cast<uint32_t>(block.flags), 2);
    if (!(block.flags & 2)) {
        putExpandDC(w, block.cbDifference);
        putExpandDC(w, block.crDifference);
    }
    putExpandDC(w, block.lumaDifference);
    int k = 1;
    for (auto [position, unit] : block.units) {
        while (k < position) { // zeros one by one
            w.putBit(0);
            w.put(0, 2);
            ++k;
        }
        if (unit == 1 || unit == -1) {
            w.putBit(0);
            w.put(unit > 0 ? 2 : 3, 2);
        } else {
            w.putBit(1);
            if (k <= 5)
                putLowMagnitude(w, unit);
            else
                putHighMagnitude(w, unit);
        }
        ++k;
    }
    if (k <= 63) { // end of block
        w.putBit(0);
        w.put(1, 2);
        w.putBit(0);
    }
}

// A full update: commands and data written by the caller, then put together with the marker.
struct MVSTestFullUpdate {
    uint8_t cutA = 0, cutB = 0;
    MVSBitWriter commands, data;
    bool marker = true;

    MVSTestFullUpdate() { commands.putBit(0); }
    std::vector<uint8_t> message()
    {
        MVSBitWriter tail = data;
        if (marker) tail.put(0x6D, 8);
        uint32_t offset = static_cast<uint32_t>(6 + commands.bytes().size());
        // Sized once and filled in place (GCC 12 misreads inserts into a fresh vector at -O3).
        std::vector<uint8_t> out(offset + tail.bytes().size());
        const uint8_t header[6] = {0, cutA, cutB, uint8_t(offset >> 16), uint8_t(offset >> 8), uint8_t(offset)};
        std::copy(header, header + 6, out.begin());
        std::copy(commands.bytes().begin(), commands.bytes().end(), out.begin() + 6);
        std::copy(tail.bytes().begin(), tail.bytes().end(), out.begin() + std::ptrdiff_t(offset));
        return out;
    }
};

// A partial update: the bits written by the caller, then the marker "mvs".
inline std::vector<uint8_t> mvsTestPartialUpdate(uint8_t crCount, uint8_t cbCount, MVSBitWriter bits)
{
    bits.put('m', 8);
    bits.put('v', 8);
    bits.put('s', 8);
    std::vector<uint8_t> out = {1, crCount, cbCount};
    out.insert(out.end(), bits.bytes().begin(), bits.bytes().end());
    return out;
}

} // namespace halvane::test
