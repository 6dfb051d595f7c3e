/*
 * Holds what bitmaps have in common: choosing an implementation for a pixel format, plain defaults
 * for the virtual methods, and export to an image. The export checks format, size and row length
 * first, then goes by pixel size. 32-bit pixels keep their layout and are copied only when the
 * storage is flipped; 16-bit pixels are always converted into a new RGBA buffer.
 */
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMemory.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Bitmap/YBitmapImage.h"
#include "ZoduDideruz/Bitmap/YBitmapPlatform.h"

#include <cstring>

const YClassName YBitmap::kClassName = "YBitmap";

const char* YBitmapPixelFormatName(YBitmapPixelFormat format)
{
    switch (format) {
    case kYBitmapFormatRGBA32:
        return "RGBA32";
    case kYBitmapFormatRGB555:
        return "RGB555";
    case kYBitmapFormatBGRA32:
        return "BGRA32";
    case kYBitmapFormatRGB565:
        return "RGB565";
    default:
        return nullptr;
    }
}

YSmartPtr<YBitmap> YBitmap::bitmapWithFormat(YBitmapPixelFormat format, YObject* renderContext)
{
    YSmartPtr<YObject> made =
        YClassFactory::sharedFactory()->createInstance(true, YBitmapPlatform::kClassName, 0);
    // The generic bitmap is used when the factory's object does not cast to the platform class.
    // The render context is then not passed on.
    if (YSmartPtr<YBitmapPlatform> platform = YCast<YBitmapPlatform>(made.get())) {
        platform->setRenderContext(renderContext);
        platform->setPixelFormat(format);
        return platform;
    }
    return YBitmapGeneric::bitmapWithFormat(format);
}

void* YBitmap::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YBitmap::description() const
{
    YIntSize extent = size();
    return YString::stringWithFormat("<YBitmap %s %dx%d %d>", YBitmapPixelFormatName(pixelFormat()),
                                     static_cast<int32_t>(extent.width), static_cast<int32_t>(extent.height),
                                     static_cast<int32_t>(bytesPerRow()));
}

void YBitmap::setPixelFormat(YBitmapPixelFormat format)
{
    // Only records the format; pixels already stored are not converted.
    format_ = format;
}

void YBitmap::beginDrawing() {}

void YBitmap::endDrawing() {}

YResult YBitmap::setSizeWithBytesPerRow(int64_t width, int64_t height, int64_t)
{
    // The requested row length is dropped here, so callers must ask bytesPerRow() for the real
    // one.
    return setSize(width, height);
}

YBitmapPixelFormat YBitmap::pixelFormat() const
{
    return format_;
}

void* YBitmap::nativeImage() const
{
    return nullptr;
}

bool YBitmap::holdsPremultipliedAlpha() const
{
    // The 32-bit export passes this answer on to the image, so a bitmap that stores premultiplied
    // colours has to override it.
    return false;
}

namespace {

YSmartPtr<YBitmapImage> export32(const YBitmap* bitmap, YIntSize extent)
{
    YBitmapImageLayout layout =
        bitmap->pixelFormat() == kYBitmapFormatBGRA32 ? YBitmapImageLayout::BGRA : YBitmapImageLayout::RGBA;
    int64_t rowBytes = bitmap->bytesPerRow();
    // Rows already in picture order: the image is given the bitmap's own pixel pointer and no copy
    // is made here.
    if (!bitmap->isFlipped())
        return YMake<YBitmapImage>(bitmap, bitmap->pixels(), extent.width, extent.height, rowBytes, layout,
                                   bitmap->holdsPremultipliedAlpha());
    // Flipped storage: the picture's first row is the last stored one.
    int64_t total = 0;
    if (__builtin_mul_overflow(rowBytes, extent.height, &total)) return nullptr;
    // An empty bitmap asks for 1 byte, because malloc(0) may return null and would look like a
    // failure.
    auto* copy = static_cast<uint8_t*>(YMalloc(static_cast<size_t>(total ? total : 1)));
    if (!copy) return nullptr;
    // Copies the rows in reverse: with height 3, rows 0, 1, 2 come from 2, 1, 0. Whole rows are
    // copied, padding included, so rowBytes stays valid for the copy.
    for (int64_t y = 0; y < extent.height; ++y)
        std::memcpy(copy + y * rowBytes, bitmap->pixelsOfRow(extent.height - 1 - y),
                    static_cast<size_t>(rowBytes));
    return YMake<YBitmapImage>(copy, extent.width, extent.height, rowBytes, layout,
                               bitmap->holdsPremultipliedAlpha());
}

YSmartPtr<YBitmapImage> export16(const YBitmap* bitmap, YIntSize extent)
{
    uint64_t start = YMonotonicMicroseconds();
    // The new rows have no padding: 5 pixels take 20 bytes, whatever the source's row length. Both
    // products are checked so that an overflow cannot lead to a buffer that is too small.
    int64_t rowBytes = 0;
    int64_t total = 0;
    if (__builtin_mul_overflow(extent.width, int64_t{4}, &rowBytes) ||
        __builtin_mul_overflow(rowBytes, extent.height, &total))
        return nullptr;
    auto* copy = static_cast<uint8_t*>(YMalloc(static_cast<size_t>(total ? total : 1)));
    if (!copy) return nullptr;
    // Picks the converter once for the whole image, as 565 and 555 split their bits differently.
    bool replicated = bitmap->pixelFormat() == kYBitmapFormatRGB565;
    for (int64_t y = 0; y < extent.height; ++y) {
        const auto* source = reinterpret_cast<const uint16_t*>(bitmap->pixelsOfRow(y));
        uint8_t* out = copy + y * rowBytes;
        for (int64_t x = 0; x < extent.width; ++x) {
            uint32_t word = replicated ? YPixel565To32(source[x]) : YPixel555To32(source[x]);
            std::memcpy(out + x * 4, &word, 4);
        }
    }
    YLog("YBitmap", nullptr, kYLogLevelDebug, "conversion time %d",
         static_cast<int32_t>((YMonotonicMicroseconds() - start) / 1000));
    return YMake<YBitmapImage>(copy, extent.width, extent.height, rowBytes, YBitmapImageLayout::RGBA, false);
}

} // namespace

YSmartPtr<YBitmapImage> YBitmap::createCGImage() const
{
    YBitmapPixelFormat format = pixelFormat();
    // Comes first, since the later steps depend on the format for the pixel size and the choice of
    // export.
    if (!YBitmapIsKnownFormat(format)) {
        YLog("YBitmap", nullptr, kYLogLevelDebug, "unsupported format %d", format);
        return nullptr;
    }
    YIntSize extent = size();
    // Negative sizes must be stopped here, before the exports turn sizes into size_t for
    // allocation and copying.
    if (!pixels() || extent.width < 0 || extent.height < 0) return nullptr;
    // A row must hold all its pixels, or the exports would read beyond it: 5 pixels of 16 bits
    // need at least 10 bytes.
    if (bytesPerRow() < extent.width * bytesPerPixel()) return nullptr;
    return YBitmapIs32Bit(format) ? export32(this, extent) : export16(this, extent);
}
