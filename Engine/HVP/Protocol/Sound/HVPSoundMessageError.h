#pragma once
// The agent's error on the sound channel: a 32-bit result code carried as a 64-bit integer (1)
// and its text (2).

#include "Engine/HVP/Protocol/Sound/HVPSoundMessage.h"

#include "RizuDuvadudova/YString.h"

class HVPSoundMessageError : public HVPSoundMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPSoundMessageError(int32_t code = 0, YString* text = nullptr) : HVPSoundMessage(kHVPSoundError), code_(code), text_(text) {}
    int32_t code() const { return code_; }
    YString* text() const { return text_.get(); }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    int32_t code_;
    YSmartPtr<YString> text_;
};
