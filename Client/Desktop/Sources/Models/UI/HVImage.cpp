/*
 * Wraps a 32-bit bitmap as an image whose size in points is kept apart from its pixel count.
 */
#include "Client/Desktop/Sources/Models/UI/HVImage.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"

const YClassName HVImage::kClassName = "HVImage";

YSmartPtr<HVImage> HVImage::imageWithBitmap(YBitmap* bitmap, YSize size)
{
    if (!bitmap || bitmap->dataSize() < 0 || !YBitmapIs32Bit(bitmap->pixelFormat())) return nullptr;
    YSmartPtr<HVImage> image = YMake<HVImage>();
    image->bitmap_ = bitmap;
    YIntSize pixels = bitmap->size();
    // A negative side, as in the default of -1 by -1, selects the pixel size; a zero size is kept
    // as given.
    image->size_ = size.width >= 0 && size.height >= 0 ? size : YSize{double(pixels.width), double(pixels.height)};
    return image;
}

void* HVImage::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVImage::setName(const YString* name) { name_ = HVCopyStringOrNull(name); }
