// The 5/3 lifting steps: each pass reads 16-bit values, sums them in 32 bits and stores the result
// cut to 16 bits, so wrapped sums come out as the peers' 16-bit arithmetic gives them.

#include "RDP/codec/RfxDwt.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline int16_t wrap(int32_t v)
{
    return int16_t(uint16_t(uint32_t(v)));
}

inline int32_t twice(int32_t v)
{
    return int32_t(uint32_t(v) << 1);
}

#if defined(__SSE2__)
// (a + b + 1) >> 1 and (a + b) >> 1 of signed 16-bit lanes, exact: the sums need 17 bits, which
// the unsigned rounding average keeps once both sides are moved by 0x8000.
inline __m128i dwtAverageUp(__m128i a, __m128i b)
{
    const __m128i bias = _mm_set1_epi16(short(0x8000));
    return _mm_xor_si128(_mm_avg_epu16(_mm_xor_si128(a, bias), _mm_xor_si128(b, bias)), bias);
}

inline __m128i dwtAverageDown(__m128i a, __m128i b)
{
    const __m128i odd = _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi16(1));
    return _mm_sub_epi16(dwtAverageUp(a, b), odd);
}

inline __m128i dwtLoad(const int16_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void dwtStore(int16_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The forward high-pass value (odd - ((even + next) >> 1)) >> 1, exact: with d the halved sum it
// is (odd + ~d + 1) >> 1, the rounding average of odd and ~d, and ~d fits 16 bits where -d may
// not. The result itself always fits.
inline __m128i dwtForwardHigh(__m128i odd, __m128i even, __m128i next)
{
    return dwtAverageUp(odd, _mm_xor_si128(dwtAverageDown(even, next), _mm_set1_epi16(-1)));
}

// The forward low-pass value even + ((before + high) >> 1), wrapped.
inline __m128i dwtForwardLow(__m128i even, __m128i before, __m128i high)
{
    return _mm_add_epi16(even, dwtAverageDown(before, high));
}

// The even and the odd values of 16 in a row, each set in the lanes' order.
inline void dwtSplit(const int16_t* p, __m128i& even, __m128i& odd)
{
    const __m128i a = dwtLoad(p), b = dwtLoad(p + 8);
    even = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
    odd = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
}
#endif

// One inverse lifting of w low and w high values into 2w outputs. The even outputs are made
// first, since each odd one reads its neighbours.
void inverseLift(const int16_t* low, const int16_t* high, int16_t* out, int w)
{
#if defined(__SSE2__)
    if (w % 8 == 0) {
        // The even outputs apart first (with the last repeated after them), then both interleaved.
        int16_t even[32 + 8];
        for (int n = 0; n < w; n += 8) {
            const __m128i h = dwtLoad(high + n);
            const __m128i before = n ? dwtLoad(high + n - 1) : _mm_insert_epi16(_mm_slli_si128(h, 2), high[0], 0);
            dwtStore(even + n, _mm_sub_epi16(dwtLoad(low + n), dwtAverageUp(before, h)));
        }
        even[w] = even[w - 1];
        for (int n = 0; n < w; n += 8) {
            const __m128i h = dwtLoad(high + n), e = dwtLoad(even + n);
            const __m128i odd = _mm_add_epi16(_mm_add_epi16(h, h), dwtAverageDown(e, dwtLoad(even + n + 1)));
            dwtStore(out + 2 * n, _mm_unpacklo_epi16(e, odd));
            dwtStore(out + 2 * n + 8, _mm_unpackhi_epi16(e, odd));
        }
        return;
    }
#endif
    out[0] = wrap(low[0] - ((2 * int32_t(high[0]) + 1) >> 1));
    for (int n = 1; n < w; n++) out[2 * n] = wrap(low[n] - ((int32_t(high[n - 1]) + high[n] + 1) >> 1));
    for (int n = 0; n + 1 < w; n++)
        out[2 * n + 1] = wrap(twice(high[n]) + ((int32_t(out[2 * n]) + out[2 * n + 2]) >> 1));
    out[2 * w - 1] = wrap(twice(high[w - 1]) + out[2 * w - 2]);
}

// One forward lifting of 2w inputs (`step` apart) into w low and w high values. The high values
// come first, since each low one reads the two beside it.
void forwardLift(const int16_t* src, int step, int16_t* low, int16_t* high, int outStep, int w)
{
    for (int n = 0; n < w; n++) {
        int32_t even = src[2 * n * step];
        int32_t next = n + 1 < w ? src[(2 * n + 2) * step] : even;
        high[n * outStep] = wrap((src[(2 * n + 1) * step] - ((even + next) >> 1)) >> 1);
    }
    for (int n = 0; n < w; n++) {
        int32_t hPrev = high[(n > 0 ? n - 1 : 0) * outStep], h = high[n * outStep];
        low[n * outStep] = wrap(src[2 * n * step] + ((hPrev + h) >> 1));
    }
}

#if defined(__SSE2__)
// forwardLift on one contiguous row of 2w values, w a multiple of 8: the values split into
// even and odd first (the last even one repeated after them), then the high values (kept with
// the first repeated before them), then the low ones.
void forwardLiftRow(const int16_t* src, int16_t* low, int16_t* high, int w)
{
    int16_t even[32 + 8], odd[32], h[8 + 32];
    for (int n = 0; n < w; n += 8) {
        __m128i e, o;
        dwtSplit(src + 2 * n, e, o);
        dwtStore(even + n, e);
        dwtStore(odd + n, o);
    }
    even[w] = even[w - 1];
    for (int n = 0; n < w; n += 8) {
        const __m128i hv = dwtForwardHigh(dwtLoad(odd + n), dwtLoad(even + n), dwtLoad(even + n + 1));
        dwtStore(h + 8 + n, hv);
        dwtStore(high + n, hv);
    }
    h[7] = h[8];
    for (int n = 0; n < w; n += 8)
        dwtStore(low + n, dwtForwardLow(dwtLoad(even + n), dwtLoad(h + 7 + n), dwtLoad(h + 8 + n)));
}

// The forward vertical pass row by row, every column at once: the high rows first, then the
// low rows, each reading the high rows beside it.
void forwardVertical(const int16_t* src, int16_t* L, int16_t* H, int w)
{
    const int t = 2 * w;
    for (int n = 0; n < w; n++) {
        const int16_t* even = src + 2 * n * t;
        const int16_t* odd = even + t;
        const int16_t* next = n + 1 < w ? even + 2 * t : even;
        int16_t* h = H + n * t;
        for (int x = 0; x < t; x += 8)
            dwtStore(h + x, dwtForwardHigh(dwtLoad(odd + x), dwtLoad(even + x), dwtLoad(next + x)));
    }
    for (int n = 0; n < w; n++) {
        const int16_t* even = src + 2 * n * t;
        const int16_t* hPrev = H + (n > 0 ? n - 1 : 0) * t;
        const int16_t* h = H + n * t;
        int16_t* l = L + n * t;
        for (int x = 0; x < t; x += 8)
            dwtStore(l + x, dwtForwardLow(dwtLoad(even + x), dwtLoad(hPrev + x), dwtLoad(h + x)));
    }
}
#endif

} // namespace

// The vertical pass row by row, every column at once, so the loops run over contiguous values:
// the even output rows first, then the odd ones between them.
void inverseVertical(const int16_t* L, const int16_t* H, int16_t* out, int w)
{
    const int t = 2 * w;
#if defined(__SSE2__)
    if (t % 8 == 0) {
        for (int n = 0; n < w; n++) {
            const int16_t* l = L + n * t;
            const int16_t* h = H + n * t;
            const int16_t* hPrev = H + (n > 0 ? n - 1 : 0) * t;
            int16_t* even = out + 2 * n * t;
            for (int x = 0; x < t; x += 8)
                dwtStore(even + x, _mm_sub_epi16(dwtLoad(l + x), dwtAverageUp(dwtLoad(hPrev + x), dwtLoad(h + x))));
        }
        for (int n = 0; n < w; n++) {
            const int16_t* h = H + n * t;
            const int16_t* even = out + 2 * n * t;
            const int16_t* next = n + 1 < w ? even + 2 * t : even;
            int16_t* odd = out + (2 * n + 1) * t;
            for (int x = 0; x < t; x += 8) {
                const __m128i hv = dwtLoad(h + x);
                dwtStore(odd + x, _mm_add_epi16(_mm_add_epi16(hv, hv), dwtAverageDown(dwtLoad(even + x), dwtLoad(next + x))));
            }
        }
        return;
    }
#endif
    for (int n = 0; n < w; n++) {
        const int16_t* l = L + n * t;
        const int16_t* h = H + n * t;
        const int16_t* hPrev = H + (n > 0 ? n - 1 : 0) * t;
        int16_t* even = out + 2 * n * t;
        for (int x = 0; x < t; x++) even[x] = wrap(l[x] - ((int32_t(hPrev[x]) + h[x] + 1) >> 1));
    }
    for (int n = 0; n < w; n++) {
        const int16_t* h = H + n * t;
        const int16_t* even = out + 2 * n * t;
        const int16_t* next = n + 1 < w ? even + 2 * t : even;
        int16_t* odd = out + (2 * n + 1) * t;
        for (int x = 0; x < t; x++) odd[x] = wrap(twice(h[x]) + ((int32_t(even[x]) + next[x]) >> 1));
    }
}

void rfx_dwt_inverse_level(int16_t* block, int16_t* scratch, int w)
{
    const int t = 2 * w;
    const int16_t* hl = block;
    const int16_t* lh = block + w * w;
    const int16_t* hh = block + 2 * w * w;
    const int16_t* ll = block + 3 * w * w;
    int16_t* L = scratch;
    int16_t* H = scratch + w * t;
    for (int row = 0; row < w; row++) {
        inverseLift(ll + row * w, hl + row * w, L + row * t, w);
        inverseLift(lh + row * w, hh + row * w, H + row * t, w);
    }
    inverseVertical(L, H, block, w);
}

void rfx_dwt_forward_level(int16_t* block, int16_t* scratch, int w)
{
    const int t = 2 * w;
    int16_t* L = scratch;
    int16_t* H = scratch + w * t;
    int16_t* hl = block;
    int16_t* lh = block + w * w;
    int16_t* hh = block + 2 * w * w;
    int16_t* ll = block + 3 * w * w;
#if defined(__SSE2__)
    if (w % 8 == 0) {
        forwardVertical(block, L, H, w);
        for (int row = 0; row < w; row++) {
            forwardLiftRow(L + row * t, ll + row * w, hl + row * w, w);
            forwardLiftRow(H + row * t, lh + row * w, hh + row * w, w);
        }
        return;
    }
#endif
    for (int col = 0; col < t; col++) forwardLift(block + col, t, L + col, H + col, t, w);
    for (int row = 0; row < w; row++) {
        forwardLift(L + row * t, 1, ll + row * w, hl + row * w, 1, w);
        forwardLift(H + row * t, 1, lh + row * w, hh + row * w, 1, w);
    }
}

void rfx_dwt_2d_inverse(int16_t* buffer, int16_t* scratch)
{
    rfx_dwt_inverse_level(buffer + RFX_BAND_HL3, scratch, 8);
    rfx_dwt_inverse_level(buffer + RFX_BAND_HL2, scratch, 16);
    rfx_dwt_inverse_level(buffer + RFX_BAND_HL1, scratch, 32);
}

void rfx_dwt_2d_forward(int16_t* buffer, int16_t* scratch)
{
    rfx_dwt_forward_level(buffer + RFX_BAND_HL1, scratch, 32);
    rfx_dwt_forward_level(buffer + RFX_BAND_HL2, scratch, 16);
    rfx_dwt_forward_level(buffer + RFX_BAND_HL3, scratch, 8);
}

void rfx_ll3_delta_decode(int16_t* values, int count)
{
    for (int i = 1; i < count; i++) values[i] = wrap(int32_t(values[i]) + values[i - 1]);
}

void rfx_ll3_delta_encode(int16_t* values, int count)
{
    for (int i = count - 1; i > 0; i--) values[i] = wrap(int32_t(values[i]) - values[i - 1]);
}
