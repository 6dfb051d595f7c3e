// Feeds arbitrary bytes to the HTTP head parser in two pieces, head-only and whole, and writes
// back what it parsed.
#include "ZoduDideruz/HTTPProto/YHTTPMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t cut = size ? data[0] % (size + 1) : 0;
    for (bool headOnly : {true, false}) {
        YSmartPtr<YHTTPMessage> message = YHTTPMessage::message();
        uint64_t consumed = 0;
        if (message->parseBytes(data, cut, &consumed, headOnly) < 0) continue;
        if (consumed > cut) __builtin_trap();
        if (message->parseBytes(data + cut, size - cut, &consumed, headOnly) < 0) continue;
        if (consumed > size - cut) __builtin_trap();
        YSmartPtr<YData> written = message->data();
        (void)written;
    }
    return 0;
}
