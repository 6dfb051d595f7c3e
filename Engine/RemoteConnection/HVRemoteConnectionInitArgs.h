#pragma once
// The one record through which a new remote session receives its configuration. Whoever starts a
// session fills one, hands it to HVRemoteConnection::create and releases it afterwards; the
// session copies what it needs during its init and keeps no reference to the record.

#include "Engine/RemoteConnection/HVRemoteConnectionFlags.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVGatewaySettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <cstdint>

class HVRemoteConnectionInitArgs : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVRemoteConnectionInitArgs();
    ~HVRemoteConnectionInitArgs() override;
    void* cast(YClassName name) const override;

    // The server entry the session is for; the session works on its own copy.
    YSmartPtr<HVCommonSettings> settings;
    // The SSH host the session tunnels through, or null.
    YSmartPtr<SSHServerSettings> sshServer;
    // The RD gateway of an RDP session, or null.
    YSmartPtr<HVGatewaySettings> rdGateway;
    // The application settings store of the server list.
    YSmartPtr<YAppSettings> appSettings;
    // The server list's table from host name to an array of address texts, or null.
    YSmartPtr<YMutableDictionary> hostsTable;
    // Engine flags (HVRemoteConnectionFlags.h).
    uint32_t flags = 0;
    // A spare reference that the session keeps whatever it holds.
    YSmartPtr<YObject> attachment;
};
