// The colour conversions of RemoteFX, progressive and planar decoding (and the encoder's inverse).

#include "RDP/codec/PrimitivesGeneric.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Converts pictures between luma/chroma and red/green/blue, held as 16-bit planes or packed 32-bit
// pixels, and installs the converters in the primitives table. YCbCr decoding takes one of two
// ways: float sums that round to nearest, or fixed-point sums that round down, so their results
// can differ slightly. Where SSE2 is compiled in, the YCbCr converters that write packed pixels
// take eight pixels at a time and leave the rest of the row to a scalar loop. Both loops must give
// identical bytes, so a change to a constant, a rounding or a clamp has to be made in both.
template <typename T>
const T* rowOf(const T* plane, int32_t step, uint32_t y)
{
    // The step counts bytes, not samples, and is signed, so the offset is formed on a byte pointer
    // in ptrdiff_t: row 2 with step -128 starts 256 bytes before the plane pointer.
    return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(plane) + ptrdiff_t(y) * step);
}

template <typename T>
T* rowOf(T* plane, int32_t step, uint32_t y)
{
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(plane) + ptrdiff_t(y) * step);
}

// Samples carry 5 fractional bits; 16 rounds to the nearest integer before the shift.
uint8_t rfxChannel(float value)
{
    // The caller has already added the 16, so plain truncation rounds: a luma sample of 0 arrives
    // as 4096 + 16 = 4112, and 4112 >> 5 is 128. Sums of 16-bit samples stay far inside the range
    // of int32_t, which keeps the conversion defined.
    int32_t v = int32_t(value);
    if (v < 0) return 0;
    // 8191 is the last value whose shift still fits a byte (8191 >> 5 = 255); 8192 would give 256
    // and wrap to 0.
    if (v > 8191) return 255;
    return uint8_t(v >> 5);
}

#if defined(__SSE2__)
// Eight samples of rfxChannel's input as bytes 0..255: truncated as the conversion to int is, then
// the shift by 5 and the packs clamp below 0 and above 8191 as rfxChannel does.
inline __m128i rfxChannels8(__m128 low, __m128 high)
{
    // Shifting before packing keeps the values well inside 16 bits, so this first pack loses
    // nothing and the clamping is left to the second one: -5 >> 5 is -1, which becomes 0, and 8192
    // >> 5 is 256, which becomes 255.
    const __m128i words =
        _mm_packs_epi32(_mm_srai_epi32(_mm_cvttps_epi32(low), 5), _mm_srai_epi32(_mm_cvttps_epi32(high), 5));
    // The eight bytes appear twice, in the low and the high half; callers unpack the low half
    // only.
    return _mm_packus_epi16(words, words);
}

// Four samples of each plane, widened to floats exactly; the sums in the scalar code's order.
struct RfxFloatPixels4 {
    __m128 r, g, b;
};

inline RfxFloatPixels4 rfxFloatPixels4(__m128i y32, __m128i cb32, __m128i cr32)
{
    // The 4096 is added as an integer and the 16 as a float, as in the scalar loop. These sums are
    // small whole numbers that a float holds exactly.
    const __m128 luma = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(y32, _mm_set1_epi32(4096))), _mm_set1_ps(16.0f));
    const __m128 cb = _mm_cvtepi32_ps(cb32), cr = _mm_cvtepi32_ps(cr32);
    RfxFloatPixels4 out;
    out.r = _mm_add_ps(luma, _mm_mul_ps(_mm_set1_ps(1.402525f), cr));
    // Cb is subtracted before Cr because float subtraction rounds at each step; another grouping
    // could change the last bit and, after truncation, the byte.
    out.g = _mm_sub_ps(_mm_sub_ps(luma, _mm_mul_ps(_mm_set1_ps(0.343730f), cb)), _mm_mul_ps(_mm_set1_ps(0.714401f), cr));
    out.b = _mm_add_ps(luma, _mm_mul_ps(_mm_set1_ps(1.769905f), cb));
    return out;
}

inline __m128i rfxWiden(__m128i v, bool high)
{
    // Unpacking a vector with itself puts each sample in the upper half of a 32-bit lane, and the
    // arithmetic shift brings it down with its sign: 0xFFFE becomes 0xFFFEFFFE, then -2.
    return _mm_srai_epi32(high ? _mm_unpackhi_epi16(v, v) : _mm_unpacklo_epi16(v, v), 16);
}
#endif

// Byte offsets of red and blue in the written pixel.
template <int RedByte, int BlueByte>
pstatus_t ycbcrToPixels(const int16_t* const src[3], int32_t srcStep, uint8_t* dst, int32_t dstStep,
                        const prim_size_t* roi)
{
    for (uint32_t y = 0; y < roi->height; y++) {
        const int16_t* yp = rowOf(src[0], srcStep, y);
        const int16_t* cbp = rowOf(src[1], srcStep, y);
        const int16_t* crp = rowOf(src[2], srcStep, y);
        uint8_t* out = dst + ptrdiff_t(y) * dstStep;
        // Shared by both loops: the vector loop stops at a multiple of 8 and the scalar loop
        // carries on from there, with out already advanced to the same pixel.
        uint32_t x = 0;
#if defined(__SSE2__)
        // Eight pixels at a time, each value through the same float operations as below.
        const __m128i alpha = _mm_set1_epi8(char(0xFF));
        for (; x + 8 <= roi->width; x += 8, out += 32) {
            const __m128i yv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(yp + x));
            const __m128i cbv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cbp + x));
            const __m128i crv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(crp + x));
            const RfxFloatPixels4 lo = rfxFloatPixels4(rfxWiden(yv, false), rfxWiden(cbv, false), rfxWiden(crv, false));
            const RfxFloatPixels4 hi = rfxFloatPixels4(rfxWiden(yv, true), rfxWiden(cbv, true), rfxWiden(crv, true));
            const __m128i r = rfxChannels8(lo.r, hi.r), g = rfxChannels8(lo.g, hi.g), b = rfxChannels8(lo.b, hi.b);
            // These are bytes 0 and 2 of the pixel; green and alpha hold bytes 1 and 3 in both
            // orders.
            const __m128i first = RedByte == 0 ? r : b, third = RedByte == 0 ? b : r;
            // Two interleaves build the pixels: bytes first pair up as (first, green) and (third,
            // alpha), then the 16-bit pairs join as first, green, third, alpha. The low halves
            // give pixels 0 to 3 and the high halves 4 to 7.
            const __m128i low = _mm_unpacklo_epi8(first, g), high = _mm_unpacklo_epi8(third, alpha);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(low, high));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(low, high));
        }
#endif
        for (; x < roi->width; x++) {
            // Adding 4096 moves luma from -4096..4095 to 0..8191, and 16 is half of the 32 that
            // the shift by 5 divides by.
            float luma = float(yp[x] + 4096) + 16.0f;
            float cb = float(cbp[x]), cr = float(crp[x]);
            out[RedByte] = rfxChannel(luma + 1.402525f * cr);
            // With Y = 0, Cb = 0 and Cr = 4095 this is 4112 - 2925.47 = 1186.53, truncated to
            // 1186, and 1186 >> 5 = 37.
            out[1] = rfxChannel(luma - 0.343730f * cb - 0.714401f * cr);
            out[BlueByte] = rfxChannel(luma + 1.769905f * cb);
            out[3] = 0xFF;
            out += 4;
        }
    }
    return PRIMITIVES_SUCCESS;
}

// Brings a fixed-point sum down to 0..255. Of its 21 fractional bits, 16 come from the factors
// (65536 stands for 1.0) and 5 from the samples. Nothing is added for rounding, so the result is
// rounded down.
int16_t planeChannel(int32_t sum)
{
    if (sum < 0) return 0;
    int32_t v = sum >> 21;
    return int16_t(v >= 255 ? 255 : v);
}

// The fixed-point sum of a channel. Samples of a damaged stream can lie far outside the
// picture's range, where the sum leaves 32 bits: it is formed in unsigned arithmetic, so it wraps
// instead of overflowing; every sample of a real picture stays in range and is exact.
inline int32_t channelSum(int32_t luma, int32_t k1, int32_t c1, int32_t k2 = 0, int32_t c2 = 0)
{
    // Negative factors work too, since multiplication modulo 2^32 gives the same low 32 bits for
    // signed and unsigned operands. A channel that needs one chroma plane leaves k2 and c2 at 0
    // and their term vanishes.
    return int32_t(uint32_t(luma) + uint32_t(k1) * uint32_t(c1) + uint32_t(k2) * uint32_t(c2));
}

pstatus_t ycbcrToRgbPlanes(const int16_t* const src[3], int32_t srcStep, int16_t* const dst[3], int32_t dstStep,
                           const prim_size_t* roi)
{
    for (uint32_t y = 0; y < roi->height; y++) {
        const int16_t* yp = rowOf(src[0], srcStep, y);
        const int16_t* cbp = rowOf(src[1], srcStep, y);
        const int16_t* crp = rowOf(src[2], srcStep, y);
        int16_t* r = rowOf(dst[0], dstStep, y);
        int16_t* g = rowOf(dst[1], dstStep, y);
        int16_t* b = rowOf(dst[2], dstStep, y);
        for (uint32_t x = 0; x < roi->width; x++) {
            // 0x10000000 is 4096 × 65536, the luma offset in fixed point; a sample of 0 with no
            // chroma gives 0x10000000 >> 21 = 128.
            int32_t luma = channelSum(0x10000000, 65536, yp[x]);
            // All three samples are read before any result is stored, so the destination planes
            // may be the source planes themselves when the steps are equal.
            int32_t cb = cbp[x], cr = crp[x];
            r[x] = planeChannel(channelSum(luma, 91947, cr));
            g[x] = planeChannel(channelSum(luma, -22544, cb, -46792, cr));
            b[x] = planeChannel(channelSum(luma, 115998, cb));
        }
    }
    return PRIMITIVES_SUCCESS;
}

#if defined(__SSE2__)
// Eight pixels of ycbcrToRgbPlanes as bytes. Each constant k is split as 65536 × j + m with m
// within 16 bits, so that the sum luma + k × c becomes ((y + j × c) << 16) + m × c: the 16-bit
// sum shifted up wraps as the 32-bit products do, and pmaddwd forms the m terms exactly. The
// shift by 21 and the packs clamp to 0..255 as planeChannel does.
struct YcbcrPixels8 {
    __m128i r, g, b; // 8 bytes each, in the low half
};

// high holds the wrapped 16-bit sum y + j × c, and the pairs hold the samples that factors
// multiplies, the low 16 bits of a factor going with the first sample of each pair.
inline __m128i ycbcrChannel8(__m128i high, __m128i pairsLow, __m128i pairsHigh, __m128i factors)
{
    const __m128i bias = _mm_set1_epi32(0x10000000);
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zero in the lower place is the shift up by 16. The bias is the same
    // 0x10000000 that the scalar luma starts from.
    const __m128i lo = _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(zero, high), bias),
                                     _mm_madd_epi16(pairsLow, factors));
    const __m128i hi = _mm_add_epi32(_mm_add_epi32(_mm_unpackhi_epi16(zero, high), bias),
                                     _mm_madd_epi16(pairsHigh, factors));
    const __m128i words = _mm_packs_epi32(_mm_srai_epi32(lo, 21), _mm_srai_epi32(hi, 21));
    return _mm_packus_epi16(words, words);
}

// Splits each factor because pmaddwd takes signed 16-bit operands, and 91947, 46792 and 115998 all
// exceed 32767. For blue j has to be 2: with j = 1 the remainder would be 50462, still too large.
// The factor -22544 fits as it is, so Cb adds nothing to green's high part.
inline YcbcrPixels8 ycbcrPixels8(__m128i y, __m128i cb, __m128i cr)
{
    const __m128i zero = _mm_setzero_si128();
    YcbcrPixels8 out;
    // r: 91947 = 65536 + 26411
    out.r = ycbcrChannel8(_mm_add_epi16(y, cr), _mm_unpacklo_epi16(cr, zero), _mm_unpackhi_epi16(cr, zero),
                          _mm_set1_epi32(26411));
    // g: -22544 × cb - 46792 × cr, with -46792 = -65536 + 18744
    out.g = ycbcrChannel8(_mm_sub_epi16(y, cr), _mm_unpacklo_epi16(cb, cr), _mm_unpackhi_epi16(cb, cr),
                          _mm_set1_epi32(int32_t(uint32_t(18744) << 16 | uint16_t(int16_t(-22544)))));
    // b: 115998 = 2 × 65536 - 15074
    out.b = ycbcrChannel8(_mm_add_epi16(y, _mm_add_epi16(cb, cb)), _mm_unpacklo_epi16(cb, zero),
                          _mm_unpackhi_epi16(cb, zero), _mm_set1_epi32(uint16_t(int16_t(-15074))));
    return out;
}
#endif

// Gives the bytes of ycbcrToRgbPlanes followed by rgbPlanesToBgrx32 without the planes in between;
// swapRedBlue puts red in byte 0 instead of byte 2.
pstatus_t ycbcrPlanesToBgrx32(const int16_t* const src[3], int32_t srcStep, uint8_t* dst, int32_t dstStep,
                              const prim_size_t* roi, bool swapRedBlue)
{
    const int redByte = swapRedBlue ? 0 : 2, blueByte = swapRedBlue ? 2 : 0;
    for (uint32_t y = 0; y < roi->height; y++) {
        const int16_t* yp = rowOf(src[0], srcStep, y);
        const int16_t* cbp = rowOf(src[1], srcStep, y);
        const int16_t* crp = rowOf(src[2], srcStep, y);
        uint8_t* out = dst + ptrdiff_t(y) * dstStep;
        uint32_t x = 0;
#if defined(__SSE2__)
        const __m128i alpha = _mm_set1_epi8(char(0xFF));
        // Here out stays at the start of the row and x alone advances, so both loops address a
        // pixel as out + 4 * x.
        for (; x + 8 <= roi->width; x += 8) {
            const YcbcrPixels8 p = ycbcrPixels8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(yp + x)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(cbp + x)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(crp + x)));
            const __m128i first = swapRedBlue ? p.r : p.b, third = swapRedBlue ? p.b : p.r;
            const __m128i low = _mm_unpacklo_epi8(first, p.g), high = _mm_unpacklo_epi8(third, alpha);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_unpacklo_epi16(low, high));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x + 16), _mm_unpackhi_epi16(low, high));
        }
#endif
        for (; x < roi->width; x++) {
            int32_t luma = channelSum(0x10000000, 65536, yp[x]);
            int32_t cb = cbp[x], cr = crp[x];
            uint8_t* px = out + 4 * size_t(x);
            // planeChannel has already limited the value to 0..255, so the narrowing to a byte
            // loses nothing.
            px[redByte] = uint8_t(planeChannel(channelSum(luma, 91947, cr)));
            px[1] = uint8_t(planeChannel(channelSum(luma, -22544, cb, -46792, cr)));
            px[blueByte] = uint8_t(planeChannel(channelSum(luma, 115998, cb)));
            px[3] = 0xFF;
        }
    }
    return PRIMITIVES_SUCCESS;
}

// Keeps a sample within -4096..4095, the range that the decoding offset of 4096 maps to 0..8191.
// Channels of 0..255 never reach the limits; only input outside that range is cut.
int16_t clampSample(int32_t v)
{
    return int16_t(v < -4096 ? -4096 : v > 4095 ? 4095 : v);
}

pstatus_t rgbPlanesToYcbcr(const int16_t* const src[3], int32_t srcStep, int16_t* const dst[3], int32_t dstStep,
                           const prim_size_t* roi)
{
    for (uint32_t y = 0; y < roi->height; y++) {
        const int16_t* r = rowOf(src[0], srcStep, y);
        const int16_t* g = rowOf(src[1], srcStep, y);
        const int16_t* b = rowOf(src[2], srcStep, y);
        int16_t* yp = rowOf(dst[0], dstStep, y);
        int16_t* cb = rowOf(dst[1], dstStep, y);
        int16_t* cr = rowOf(dst[2], dstStep, y);
        for (uint32_t x = 0; x < roi->width; x++) {
            int32_t R = r[x], G = g[x], B = b[x];
            // The factors add up to 32768, which is 32 × 1024, so the shift by 10 leaves 5
            // fractional bits: white gives (32768 × 255 >> 10) - 4096 = 4064. Even the extremes of
            // int16_t keep the sum within 32 bits.
            yp[x] = clampSample(((9798 * R + 19235 * G + 3735 * B) >> 10) - 4096);
            // The factors of each chroma row add up to zero, so any grey gives exactly 0. A change
            // to one factor needs a matching change in its row.
            cb[x] = clampSample((-5535 * R - 10868 * G + 16403 * B) >> 10);
            cr[x] = clampSample((16377 * R - 13714 * G - 2663 * B) >> 10);
        }
    }
    return PRIMITIVES_SUCCESS;
}

// Packs planes whose samples must already lie in 0..255. The plane order alone decides the byte
// order, so passing the blue plane first and the red one last writes red in byte 0.
pstatus_t rgbPlanesToBgrx32(const int16_t* const src[3], int32_t srcStep, uint8_t* dst, int32_t dstStep,
                            const prim_size_t* roi)
{
    for (uint32_t y = 0; y < roi->height; y++) {
        const int16_t* r = rowOf(src[0], srcStep, y);
        const int16_t* g = rowOf(src[1], srcStep, y);
        const int16_t* b = rowOf(src[2], srcStep, y);
        uint8_t* out = dst + ptrdiff_t(y) * dstStep;
        for (uint32_t x = 0; x < roi->width; x++, out += 4) {
            // The cast keeps the low byte and does not clamp: 0x110 is written as 0x10.
            out[0] = uint8_t(b[x]);
            out[1] = uint8_t(g[x]);
            out[2] = uint8_t(r[x]);
            out[3] = 0xFF;
        }
    }
    return PRIMITIVES_SUCCESS;
}

// Reads pixels stored as Cg, Co, luma, alpha and undoes the transform with additions only. Each
// source byte is read before its place is overwritten, so a picture can be converted in place when
// the steps match.
pstatus_t ycocgToBgrx32(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, uint32_t width,
                        uint32_t height, uint8_t shift, bool withAlpha, bool swapRedBlue)
{
    // The chroma planes lose (shift - 1) bits; a shift of 0 would mean none lost either.
    int chromaShift = shift > 0 ? shift - 1 : 0;
    int redByte = swapRedBlue ? 0 : 2, blueByte = swapRedBlue ? 2 : 0;
    for (uint32_t y = 0; y < height; y++) {
        const uint8_t* in = src + ptrdiff_t(y) * srcStep;
        uint8_t* out = dst + ptrdiff_t(y) * dstStep;
        for (uint32_t x = 0; x < width; x++, in += 4, out += 4) {
            // The shift is cut to a byte before the sign is taken, so bit 7 of the shifted value
            // becomes the sign: 0xF6 shifted by 1 is 0xEC, which turns -10 into -20.
            int32_t cg = int8_t(uint8_t(in[0] << chromaShift));
            int32_t co = int8_t(uint8_t(in[1] << chromaShift));
            int32_t luma = in[2];
            // For Cg = 10, Co = 20 and luma = 100, t is 90, which gives blue 70, green 110 and red
            // 110.
            int32_t t = luma - cg;
            out[blueByte] = primitives_clamp_byte(t - co);
            out[1] = primitives_clamp_byte(cg + luma);
            out[redByte] = primitives_clamp_byte(t + co);
            out[3] = withAlpha ? in[3] : 0xFF;
        }
    }
    return PRIMITIVES_SUCCESS;
}

} // namespace

// Sets the colour entries only and leaves the rest of the table as it was.
void primitives_init_colors(primitives_table* t)
{
    // The template arguments are the red and then the blue byte offset, so <2, 0> writes blue,
    // green, red, alpha.
    t->ycbcr_to_bgrx32 = ycbcrToPixels<2, 0>;
    t->ycbcr_to_rgbx32 = ycbcrToPixels<0, 2>;
    t->ycbcr_to_rgb_planes = ycbcrToRgbPlanes;
    t->rgb_planes_to_ycbcr = rgbPlanesToYcbcr;
    t->rgb_planes_to_bgrx32 = rgbPlanesToBgrx32;
    t->ycbcr_planes_to_bgrx32 = ycbcrPlanesToBgrx32;
    t->ycocg_to_bgrx32 = ycocgToBgrx32;
}
