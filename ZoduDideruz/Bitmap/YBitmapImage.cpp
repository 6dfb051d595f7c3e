/*
 * Holds exported pixels in one of two ways: borrowed from a bitmap that owner_ keeps alive, or in
 * a buffer that the record frees itself. owned_ alone tells the two apart.
 */
#include "ZoduDideruz/Bitmap/YBitmapImage.h"

#include "RizuDuvadudova/YMemory.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

const YClassName YBitmapImage::kClassName = "YBitmapImage";

// The const_cast only lets the smart pointer hold its reference; bytes_ stays const.
YBitmapImage::YBitmapImage(const YBitmap* owner, const uint8_t* bytes, int64_t width, int64_t height,
                           int64_t bytesPerRow, YBitmapImageLayout layout, bool premultiplied)
    : owner_(const_cast<YBitmap*>(owner)), bytes_(bytes), width_(width), height_(height),
      bytesPerRow_(bytesPerRow), layout_(layout), premultiplied_(premultiplied)
{
}

YBitmapImage::YBitmapImage(uint8_t* ownedBytes, int64_t width, int64_t height, int64_t bytesPerRow,
                           YBitmapImageLayout layout, bool premultiplied)
    : owned_(ownedBytes), bytes_(ownedBytes), width_(width), height_(height), bytesPerRow_(bytesPerRow),
      layout_(layout), premultiplied_(premultiplied)
{
}

YBitmapImage::~YBitmapImage()
{
    // Null in the borrowed form, where the bitmap keeps its memory.
    YFreeIfNotNull(owned_);
}

void* YBitmapImage::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
