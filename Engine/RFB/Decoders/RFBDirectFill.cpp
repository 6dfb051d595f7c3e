#include "Engine/RFB/Decoders/RFBDirectFill.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

namespace {

// Whether the framebuffer's fills store a wire pixel of this size unconverted in the format.
bool storesWirePixels(YBitmapPixelFormat format, int32_t pixelSize)
{
    return YBitmapIsKnownFormat(format) && YBitmapBytesPerPixel(format) == pixelSize;
}

bool liesInside(YIntRect area, YIntSize size)
{
    return area.x >= 0 && area.y >= 0 && area.width >= 0 && area.height >= 0 && area.x <= size.width &&
           area.y <= size.height && area.width <= size.width - area.x && area.height <= size.height - area.y;
}

// Whether the storage holds the area's rows (the last one up to the area's right edge), and each
// row of the bitmap holds its pixels.
bool rowsStored(YIntRect area, int64_t width, int64_t rowBytes, int64_t pixelSize, int64_t dataSize)
{
    if (rowBytes < width * pixelSize) return false;
    if (area.width == 0 || area.height == 0) return true;
    int64_t end = 0;
    return !__builtin_mul_overflow(area.y + area.height - 1, rowBytes, &end) &&
           !__builtin_add_overflow(end, (area.x + area.width) * pixelSize, &end) && end <= dataSize;
}

} // namespace

RFBDirectFill::RFBDirectFill(RFBFramebuffer* framebuffer, YIntRect area, int32_t pixelSize)
    : hold_(framebuffer->lock())
{
    const YBitmap* bitmap = framebuffer->bitmap();
    if (!bitmap || !storesWirePixels(bitmap->pixelFormat(), pixelSize) ||
        bitmap->bytesPerPixel() != pixelSize)
        return;
    const YIntSize size = bitmap->size();
    if (!liesInside(area, size)) return;
    uint8_t* pixels = bitmap->pixels();
    const int64_t rowBytes = bitmap->bytesPerRow();
    if (!pixels || !rowsStored(area, size.width, rowBytes, pixelSize, bitmap->dataSize())) return;
    origin_ = pixels;
    rowBytes_ = rowBytes;
    pixelSize_ = pixelSize;
}
