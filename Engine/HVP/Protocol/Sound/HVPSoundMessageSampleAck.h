#pragma once
// A played sample: its media time in seconds as it arrived (1) and the microseconds of sound the
// output still holds (2).

#include "Engine/HVP/Protocol/Sound/HVPSoundMessage.h"

class HVPSoundMessageSampleAck : public HVPSoundMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPSoundMessageSampleAck(double time = 0, int64_t bufferedTime = 0) : HVPSoundMessage(kHVPSoundSampleAck), time_(time), bufferedTime_(bufferedTime) {}
    double time() const { return time_; }
    int64_t bufferedTime() const { return bufferedTime_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    double time_;
    int64_t bufferedTime_;
};
