#pragma once
// The client locks (1) or unlocks (0) the remote screen (field 1), with an optional text to show
// on it (2, written only when there is one).

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

#include "RizuDuvadudova/YString.h"

class HVPVideoLockScreen : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPVideoLockScreen(uint8_t lock = 0, YString* text = nullptr) : HVPVideoMessage(kHVPVideoLockScreen), lock_(lock), text_(text) {}
    uint8_t lock() const { return lock_; }
    YString* text() const { return text_.get(); }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    uint8_t lock_;
    YSmartPtr<YString> text_;
};
