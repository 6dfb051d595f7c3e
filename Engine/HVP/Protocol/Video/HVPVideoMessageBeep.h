/*
 * Fixes the message type in the constructor and adds no state, so one beep carries the same as
 * another.
 */
#pragma once
// The remote computer beeped: the type alone.

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

class HVPVideoMessageBeep : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPVideoMessageBeep() : HVPVideoMessage(kHVPVideoBeep) {}
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:

};
