// Scaling, nine-part stretching and blending of whole bitmaps.
//
// Scaling maps the source rectangle onto the destination rectangle in fixed point (16.16 across,
// 24.8 down) with 64-bit intermediates, so wide sources and tall rectangles do not overflow.
// The mapping always uses the full destination rectangle; only the destination pixels inside
// the target are computed and written.

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvasAccess.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Per channel (a * (65536 - w) + b * w) >> 16, two channels a multiply in 32-bit lanes.
inline uint32_t mix32(uint32_t a, uint32_t b, uint32_t w)
{
    uint64_t wa = 65536 - w;
    uint64_t aRB = (a & 0xFFu) | (uint64_t(a & 0xFF0000u) << 16);
    uint64_t aGA = ((a >> 8) & 0xFFu) | (uint64_t(a >> 24) << 32);
    uint64_t bRB = (b & 0xFFu) | (uint64_t(b & 0xFF0000u) << 16);
    uint64_t bGA = ((b >> 8) & 0xFFu) | (uint64_t(b >> 24) << 32);
    uint64_t rb = ((aRB * wa + bRB * w) >> 16) & 0x000000FF000000FFull;
    uint64_t ga = ((aGA * wa + bGA * w) >> 16) & 0x000000FF000000FFull;
    return static_cast<uint32_t>(rb | (rb >> 16) | (ga << 8) | (ga >> 8));
}

inline uint32_t mixChannel(uint32_t a, uint32_t b, uint32_t w)
{
    return (a * (65536 - w) + b * w) >> 16;
}

// 16-bit pixels are widened to 8-bit channels, mixed and narrowed again.
template <bool k565> inline uint16_t mix16(uint16_t a, uint16_t b, uint32_t w)
{
    uint32_t wa = k565 ? YPixel565To32(a) : YPixel555To32(a);
    uint32_t wb = k565 ? YPixel565To32(b) : YPixel555To32(b);
    uint32_t r = mixChannel(wa & 0xFF, wb & 0xFF, w) >> 3;
    uint32_t g = mixChannel((wa >> 8) & 0xFF, (wb >> 8) & 0xFF, w);
    uint32_t bl = mixChannel((wa >> 16) & 0xFF, (wb >> 16) & 0xFF, w) >> 3;
    if (k565) return static_cast<uint16_t>(r << 11 | (g >> 2) << 5 | bl);
    return static_cast<uint16_t>(r << 10 | (g >> 3) << 5 | bl);
}

struct Pixel32 {
    using Type = uint32_t;
    static uint32_t load(const uint8_t* row, int64_t c) { return YLoad32(row + c * 4); }
    static void store(uint8_t* row, int64_t c, uint32_t v) { YStore32(row + c * 4, v); }
    static uint32_t mix(uint32_t a, uint32_t b, uint32_t w) { return mix32(a, b, w); }
};
template <bool k565> struct Pixel16 {
    using Type = uint16_t;
    static uint16_t load(const uint8_t* row, int64_t c) { return YLoad16(row + c * 2); }
    static void store(uint8_t* row, int64_t c, uint16_t v) { YStore16(row + c * 2, v); }
    static uint16_t mix(uint16_t a, uint16_t b, uint32_t w) { return mix16<k565>(a, b, w); }
};

// One destination column: the source column, the next one (the same at the source's edge) and
// the horizontal weight; the last destination column is not mixed across.
struct Column {
    int64_t c;
    int64_t next;
    uint32_t f;
    bool last;
};

// One destination row of columns[0..count): top and bottom mixed by v (two rows), or the top row
// alone. Generic form, one pixel at a time.
template <class P>
void scaleRowGeneric(const uint8_t* top, const uint8_t* bottom, const Column* columns, size_t count,
                     uint32_t v, uint8_t* out)
{
    for (size_t n = 0; n < count; ++n) {
        const Column& col = columns[n];
        typename P::Type result;
        if (!bottom) {
            result =
                col.last ? P::load(top, col.c) : P::mix(P::load(top, col.c), P::load(top, col.next), col.f);
        } else if (col.last) {
            result = P::mix(P::load(top, col.c), P::load(bottom, col.c), v);
        } else {
            auto upper = P::mix(P::load(top, col.c), P::load(top, col.next), col.f);
            auto lower = P::mix(P::load(bottom, col.c), P::load(bottom, col.next), col.f);
            result = P::mix(upper, lower, v);
        }
        P::store(out, static_cast<int64_t>(n), result);
    }
}

template <class P>
void scaleRow(const uint8_t* top, const uint8_t* bottom, const Column* columns, size_t count, uint32_t v,
              uint8_t* out)
{
    scaleRowGeneric<P>(top, bottom, columns, count, v, out);
}

#if defined(__SSE2__)
// The same mix on eight 16-bit channel lanes (two 32-bit pixels), exactly:
// (a * (65536 - w) + b * w) >> 16 = a + floor((b * w - a * w) / 65536), with the 32-bit products
// taken as high and low halves and a borrow from the low halves.
inline __m128i mixLanes(__m128i a, __m128i b, __m128i w)
{
    const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i ph = _mm_mulhi_epu16(b, w);
    __m128i qh = _mm_mulhi_epu16(a, w);
    __m128i pl = _mm_mullo_epi16(b, w);
    __m128i ql = _mm_mullo_epi16(a, w);
    __m128i borrow = _mm_cmplt_epi16(_mm_xor_si128(pl, sign), _mm_xor_si128(ql, sign));
    return _mm_add_epi16(_mm_add_epi16(a, _mm_sub_epi16(ph, qh)), borrow);
}

inline __m128i widenPair(const uint8_t* row, int64_t c0, int64_t c1)
{
    uint64_t pair = uint64_t(YLoad32(row + c0 * 4)) | uint64_t(YLoad32(row + c1 * 4)) << 32;
    return _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(pair)), _mm_setzero_si128());
}

template <>
void scaleRow<Pixel32>(const uint8_t* top, const uint8_t* bottom, const Column* columns, size_t count,
                       uint32_t v, uint8_t* out)
{
    const __m128i vertical = _mm_set1_epi16(static_cast<short>(v));
    size_t n = 0;
    for (; n + 1 < count && !columns[n + 1].last; n += 2) {
        const Column& a = columns[n];
        const Column& b = columns[n + 1];
        __m128i f = _mm_set_epi16(static_cast<short>(b.f), static_cast<short>(b.f), static_cast<short>(b.f),
                                  static_cast<short>(b.f), static_cast<short>(a.f), static_cast<short>(a.f),
                                  static_cast<short>(a.f), static_cast<short>(a.f));
        __m128i result = mixLanes(widenPair(top, a.c, b.c), widenPair(top, a.next, b.next), f);
        if (bottom) {
            __m128i lower = mixLanes(widenPair(bottom, a.c, b.c), widenPair(bottom, a.next, b.next), f);
            result = mixLanes(result, lower, vertical);
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n * 4), _mm_packus_epi16(result, result));
    }
    scaleRowGeneric<Pixel32>(top, bottom, columns + n, count - n, v, out + n * 4);
}
#endif

template <class P>
void scaleRows(const YPixelSurface& from, const YPixelSurface& to, YIntRect src, YIntRect dst)
{
    int64_t dw = dst.width;
    int64_t dh = dst.height;
    int64_t step = dw == 1 ? 0 : ((src.width << 16) - 65536) / (dw - 1);
    int64_t i0 = std::max<int64_t>(0, -dst.x);
    int64_t i1 = std::min(dw, to.width - dst.x);
    int64_t k0 = std::max<int64_t>(0, -dst.y);
    int64_t k1 = std::min(dh, to.height - dst.y);
    if (i1 <= i0 || k1 <= k0) return;
    std::vector<Column> columns(static_cast<size_t>(i1 - i0));
    for (int64_t i = i0; i < i1; ++i) {
        int64_t x = i * step;
        int64_t c = src.x + (x >> 16);
        columns[i - i0] =
            Column{c, c + 1 < from.width ? c + 1 : c, static_cast<uint32_t>(x & 65535), i == dw - 1};
    }
    for (int64_t k = k0; k < k1; ++k) {
        int64_t down =
            dh == 1 ? 0 : static_cast<int64_t>(static_cast<__int128>(k) * 256 * (src.height - 1) / (dh - 1));
        int64_t p = (src.y << 8) + down;
        int64_t r = p >> 8;
        uint32_t v = static_cast<uint32_t>(p & 255) << 8;
        if (r >= from.height) continue;
        uint8_t* out = to.row(dst.y + k) + (dst.x + i0) * to.bytesPerPixel;
        // A zero vertical weight gives the top row exactly, so the second row is not read.
        const uint8_t* bottom = (v != 0 && r + 1 < from.height) ? from.row(r + 1) : nullptr;
        scaleRow<P>(from.row(r), bottom, columns.data(), columns.size(), v, out);
    }
}

// The source rectangle cut to the source; false when nothing of it is left or the destination
// is empty.
bool prepareScale(const YPixelSurface& from, YIntRect& src, YIntRect dst)
{
    YClippedBlock inside;
    if (dst.width <= 0 || dst.height <= 0) return false;
    if (!YClipBlock(from.width, from.height, src.origin(), src.width, src.height, &inside)) return false;
    src = inside.target;
    // Destination sizes and positions beyond this are not addressable memory anyway; the bound
    // keeps every fixed-point product below 2^63.
    constexpr int64_t kLimit = int64_t{1} << 31;
    return src.width < kLimit && src.height < kLimit && dst.width < kLimit && dst.height < kLimit;
}

template <class P>
void scale(YBitmap* target, const YBitmap* source, YIntRect src, YIntRect dst, bool wants32)
{
    YPixelSurface from = YPixelSurfaceOf(source);
    YPixelSurface probe = YPixelSurfaceOf(target);
    if (!from.valid() || !probe.valid() || from.format != probe.format ||
        YBitmapIs32Bit(from.format) != wants32)
        return;
    if (!prepareScale(from, src, dst)) return;
    YClippedBlock visible;
    if (!YClipBlock(probe.width, probe.height, dst.origin(), dst.width, dst.height, &visible)) return;
    YPixelWriteScope scope(target);
    if (!scope.surface().valid()) return;
    // A read-only target's source may be the target itself: read from the original pixels.
    scaleRows<P>(from, scope.surface(), src, dst);
}

} // namespace

void YBitmapCanvas::scaleBitmap32(const YBitmap* source, YIntRect sourceRect, YIntRect destinationRect)
{
    scale<Pixel32>(target_, source, sourceRect, destinationRect, true);
}

void YBitmapCanvas::scaleBitmap16(const YBitmap* source, YIntRect sourceRect, YIntRect destinationRect)
{
    if (source && source->pixelFormat() == kYBitmapFormatRGB565)
        scale<Pixel16<true>>(target_, source, sourceRect, destinationRect, false);
    else
        scale<Pixel16<false>>(target_, source, sourceRect, destinationRect, false);
}

// Nine-part drawing ---------------------------------------------------------------------------------

namespace {

// The source row (or column) for each target row: the caps copy in order, the band repeats the
// centre. Positions outside the source come out as -1 and are skipped.
std::vector<int64_t> ninePartMap(int64_t targetLength, int64_t sourceLength, double start, double extent)
{
    int64_t cap = static_cast<int64_t>(std::trunc(sourceLength * start));
    int64_t band = static_cast<int64_t>(std::trunc((targetLength - cap) - sourceLength * (start + extent)));
    int64_t centre = static_cast<int64_t>(std::trunc(sourceLength * extent));
    if (centre == 0) centre = 1;
    std::vector<int64_t> map(static_cast<size_t>(targetLength));
    int64_t previous = -1;
    int64_t n = 0;
    for (int64_t t = 0; t < targetLength; ++t) {
        int64_t s;
        if (t < cap || t > cap + band)
            s = previous + 1;
        else if (t == cap || t == cap + band)
            s = cap + centre - 1;
        else
            s = cap + (n++ % centre);
        previous = s;
        map[static_cast<size_t>(t)] = (s >= 0 && s < sourceLength) ? s : -1;
    }
    return map;
}

bool usableFraction(double value)
{
    return std::isfinite(value) && std::fabs(value) <= 1e6;
}

} // namespace

void YBitmapCanvas::drawBitmapStretched(const YBitmap* source, YRect centre)
{
    YPixelSurface from = YPixelSurfaceOf(source);
    YPixelSurface probe = YPixelSurfaceOf(target_);
    if (!from.valid() || !probe.valid() || probe.width <= 0 || probe.height <= 0) return;
    if (!usableFraction(centre.x) || !usableFraction(centre.y) || !usableFraction(centre.width) ||
        !usableFraction(centre.height))
        return;
    std::vector<int64_t> rows = ninePartMap(probe.height, from.height, centre.y, centre.height);
    std::vector<int64_t> columns = ninePartMap(probe.width, from.width, centre.x, centre.width);
    YPixelWriteScope scope(target_);
    const YPixelSurface& to = scope.surface();
    if (!to.valid()) return;
    size_t bpp = static_cast<size_t>(std::min(from.bytesPerPixel, to.bytesPerPixel));
    for (int64_t t = 0; t < to.height; ++t) {
        int64_t r = rows[static_cast<size_t>(t)];
        if (r < 0) continue;
        for (int64_t u = 0; u < to.width; ++u) {
            int64_t c = columns[static_cast<size_t>(u)];
            if (c >= 0) std::memmove(to.at(u, t), from.at(c, r), bpp);
        }
    }
}

// Blending ------------------------------------------------------------------------------------------

void YBitmapCanvas::blendBitmap(const YBitmap* source, int64_t x, int64_t y, bool premultiplied)
{
    YPixelSurface from = YPixelSurfaceOf(source);
    YPixelSurface probe = YPixelSurfaceOf(target_);
    YClippedBlock block;
    if (!from.valid() || !probe.valid() ||
        !YClipBlock(probe.width, probe.height, YIntPoint{x, y}, from.width, from.height, &block))
        return;
    YPixelWriteScope scope(target_);
    const YPixelSurface& to = scope.surface();
    if (!to.valid()) return;
    int64_t bpp = std::min(from.bytesPerPixel, to.bytesPerPixel);
    const YIntRect& area = block.target;
    for (int64_t i = 0; i < area.height; ++i) {
        const uint8_t* in = from.row(block.sourceY + i) + block.sourceX * from.bytesPerPixel;
        uint8_t* out = to.row(area.y + i) + area.x * bpp;
        for (int64_t j = 0; j < area.width; ++j, in += from.bytesPerPixel, out += bpp) {
            float a = in[bpp - 1] / 255.0f;
            for (int64_t k = 0; k < bpp; ++k) {
                float mixed = out[k] * (1 - a) + (premultiplied ? in[k] : in[k] * a);
                // Premultiplied data whose colour exceeds its alpha would pass 255: saturate.
                out[k] = static_cast<uint8_t>(std::min(255.0f, std::trunc(mixed)));
            }
        }
    }
}
