/*
 * Holds one flag that defaults to hidden; the explicit constructor keeps a plain bool from turning
 * into a message by implicit conversion, and decodeFields can replace the flag later.
 */
#pragma once
// Whether the remote cursor is visible (1).

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

class HVPVideoMessageCursorVisibility : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPVideoMessageCursorVisibility(bool visible = false) : HVPVideoMessage(kHVPVideoCursorVisibility), visible_(visible) {}
    bool visible() const { return visible_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    bool visible_;
};
