// Copies, fills, 16-bit arithmetic, shifts, signs and alpha composition.

#include "RDP/codec/PrimitivesGeneric.h"

#include <cstring>

namespace {

// Copies, fills, masks, shifts and blends arrays or rectangles, and installs these routines in the
// primitives table. They return success for empty input too, where they write nothing. Array
// lengths count elements, or bytes for the byte routines, while rectangle steps count bytes. The
// constant and shift routines treat a zero operand as nothing to do: the destination keeps its
// contents and the source is not copied to it. The rectangle copy and the long word fills are
// built on the overlap-tolerant block copy.
pstatus_t copyBlock(const void* src, void* dst, int32_t len)
{
    // A negative length must not reach the cast, where it would become a huge size_t.
    if (len > 0) std::memmove(dst, src, size_t(len));
    return PRIMITIVES_SUCCESS;
}

// Treats both ranges as half-open, so ranges that merely touch do not overlap: [0, 8) and [8, 16)
// give false.
bool rangesOverlap(const uint8_t* a, size_t aLen, const uint8_t* b, size_t bLen)
{
    return a < b + bLen && b < a + aLen;
}

pstatus_t copyPixels32(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, int32_t width,
                       int32_t height)
{
    // Must come before the spans, which convert width and height - 1 to size_t.
    if (width <= 0 || height <= 0) return PRIMITIVES_SUCCESS;
    size_t rowBytes = size_t(width) * 4;
    // The last row counts only its pixels, not its full step: 3 x 3 pixels with a step of 16 span
    // 2 × 16 + 12 = 44 bytes. A destination 4 bytes further on starts inside that span and counts
    // as overlapping.
    size_t srcSpan = size_t(height - 1) * size_t(srcStep) + rowBytes;
    size_t dstSpan = size_t(height - 1) * size_t(dstStep) + rowBytes;
    bool overlap = rangesOverlap(src, srcSpan, dst, dstSpan);
    for (int32_t y = 0; y < height; y++) {
        const uint8_t* s = src + ptrdiff_t(y) * srcStep;
        uint8_t* d = dst + ptrdiff_t(y) * dstStep;
        // memcpy is undefined on overlapping ranges, so rows go through copyBlock's memmove
        // whenever the rectangles' spans meet, even if the pixels of a single row do not.
        if (overlap)
            copyBlock(s, d, int32_t(rowBytes));
        else
            std::memcpy(d, s, rowBytes);
    }
    return PRIMITIVES_SUCCESS;
}

pstatus_t fillBytes(uint8_t value, uint8_t* dst, int32_t len)
{
    if (len > 0) std::memset(dst, value, size_t(len));
    return PRIMITIVES_SUCCESS;
}

template <typename Word>
pstatus_t fillWords(Word value, Word* dst, int32_t count)
{
    if (count <= 0) return PRIMITIVES_SUCCESS;
    // Short fills store word by word; from 256 words on, the doubling copies below take over.
    if (count < 256) {
        for (int32_t i = 0; i < count; i++) dst[i] = value;
        return PRIMITIVES_SUCCESS;
    }
    // Long fills copy what is already filled onto the rest, in doubling runs.
    dst[0] = value;
    int32_t filled = 1;
    while (filled < count) {
        // A run is never longer than what is filled, so source and destination do not overlap, nor
        // than what remains, so nothing is written past count. For 1000 words the filled part
        // grows 1, 2, 4 up to 512, and the last run is 488.
        int32_t run = filled < count - filled ? filled : count - filled;
        copyBlock(dst, dst + filled, run * int32_t(sizeof(Word)));
        filled += run;
    }
    return PRIMITIVES_SUCCESS;
}

pstatus_t fillInt32(int32_t value, int32_t* dst, int32_t count)
{
    return fillWords(value, dst, count);
}

pstatus_t fillUint32(uint32_t value, uint32_t* dst, int32_t count)
{
    return fillWords(value, dst, count);
}

pstatus_t zeroBytes(void* dst, size_t len)
{
    // With a length of 0 memset is not called at all, so dst is not touched.
    if (len) std::memset(dst, 0, len);
    return PRIMITIVES_SUCCESS;
}

pstatus_t addSatInt16(const int16_t* a, const int16_t* b, int16_t* dst, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) {
        // The sum is formed in 32 bits, where two 16-bit values cannot overflow: 32000 + 1000 =
        // 33000 is then cut to 32767.
        int32_t sum = int32_t(a[i]) + int32_t(b[i]);
        dst[i] = int16_t(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
    }
    return PRIMITIVES_SUCCESS;
}

pstatus_t andConstUint32(const uint32_t* src, uint32_t value, uint32_t* dst, int32_t count)
{
    // A zero mask does not clear dst, it leaves it as it was; zeroBytes is the routine that writes
    // zeros.
    if (value == 0) return PRIMITIVES_SUCCESS;
    for (int32_t i = 0; i < count; i++) dst[i] = src[i] & value;
    return PRIMITIVES_SUCCESS;
}

pstatus_t orConstUint32(const uint32_t* src, uint32_t value, uint32_t* dst, int32_t count)
{
    if (value == 0) return PRIMITIVES_SUCCESS;
    for (int32_t i = 0; i < count; i++) dst[i] = src[i] | value;
    return PRIMITIVES_SUCCESS;
}

// Shifts of 16 or more give what the wider shift would: zeros, or the sign for a signed right shift.
pstatus_t shiftLeftInt16(const int16_t* src, uint32_t amount, int16_t* dst, uint32_t count)
{
    if (amount == 0) return PRIMITIVES_SUCCESS;
    // Going through uint16_t shifts the bit pattern, so negative values are well defined: -16 is
    // 0xFFF0, shifted by 2 and cut to 16 bits it is 0xFFC0, or -64. Amounts of 16 or more are
    // caught first, as a shift by 32 or more would be undefined.
    for (uint32_t i = 0; i < count; i++) dst[i] = amount >= 16 ? 0 : int16_t(uint16_t(src[i]) << amount);
    return PRIMITIVES_SUCCESS;
}

pstatus_t shiftLeftUint16(const uint16_t* src, uint32_t amount, uint16_t* dst, uint32_t count)
{
    if (amount == 0) return PRIMITIVES_SUCCESS;
    for (uint32_t i = 0; i < count; i++) dst[i] = amount >= 16 ? 0 : uint16_t(src[i] << amount);
    return PRIMITIVES_SUCCESS;
}

pstatus_t shiftRightInt16(const int16_t* src, uint32_t amount, int16_t* dst, uint32_t count)
{
    if (amount == 0) return PRIMITIVES_SUCCESS;
    // A shift by 15 already leaves only copies of the sign, so larger amounts stop there: -16
    // gives -1 and 100 gives 0.
    uint32_t bits = amount >= 16 ? 15 : amount;
    for (uint32_t i = 0; i < count; i++) dst[i] = int16_t(src[i] >> bits);
    return PRIMITIVES_SUCCESS;
}

pstatus_t shiftRightUint16(const uint16_t* src, uint32_t amount, uint16_t* dst, uint32_t count)
{
    if (amount == 0) return PRIMITIVES_SUCCESS;
    // The unsigned source fills with zeros from the top: 0x8001 >> 1 is 0x4000.
    for (uint32_t i = 0; i < count; i++) dst[i] = amount >= 16 ? 0 : uint16_t(src[i] >> amount);
    return PRIMITIVES_SUCCESS;
}

uint32_t magnitude(int32_t amount)
{
    // Negating in unsigned arithmetic also covers the lowest int32_t, whose magnitude of
    // 2147483648 does not fit a signed 32-bit value.
    return amount < 0 ? 0u - uint32_t(amount) : uint32_t(amount);
}

// A positive amount shifts left, a negative one right by its magnitude: -3 does the same as
// shiftRightInt16 with 3.
pstatus_t shiftInt16(const int16_t* src, int32_t amount, int16_t* dst, uint32_t count)
{
    if (amount > 0) return shiftLeftInt16(src, magnitude(amount), dst, count);
    if (amount < 0) return shiftRightInt16(src, magnitude(amount), dst, count);
    return PRIMITIVES_SUCCESS;
}

pstatus_t shiftUint16(const uint16_t* src, int32_t amount, uint16_t* dst, uint32_t count)
{
    if (amount > 0) return shiftLeftUint16(src, magnitude(amount), dst, count);
    if (amount < 0) return shiftRightUint16(src, magnitude(amount), dst, count);
    return PRIMITIVES_SUCCESS;
}

pstatus_t signumInt16(const int16_t* src, int16_t* dst, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) dst[i] = int16_t(src[i] > 0 ? 1 : src[i] < 0 ? -1 : 0);
    return PRIMITIVES_SUCCESS;
}

// second + (first - second) * (a + 1) / 256 per channel, rounded down, written as
// (first * w + second * (256 - w)) / 256 so that two channels share a word without borrowing.
uint32_t blendPixel(uint32_t first, uint32_t second)
{
    uint32_t a = first >> 24;
    if (a == 0xFF) return first;
    // This case is needed for exactness: the formula would still weigh first by 1/256, turning a
    // second channel of 255 over 0 into 254.
    if (a == 0) return second;
    // The weights add up to 256, so a channel's sum is at most 255 × 256 = 0xFF00 and never
    // carries into its neighbour in the same word.
    uint32_t w = a + 1, v = 256 - w;
    // The mask after the shift removes red's fraction bits, which land just above blue.
    uint32_t rb = (((first & 0xFF00FFu) * w + (second & 0xFF00FFu) * v) >> 8) & 0xFF00FFu;
    // Alpha and green were moved down by 8 beforehand, so their sums already have the whole part
    // in place and need only the mask. For 0x80FF0000 over 0x0000FF00 the weights are 129 and 127,
    // and the result is 0x40807E00.
    uint32_t ag = (((first >> 8) & 0xFF00FFu) * w + ((second >> 8) & 0xFF00FFu) * v) & 0xFF00FF00u;
    return rb | ag;
}

// Both pixels are read before the result is stored, so dst may be either source when the steps are
// equal.
pstatus_t blendArgb32(const uint32_t* src1, int32_t src1Step, const uint32_t* src2, int32_t src2Step, uint32_t* dst,
                      int32_t dstStep, int32_t width, int32_t height)
{
    for (int32_t y = 0; y < height; y++) {
        auto* a = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src1) + ptrdiff_t(y) * src1Step);
        auto* b = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src2) + ptrdiff_t(y) * src2Step);
        auto* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(y) * dstStep);
        for (int32_t x = 0; x < width; x++) d[x] = blendPixel(a[x], b[x]);
    }
    return PRIMITIVES_SUCCESS;
}

} // namespace

void primitives_init_general(primitives_table* t)
{
    t->add_sat_int16 = addSatInt16;
    t->and_const_uint32 = andConstUint32;
    t->or_const_uint32 = orConstUint32;
    t->blend_argb32 = blendArgb32;
    t->copy_block = copyBlock;
    // Both copy entries share one routine, so copy_bytes accepts overlapping ranges as well.
    t->copy_bytes = copyBlock;
    t->copy_pixels_32 = copyPixels32;
    t->fill_bytes = fillBytes;
    t->fill_int32 = fillInt32;
    t->fill_uint32 = fillUint32;
    t->zero_bytes = zeroBytes;
    t->shift_left_int16 = shiftLeftInt16;
    t->shift_left_uint16 = shiftLeftUint16;
    t->shift_right_int16 = shiftRightInt16;
    t->shift_right_uint16 = shiftRightUint16;
    t->shift_int16 = shiftInt16;
    t->shift_uint16 = shiftUint16;
    t->signum_int16 = signumInt16;
}
