#pragma once
// The client asks for a display's video: the display (1), its logical rectangle (2), the
// physical size wanted (3) and the quality level (4; -1 when absent, always written).

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YIntSize.h"

class HVPVideoMessageStartVideo : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPVideoMessageStartVideo() : HVPVideoMessage(kHVPVideoStartVideo) {}
    HVPVideoMessageStartVideo(uint32_t displayID, int64_t physicalWidth, int64_t physicalHeight, int64_t quality, YIntRect logical)
        : HVPVideoMessage(kHVPVideoStartVideo), displayID_(displayID), logical_(logical), physical_{physicalWidth, physicalHeight},
          quality_(quality)
    {
    }
    uint32_t displayID() const { return displayID_; }
    YIntRect logicalRect() const { return logical_; }
    YIntSize physicalSize() const { return physical_; }
    int64_t quality() const { return quality_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    uint32_t displayID_ = 0;
    YIntRect logical_;
    YIntSize physical_;
    int64_t quality_ = -1;
};
