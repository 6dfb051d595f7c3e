// Fuzz target: what a probed port sends. The first twelve bytes as an RFB banner, the first four
// as an SSH banner, and the whole as the reply the Intel AMT probe reads, one byte a feed.

#include "ZoduDideruz/NetScanner/YNetScannerServiceAMT.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceRFB.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceSSH.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t major = 0, minor = 0;
    YNetScannerServiceRFB::parseBanner(data, size, &major, &minor);

    YSmartPtr<YNetScannerServiceSSH> ssh = YMake<YNetScannerServiceSSH>(22, false);
    ssh->received()->appendBytes(data, size < 4 ? size : 4);
    ssh->validate();

    YSmartPtr<YHTTPMessage> reply = YHTTPMessage::message();
    for (size_t i = 0; i < size && !reply->isComplete(); ++i)
        if (reply->parseBytes(data + i, 1, nullptr, false) < 0) break;
    YSmartPtr<YString> version;
    YNetScannerServiceAMT::isAMTReply(reply, &version);
    return 0;
}
