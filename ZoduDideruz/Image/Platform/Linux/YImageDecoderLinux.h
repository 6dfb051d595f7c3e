#pragma once
// PNG (libpng) and JPEG (libjpeg-turbo) decoding into RGBA32, BGRA32 and RGB555 bitmaps, in the
// bitmap's alpha convention (straight or premultiplied; RGB555 composed over black).
//
// The data is outside input: every read is bounds-checked, truncated or corrupt files (libjpeg's
// warnings included) fail with -1, and an image whose pixels would pass 256 MiB is refused from
// its header, before anything is allocated. The whole image is decoded before the bitmap is
// touched, so a failure leaves the bitmap as it was. PNG is recognised by 89 50 4E 47, JPEG by
// FF D8 FF (JFIF, Exif and Adobe files alike); CMYK JPEGs are converted to RGB.

#include "ZoduDideruz/Image/YImageDecoder.h"

#include <cstdint>

class YImageDecoderLinux : public YImageDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    // The largest pixel storage (width x height x 4 bytes) a decoded image may need.
    static constexpr uint64_t kMaxPixelBytes = uint64_t{256} << 20;

    enum class Kind { Unknown, PNG, JPEG };
    static Kind imageKind(const uint8_t* bytes, uint64_t length);

    static void registerClass();
    static YObject* create();

    void* cast(YClassName name) const override;
    bool isPreferred() const override { return true; }
    YResult decode(const YData* data, YBitmap* bitmap) override;
};
