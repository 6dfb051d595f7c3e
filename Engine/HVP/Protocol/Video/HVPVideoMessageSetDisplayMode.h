#pragma once
// The client asks for another mode of a display: the display (1), the mode (2), a value (3,
// always 0.0 here) and a size (4, always 0 by 0 here).

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

#include "RizuDuvadudova/YIntSize.h"

class HVPVideoMessageSetDisplayMode : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPVideoMessageSetDisplayMode(uint32_t displayID = 0, uint32_t modeID = 0, double value = 0, YIntSize size = {})
        : HVPVideoMessage(kHVPVideoSetDisplayMode), displayID_(displayID), modeID_(modeID), value_(value), size_(size)
    {
    }
    uint32_t displayID() const { return displayID_; }
    uint32_t modeID() const { return modeID_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    uint32_t displayID_;
    uint32_t modeID_;
    double value_;
    YIntSize size_;
};
