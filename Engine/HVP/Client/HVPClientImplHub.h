#pragma once
// Where the client core's relays go: the hub connection the agent was reached through, if any,
// and the virtual dispatcher started over the agent's streams when the hub carries no plain TCP.
// A separate relay connects over the dispatcher (channel 1), else over the hub, else to the
// client's own endpoint. Guarded by the client's mutex.

#include "Engine/Hub/HVHyperConnection.h"

#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketDispatcherVirtual.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

class HVPClientImplHub {
public:
    void setConnection(HVHyperConnection* connection) { connection_ = connection; }
    YSmartPtr<HVHyperConnection> connection() const { return connection_; }
    // A hub that is not plain TCP: relays and stream encryption go over channels of the link.
    bool wantsVirtualChannels() const;

    bool hasDispatcher() const { return dispatcher_ != nullptr; }
    void setDispatcher(YSocketDispatcherVirtual* dispatcher) { dispatcher_ = dispatcher; }
    // The dispatcher, forgotten here (a cancel ends it outside the lock).
    YSmartPtr<YSocketDispatcherVirtual> takeDispatcher();
    void cancelDispatcher();

    // A new socket for a separate relay: the dispatcher's, the hub's, or a TCP socket of its own.
    YSmartPtr<YSocket> relaySocket() const;
    // Whether a relay's endpoint comes from here (the dispatcher or the hub) rather than from
    // the client's own.
    bool routesRelays() const { return dispatcher_ || connection_; }
    // The endpoint a relay connects to when routesRelays.
    YSmartPtr<YSocketEndpoint> relayEndpoint() const;

private:
    YSmartPtr<HVHyperConnection> connection_;
    YSmartPtr<YSocketDispatcherVirtual> dispatcher_;
};
