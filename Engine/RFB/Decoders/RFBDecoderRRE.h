#pragma once
// RRE encoding (2): a background and sub-rectangles with 16-bit coordinates.

#include "Engine/RFB/Decoders/RFBDecoder.h"

class RFBDecoderRRE : public RFBDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();

    void* cast(YClassName name) const override;
    YResult decode8(YIntRect rect) override;
    YResult decode16(YIntRect rect) override;
    YResult decode32(const RFBPixelFormat& format, YIntRect rect) override;
};
