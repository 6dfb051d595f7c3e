/*
 * Expands a JPEG-style Huffman table into lookup arrays, then uses them to read run-length coded
 * AC coefficients from a bit stream. The derived table has to be built before decoding, because
 * mvs_jpeg_decode_ac takes it from the tables it is given. Each symbol is first tried through an
 * 8-bit peek; when no code that short matches, mvs_jpeg_huff_decode goes on from 9 bits. Building
 * reports a bad table through its result, while a bad code in the stream is logged and ends the
 * block.
 */
#include "Engine/MVS/HVMVSHuffman.h"

#include "Engine/MVS/HVMVSLogTag.h"
#include "Engine/MVS/HVMVSTables.h"
#include "RizuDuvadudova/YLog.h"

#include <cstring>

// The counts add up to 162 symbols: 16 runs times 10 sizes, plus end of block (0x00) and the run
// of sixteen zeros (0xf0). In each symbol the high four bits are the zero run and the low four the
// coefficient's bit size.
const HVMVSHuffmanTable kHVMVSStandardACTable = {
    {0, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125},
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
     0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33,
     0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
     0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
     0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76,
     0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
     0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
     0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4,
     0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
     0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa},
};

namespace {

YResult mvsHuffmanFail(const char* message)
{
    YLog(kHVDecoderMVSTag, nullptr, kYLogLevelDebug, "%s", message);
    return kYResultFBDecoderInternalError;
}

// EXTEND: an S-bit value with its top bit clear stands for a negative coefficient.
int16_t mvsHuffmanExtend(uint32_t value, int32_t size)
{
    // With size 3, value 5 (101) stays 5, while 2 (010) becomes 2 - 8 + 1 = -5. Size must be at
    // least 1, or the shift count would be negative.
    if (value & (1u << (size - 1))) return static_cast<int16_t>(value);
    return static_cast<int16_t>(static_cast<int32_t>(value) - (1 << size) + 1);
}

} // namespace

YResult mvs_jpeg_make_derived_tbl(const HVMVSHuffmanTable* table, bool isDC, HVMVSDerivedTable* derived)
{
    if (!table) return mvsHuffmanFail("htbl == NULL.");
    uint8_t sizes[257];
    uint32_t codes[257];
    int32_t total = 0;
    for (int32_t length = 1; length <= 16; ++length) {
        int32_t count = table->bits[length];
        // Checked before the lengths are written, so sizes holds at most 256 entries and still has
        // room for the 0 that ends the loops below.
        if (total + count > 256) return mvsHuffmanFail("table overrun.");
        while (count--)
            sizes[total++] = static_cast<uint8_t>(length);
    }
    sizes[total] = 0;
    // Canonical codes by increasing length.
    uint32_t code = 0;
    int32_t size = sizes[0], index = 0;
    while (sizes[index]) {
        while (sizes[index] == size) {
            codes[index++] = code;
            ++code;
        }
        // Here code is one past the last code given out, so a length whose last code is all ones
        // is refused too.
        if (code >= (1u << size)) return mvsHuffmanFail("invalid code.");
        code <<= 1;
        ++size;
    }
    index = 0;
    for (int32_t length = 1; length <= 16; ++length) {
        if (table->bits[length]) {
            // For the standard table the first 4-bit code is 1010 (10) at index 3, so the offset
            // is 3 - 10 = -7 and code 10 finds values[3], the end of block.
            derived->valueOffset[length] = index - static_cast<int32_t>(codes[index]);
            index += table->bits[length];
            derived->maxCode[length] = static_cast<int32_t>(codes[index - 1]);
        } else {
            // Any code read exceeds -1, so the slow path moves on to the next length.
            derived->maxCode[length] = -1;
            derived->valueOffset[length] = 0;
        }
    }
    derived->maxCode[0] = -1;
    derived->valueOffset[0] = 0;
    derived->maxCode[17] = 0xFFFFF;
    derived->valueOffset[17] = 0;
    std::memcpy(derived->values, table->values, sizeof derived->values);
    std::memset(derived->lookLength, 0, sizeof derived->lookLength);
    std::memset(derived->lookSymbol, 0, sizeof derived->lookSymbol);
    index = 0;
    for (int32_t length = 1; length <= 8; ++length)
        for (int32_t i = 0; i < table->bits[length]; ++i, ++index) {
            // A short code owns every 8-bit pattern that begins with it: 100, of length 3, starts
            // at 4 << 5 = 128 and fills 32 entries, 128 to 159.
            uint32_t first = codes[index] << (8 - length);
            for (uint32_t fill = 0; fill < (1u << (8 - length)); ++fill) {
                derived->lookLength[first + fill] = static_cast<uint8_t>(length);
                derived->lookSymbol[first + fill] = table->values[index];
            }
        }
    if (isDC)
        for (int32_t i = 0; i < total; ++i)
            if (table->values[i] > 15) return mvsHuffmanFail("invalid sym.");
    return kYResultOK;
}

int32_t mvs_jpeg_huff_decode(HVMVSBitReader* reader, const HVMVSDerivedTable* derived, int32_t minimumLength)
{
    int32_t length = minimumLength;
    int32_t code = static_cast<int32_t>(BitReadBits(reader, length));
    // Starting at minimumLength relies on no shorter code matching, which the caller knows from a
    // lookLength of 0. One bit is added per step until the code fits within the largest of its
    // length.
    while (length <= 16 && code > derived->maxCode[length]) {
        code = (code << 1) | static_cast<int32_t>(BitReadBits(reader, 1));
        ++length;
    }
    if (length > 16) {
        YLog(kHVDecoderMVSTag, nullptr, kYLogLevelInfo, "warning: mvs_jpeg_huff_decode() bad huffman code.");
        return 0;
    }
    return derived->values[(code + derived->valueOffset[length]) & 0xFF];
}

void mvs_jpeg_decode_ac(const HVMVSTables* tables, HVMVSBitReader* reader, int16_t* block, int32_t count)
{
    if (count <= 0) return;
    const HVMVSDerivedTable* derived = &tables->acTable;
    // Position 0 is the DC, so the first coefficient lands at 1 or later. Only nonzero
    // coefficients are stored, so the caller must clear the block beforehand.
    int32_t position = 0;
    do {
        uint32_t look = BitReadPeek(reader, 8);
        int32_t symbol;
        if (int32_t length = derived->lookLength[look]) {
            BitReadDropBits(reader, length);
            symbol = derived->lookSymbol[look];
        } else {
            symbol = mvs_jpeg_huff_decode(reader, derived, 9);
        }
        int32_t run = symbol >> 4, size = symbol & 15;
        if (size) {
            // The loop is entered with position at most 63 when count is at most 64, so a run of
            // 15 reaches 79 at the furthest.
            position += run + 1;
            // Past 63 the padded scan order keeps the coefficient on the last frequency.
            block[tables->scanOrder[position < 79 ? position : 79]] =
                mvsHuffmanExtend(BitReadBits(reader, size), size);
        } else if (run == 15) {
            position += 16;
        } else {
            // Size 0 with a run other than 15 ends the block, which includes the symbol 0 returned
            // for a bad code.
            break;
        }
    } while (position < count);
}
