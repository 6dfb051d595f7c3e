/*
 * Holds a width and a height that come from the constructor or from decodeFields, with no range
 * check in either place.
 */
#pragma once
// The client asks for a remote screen size: width (1) and height (2).

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

class HVPVideoSetScreenSize : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    // The zero defaults let a message be created empty and filled by decodeFields.
    HVPVideoSetScreenSize(int64_t width = 0, int64_t height = 0) : HVPVideoMessage(kHVPVideoSetScreenSize), width_(width), height_(height) {}
    int64_t width() const { return width_; }
    int64_t height() const { return height_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    int64_t width_;
    int64_t height_;
};
