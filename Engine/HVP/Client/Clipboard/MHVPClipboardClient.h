#pragma once
// The clipboard channel client as its owner (the HVP session) drives it: open and close the
// channel, choose the mode, and send promises, data and data requests.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YResult.h"

class HVClipboard;
class HVPTransportDest;
class HVPTransportSrc;

class MHVPClipboardClient : public MObject {
public:
    static const YClassName kClassName; // "MHVPClipboardClient"

    // Opens the channel; the answer comes later (until then every send answers -120).
    virtual void start(HVPTransportSrc* source, HVPTransportDest* destination) = 0;
    virtual void stop() = 0;
    // Auto-sync (true) or manual sending and requesting (false).
    virtual void setAutoSyncAvailable(bool available) = 0;
    // The local clipboard's types, announced without their data.
    virtual YResult sendPromises(HVClipboard* clipboard) = 0;
    virtual YResult sendData(HVClipboard* clipboard) = 0;
    // Asks for the data of the types the clipboard lists.
    virtual YResult sendDataRequest(HVClipboard* clipboard) = 0;

protected:
    MHVPClipboardClient() = default;
    ~MHVPClipboardClient() = default;
};
