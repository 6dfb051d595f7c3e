#pragma once
// The file channel client ("FILE") as the HVP session of a file-transfer-only connection drives
// it, made through the class factory under "MHVPFileClient": started over the session's
// transport, stopped with the session. It tells on onStarted that its channel is open; its
// failures come through the error list of its channel-client part (HVPClientModule, found by
// cast), with (client, code, error object).

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YCallback.h"

class HVPTransportDest;
class HVPTransportSrc;

class MHVPFileClient : public MObject {
public:
    static const YClassName kClassName; // "MHVPFileClient"

    virtual void start(HVPTransportSrc* source, HVPTransportDest* destination) = 0;
    virtual void stop() = 0;
    // One of its jobs is still in progress; false without jobs.
    virtual bool hasJobInProgress() = 0;

    YCallback<MHVPFileClient*> onStarted;

protected:
    MHVPFileClient() = default;
    ~MHVPFileClient() = default;
};
