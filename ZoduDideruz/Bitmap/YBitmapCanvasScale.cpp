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
        const uint8_t* top = from.row(r);
        uint8_t* out = to.row(dst.y + k) + (dst.x + i0) * to.bytesPerPixel;
        // A zero vertical weight gives the top row exactly, so the second row is not read.
        if (v != 0 && r + 1 < from.height) {
            const uint8_t* bottom = from.row(r + 1);
            for (size_t n = 0; n < columns.size(); ++n) {
                const Column& col = columns[n];
                typename P::Type result;
                if (col.last) {
                    result = P::mix(P::load(top, col.c), P::load(bottom, col.c), v);
                } else {
                    auto upper = P::mix(P::load(top, col.c), P::load(top, col.next), col.f);
                    auto lower = P::mix(P::load(bottom, col.c), P::load(bottom, col.next), col.f);
                    result = P::mix(upper, lower, v);
                }
                P::store(out, static_cast<int64_t>(n), result);
            }
            continue;
        }
        for (size_t n = 0; n < columns.size(); ++n) {
            const Column& col = columns[n];
            auto result =
                col.last ? P::load(top, col.c) : P::mix(P::load(top, col.c), P::load(top, col.next), col.f);
            P::store(out, static_cast<int64_t>(n), result);
        }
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
