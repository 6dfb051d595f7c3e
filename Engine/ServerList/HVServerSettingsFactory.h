#pragma once
// Creation of new server entries for the doors through which outside data becomes a connection
// (connection URLs, RDP connection files, VNC location files). With a server list the new
// entry gets the list's credential store; without one it has none. The application shell's
// settings factories call these.

#include "Engine/ServerList/RFBServerSettings.h"

class HVServerList;

class HVServerSettingsFactory {
public:
    static YSmartPtr<RFBServerSettings> createServerSettings(HVServerList* serverList, const YString* type,
                                                             const YString* name, const YString* address);
    static YSmartPtr<RFBServerSettings> createCloudServerSettings(HVServerList* serverList,
                                                                  const YString* type, const YString* name,
                                                                  const YString* machineUID);

    // A URL's host as an entry's address: "[::1]" becomes "::1"; other hosts stay as they are.
    static YSmartPtr<YString> addressFromURLHost(const YString* host);

    HVServerSettingsFactory() = delete;
};
