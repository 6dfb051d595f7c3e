/*
 * Builds shader text by writing the defines table as #define lines ahead of the source; null text
 * gives null.
 */
#include "ZoduDideruz/GLToolkit/YGLEffectStringBasedCode.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

#include <string>

const YClassName YGLEffectStringBasedCode::kClassName = "YGLEffectStringBasedCode";

void* YGLEffectStringBasedCode::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLEffectCode::cast(name);
}

YSmartPtr<YString> YGLEffectStringBasedCode::sourceWithDefines(const YString* text) const
{
    if (!text) return nullptr;
    // Without a table the same string object comes back, not a copy; the cast only lets the smart
    // pointer hold it.
    if (!defines_) return YSmartPtr<YString>(const_cast<YString*>(text));
    std::string source;
    YSmartPtr<YMutableArray> keys = defines_->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i) {
        YSmartPtr<YString> name = YCast<YString>(keys->objectAtIndex(i));
        YSmartPtr<YString> value = defines_->stringForKey(name.get());
        if (!name || !value) continue;
        // RADIUS with 0.485 becomes "#define RADIUS 0.485" and a newline, so the shader text
        // starts on a fresh line.
        source += "#define " + std::string(name->UTF8String()) + " " + value->UTF8String() + "\n";
    }
    source += text->UTF8String();
    return YString::stringWithUTF8String(source.c_str());
}
