// Fuzz target: a NetBIOS node status reply as it comes from the network.

#include "ZoduDideruz/NetScanner/YNetBIOSNodeStatus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::optional<YNetBIOSNodeStatus> status = YNetBIOSNodeStatus::parse(data, size);
    if (status && status->computerName) status->computerName->UTF8String();
    if (status && status->messengerName) status->messengerName->UTF8String();
    return 0;
}
