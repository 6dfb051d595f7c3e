/*
 * Answers casts to the platform bitmap and leaves others to YBitmap.
 */
#include "ZoduDideruz/Bitmap/YBitmapPlatform.h"

const YClassName YBitmapPlatform::kClassName = "YBitmapPlatform";

void* YBitmapPlatform::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YBitmap::cast(name);
}
