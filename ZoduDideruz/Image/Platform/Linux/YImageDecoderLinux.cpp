/*
 * Picks a decoder by the first bytes of the data, lets it fill a YImageDecodedPixels, and stores
 * those pixels in the caller's bitmap once decoding has succeeded. Callers reach the class through
 * the factory, which hands out objects from create after registerClass has run. Whatever goes
 * wrong in decode comes back as kYResultFail.
 */
#include "ZoduDideruz/Image/Platform/Linux/YImageDecoderLinux.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Image/Platform/Linux/YImageDecodedPixels.h"

const YClassName YImageDecoderLinux::kClassName = "YImageDecoderLinux";

void YImageDecoderLinux::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YImageDecoder::kClassName, create, 1);
}

YObject* YImageDecoderLinux::create()
{
    return new YImageDecoderLinux();
}

void* YImageDecoderLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YImageDecoder::cast(name);
}

YImageDecoderLinux::Kind YImageDecoderLinux::imageKind(const uint8_t* bytes, uint64_t length)
{
    // The length is tested before the bytes, so an empty buffer is not read at all, and the three
    // bytes FF D8 FF alone count as Unknown.
    if (length >= 4 && bytes[0] == 0x89 && bytes[1] == 0x50 && bytes[2] == 0x4E && bytes[3] == 0x47)
        return Kind::PNG;
    // Every JPEG starts with the start-of-image marker and another marker: JFIF (E0), Exif (E1),
    // Adobe (EE) and the rest.
    if (length >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return Kind::JPEG;
    return Kind::Unknown;
}

YResult YImageDecoderLinux::decode(const YData* data, YBitmap* bitmap)
{
    if (!data || !bitmap) return kYResultFail;
    YBitmapPixelFormat format = bitmap->pixelFormat();
    // The format is settled before the data is looked at, so an unsupported bitmap costs no
    // decoding.
    if (format != kYBitmapFormatRGBA32 && format != kYBitmapFormatBGRA32 && format != kYBitmapFormatRGB555)
        return kYResultFail;
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    uint64_t length = data->length();
    YImageDecodedPixels decoded;
    YResult result = kYResultFail;
    switch (imageKind(bytes, length)) {
    case Kind::PNG:
        // An RGB555 bitmap gets R, G, B, A order here, as the flag is set for BGRA32 alone.
        result = YDecodePNG(bytes, length, kMaxPixelBytes, format == kYBitmapFormatBGRA32, &decoded);
        break;
    case Kind::JPEG:
        result = YDecodeJPEG(bytes, length, kMaxPixelBytes, format == kYBitmapFormatBGRA32, &decoded);
        break;
    case Kind::Unknown:
        return kYResultFail;
    }
    if (result != kYResultOK) return kYResultFail;
    return decoded.storeInto(bitmap) == kYResultOK ? kYResultOK : kYResultFail;
}
