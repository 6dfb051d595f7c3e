#pragma once
// The print system's list of printers to redirect, made by the class factory under
// "RDPPrinterDriver" (RDPPrinterDriverMac, over CUPS, is registered for it where printers are
// redirected; without it the channel offers none).

#include "RizuDuvadudova/YObject.h"

#include <vector>

class RDPPrinter;

class RDPPrinterDriver : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    virtual std::vector<YSmartPtr<RDPPrinter>> printers() = 0;

protected:
    RDPPrinterDriver() = default;
};
