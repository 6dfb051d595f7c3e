#pragma once
// The agent's measure of the line: a stamp (1) echoed back and filler bytes (2, optional).

#include "Engine/HVP/Protocol/Sound/HVPSoundMessage.h"

#include "RizuDuvadudova/YData.h"

class HVPSoundMessageTraining : public HVPSoundMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPSoundMessageTraining(int64_t stamp = 0, YData* payload = nullptr) : HVPSoundMessage(kHVPSoundTraining), stamp_(stamp), payload_(payload) {}
    int64_t stamp() const { return stamp_; }
    // Null without filler.
    YData* payload() const { return payload_.get(); }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    int64_t stamp_;
    YSmartPtr<YData> payload_;
};
