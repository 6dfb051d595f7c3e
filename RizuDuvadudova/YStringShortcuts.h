#pragma once
// Short forms the sources share for literal keys, printf-style arguments and log lines.

#include "RizuDuvadudova/YString.h"

#include <string>

// A string of UTF-8 text (null for null or invalid UTF-8).
inline YSmartPtr<YString> YStr(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// The text's UTF-8 form, or "" for null (or text that has none), for printf-style formats.
inline const char* YUTF8OrEmpty(const YString* text)
{
    return text && text->UTF8String() ? text->UTF8String() : "";
}

// The object's description as UTF-8 for a log line, "(null)" for none.
inline std::string YDescriptionText(const YObject* object)
{
    YSmartPtr<YString> description = object ? object->description() : nullptr;
    return description && description->UTF8String() ? description->UTF8String() : "(null)";
}
