#pragma once
// The cloud step of a session's road, for a computer known only by its cloud machine UID: it asks
// the cloud service to connect this client to the machine ("clientconnect"), then runs the hub
// connection (HVHyperConnection) on a thread of its own, "Vevud", and ends in one event: connected
// with the streams to the machine, or failed with a negative code.
//
// Made by the class factory under this class's name; HVConnectorGSImpl is the implementation.
// The events are guarded by the implementation's mutex; they fire on the Vevud thread (the hub's
// outcomes) or on the main thread (the cloud service's failures).

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class HVHyperConnection;
class YString;

// The cloud service's address did not resolve.
inline constexpr YResult kYResultGSUnreachable = -10054;
// The cloud service asked for an access code: the agent on the remote computer is outdated.
inline constexpr YResult kYResultGSAgentOutdated = -10117;
// What the cloud service answers when the machine wants an access code.
inline constexpr YResult kHVGSStatusAccessCodeRequired = -10007;

class HVConnectorGS : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // A new connector from the class factory; null when none is registered.
    static YSmartPtr<HVConnectorGS> create();
    void* cast(YClassName name) const override;

    // Asks the cloud service for the machine (token may be null) and returns; the outcome comes
    // through the events.
    virtual void connect(const YString* machineUID, const YString* token, bool tcpEnabled) = 0;
    virtual void removeAllCallbacks() = 0;
    // Once: ends the request, the Vevud thread and the hub connection; any thread.
    virtual void cancel() = 0;
    // The current hub connection, or null.
    virtual YSmartPtr<HVHyperConnection> hyperConnection() = 0;
    // Sends the "clientconnect" request (on the main thread, where the cloud session lives).
    virtual void sendClientConnect() = 0;

    // (connector, input, output) once the hub connection is established.
    YCallback<HVConnectorGS*, YInputStream*, YOutputStream*> connected;
    // (connector, code).
    YCallback<HVConnectorGS*, int32_t> failed;
};
