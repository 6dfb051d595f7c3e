#pragma once
// The pixel formats of a VNC session: the local 16- and 32-bit formats the framebuffer may be
// kept in, the pixel format the server sends (from ServerInit, then what SetPixelFormat asked
// for) and the code of the format asked for (0 RGBA, 1 RGB555, 2 BGRA, 3 RGB565, 5 8-bit).

#include "Engine/RFB/Stream/RFBPixelFormat.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <cstdint>

class RFBClientPixelFormats {
public:
    RFBClientPixelFormats(YBitmapPixelFormat format16, YBitmapPixelFormat format32);

    YBitmapPixelFormat format16() const { return format16_; }
    YBitmapPixelFormat format32() const { return format32_; }
    // The local format for a depth: the 16-bit one for 16, else the 32-bit one.
    YBitmapPixelFormat localFormatFor(int32_t bitsPerPixel) const;

    // The format to ask the server for at 8, 16 or 32 bits a pixel, matching the local one,
    // with its code; false for any other depth. Each choice is logged under the context.
    bool wireFormatFor(int32_t bitsPerPixel, RFBPixelFormat* format, int32_t* code, const void* logContext) const;

    const RFBPixelFormat& current() const { return current_; }
    void setCurrent(const RFBPixelFormat& format) { current_ = format; }
    int32_t currentCode() const { return currentCode_; }
    void setCurrentCode(int32_t code) { currentCode_ = code; }

private:
    YBitmapPixelFormat format16_;
    YBitmapPixelFormat format32_;
    RFBPixelFormat current_;
    int32_t currentCode_ = 5;
};
