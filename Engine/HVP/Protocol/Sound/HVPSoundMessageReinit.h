#pragma once
// The agent's notice that its sound starts anew: the type alone. The client neither sends nor
// accepts it.

#include "Engine/HVP/Protocol/Sound/HVPSoundMessage.h"

class HVPSoundMessageReinit : public HVPSoundMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPSoundMessageReinit() : HVPSoundMessage(kHVPSoundReinit) {}
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;
};
