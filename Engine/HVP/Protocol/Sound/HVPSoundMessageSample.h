#pragma once
// One piece of sound: the index of its format in the client's list (1, used when the sample has
// no type of its own), the sample (2), the agent's encoding delay in microseconds (3, 0 when
// absent) and a text (4, written only when there is one).

#include "Engine/HVP/Protocol/Sound/HVPSoundMessage.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "RizuDuvadudova/YString.h"

class HVPSoundMessageSample : public HVPSoundMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPSoundMessageSample(YMediaSample* sample = nullptr, int64_t formatIndex = 0, int64_t encodingDelay = 0, YString* text = nullptr)
        : HVPSoundMessage(kHVPSoundSample), formatIndex_(formatIndex), sample_(sample), encodingDelay_(encodingDelay), text_(text)
    {
    }
    int64_t formatIndex() const { return formatIndex_; }
    // A YMutableMediaSample once decoded.
    YMediaSample* sample() const { return sample_.get(); }
    int64_t encodingDelay() const { return encodingDelay_; }
    YString* text() const { return text_.get(); }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    int64_t formatIndex_;
    YSmartPtr<YMediaSample> sample_;
    int64_t encodingDelay_;
    YSmartPtr<YString> text_;
};
