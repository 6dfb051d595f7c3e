#pragma once
// What a server connection was made for: the entry it opens and the server list the entry came
// from (either may be null), the SSH host and RD gateway resolved from them for each new session,
// and the settings store those sessions read.

#include "Client/Desktop/Sources/Shell/HVServerConnectionTunnel.h"
#include "RizuDuvadudova/YSmartPtr.h"

class HVCommonSettings;
class HVServerList;
class RDGServerSettings;
class SSHServerSettings;
class YAppSettings;

class HVServerConnectionEntry {
public:
    HVServerConnectionEntry(HVCommonSettings* settings, HVServerList* serverList);
    ~HVServerConnectionEntry();

    HVCommonSettings* settings() const { return settings_.get(); }
    HVServerList* serverList() const { return serverList_.get(); }
    // The server list's settings store, else the application's shared one.
    YSmartPtr<YAppSettings> appSettings() const;

    // Resolves the host and gateway anew from the entry and the list as they are now.
    void resolveTunnel();
    SSHServerSettings* sshServer() const { return tunnel_.sshServer(); }
    RDGServerSettings* rdGateway() const { return tunnel_.rdGateway(); }

private:
    YSmartPtr<HVServerList> serverList_;
    YSmartPtr<HVCommonSettings> settings_;
    HVServerConnectionTunnel tunnel_;
};
