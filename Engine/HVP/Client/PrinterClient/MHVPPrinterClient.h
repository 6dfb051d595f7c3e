#pragma once
// The printer channel client as a session drives it: open and close the channel, and hand in the
// local printers to offer the remote computer.

#include "RizuDuvadudova/MObject.h"

class HVPTransportDest;
class HVPTransportSrc;
class YArray;

class MHVPPrinterClient : public MObject {
public:
    static const YClassName kClassName; // "MHVPPrinterClient"

    virtual void start(HVPTransportSrc* source, HVPTransportDest* destination) = 0;
    virtual void stop() = 0;
    // HVPPrinterInfo entries (others are skipped); sent once the agent's driver is ready.
    virtual void setPrinters(YArray* printers) = 0;

protected:
    MHVPPrinterClient() = default;
    ~MHVPPrinterClient() = default;
};
