#pragma once
// A frame marker of the agent (1, a boolean); the client drops it.

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

class HVPVideoMessageFrameMarker : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPVideoMessageFrameMarker(bool flag = false) : HVPVideoMessage(kHVPVideoFrameMarker), flag_(flag) {}
    bool flag() const { return flag_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    bool flag_;
};
