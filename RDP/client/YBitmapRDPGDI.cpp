#include "RDP/client/YBitmapRDPGDI.h"

const YClassName YBitmapRDPGDI::kClassName = "YBitmapRDPGDI";

YBitmapPixelFormat YBitmapRDPGDI::formatForGdiCode(uint32_t code)
{
    switch (code) {
    case 0x20020888: return kYBitmapFormatRGBA32;
    case 0x20010888: return kYBitmapFormatBGRA32;
    case 0x10010555: return kYBitmapFormatRGB555;
    case 0x10010565: return kYBitmapFormatRGB565;
    default: return -1;
    }
}

YBitmapRDPGDI::YBitmapRDPGDI(rdpGdi* gdi) : gdi_(gdi)
{
    const YBitmapPixelFormat format = gdi ? formatForGdiCode(gdi->surfaceFormat) : -1;
    // A surface in a format no bitmap reader has, or whose pixel size is not that format's, is
    // not shown at all: read in another format it would be read past its end.
    readable_ = format >= 0 && gdi->surfaceBytesPerPixel == YBitmapBytesPerPixel(format);
    if (readable_) YBitmap::setPixelFormat(format);
}

void* YBitmapRDPGDI::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YBitmap::cast(name);
}

// The format follows the GDI; the framebuffer's requests do not change it.
void YBitmapRDPGDI::setPixelFormat(YBitmapPixelFormat) {}

YResult YBitmapRDPGDI::setSize(int64_t, int64_t)
{
    return kYResultOK;
}

YResult YBitmapRDPGDI::setSizeWithBytesPerRow(int64_t, int64_t, int64_t)
{
    return kYResultOK;
}

int64_t YBitmapRDPGDI::bytesPerPixel() const
{
    return gdi_ ? gdi_->surfaceBytesPerPixel : 0;
}

int64_t YBitmapRDPGDI::bytesPerRow() const
{
    return gdi_ ? int64_t(gdi_->width) * bytesPerPixel() : 0;
}

uint8_t* YBitmapRDPGDI::pixels() const
{
    return gdi_ && readable_ ? gdi_->primaryPixels : nullptr;
}

uint8_t* YBitmapRDPGDI::pixelsOfRow(int64_t y) const
{
    uint8_t* base = pixels();
    return base ? base + y * bytesPerRow() : nullptr;
}

YIntSize YBitmapRDPGDI::size() const
{
    return gdi_ ? YIntSize{gdi_->width, gdi_->height} : YIntSize{0, 0};
}

int64_t YBitmapRDPGDI::dataSize() const
{
    return pixels() ? bytesPerRow() * gdi_->height : -1;
}
