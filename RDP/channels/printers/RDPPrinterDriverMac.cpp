/*
 * Lists the CUPS destinations of this Mac as RDP printers, behind a driver class that the shared
 * class factory can create by name. Registration must run before the factory can pick this driver;
 * each later call to printers() asks CUPS afresh and keeps no state.
 */
#include "RDP/channels/printers/RDPPrinterDriverMac.h"

#include "RDP/channels/printers/RDPPrinterMac.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cups/cups.h>

const YClassName RDPPrinterDriverMac::kClassName = "RDPPrinterDriverMac";

void RDPPrinterDriverMac::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, RDPPrinterDriver::kClassName,
                                                           &RDPPrinterDriverMac::create, 10);
}

YObject* RDPPrinterDriverMac::create()
{
    return new RDPPrinterDriverMac();
}

void* RDPPrinterDriverMac::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPPrinterDriver::cast(name);
}

std::vector<YSmartPtr<RDPPrinter>> RDPPrinterDriverMac::printers()
{
    std::vector<YSmartPtr<RDPPrinter>> out;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests(&dests);
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance) continue;
        YSmartPtr<YString> name = YString::stringWithUTF8String(dests[i].name);
        if (!name) continue;
        // Numbering follows the list built so far, not the CUPS index: if the second of three
        // destinations is skipped, the others get 1 and 2.
        out.push_back(YMake<RDPPrinterMac>(uint32_t(out.size() + 1), name.get(), dests[i].is_default != 0));
    }
    cupsFreeDests(count, dests);
    return out;
}
