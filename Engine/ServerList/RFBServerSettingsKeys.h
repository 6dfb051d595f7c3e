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

// The host system ("windows", "macosx", "linux") that a found computer's operating-system word
// names, or null for any other word.
inline YSmartPtr<YString> hostOSOfWord(const YString* word)
{
    if (sameText(word, "windows")) return text("windows");
    if (sameText(word, "macOS")) return text("macosx");
    if (sameText(word, "linux")) return text("linux");
    return nullptr;
}

inline constexpr const char* kAuthPassword = "ssh.tunnelAuthType.passwordOrInteractive";
inline constexpr const char* kAuthPublicKey = "ssh.tunnelAuthType.publickey";

} // namespace rfb_settings
