#pragma once
// What the RDP TCP layer needs of the HVP session that a cloud connect leaves in the connector:
// the hello exchange and a relay to a TCP port of the remote computer. The HVP client implements
// it; the connector hands it out as its cloud tunnel client.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class MHVPRelayClient : public MObject {
public:
    static const YClassName kClassName; // "MHVPRelayClient"

    // Client and server hello on the session's transport; 0 or a negative result (-3 cancelled).
    virtual YResult handshake(bool encrypt) = 0;
    // Asks the agent for a relay to the port; on success both streams are stored, retained.
    virtual YResult startRelay(int32_t port, bool inPlace, YSmartPtr<YInputStream>* input,
                               YSmartPtr<YOutputStream>* output) = 0;

protected:
    MHVPRelayClient() = default;
    ~MHVPRelayClient() = default;
};
