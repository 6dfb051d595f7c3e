#pragma once
// The client's acknowledgement of a frame: the sample's time (1, -1.0 without one), the
// monotonic time in seconds when the frame arrived (2) and the seconds until it was shown (3).

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

class HVPVideoMessageFrameAck : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPVideoMessageFrameAck(double sampleTime = 0, double arrival = 0, double delay = 0)
        : HVPVideoMessage(kHVPVideoFrameAck), sampleTime_(sampleTime), arrival_(arrival), delay_(delay)
    {
    }
    double sampleTime() const { return sampleTime_; }
    double arrival() const { return arrival_; }
    double delay() const { return delay_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    double sampleTime_;
    double arrival_;
    double delay_;
};
