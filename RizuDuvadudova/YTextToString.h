#pragma once
// Text output appended to a mutable string. Every write gives 0; the string must be set first.

#include "RizuDuvadudova/MTextOutput.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YObject.h"

class YTextToString : public YObject, public MTextOutput {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YTextToString() = default;
    explicit YTextToString(YMutableString* string) : string_(string) {}
    void* cast(YClassName name) const override;

    void setString(YMutableString* string) { string_ = string; }
    YMutableString* string() const { return string_; }

    YResult writeCString(const char* text, YStringEncoding encoding) override;
    YResult writeFormatV(const YString* format, va_list arguments) override;
    YResult writeFormatV(const char* format, va_list arguments) override;
    YResult writeString(const YString* text) override;
    YResult writeStringRange(const YString* text, uint64_t location, uint64_t length) override;
    YResult writeCharacters(const YUniChar* units, uint64_t count) override;
    YResult writeCharacter(YUniChar unit) override;
    YResult writeCharacterRepeated(YUniChar unit, uint64_t count) override;

private:
    YSmartPtr<YMutableString> string_;
};
