#pragma once
// Small helpers shared by the sources of RFBServerSettings: key texts and their comparison.

#include "RizuDuvadudova/YString.h"

namespace rfb_settings {

inline YSmartPtr<YString> text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

inline bool sameText(const YString* value, const char* literal)
{
    return value && value->compareCString(literal, kYStringEncodingUTF8) == 0;
}

inline bool isEmpty(const YString* value)
{
    return !value || value->length() == 0;
}

inline constexpr const char* kAuthPassword = "ssh.tunnelAuthType.passwordOrInteractive";
inline constexpr const char* kAuthPublicKey = "ssh.tunnelAuthType.publickey";

} // namespace rfb_settings
