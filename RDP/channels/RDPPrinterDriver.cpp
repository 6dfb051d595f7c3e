/*
 * Resolves a cast by class name, passing names other than its own to YObject.
 */
#include "RDP/channels/RDPPrinterDriver.h"

#include "RDP/channels/RDPPrinter.h"

const YClassName RDPPrinterDriver::kClassName = "RDPPrinterDriver";

void* RDPPrinterDriver::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
