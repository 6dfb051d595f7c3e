#pragma once
// Hextile encoding (5): 16 by 16 tiles, each raw or a background with sub-rectangles. The
// background and foreground carry from tile to tile and from rectangle to rectangle for the
// decoder's life. Sub-rectangles are clipped to their tile. Hextile picks its pixel size from
// bits per pixel (16 and 32, anything else 1 byte) and never answers -1000.

#include "Engine/RFB/Decoders/RFBDecoder.h"

class RFBDecoderHextile : public RFBDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();

    RFBDecoderHextile();
    void* cast(YClassName name) const override;
    YResult decode(const RFBPixelFormat& format, YIntRect rect) override;

    uint32_t background() const { return background_; }
    uint32_t foreground() const { return foreground_; }

private:
    YResult decodeTile(int32_t size, YIntRect tile);

    uint32_t background_ = 0;
    uint32_t foreground_ = 0;
};
