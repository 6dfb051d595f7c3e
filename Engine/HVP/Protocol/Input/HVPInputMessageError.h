#pragma once
// The agent's error on the input channel: a result code (1, sent unsigned, read as a signed
// 32-bit code) and an optional text (2). Not an HVPInputMessage: it writes its own type.

#include "ZoduDideruz/BinaryCoder/MDataCoding.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPInputMessageError : public YObject, public MDataCoding {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPInputMessageError() = default;
    HVPInputMessageError(int32_t code, YString* text) : code_(code), text_(text) {}
    void* cast(YClassName name) const override;

    YResult encodeWithEncoder(MDataEncoder* encoder) override;
    YResult decodeWithDecoder(MDataDecoder* decoder) override;

    int32_t code() const { return code_; }
    YString* text() const { return text_.get(); }

private:
    int32_t code_ = 0;
    YSmartPtr<YString> text_;
};
