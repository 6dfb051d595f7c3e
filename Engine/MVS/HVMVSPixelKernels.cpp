/*
 * Maps a framebuffer's pixel format to one of the two colour converters, which transform() then
 * uses for each block until the next successful choice.
 */
#include "Engine/MVS/HVMVSPixelKernels.h"

#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

YResult HVMVSPixelKernels::select(int32_t format)
{
    switch (format) {
    case kYBitmapFormatRGBA32:
    case kYBitmapFormatRGB555:
        convert_ = xrgb_;
        redFirst_ = true;
        return kYResultOK;
    case kYBitmapFormatBGRA32:
    case kYBitmapFormatRGB565:
        convert_ = xbgr_;
        redFirst_ = false;
        return kYResultOK;
    default:
        return kYResultFail;
    }
}
