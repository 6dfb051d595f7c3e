/*
 * Holds the one value of the hello under the kHVPSoundClientHello type. It defaults to 0 for a
 * message about to be decoded, so a sender must pass the version itself.
 */
#pragma once
// The client's first message on the channel: its version (1, always 2).

#include "Engine/HVP/Protocol/Sound/HVPSoundMessage.h"

class HVPSoundMessageClientHello : public HVPSoundMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPSoundMessageClientHello(int64_t value = 0) : HVPSoundMessage(kHVPSoundClientHello), value_(value) {}
    int64_t value() const { return value_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    int64_t value_;
};
