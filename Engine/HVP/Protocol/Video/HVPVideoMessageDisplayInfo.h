#pragma once
// The layout of the remote displays: the main display (1), the whole desktop in physical pixels
// (2) and logical points (3), one record per display (4: {0 id, 1 physical and 2 logical
// rectangle, 3 current mode, 4 its modes}), whether a custom mode exists (5) and 0 (6, written
// only). The displays are replaced only when every one of them decoded.

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

#include "Engine/HVP/Protocol/Video/HVDisplayInfo.h"

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YMutableArray.h"

class HVPVideoMessageDisplayInfo : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPVideoMessageDisplayInfo() : HVPVideoMessage(kHVPVideoDisplayInfo), displays_(YMake<YMutableArray>()) {}
    HVPVideoMessageDisplayInfo(uint32_t mainDisplay, YIntRect physical, YIntRect logical, YArray* displays, bool hasCustom);
    uint32_t mainDisplay() const { return mainDisplay_; }
    YIntRect physicalRect() const { return physical_; }
    YIntRect logicalRect() const { return logical_; }
    // HVDisplayInfo records.
    YMutableArray* displays() const { return displays_.get(); }
    bool hasCustom() const { return hasCustom_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    static YResult encodeDisplay(MDataEncoder* encoder, const HVDisplayInfo* display);
    static YResult decodeDisplay(MDataDecoder* decoder, YSmartPtr<HVDisplayInfo>* display);

    uint32_t mainDisplay_ = 0;
    YIntRect physical_;
    YIntRect logical_;
    YSmartPtr<YMutableArray> displays_;
    bool hasCustom_ = false;
};
