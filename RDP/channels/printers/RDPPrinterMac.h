#pragma once
// A CUPS destination as a redirected printer: each job is a raw document sent to CUPS as the
// server writes it.

#include "RDP/channels/RDPPrinter.h"

class RDPPrinterMac : public RDPPrinter {
    Y_DECLARE_CLASS_NAME()
public:
    RDPPrinterMac(uint32_t identifier, const YString* name, bool isDefault);
    ~RDPPrinterMac() override;
    void* cast(YClassName name) const override;

    YSmartPtr<RDPPrintJob> createJob(uint32_t jobId) override;
};
