#pragma once
// The SSH host a server connection tunnels through and the RD gateway it goes by, resolved from
// its entry each time a session is made: the named ones from the server list, else the entry's
// own inline ones.

#include "RizuDuvadudova/YSmartPtr.h"

class HVCommonSettings;
class HVServerList;
class RDGServerSettings;
class SSHServerSettings;

class HVServerConnectionTunnel {
public:
    HVServerConnectionTunnel();
    ~HVServerConnectionTunnel();
    // A named host or gateway that is gone leaves the session without one: the entry's own keys
    // are not a fallback.
    void resolve(HVCommonSettings* settings, HVServerList* serverList);
    SSHServerSettings* sshServer() const { return sshServer_.get(); }
    RDGServerSettings* rdGateway() const { return rdGateway_.get(); }

private:
    YSmartPtr<SSHServerSettings> sshServer_;
    YSmartPtr<RDGServerSettings> rdGateway_;
};
