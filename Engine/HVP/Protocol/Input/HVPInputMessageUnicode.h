/*
 * Holds a time and a text under the kHVPInputUnicode type, given at construction or filled in by
 * decodeFields. text() lends a plain pointer from the smart pointer, and it is null on a
 * default-constructed message.
 */
#pragma once
// Typed text: time (1) and the text (2).

#include "Engine/HVP/Protocol/Input/HVPInputMessage.h"

#include "RizuDuvadudova/YString.h"

class HVPInputMessageUnicode : public HVPInputMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPInputMessageUnicode() : HVPInputMessage(kHVPInputUnicode) {}
    HVPInputMessageUnicode(double time, YString* text) : HVPInputMessage(kHVPInputUnicode), time_(time), text_(text) {}
    void* cast(YClassName name) const override;

    double time() const { return time_; }
    YString* text() const { return text_.get(); }

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    double time_ = 0;
    YSmartPtr<YString> text_;
};
