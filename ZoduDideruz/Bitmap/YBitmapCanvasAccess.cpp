/*
 * Turns what a bitmap reports about itself into a surface that pixel loops can walk, and cuts
 * rectangles to such an area. YPixelSurfaceOf limits the surface to the bytes really stored.
 * YPixelWriteScope builds on it and, for a read-only target, swaps in a private copy that goes
 * back through updatePixels when the scope ends. YClipBlock is plain arithmetic and touches no
 * bitmap.
 */
#include "ZoduDideruz/Bitmap/YBitmapCanvasAccess.h"

#include "RizuDuvadudova/YMemory.h"
#include "ZoduDideruz/Bitmap/MBitmapReadOnly.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <algorithm>
#include <limits>

YPixelSurface YPixelSurfaceOf(const YBitmap* bitmap)
{
    YPixelSurface surface;
    if (!bitmap || !bitmap->pixels()) return surface;
    YBitmapPixelFormat format = bitmap->pixelFormat();
    int64_t bpp = YBitmapBytesPerPixel(format);
    int64_t rowBytes = bitmap->bytesPerRow();
    int64_t stored = bitmap->dataSize();
    YIntSize extent = bitmap->size();
    if (!YBitmapIsKnownFormat(format) || bitmap->bytesPerPixel() != bpp || rowBytes <= 0 || stored < 0 ||
        extent.width < 0 || extent.height < 0)
        return surface;
    surface.base = bitmap->pixels();
    surface.bytesPerRow = rowBytes;
    surface.format = format;
    surface.bytesPerPixel = bpp;
    surface.width = std::min(extent.width, rowBytes / bpp);
    // The last row only needs its pixels, not a whole row length, inside the storage.
    int64_t rows = stored / rowBytes + ((stored % rowBytes) >= surface.width * bpp ? 1 : 0);
    // For 10 x 10 RGBA32 pixels with 48-byte rows and 472 stored bytes, 9 full rows leave 40
    // bytes, just enough for a tenth.
    surface.height = std::min(extent.height, rows);
    return surface;
}

YPixelWriteScope::YPixelWriteScope(YBitmap* target) : target_(target)
{
    surface_ = YPixelSurfaceOf(target);
    if (!surface_.valid()) return;
    readOnly_ = YCastPtr<MBitmapReadOnly>(target);
    if (!readOnly_) return;
    size_t bytes = static_cast<size_t>(target->dataSize());
    copy_ = static_cast<uint8_t*>(YMalloc(bytes ? bytes : 1));
    if (!copy_) {
        // The empty surface stops the caller, and the null readOnly_ keeps the destructor from
        // handing anything over.
        surface_ = YPixelSurface();
        readOnly_ = nullptr;
        return;
    }
    std::memcpy(copy_, target->pixels(), bytes);
    surface_.base = copy_;
}

YPixelWriteScope::~YPixelWriteScope()
{
    if (!readOnly_) return;
    // Asked again here, so the target must keep its size while the scope is open.
    YIntSize extent = target_->size();
    readOnly_->updatePixels(copy_, extent.width, extent.height, target_->bytesPerRow());
    YFree(copy_);
}

namespace {

// a + b clamped to the 64-bit range.
int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // Only operands of the same sign can overflow, so the sign of b gives the direction.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

} // namespace

bool YClipBlock(int64_t areaWidth, int64_t areaHeight, YIntPoint point, int64_t width, int64_t height,
                YClippedBlock* out)
{
    *out = YClippedBlock();
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return false;
    int64_t x0 = std::max<int64_t>(point.x, 0);
    int64_t y0 = std::max<int64_t>(point.y, 0);
    int64_t x1 = std::min(saturatingAdd(point.x, width), areaWidth);
    int64_t y1 = std::min(saturatingAdd(point.y, height), areaHeight);
    // This also keeps the subtractions below in range: the lowest possible point.x plus any width
    // stays negative and returns here.
    if (x1 <= x0 || y1 <= y0) return false;
    out->sourceX = x0 - point.x;
    out->sourceY = y0 - point.y;
    out->target = YIntRect{x0, y0, x1 - x0, y1 - y0};
    return true;
}
