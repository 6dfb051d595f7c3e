#pragma once
// A state of the agent (1, a boolean) handed on to the session, which makes its view resizable on
// true.

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

class HVPVideoStateChange : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPVideoStateChange(bool state = false) : HVPVideoMessage(kHVPVideoStateChange), state_(state) {}
    bool state() const { return state_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    bool state_;
};
