#pragma once
// Texts and bytes of the HTTP tests: strings in and out of the object model, "(null)" for none.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

#include <string>

namespace halvane::test::http {

inline YSmartPtr<YString> text(const std::string& value)
{
    return YString::stringWithUTF8String(value.c_str());
}

inline std::string str(const YString* value)
{
    return value ? value->UTF8String() : "(null)";
}

inline std::string bytesOf(const YData* data)
{
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string("(null)");
}

inline YSmartPtr<YData> dataOf(const std::string& value)
{
    return YData::dataWithBytes(value.data(), value.size());
}

} // namespace halvane::test::http
