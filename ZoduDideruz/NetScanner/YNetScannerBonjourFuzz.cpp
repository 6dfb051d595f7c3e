// Fuzz target: a TXT record of an announced service, as the Bonjour scanner reads it.

#include "ZoduDideruz/NetScanner/YNetScannerBonjour.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YNetScannerBonjour::parseTXTRecord(data, size);
    return 0;
}
