#include "RDP/codec/Nsc.h"

#include "RDP/portability/BufferPool.h"
#include "RDP/portability/wStream.h"
#include "RizuDuvadudova/Common/YPixelInterleave.h"

#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void nsc_encode(NSC_CONTEXT* context, const uint8_t* bmpdata, int rowstride);

namespace {

inline uint8_t clampByte(int v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A chroma byte with the colour loss undone: shifted left within its byte, then signed.
inline int chromaOf(uint8_t c, int shift)
{
    return int8_t(uint8_t(c << shift));
}

#if defined(__SSE2__)
// Eight chroma bytes (the low half of `bytes`) as chromaOf's 16-bit values: each byte shifted
// by 8 plus the colour loss (`count`) reaches the top of its word without the bits that leave the
// byte, and the arithmetic shift back by 8 signs it.
inline __m128i chromaWords(__m128i bytes, __m128i count)
{
    return _mm_srai_epi16(_mm_sll_epi16(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()), count), 8);
}

// Eight pixels' blue, green and red as 16-bit sums of luma and chroma (within -254..510).
struct NscSums8 {
    __m128i b, g, r;
};

inline NscSums8 nscSums8(__m128i luma, __m128i co, __m128i cg)
{
    const __m128i t = _mm_sub_epi16(luma, cg);
    return {_mm_sub_epi16(t, co), _mm_add_epi16(luma, cg), _mm_add_epi16(t, co)};
}
#endif

// One row of pixels from its planes' rows; under subsampling pixel x takes chroma x / 2.
template <bool Sub>
void nscDecodeRow(const uint8_t* __restrict yp, const uint8_t* __restrict cop, const uint8_t* __restrict cgp,
                  const uint8_t* __restrict ap, uint8_t* __restrict out, uint32_t width, int shift)
{
    uint32_t x = 0;
#if defined(__SSE2__)
    // Sixteen pixels a step; the packs clamp to 0..255 as clampByte does.
    const __m128i count = _mm_cvtsi32_si128(shift + 8), zero = _mm_setzero_si128();
    for (; x + 16 <= width; x += 16) {
        __m128i coLow, coHigh, cgLow, cgHigh;
        if constexpr (Sub) {
            const __m128i co = chromaWords(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cop + x / 2)), count);
            const __m128i cg = chromaWords(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cgp + x / 2)), count);
            coLow = _mm_unpacklo_epi16(co, co), coHigh = _mm_unpackhi_epi16(co, co);
            cgLow = _mm_unpacklo_epi16(cg, cg), cgHigh = _mm_unpackhi_epi16(cg, cg);
        } else {
            const __m128i co = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cop + x));
            const __m128i cg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cgp + x));
            coLow = chromaWords(co, count), coHigh = chromaWords(_mm_unpackhi_epi64(co, co), count);
            cgLow = chromaWords(cg, count), cgHigh = chromaWords(_mm_unpackhi_epi64(cg, cg), count);
        }
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(yp + x));
        const NscSums8 low = nscSums8(_mm_unpacklo_epi8(luma, zero), coLow, cgLow);
        const NscSums8 high = nscSums8(_mm_unpackhi_epi8(luma, zero), coHigh, cgHigh);
        const __m128i b = _mm_packus_epi16(low.b, high.b), g = _mm_packus_epi16(low.g, high.g);
        const __m128i r = _mm_packus_epi16(low.r, high.r);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ap + x));
        YStoreInterleavedPixels16(out + 4 * size_t(x), b, g, r, a);
    }
#endif
    for (; x < width; x++) {
        const uint32_t c = Sub ? x / 2 : x;
        const int luma = yp[x], co = chromaOf(cop[c], shift), cg = chromaOf(cgp[c], shift);
        uint8_t* px = out + 4 * size_t(x);
        px[0] = clampByte(luma - co - cg);
        px[1] = clampByte(luma + cg);
        px[2] = clampByte(luma + co - cg);
        px[3] = ap[x];
    }
}

void nscDecode(NSC_CONTEXT* context)
{
    const bool sub = context->ChromaSubsamplingLevel != 0;
    const uint32_t w = context->width, h = context->height;
    const uint32_t tw = (w + 7) & ~7u;
    const int shift = int(context->ColorLossLevel) - 1;
    uint8_t** planes = context->priv->PlaneBuffers;
    for (uint32_t y = 0; y < h; y++) {
        uint8_t* out = context->BitmapData + size_t(y) * w * 4;
        const uint8_t* ap = planes[3] + size_t(y) * w;
        if (sub) {
            const size_t chroma = size_t(y / 2) * (tw / 2);
            nscDecodeRow<true>(planes[0] + size_t(y) * tw, planes[1] + chroma, planes[2] + chroma, ap, out, w, shift);
        } else {
            const size_t row = size_t(y) * w;
            nscDecodeRow<false>(planes[0] + row, planes[1] + row, planes[2] + row, ap, out, w, shift);
        }
    }
}

#if defined(__SSE2__)
// The literal bytes at `in` up to the first one that starts a run (equals the byte after it), at
// most 16 and at most `limit`, copied to `out`: the count copied. Reads 17 bytes and writes 16.
inline uint32_t copyLiterals(const uint8_t* in, uint8_t* out, uint32_t limit)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    const uint32_t starts = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, next)));
    const uint32_t literals = starts ? uint32_t(__builtin_ctz(starts)) : 16;
    return literals < limit ? literals : limit;
}
#endif

// A run of `run` bytes, with `room` bytes of the plane from `out` on.
inline void fillRun(uint8_t* out, uint8_t value, uint32_t run, uint32_t room)
{
#if defined(__SSE2__)
    // Short runs (most are) in two stores; what they write past the run, later bytes write again.
    if (run <= 32 && room >= 32) {
        const __m128i fill = _mm_set1_epi8(char(value));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), fill);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), fill);
        return;
    }
#endif
    (void)room;
    std::memset(out, value, run);
}

// NSCodec RLE into exactly `size` bytes; false when the input ends early or a run passes the
// plane's body (the last 4 bytes are always raw).
bool rleDecode(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t size)
{
    if (size < 4) return false;
    const uint8_t* end = in + inSize;
    uint32_t left = size;
    while (left > 4) {
#if defined(__SSE2__)
        // A stretch of literals in one piece, while the input holds the 17 bytes read and the
        // plane the 16 written; it stops short of the literal at five bytes left.
        if (left >= 21 && end - in >= 17) {
            const uint32_t literals = copyLiterals(in, out, left - 5);
            in += literals;
            out += literals;
            left -= literals;
        }
#endif
        if (in >= end) return false;
        uint8_t value = *in++;
        if (left == 5) {
            *out++ = value;
            left--;
            break;
        }
        if (in >= end) return false;
        if (*in != value) {
            *out++ = value;
            left--;
            continue;
        }
        in++;
        if (in >= end) return false;
        uint32_t run = *in++;
        if (run < 0xFF) {
            run += 2;
        } else {
            if (end - in < 4) return false;
            run = uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
            in += 4;
        }
        if (run > left - 4) return false;
        fillRun(out, value, run, left);
        out += run;
        left -= run;
    }
    if (end - in < 4) return false;
    std::memcpy(out, in, 4);
    return true;
}

bool decodePlanes(NSC_CONTEXT* context, const uint8_t* planes)
{
    const uint8_t* at = planes;
    for (int i = 0; i < 4; i++) {
        uint8_t* out = context->priv->PlaneBuffers[i];
        uint32_t count = context->PlaneByteCount[i], expected = context->OrgByteCount[i];
        if (count == 0)
            std::memset(out, 0xFF, expected);
        else if (count >= expected)
            std::memcpy(out, at, expected);
        else if (!rleDecode(at, count, out, expected))
            return false;
        at += count;
    }
    return true;
}

bool growBitmap(NSC_CONTEXT* context, uint32_t length)
{
    if (context->BitmapData && context->BitmapDataLength >= length) return true;
    auto* buffer = static_cast<uint8_t*>(std::calloc(size_t(length) + 16, 1));
    if (!buffer) return false;
    std::free(context->BitmapData);
    context->BitmapData = buffer;
    context->BitmapDataLength = length;
    return true;
}

} // namespace

void nsc_plane_sizes(uint32_t width, uint32_t height, bool subsampling, uint32_t sizes[4])
{
    uint32_t tw = (width + 7) & ~7u, th = (height + 1) & ~1u;
    sizes[0] = subsampling ? tw * height : width * height;
    sizes[1] = sizes[2] = subsampling ? (tw / 2) * (th / 2) : width * height;
    sizes[3] = width * height;
}

bool nsc_grow_plane_buffers(NSC_CONTEXT* context, uint32_t length)
{
    NSC_CONTEXT_PRIV* priv = context->priv;
    if (priv->PlaneBuffersLength >= length && priv->PlaneBuffers[0]) return true;
    for (int i = 0; i < 5; i++) {
        std::free(priv->PlaneBuffers[i]);
        priv->PlaneBuffers[i] = nullptr;
    }
    priv->PlaneBuffersLength = 0;
    for (int i = 0; i < 5; i++) {
        priv->PlaneBuffers[i] = static_cast<uint8_t*>(std::calloc(size_t(length) + 16, 1));
        if (!priv->PlaneBuffers[i]) return false;
    }
    priv->PlaneBuffersLength = length;
    return true;
}

NSC_CONTEXT* nsc_context_new()
{
    auto* context = static_cast<NSC_CONTEXT*>(std::calloc(1, sizeof(NSC_CONTEXT)));
    if (!context) return nullptr;
    context->priv = static_cast<NSC_CONTEXT_PRIV*>(std::calloc(1, sizeof(NSC_CONTEXT_PRIV)));
    if (context->priv) context->priv->PlanePool = BufferPool_New(TRUE, 0, 16);
    if (!context->priv || !context->priv->PlanePool) {
        nsc_context_free(context);
        return nullptr;
    }
    context->decode = nscDecode;
    context->encode = nsc_encode;
    context->ColorLossLevel = 3;
    context->ChromaSubsamplingLevel = 1;
    return context;
}

int nsc_context_reset(NSC_CONTEXT* context, unsigned int width, unsigned int height)
{
    if (!context) return 0;
    context->width = uint16_t(width);
    context->height = uint16_t(height);
    return 1;
}

void nsc_context_set_pixel_format(NSC_CONTEXT* context, RDP_PIXEL_FORMAT format)
{
    if (!context) return;
    context->pixel_format = format;
    static const uint16_t bits[] = {32, 32, 24, 24, 16, 16, 4, 8};
    context->bpp = unsigned(format) < 8 ? bits[format] : 0;
}

void nsc_context_free(NSC_CONTEXT* context)
{
    if (!context) return;
    if (context->priv) {
        for (uint8_t* buffer : context->priv->PlaneBuffers) std::free(buffer);
        BufferPool_Free(context->priv->PlanePool);
        std::free(context->priv);
    }
    std::free(context->BitmapData);
    std::free(context);
}

int nsc_process_message(NSC_CONTEXT* context, unsigned short bpp, unsigned short width, unsigned short height,
                        const unsigned char* data, unsigned int length)
{
    if (!context || !data) return -1;
    context->bpp = bpp;
    context->width = width;
    context->height = height;
    if (length < 20) return -1;
    wStream s;
    s.initWithBuffer(const_cast<uint8_t*>(data), length, false);
    uint64_t total = 0;
    for (uint32_t& count : context->PlaneByteCount) total += (count = ws_get_u32(&s));
    context->ColorLossLevel = ws_get_u8(&s);
    context->ChromaSubsamplingLevel = ws_get_u8(&s);
    ws_advance(&s, 2);
    context->Planes = s.cursor;
    if (total > ws_remaining(&s)) return -2;
    // The chroma bytes are shifted left by the level minus one.
    if (context->ColorLossLevel < 1 || context->ColorLossLevel > 7) return -3;

    uint32_t tw = (uint32_t(width) + 7) & ~7u, th = (uint32_t(height) + 1) & ~1u;
    nsc_plane_sizes(width, height, context->ChromaSubsamplingLevel != 0, context->OrgByteCount);
    if (!nsc_grow_plane_buffers(context, tw * th)) return -4;
    if (!decodePlanes(context, context->Planes)) return -5;
    if (!growBitmap(context, uint32_t(width) * height * 4)) return -4;
    context->decode(context);
    return 1;
}
