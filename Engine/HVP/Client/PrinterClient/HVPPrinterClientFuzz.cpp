// Hands arbitrary bytes to the printer client as channel messages: before and after it started
// (a capabilities message in between) and with a job open, so every body reader (capabilities,
// statuses, job start, data and end, errors) runs over bytes that claim any count or length.
#include "Engine/HVP/Client/PrinterClient/HVPPrinterClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<HVPPrinterClient> printer = YMake<HVPPrinterClient>();
    printer->setJobDataLimit(1 << 20);
    printer->handleMessage(size ? data : nullptr, size);
    const uint8_t caps[] = {1, 0, 0, 0, 0, 0};
    const uint8_t start[] = {10, 0, 0, 0, 0, 0};
    printer->handleMessage(caps, sizeof caps);
    printer->handleMessage(start, sizeof start);
    printer->handleMessage(size ? data : nullptr, size);
    return 0;
}
