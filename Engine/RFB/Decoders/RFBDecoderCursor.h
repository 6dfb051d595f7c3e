#pragma once
// The Cursor pseudo-encoding (-239): the rectangle's x and y are the hotspot, its size the cursor
// size; then width x height pixels in the session's pixel format and a mask of ceil(width / 8)
// bytes a row, most significant bit first. A set mask bit makes its pixel opaque, a clear one
// makes it transparent (0). A 0 by 0 cursor reads nothing and leaves an empty bitmap.

#include "Engine/RFB/Decoders/RFBCursorDecoder.h"

class RFBDecoderCursor : public RFBCursorDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();

    explicit RFBDecoderCursor(YBitmapPixelFormat format);
    void* cast(YClassName name) const override;
    YResult decode8(YIntRect rect) override;
    YResult decode16(YIntRect rect) override;
    YResult decode32(const RFBPixelFormat& format, YIntRect rect) override;

private:
    YResult decodeShape(int32_t size, YIntRect rect);
    void copyShape(int32_t size, YIntRect rect);
    void applyMask(const uint8_t* mask, YIntRect rect);
};
