#pragma once
// Sixteen four-byte pixels from four planes of sixteen bytes each, the first plane's byte first in
// every pixel: the interleave the image decoders and video converters end their vector rows with.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

inline void YStoreInterleavedPixels16(void* out, __m128i p0, __m128i p1, __m128i p2, __m128i p3)
{
    const __m128i low01 = _mm_unpacklo_epi8(p0, p1), high01 = _mm_unpackhi_epi8(p0, p1);
    const __m128i low23 = _mm_unpacklo_epi8(p2, p3), high23 = _mm_unpackhi_epi8(p2, p3);
    auto* to = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(to, _mm_unpacklo_epi16(low01, low23));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low01, low23));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high01, high23));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high01, high23));
}
#endif
