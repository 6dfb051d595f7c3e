#include "ZoduDideruz/Media/YRawVideoRGBRows.h"

#include "RizuDuvadudova/Common/YPixelInterleave.h"

#if defined(__x86_64__) && defined(__SSE2__)

#include <emmintrin.h>

namespace {

// The three chroma terms of eight chroma samples, floored by 256, as eight 16-bit lanes each.
struct RawVideoRGBRowsTerms {
    __m128i red, green, blue;
};

RawVideoRGBRowsTerms rawVideoRGBRowsTerms(const uint8_t* u, const uint8_t* v)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i cb = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)), zero), bias);
    const __m128i cr = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), zero), bias);
    // (Cb, Cr) pairs: one multiply-add gives each sample's exact 32-bit sum.
    const __m128i low = _mm_unpacklo_epi16(cb, cr), high = _mm_unpackhi_epi16(cb, cr);
    const auto term = [&](int16_t kb, int16_t kr) {
        const __m128i k = _mm_set1_epi32(int32_t(uint32_t(uint16_t(kb)) | uint32_t(uint16_t(kr)) << 16));
        return _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(low, k), 8), _mm_srai_epi32(_mm_madd_epi16(high, k), 8));
    };
    return {term(0, 292), term(-100, -148), term(519, 0)};
}

// Sixteen pixels from sixteen luma bytes and the terms of their eight chroma samples.
void rawVideoRGBRowsStore(const uint8_t* y, const RawVideoRGBRowsTerms& t, bool bgr, uint32_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    const __m128i sixteen = _mm_set1_epi16(16);
    const __m128i lumaLow = _mm_sub_epi16(_mm_unpacklo_epi8(luma, zero), sixteen);
    const __m128i lumaHigh = _mm_sub_epi16(_mm_unpackhi_epi8(luma, zero), sixteen);
    // Each chroma term serves two neighbouring pixels; packing saturates to 0..255, the clamp.
    const auto channel = [&](__m128i term) {
        return _mm_packus_epi16(_mm_add_epi16(lumaLow, _mm_unpacklo_epi16(term, term)),
                                _mm_add_epi16(lumaHigh, _mm_unpackhi_epi16(term, term)));
    };
    const __m128i red = channel(t.red), green = channel(t.green), blue = channel(t.blue);
    // Little-endian pixels: the low byte first, then the middle two, then 0.
    const __m128i first = bgr ? red : blue, third = bgr ? blue : red;
    YStoreInterleavedPixels16(out, first, green, third, zero);
}

} // namespace

int32_t rawVideoRGBRowsVector(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, bool bgr,
                              uint32_t* out)
{
    int32_t x = 0;
    for (; x + 16 <= width; x += 16)
        rawVideoRGBRowsStore(y + x, rawVideoRGBRowsTerms(u + x / 2, v + x / 2), bgr, out + x);
    return x;
}

#else

int32_t rawVideoRGBRowsVector(const uint8_t*, const uint8_t*, const uint8_t*, int32_t, bool, uint32_t*)
{
    return 0;
}

#endif
