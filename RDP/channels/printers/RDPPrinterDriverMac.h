#pragma once
// The printers of CUPS: every destination of cupsGetDests but those with an instance name, in
// CUPS's order, numbered from 1.

#include "RDP/channels/RDPPrinterDriver.h"

class RDPPrinterDriverMac : public RDPPrinterDriver {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();
    static YObject* create();

    void* cast(YClassName name) const override;
    std::vector<YSmartPtr<RDPPrinter>> printers() override;
};
