#pragma once
// The agent's error on the video channel: its code (1) and an optional text (2, written only
// when there is one). The description is the text.

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

#include "RizuDuvadudova/YString.h"

class HVPVideoMessageError : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPVideoMessageError(uint32_t code = 0, YString* text = nullptr) : HVPVideoMessage(kHVPVideoError), code_(code), text_(text) {}
    YSmartPtr<YString> description() const override { return text_; }
    uint32_t code() const { return code_; }
    YString* text() const { return text_.get(); }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    uint32_t code_;
    YSmartPtr<YString> text_;
};
