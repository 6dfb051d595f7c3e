#pragma once
// The answer to a training: its stamp (1) and how many filler bytes it carried (2).

#include "Engine/HVP/Protocol/Sound/HVPSoundMessage.h"

class HVPSoundMessageTrainingAck : public HVPSoundMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPSoundMessageTrainingAck(int64_t stamp = 0, int64_t payloadSize = 0) : HVPSoundMessage(kHVPSoundTrainingAck), stamp_(stamp), payloadSize_(payloadSize) {}
    int64_t stamp() const { return stamp_; }
    int64_t payloadSize() const { return payloadSize_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    int64_t stamp_;
    int64_t payloadSize_;
};
