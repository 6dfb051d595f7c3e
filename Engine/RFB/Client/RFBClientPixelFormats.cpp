#include "Engine/RFB/Client/RFBClientPixelFormats.h"

#include "RizuDuvadudova/YLog.h"

namespace {

constexpr const char* kRFBClientPixelFormatsTag = "RFBClient";

} // namespace

RFBClientPixelFormats::RFBClientPixelFormats(YBitmapPixelFormat format16, YBitmapPixelFormat format32)
    : format16_(format16), format32_(format32)
{
}

YBitmapPixelFormat RFBClientPixelFormats::localFormatFor(int32_t bitsPerPixel) const
{
    return bitsPerPixel == 16 ? format16_ : format32_;
}

bool RFBClientPixelFormats::wireFormatFor(int32_t bitsPerPixel, RFBPixelFormat* out, int32_t* outCode,
                                          const void* logContext) const
{
    RFBPixelFormat format;
    format.trueColour = 1;
    format.bigEndian = 0;
    int32_t code = 0;
    if (bitsPerPixel == 8) {
        YLog(kRFBClientPixelFormatsTag, logContext, kYLogLevelInfo, "setting 8bpp pixel format.");
        format.bitsPerPixel = 8;
        format.depth = 8;
        format.redMax = 7;
        format.greenMax = 7;
        format.blueMax = 3;
        format.redShift = 0;
        format.greenShift = 3;
        format.blueShift = 6;
        code = 5;
    } else if (bitsPerPixel == 16) {
        bool rgb555 = format16_ == kYBitmapFormatRGB555;
        YLog(kRFBClientPixelFormatsTag, logContext, kYLogLevelDebug,
             rgb555 ? "setting 555 pixel format." : "setting 565 pixel format.");
        format.bitsPerPixel = 16;
        format.depth = 16;
        format.redMax = 31;
        format.greenMax = rgb555 ? 31 : 63;
        format.blueMax = 31;
        format.redShift = rgb555 ? 10 : 11;
        format.greenShift = 5;
        format.blueShift = 0;
        code = rgb555 ? 1 : 3;
    } else if (bitsPerPixel == 32) {
        bool bgra = format32_ == kYBitmapFormatBGRA32;
        YLog(kRFBClientPixelFormatsTag, logContext, kYLogLevelInfo,
             bgra ? "setting 32bpp BGRA pixel format." : "setting 32bpp RGBA pixel format.");
        format.bitsPerPixel = 32;
        format.depth = 24;
        format.redMax = format.greenMax = format.blueMax = 255;
        format.redShift = bgra ? 16 : 0;
        format.greenShift = 8;
        format.blueShift = bgra ? 0 : 16;
        code = bgra ? 2 : 0;
    } else {
        return false;
    }
    *out = format;
    *outCode = code;
    return true;
}
