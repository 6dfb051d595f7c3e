#pragma once
// Effect code given as text, with an optional table of preprocessor names to values that are
// defined ahead of the text.

#include "ZoduDideruz/GLToolkit/YGLEffectCode.h"

class YString;

class YGLEffectStringBasedCode : public YGLEffectCode {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    YDictionary* defines() const { return defines_.get(); }
    void setDefines(YDictionary* defines) { defines_ = defines; }
    // The text with one "#define NAME VALUE" line per entry of the table first (none: the text).
    YSmartPtr<YString> sourceWithDefines(const YString* text) const;

protected:
    YGLEffectStringBasedCode() = default;

private:
    YSmartPtr<YDictionary> defines_;
};
