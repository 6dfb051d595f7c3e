#pragma once
// The formats the client plays, in the agent's order (2, one media type each), with a value (1,
// always 0). A sample's format index points into this list.

#include "Engine/HVP/Protocol/Sound/HVPSoundMessage.h"

class HVPSoundMessageClientFormats : public HVPSoundMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPSoundMessageClientFormats(YArray* formats = nullptr, uint32_t param = 0)
        : HVPSoundMessage(kHVPSoundClientFormats), param_(param), formats_(formats)
    {
    }
    YArray* formats() const { return formats_.get(); }
    uint32_t param() const { return param_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    uint32_t param_;
    YSmartPtr<YArray> formats_;
};
