/*
 * The object form returns a copy of the key, while the C form builds a new string from its bytes.
 */
#include "RizuDuvadudova/YLocalizedString.h"

YSmartPtr<YString> YLocalizedStringForKey(const YString* key)
{
    if (!key) return nullptr;
    return YCast<YString>(key->copy().get());
}

YSmartPtr<YString> YLocalizedString(const char* key, const char*)
{
    if (!key) return nullptr;
    return YString::stringWithUTF8String(key);
}
