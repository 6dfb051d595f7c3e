#pragma once
// Helpers of the connectors' tests that the session base's tests use as well: a string from UTF-8
// and a VNC entry of the server list.

#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YString.h"

namespace remote_connection_test {

inline YSmartPtr<YString> str(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

inline YSmartPtr<RFBServerSettings> vncEntry(const char* address)
{
    return RFBServerSettings::settingsWithType(str("connectionTypeVNC").get(), str("entry").get(),
                                               str(address).get());
}

} // namespace remote_connection_test
