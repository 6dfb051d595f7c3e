// The vector kernels: eight 16-bit lanes a step, the lanes holding one row (or, between the two
// transposes, one column) of a block.

#include "Engine/MVS/HVMVSKernels.h"

#if defined(__x86_64__) && defined(__SSE2__)

#include <emmintrin.h>

namespace {

inline __m128i mvsSSE2Constant(const int16_t* lanes)
{
    // This load needs a 16-byte aligned address. The constant structs are aligned to 16 and each
    // row of lanes is 16 bytes long, so every row qualifies.
    return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
}
// x times (1 + c / 65536), saturated.
inline __m128i mvsSSE2Mul(__m128i x, __m128i c)
{
    return _mm_adds_epi16(x, _mm_mulhi_epi16(x, c));
}

// Inlined, like the pass below, so that a block stays in registers through both passes.
__attribute__((always_inline)) inline void mvsSSE2Transpose(__m128i* v)
{
    // Interleaves 16-bit, then 32-bit, then 64-bit units. Writing rc for row r and column c, a0
    // begins 00 10 01 11, b0 holds 00 10 20 30 01 11 21 31, and v[0] ends as 00 10 20 up to 70,
    // the first column. A second call restores the original layout.
    __m128i a0 = _mm_unpacklo_epi16(v[0], v[1]), a1 = _mm_unpackhi_epi16(v[0], v[1]);
    __m128i a2 = _mm_unpacklo_epi16(v[2], v[3]), a3 = _mm_unpackhi_epi16(v[2], v[3]);
    __m128i a4 = _mm_unpacklo_epi16(v[4], v[5]), a5 = _mm_unpackhi_epi16(v[4], v[5]);
    __m128i a6 = _mm_unpacklo_epi16(v[6], v[7]), a7 = _mm_unpackhi_epi16(v[6], v[7]);
    __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    v[0] = _mm_unpacklo_epi64(b0, b4);
    v[1] = _mm_unpackhi_epi64(b0, b4);
    v[2] = _mm_unpacklo_epi64(b1, b5);
    v[3] = _mm_unpackhi_epi64(b1, b5);
    v[4] = _mm_unpacklo_epi64(b2, b6);
    v[5] = _mm_unpackhi_epi64(b2, b6);
    v[6] = _mm_unpacklo_epi64(b3, b7);
    v[7] = _mm_unpackhi_epi64(b3, b7);
}

// The 8-point pass on eight vectors at once: x[i] is frequency i, the result position i.
__attribute__((always_inline)) inline void mvsSSE2Pass(__m128i* x, const HVMVSIDCTConstants* k)
{
    // Each constant fills all eight lanes, so one call transforms eight independent lines. The
    // steps follow mvsKernelPass operation by operation, and an edit to either has to be made in
    // both.
    const __m128i c1 = mvsSSE2Constant(k->lanes[0]), s1 = mvsSSE2Constant(k->lanes[1]);
    const __m128i c2 = mvsSSE2Constant(k->lanes[2]), s2 = mvsSSE2Constant(k->lanes[3]);
    const __m128i c3 = mvsSSE2Constant(k->lanes[4]), c4 = mvsSSE2Constant(k->lanes[5]);
    const __m128i c5 = mvsSSE2Constant(k->lanes[6]);
    __m128i a = mvsSSE2Mul(_mm_subs_epi16(x[3], x[5]), c4), b = mvsSSE2Mul(_mm_adds_epi16(x[3], x[5]), c4);
    __m128i p = _mm_adds_epi16(x[7], a), q = _mm_adds_epi16(x[1], b);
    __m128i r = _mm_subs_epi16(x[7], a), s = _mm_subs_epi16(x[1], b);
    // Plain add and subtract wrap here, unlike the saturating forms around them, matching the
    // portable g0 and g3.
    __m128i g0 = _mm_add_epi16(mvsSSE2Mul(q, c1), _mm_mulhi_epi16(p, s1));
    __m128i g3 = _mm_sub_epi16(mvsSSE2Mul(p, c1), _mm_mulhi_epi16(q, s1));
    __m128i g1 = _mm_subs_epi16(mvsSSE2Mul(s, c3), mvsSSE2Mul(r, c5));
    __m128i g2 = _mm_adds_epi16(mvsSSE2Mul(s, c5), mvsSSE2Mul(r, c3));
    // Even half. The sum and difference of frequencies 0 and 4 are scaled by cos(pi/4), then
    // combined with the rotated pair of frequencies 2 and 6.
    __m128i e0 = mvsSSE2Mul(_mm_adds_epi16(x[0], x[4]), c4), e1 = mvsSSE2Mul(_mm_subs_epi16(x[0], x[4]), c4);
    __m128i t = _mm_adds_epi16(mvsSSE2Mul(x[2], c2), _mm_mulhi_epi16(x[6], s2));
    __m128i w = _mm_subs_epi16(mvsSSE2Mul(x[6], c2), _mm_mulhi_epi16(x[2], s2));
    __m128i f0 = _mm_adds_epi16(e0, t), f3 = _mm_subs_epi16(e0, t);
    __m128i f1 = _mm_subs_epi16(e1, w), f2 = _mm_adds_epi16(e1, w);
    // x is overwritten only from here on, when every input has already been consumed into the f
    // and g values.
    x[0] = _mm_adds_epi16(f0, g0);
    x[7] = _mm_subs_epi16(f0, g0);
    x[1] = _mm_adds_epi16(f1, g1);
    x[6] = _mm_subs_epi16(f1, g1);
    x[2] = _mm_adds_epi16(f2, g2);
    x[5] = _mm_subs_epi16(f2, g2);
    // The signs are swapped compared with the other pairs because g3 is the negated odd part of
    // position 3.
    x[3] = _mm_subs_epi16(f3, g3);
    x[4] = _mm_adds_epi16(f3, g3);
}

// One channel of eight positions: add 32 (saturating), shift right by 6.
inline __m128i mvsSSE2Channel(__m128i value, __m128i rounding)
{
    // The arithmetic shift keeps the sign, so negative values reach the later byte packing as
    // negatives and are clamped to 0 there.
    return _mm_srai_epi16(_mm_adds_epi16(value, rounding), 6);
}

void mvsSSE2Convert(const int16_t* samples, uint8_t* pixels, const HVMVSColorConstants* k, bool redFirst)
{
    const __m128i level = mvsSSE2Constant(k->lanes[0]), crG = mvsSSE2Constant(k->lanes[1]);
    const __m128i cbG = mvsSSE2Constant(k->lanes[2]), cbB = mvsSSE2Constant(k->lanes[3]);
    const __m128i crR = mvsSSE2Constant(k->lanes[4]), rounding = mvsSSE2Constant(k->lanes[5]);
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    __m128i channel[3][2];
    // Each turn handles two rows, 16 pixels or 64 output bytes, since one byte vector holds 16
    // values of a channel. Four turns cover the block.
    for (int32_t pair = 0; pair < 4; ++pair) {
        for (int32_t half = 0; half < 2; ++half) {
            // Index of the first sample of the row: pair 1, half 1 gives 24, the start of row 3.
            // Cb and Cr lie 64 and 128 values further on.
            int32_t at = (pair * 2 + half) * 8;
            // The level shift wraps, as in the portable conversion. Samples are loaded unaligned,
            // so the caller's buffer needs no particular alignment.
            __m128i y = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + at)), level);
            __m128i cb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 64 + at));
            __m128i cr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 128 + at));
            __m128i r = _mm_adds_epi16(_mm_adds_epi16(cr, y), _mm_mulhi_epi16(cr, crR));
            // The grouping of the sums matters, because each one may saturate. Cr enters as
            // 0.28586 of itself minus itself, a factor of about -0.714.
            __m128i g = _mm_adds_epi16(_mm_adds_epi16(_mm_mulhi_epi16(cb, cbG), y),
                                       _mm_subs_epi16(_mm_mulhi_epi16(cr, crG), cr));
            __m128i b = _mm_adds_epi16(_mm_adds_epi16(cb, y), _mm_adds_epi16(_mm_mulhi_epi16(cb, cbB), cb));
            // redFirst only decides whether red or blue takes byte 0 and which takes byte 2; the
            // arithmetic is the same for both layouts.
            channel[0][half] = mvsSSE2Channel(redFirst ? r : b, rounding);
            channel[1][half] = mvsSSE2Channel(g, rounding);
            channel[2][half] = mvsSSE2Channel(redFirst ? b : r, rounding);
        }
        // Sixteen positions of each channel clamped to bytes, then interleaved into pixels.
        __m128i first = _mm_packus_epi16(channel[0][0], channel[0][1]);
        // Packing clamps to 0..255 and puts half 0 in the low eight bytes, which keeps the pixels
        // in row order.
        __m128i second = _mm_packus_epi16(channel[1][0], channel[1][1]);
        __m128i third = _mm_packus_epi16(channel[2][0], channel[2][1]);
        // The byte interleave pairs channel 0 with 1 and channel 2 with 255. The 16-bit interleave
        // below joins those pairs, so pixel 0 becomes first[0], second[0], third[0], 255.
        __m128i lowPairs = _mm_unpacklo_epi8(first, second), highPairs = _mm_unpackhi_epi8(first, second);
        __m128i lowRest = _mm_unpacklo_epi8(third, opaque), highRest = _mm_unpackhi_epi8(third, opaque);
        __m128i* out = reinterpret_cast<__m128i*>(pixels + pair * 64);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(lowPairs, lowRest));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(lowPairs, lowRest));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(highPairs, highRest));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(highPairs, highRest));
    }
}

} // namespace

extern "C" void mvs_opt_jpeg_idct_x86_64(const uint16_t* quantization, const int16_t* coefficients,
                                         int16_t* samples, const HVMVSIDCTConstants* constants)
{
    __m128i rows[8];
    for (int32_t i = 0; i < 8; ++i) {
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + i * 8));
        __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(quantization + i * 8));
        // Keeps the low 16 bits of each product, as the portable version does: coefficient -1 with
        // entry 160 gives -160.
        rows[i] = _mm_mullo_epi16(c, q);
    }
    // Along the horizontal frequencies first: the lanes hold rows while the vectors hold columns.
    mvsSSE2Transpose(rows);
    mvsSSE2Pass(rows, constants);
    // Turning the block back lets the second pass run along the vertical frequencies and leaves
    // vector i holding output row i, so no third transpose is needed.
    mvsSSE2Transpose(rows);
    mvsSSE2Pass(rows, constants);
    // Samples are stored only after all coefficients and quantisation entries have been loaded.
    for (int32_t i = 0; i < 8; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + i * 8), rows[i]);
}

extern "C" void mvs_opt_ycc_xrgb_convert_x86_64(const int16_t* samples, uint8_t* pixels,
                                                const HVMVSColorConstants* constants)
{
    mvsSSE2Convert(samples, pixels, constants, true);
}

extern "C" void mvs_opt_ycc_xbgr_convert_x86_64(const int16_t* samples, uint8_t* pixels,
                                                const HVMVSColorConstants* constants)
{
    mvsSSE2Convert(samples, pixels, constants, false);
}

#endif
