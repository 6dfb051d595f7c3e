#pragma once
// The way a session reaches its server: its own copy of the entry's settings, the SSH host it
// tunnels through, the RD gateway, the server list's hosts table, the engine flags, and the
// connector made from them that opens the byte stream. A reconnect makes a new connector from the
// same route.
//
// Holds no lock: the session calls it with its session mutex held where it did before.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class HVGatewaySettings;
class HVRemoteConnectionInitArgs;
class HVRemoteConnector;
class RFBServerSettings;
class SSHServerSettings;
class YMutableDictionary;
class YSocketAddress;
class YString;

class HVRemoteConnectionRoute {
public:
    HVRemoteConnectionRoute();
    ~HVRemoteConnectionRoute();
    HVRemoteConnectionRoute(const HVRemoteConnectionRoute&) = delete;
    HVRemoteConnectionRoute& operator=(const HVRemoteConnectionRoute&) = delete;

    // Keeps the flags, a copy of the settings, the SSH host, the RD gateway and the hosts table, and
    // makes the connector. -5 (nothing kept) without server entry settings.
    YResult init(const HVRemoteConnectionInitArgs* args);
    // Cancels and releases the connector and makes a new one from what init kept; -1 before init.
    YResult renewConnector();

    RFBServerSettings* settings() const { return settings_.get(); }
    SSHServerSettings* sshHost() const { return sshHost_.get(); }
    HVGatewaySettings* rdGateway() const { return rdGateway_.get(); }
    YMutableDictionary* hostsTable() const { return hostsTable_.get(); }
    uint32_t flags() const { return flags_; }
    HVRemoteConnector* connector() const { return connector_.get(); }

    // "TCP", "UDP", "Relay" for a route through the cloud hub, else null.
    YSmartPtr<YString> transportKindName() const;
    // Stores the peer's hardware address from the neighbour table in the settings copy.
    void learnMacAddress(const YSocketAddress* peer);

private:
    YSmartPtr<YMutableDictionary> hostsTable_;
    YSmartPtr<RFBServerSettings> settings_;
    YSmartPtr<SSHServerSettings> sshHost_;
    YSmartPtr<HVGatewaySettings> rdGateway_;
    uint32_t flags_ = 0;
    YSmartPtr<HVRemoteConnector> connector_;
};
