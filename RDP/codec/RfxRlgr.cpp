// The coder keeps the scaled parameters kp (run length) and krp (Golomb-Rice remainder) within
// 0..80; k and kr are their values divided by 8. The decoder stops at the end of the input or of
// the room it was given, whichever comes first.

#include "RDP/codec/RfxRlgr.h"

#include "ZoduDideruz/BitStream/YBitStreamReader.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kScale = 3; // k = kp >> 3
constexpr int kMaxParam = 80;
constexpr int kRunUp = 4;       // after a complete run of zeros
constexpr int kRunDown = 6;     // after the value that ends a run
constexpr int kZeroUp = 3;      // Golomb-Rice mode: after a zero
constexpr int kNonZeroDown = 3; // and after a non-zero value

struct Params {
    int k = 1, kp = 8, kr = 1, krp = 8;
};

inline void adjust(int& param, int delta, int& value)
{
    param = std::clamp(param + delta, 0, kMaxParam);
    value = param >> kScale;
}

inline void adjustRemainder(Params& p, uint64_t unaryLength)
{
    if (unaryLength == 0)
        adjust(p.krp, -2, p.kr);
    else if (unaryLength > 1)
        adjust(p.krp, int(std::min<uint64_t>(unaryLength, kMaxParam)), p.kr);
}

// Golomb-Rice code c as a signed value: c / 2 for even c, -(c + 1) / 2 for odd c.
inline int16_t unfolded(uint64_t c)
{
    int64_t v = (c & 1) ? -int64_t((c + 1) >> 1) : int64_t(c >> 1);
    return int16_t(uint16_t(uint64_t(v)));
}

inline uint32_t folded(int16_t v)
{
    return v >= 0 ? uint32_t(v) * 2 : uint32_t(-int32_t(v)) * 2 - 1;
}

inline int bitLength(uint64_t v)
{
    return v ? 64 - __builtin_clzll(v) : 0;
}

// Bits most significant first, through the reader's 64-bit window of the input.
class BitReader {
public:
    BitReader(const uint8_t* data, int size) { reader_.init(data, size); }

    uint64_t left() const { return uint64_t(reader_.bitsAvailable()); }

    // n bits (n at most 32); false, nothing consumed, when fewer are left.
    bool get(int n, uint32_t& value)
    {
        if (n == 0) {
            value = 0;
            return true;
        }
        int32_t bits = 0;
        if (reader_.readBits32(n, &bits) != 0) return false;
        value = uint32_t(bits);
        return true;
    }

    // The number of bits equal to `bit` before the first that differs, which is consumed too;
    // false when the input ends first.
    bool run(int bit, uint64_t& length)
    {
        length = 0;
        for (;;) {
            int32_t held = 0;
            const uint64_t window = reader_.window(&held);
            if (held == 0) return false;
            const uint64_t w = bit ? ~window : window;
            const int same = w ? __builtin_clzll(w) : 64;
            if (same < held) {
                length += uint64_t(same);
                reader_.skipBits(same + 1);
                return true;
            }
            length += uint64_t(held);
            reader_.skipBits(held);
        }
    }

    // A whole Golomb-Rice code with a kr-bit remainder when the window holds all of it: its
    // unary length and remainder, both consumed; false, nothing consumed, when it does not.
    bool wholeCode(int kr, uint64_t& unary, uint32_t& remainder)
    {
        int32_t held = 0;
        const uint64_t window = reader_.window(&held);
        const uint64_t zeros = ~window;
        if (!zeros) return false;
        const int ones = __builtin_clzll(zeros);
        if (ones + 1 + kr > held) return false;
        const uint64_t after = (window << ones) << 1;
        remainder = kr ? uint32_t(after >> (64 - kr)) : 0;
        unary = uint64_t(ones);
        reader_.skipBits(ones + 1 + kr);
        return true;
    }

private:
    YBitStreamReader reader_;
};

bool readGolombRice(BitReader& in, Params& p, uint64_t& value)
{
    uint64_t unary;
    uint32_t remainder;
    int kr = p.kr;
    if (!in.wholeCode(kr, unary, remainder) && (!in.run(1, unary) || !in.get(kr, remainder))) return false;
    value = (unary << kr) | remainder;
    adjustRemainder(p, unary);
    return true;
}

class Output {
public:
    Output(int16_t* out, int count) : out_(out), count_(count) {}
    bool full() const { return n_ >= count_; }
    int written() const { return n_; }
    void put(int16_t v)
    {
        if (n_ < count_) out_[n_++] = v;
    }
    void zeros(uint64_t n)
    {
        int todo = int(std::min<uint64_t>(n, uint64_t(count_ - n_)));
        std::fill(out_ + n_, out_ + n_ + todo, int16_t(0));
        n_ += todo;
    }

private:
    int16_t* out_;
    int count_;
    int n_ = 0;
};

// Run mode: each 0 bit a complete run of 2^k zeros, a 1 bit ends the run, k bits give the zeros
// left, then the sign and the Golomb-Rice code of the magnitude less one.
bool decodeRun(BitReader& in, Params& p, Output& out)
{
    uint64_t complete;
    bool ended = in.run(0, complete);
    for (uint64_t i = 0; i < complete && !out.full(); i++) {
        out.zeros(uint64_t(1) << p.k);
        adjust(p.kp, kRunUp, p.k);
    }
    if (!ended || out.full()) return false;
    uint32_t rest, sign;
    if (!in.get(p.k, rest)) return false;
    out.zeros(rest);
    uint64_t code;
    if (!in.get(1, sign) || !readGolombRice(in, p, code)) return false;
    uint64_t magnitude = code + 1;
    out.put(int16_t(uint16_t(sign ? uint64_t(0) - magnitude : magnitude)));
    adjust(p.kp, -kRunDown, p.k);
    return true;
}

bool decodeGolombRice(int mode, BitReader& in, Params& p, Output& out)
{
    uint64_t code;
    if (!readGolombRice(in, p, code)) return false;
    if (mode == RLGR1) {
        out.put(unfolded(code));
        adjust(p.kp, code == 0 ? kZeroUp : -kNonZeroDown, p.k);
        return true;
    }
    // RLGR3: the sum of two folded values, then the first in as many bits as the sum needs.
    int bits = bitLength(code);
    uint32_t first;
    if (bits > 32 || !in.get(bits, first)) return false;
    uint64_t second = code - first;
    out.put(unfolded(first));
    out.put(unfolded(second));
    if (first && second)
        adjust(p.kp, -2 * kNonZeroDown, p.k);
    else if (!first && !second)
        adjust(p.kp, 2 * kZeroUp, p.k);
    return true;
}

// Bits ORed into a zero-filled buffer; bits past its end are dropped. They gather in a word, most
// significant first, and go out a whole byte at a time.
class BitWriter {
public:
    BitWriter(uint8_t* out, int capacity) : out_(out), capacity_(uint64_t(capacity > 0 ? capacity : 0)) {}

    // The low n bits of value, n at most 32.
    void put(uint32_t value, int n)
    {
        pending_ = (pending_ << n) | (uint64_t(value) & ((uint64_t(1) << n) - 1));
        held_ += n;
        while (held_ >= 8) {
            held_ -= 8;
            emit(uint8_t(pending_ >> held_));
        }
    }
    void ones(uint64_t n)
    {
        while (n > 0) {
            int piece = int(std::min<uint64_t>(n, 32));
            put(uint32_t((uint64_t(1) << piece) - 1), piece);
            n -= uint64_t(piece);
        }
    }
    void zeros(int n) { put(0, n); }
    // Writes out the partly filled last byte; the bytes used, at most the capacity.
    int finish()
    {
        if (held_ > 0) {
            emit(uint8_t(pending_ << (8 - held_)));
            held_ = 0;
        }
        return int(std::min(written_, capacity_));
    }

private:
    void emit(uint8_t byte)
    {
        if (written_ < capacity_) out_[written_] |= byte;
        written_++;
    }

    uint8_t* out_;
    uint64_t capacity_;
    uint64_t written_ = 0; // bytes, those dropped past the capacity included
    uint64_t pending_ = 0;
    int held_ = 0; // bits in pending_ not yet written, fewer than 8 between calls
};

// The number of zero coefficients from i on, before the first non-zero one or the count.
int zerosFrom(const int16_t* coefficients, int i, int count)
{
    const int start = i;
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + i));
        const int zero = _mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128()));
        if (zero != 0xFFFF) return i - start + __builtin_ctz(~zero & 0xFFFF) / 2;
    }
#endif
    while (i < count && coefficients[i] == 0) i++;
    return i - start;
}

void writeGolombRice(BitWriter& out, Params& p, uint32_t value)
{
    int kr = p.kr;
    uint64_t unary = value >> kr;
    out.ones(unary);
    out.zeros(1);
    if (kr) out.put(value & ((1u << kr) - 1), kr);
    adjustRemainder(p, unary);
}

} // namespace

// Flattened: with every step inlined the reader's window stays in registers.
__attribute__((flatten)) int rfx_rlgr_decode(int mode, const uint8_t* input, int inputSize, int16_t* coefficients,
                                             int count)
{
    if (!input || inputSize <= 0 || !coefficients || count <= 0) return 0;
    mode = mode == RLGR1 ? RLGR1 : RLGR3;
    BitReader in(input, inputSize);
    Output out(coefficients, count);
    Params p;
    while (!out.full() && in.left() > 0) {
        bool more = p.k ? decodeRun(in, p, out) : decodeGolombRice(mode, in, p, out);
        if (!more) break;
    }
    return out.written();
}

// Flattened like the decoder, so the writer's word stays in registers.
__attribute__((flatten)) int rlgr_encode_coefficients(int mode, const int16_t* coefficients, int count,
                                                      uint8_t* output, int capacity)
{
    if (!coefficients || count <= 0 || !output || capacity <= 0) return 0;
    mode = mode == RLGR1 ? RLGR1 : RLGR3;
    BitWriter out(output, capacity);
    Params p;
    int i = 0;
    while (i < count) {
        if (p.k) {
            int zeros = zerosFrom(coefficients, i, count);
            i += zeros;
            while (zeros >= (1 << p.k)) {
                out.zeros(1);
                zeros -= 1 << p.k;
                adjust(p.kp, kRunUp, p.k);
            }
            if (i == count) {
                // The data ends inside the run: its last zeros need no value to end them.
                if (zeros > 0) {
                    out.put(1, 1);
                    out.put(uint32_t(zeros), p.k);
                }
                break;
            }
            out.put(1, 1);
            out.put(uint32_t(zeros), p.k);
            int16_t v = coefficients[i++];
            uint32_t magnitude = uint32_t(v < 0 ? -int32_t(v) : int32_t(v));
            out.put(v < 0 ? 1 : 0, 1);
            writeGolombRice(out, p, magnitude - 1);
            adjust(p.kp, -kRunDown, p.k);
        } else if (mode == RLGR1) {
            uint32_t code = folded(coefficients[i++]);
            writeGolombRice(out, p, code);
            adjust(p.kp, code == 0 ? kZeroUp : -kNonZeroDown, p.k);
        } else {
            uint32_t first = folded(coefficients[i++]);
            uint32_t second = i < count ? folded(coefficients[i++]) : 0;
            uint32_t sum = first + second;
            writeGolombRice(out, p, sum);
            out.put(first, bitLength(sum));
            if (first && second)
                adjust(p.kp, -2 * kNonZeroDown, p.k);
            else if (!first && !second)
                adjust(p.kp, 2 * kZeroUp, p.k);
        }
    }
    return out.finish();
}
