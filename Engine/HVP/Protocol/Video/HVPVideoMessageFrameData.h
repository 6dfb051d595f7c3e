#pragma once
// One coded frame: a value of the agent's (1) and 0 (2), both written only; the sample (3); whether
// the agent wants an acknowledgement (4); then, written when the frame has timing, the capture,
// encoding and processing delays in microseconds (5, 6, 12), the quality (7, when there is one), the
// encoder's name (8) and frame delay (9), the input's name (10) and a rate (11, when there is one).

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

#include "ZoduDideruz/Media/YMediaSample.h"

#include "RizuDuvadudova/YString.h"

class HVPVideoMessageFrameData : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPVideoMessageFrameData() : HVPVideoMessage(kHVPVideoFrameData) {}
    struct Timing {
        int64_t captureDelay = 0;
        int64_t encodingDelay = 0;
        bool hasQuality = false;
        double quality = 0;
        YSmartPtr<YString> encoderName;
        int64_t encoderFrameDelay = 0;
        YSmartPtr<YString> inputName;
        bool hasRate = false;
        int64_t rate = 0;
        int64_t processingDelay = 0;
    };
    // A frame to send (the agent's side, and tests); with timing when `timing` is given.
    HVPVideoMessageFrameData(YMediaSample* sample, bool wantsAck, const Timing* timing = nullptr, uint32_t value = 0)
        : HVPVideoMessage(kHVPVideoFrameData), value_(value), sample_(sample), wantsAck_(wantsAck), hasTiming_(timing != nullptr),
          timing_(timing ? *timing : Timing())
    {
    }
    YMediaSample* sample() const { return sample_.get(); }
    bool wantsAck() const { return wantsAck_; }
    const Timing& timing() const { return timing_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    YResult decodeTiming(MDataDecoder* decoder);

    uint32_t value_ = 0;
    YSmartPtr<YMediaSample> sample_;
    bool wantsAck_ = false;
    bool hasTiming_ = false;
    Timing timing_;
};
