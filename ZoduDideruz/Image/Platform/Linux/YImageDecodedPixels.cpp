#include "ZoduDideruz/Image/Platform/Linux/YImageDecodedPixels.h"

#include "RizuDuvadudova/YMemory.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <cstring>

YImageDecodedPixels::~YImageDecodedPixels()
{
    YFreeIfNotNull(pixels);
}

bool YImageDecodedPixels::allocate(int64_t w, int64_t h, uint64_t maxBytes)
{
    if (w <= 0 || h <= 0) return false;
    uint64_t total = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(w), static_cast<uint64_t>(h), &total) ||
        __builtin_mul_overflow(total, uint64_t{4}, &total) || total > maxBytes)
        return false;
    YFreeIfNotNull(pixels);
    pixels = static_cast<uint8_t*>(YMalloc(static_cast<size_t>(total)));
    if (!pixels) return false;
    width = w;
    height = h;
    return true;
}

namespace {

inline uint32_t premultiply(uint32_t channel, uint32_t alpha)
{
    uint32_t t = channel * alpha + 128;
    return (t + (t >> 8)) >> 8; // channel * alpha / 255, rounded
}

// One row to 32-bit pixels in the wanted byte order, premultiplied.
void convertRow32(const uint8_t* in, uint8_t* out, int64_t width, bool swap, bool hasAlpha)
{
    if (!swap && !hasAlpha) {
        std::memcpy(out, in, static_cast<size_t>(width * 4));
        return;
    }
    for (int64_t x = 0; x < width; ++x, in += 4, out += 4) {
        uint32_t a = in[3];
        uint32_t c0 = in[0], c1 = in[1], c2 = in[2];
        if (a != 255) {
            c0 = premultiply(c0, a);
            c1 = premultiply(c1, a);
            c2 = premultiply(c2, a);
        }
        out[0] = static_cast<uint8_t>(swap ? c2 : c0);
        out[1] = static_cast<uint8_t>(c1);
        out[2] = static_cast<uint8_t>(swap ? c0 : c2);
        out[3] = static_cast<uint8_t>(a);
    }
}

void convertRow555(const uint8_t* in, uint16_t* out, int64_t width, bool bgra)
{
    for (int64_t x = 0; x < width; ++x, in += 4) {
        uint32_t a = in[3];
        uint32_t r = premultiply(in[bgra ? 2 : 0], a), g = premultiply(in[1], a), b = premultiply(in[bgra ? 0 : 2], a);
        out[x] = YPixel32To555(YPixelPackRGBA(r, g, b, a));
    }
}

} // namespace

YResult YImageDecodedPixels::storeInto(YBitmap* bitmap) const
{
    if (!pixels) return kYResultFail;
    if (bitmap->setSize(width, height) != kYResultOK || !bitmap->pixels()) return kYResultFail;
    YBitmapPixelFormat format = bitmap->pixelFormat();
    if (bitmap->size().width != width || bitmap->size().height != height ||
        bitmap->bytesPerRow() < width * YBitmapBytesPerPixel(format))
        return kYResultFail;
    bitmap->beginDrawing();
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* in = pixels + y * width * 4;
        uint8_t* out = bitmap->pixelsOfRow(y);
        if (format == kYBitmapFormatRGB555)
            convertRow555(in, reinterpret_cast<uint16_t*>(out), width, bgra);
        else
            convertRow32(in, out, width, bgra != (format == kYBitmapFormatBGRA32), hasAlpha);
    }
    bitmap->endDrawing();
    return kYResultOK;
}
