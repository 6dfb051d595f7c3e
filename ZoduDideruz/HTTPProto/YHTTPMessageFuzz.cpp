// Feeds arbitrary bytes to the HTTP head parser in two pieces, head-only and whole, and writes
// back what it parsed; then feeds the bytes after the first one again and again into one message,
// so that a short input also reaches the limits on a head's fields and bytes.
#include "ZoduDideruz/HTTPProto/YHTTPMessage.h"

#include <cstddef>
#include <cstdint>

namespace {

void feedRepeated(const uint8_t* data, size_t size)
{
    if (size < 2) return;
    YSmartPtr<YHTTPMessage> message = YHTTPMessage::message();
    const uint64_t limit = YHTTPMessage::kMaximumHeadLength + YHTTPMessage::kMaximumLineLength;
    const int repeats = 1 + data[0] % 64;
    uint64_t fed = 0;
    for (int i = 0; i < repeats && fed <= limit; ++i) {
        uint64_t consumed = 0;
        if (message->parseBytes(data + 1, size - 1, &consumed, true) < 0) return;
        if (consumed > size - 1) __builtin_trap();
        if (message->isHeadComplete()) return;
        fed += consumed;
    }
    // Whatever was fed, an unfinished head never holds more than the limits allow.
    if (!message->isHeadComplete() && fed > limit) __builtin_trap();
}

} // namespace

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
    feedRepeated(data, size);
    return 0;
}
