#include "ZoduDideruz/Media/YVideoEncoder.h"

const YClassName YVideoEncoder::kClassName = "YVideoEncoder";

void* YVideoEncoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YMediaTransform::cast(name);
}

YIntSize YVideoEncoder::maxSizeForLevel(int32_t level)
{
    switch (level) {
    case 13: return YMakeIntSize(352, 288);
    case 30: return YMakeIntSize(720, 576);
    case 31: return YMakeIntSize(1280, 720);
    case 32: return YMakeIntSize(1280, 1024);
    case 40:
    case 41:
    case 42: return YMakeIntSize(1920, 1080);
    case 50: return YMakeIntSize(3680, 1536);
    case 51:
    case 52: return YMakeIntSize(4096, 2304);
    default: return YMakeIntSize(0, 0);
    }
}
