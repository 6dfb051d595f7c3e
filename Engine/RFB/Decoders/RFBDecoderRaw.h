#pragma once
// Raw encoding (0): width x height pixels row by row, read in bounded row groups.

#include "Engine/RFB/Decoders/RFBDecoder.h"

class RFBDecoderRaw : public RFBDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();

    void* cast(YClassName name) const override;
    YResult decode8(YIntRect rect) override;
    YResult decode16(YIntRect rect) override;
    YResult decode32(const RFBPixelFormat& format, YIntRect rect) override;

private:
    YResult decodeRows(int32_t size, YIntRect rect);
};
