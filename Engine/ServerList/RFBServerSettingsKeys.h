#pragma once
// Small helpers shared by the sources of the entry kinds: key texts, their comparison and lists.

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

#include <initializer_list>

namespace rfb_settings {

inline YSmartPtr<YString> text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

inline bool sameText(const YString* value, const char* literal)
{
    return value && value->compareCString(literal, kYStringEncodingUTF8) == 0;
}

inline bool isOneOf(const YString* key, std::initializer_list<const char*> keys)
{
    for (const char* candidate : keys)
        if (sameText(key, candidate)) return true;
    return false;
}

inline void addKeys(YMutableArray* list, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        list->addObject(text(key));
}

inline bool isEmpty(const YString* value)
{
    return !value || value->length() == 0;
}

inline constexpr const char* kAuthPassword = "ssh.tunnelAuthType.passwordOrInteractive";
inline constexpr const char* kAuthPublicKey = "ssh.tunnelAuthType.publickey";

} // namespace rfb_settings
