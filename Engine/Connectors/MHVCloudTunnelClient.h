#pragma once
// What the connector and the sessions need of the HVP client that carries a session through the
// cloud hub: it takes the streams and the hub connection the cloud gateway delivered, runs its
// hello, and opens relays to TCP ports of the remote computer over them. The HVP client
// implements it; the connector makes one through the class factory ("HVPClient") for every
// connected cloud attempt and hands it out as its cloud tunnel client.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class HVHyperConnection;

class MHVCloudTunnelClient : public MObject {
public:
    static const YClassName kClassName; // "MHVCloudTunnelClient"

    // The transport: nothing is sent yet.
    virtual void setStreams(YInputStream* input, YOutputStream* output, HVHyperConnection* hubConnection) = 0;
    // Client and server hello, and the encrypted mode when asked and available; 0, or a negative
    // result (-3 cancelled).
    virtual YResult handshake(bool encrypt) = 0;
    // A relay to the port on the remote computer; on success both streams are set.
    virtual YResult startRelay(uint16_t port, bool inPlace, YSmartPtr<YInputStream>* input,
                               YSmartPtr<YOutputStream>* output) = 0;
    // Once; later calls do nothing.
    virtual void cancel() = 0;
    // The hub connection given with setStreams, or null.
    virtual YSmartPtr<HVHyperConnection> hubConnection() = 0;

protected:
    MHVCloudTunnelClient() = default;
    ~MHVCloudTunnelClient() = default;
};
