/*
 * Pairs a state byte kept as received with an availability flag, 0 and false by default.
 */
#pragma once
// The agent's lock state (1; 1 means locked) and whether it can lock its screen (2).

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

class HVPVideoLockScreenStatus : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPVideoLockScreenStatus(uint8_t state = 0, bool available = false)
        : HVPVideoMessage(kHVPVideoLockScreenStatus), state_(state), available_(available)
    {
    }
    // Only the value 1 counts as locked; a state of 2 is stored and encoded as 2 but reads as not
    // locked.
    bool locked() const { return state_ == 1; }
    bool available() const { return available_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    uint8_t state_;
    bool available_;
};
