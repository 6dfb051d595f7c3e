#pragma once
// A key going down or up: time (1), key code (2), an optional text (3, written only when there
// is one; this client never sets it) and the direction (4).

#include "Engine/HVP/Protocol/Input/HVPInputMessage.h"

#include "RizuDuvadudova/YString.h"

class HVPInputMessageKeyboard : public HVPInputMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPInputMessageKeyboard() : HVPInputMessage(kHVPInputKeyboard) {}
    HVPInputMessageKeyboard(double time, int32_t key, bool down, YString* text = nullptr)
        : HVPInputMessage(kHVPInputKeyboard), time_(time), key_(key), down_(down), text_(text)
    {
    }
    void* cast(YClassName name) const override;

    double time() const { return time_; }
    int32_t key() const { return key_; }
    bool down() const { return down_; }
    YString* text() const { return text_.get(); }

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    double time_ = 0;
    int32_t key_ = 0;
    bool down_ = false;
    YSmartPtr<YString> text_;
};
