#pragma once
// CoRRE encoding (4): RRE with 8-bit sub-rectangle coordinates and sizes.

#include "Engine/RFB/Decoders/RFBDecoder.h"

class RFBDecoderCoRRE : public RFBDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();

    void* cast(YClassName name) const override;
    YResult decode8(YIntRect rect) override;
    YResult decode16(YIntRect rect) override;
    YResult decode32(const RFBPixelFormat& format, YIntRect rect) override;
};
