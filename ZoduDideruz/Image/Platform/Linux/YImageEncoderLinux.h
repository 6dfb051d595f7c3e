#pragma once
// PNG (libpng, zlib level 6) and JPEG (libjpeg-turbo) encoding of bitmaps. One class serves both
// types. Premultiplied pictures (the platform bitmap's) are un-premultiplied for PNG, each channel
// to the middle of the straight values that premultiply to it (0 and full cover kept), so colours
// survive a decode and re-encode as far as the stored values allow. JPEG quality q becomes
// libjpeg's round(q x 100), clamped to 1..100; 0.7 unless set through MImageEncoderQuality.

#include "ZoduDideruz/Image/MImageEncoderQuality.h"
#include "ZoduDideruz/Image/YImageEncoder.h"

class YBitmapImage;

class YImageEncoderLinux : public YImageEncoder, public MImageEncoderQuality {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr int kPNGCompressionLevel = 6;

    static void registerClass();
    static YObject* create();

    void* cast(YClassName name) const override;
    YResult encodeBitmap(const YBitmap* bitmap, YMutableData* data) override;
    bool supportsType(YImageType type) const override;
    YResult setType(YImageType type) override;
    void setQuality(float quality) override { quality_ = quality; }

    YImageType type() const { return type_; }
    float quality() const { return quality_; }
    // Encodes an exported picture by the current type.
    YResult encodeImage(const YBitmapImage* image, YMutableData* data) const;

private:
    YImageType type_ = kYImageTypePNG;
    float quality_ = 0.7f;
};
