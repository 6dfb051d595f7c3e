#pragma once
// The formats the agent can send, in its order (2, one media type each), with a value (1) and a
// list (3) that the client reads and does not use. A format that does not decode is left out;
// the message fails when the last one does, and then keeps its former list.

#include "Engine/HVP/Protocol/Sound/HVPSoundMessage.h"

#include <utility>
#include <vector>

class HVPSoundMessageServerFormats : public HVPSoundMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPSoundMessageServerFormats(YArray* formats = nullptr, int64_t param = 0, std::vector<int64_t> paramList = {})
        : HVPSoundMessage(kHVPSoundServerFormats), param_(param), formats_(formats), paramList_(std::move(paramList))
    {
    }
    // Never null once decoded.
    YArray* formats() const { return formats_.get(); }
    const std::vector<int64_t>& paramList() const { return paramList_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    int64_t param_;
    YSmartPtr<YArray> formats_;
    std::vector<int64_t> paramList_;
};
