// Decodes arbitrary bytes as a chunked body, in pieces whose sizes the first byte chooses and
// with reads of varying length, and checks that no read reports more bytes than it was given
// room for nor more than the source held.
#include "ZoduDideruz/HTTPProto/YHTTPChunkedInputStream.h"

#include "ZoduDideruz/Sockets/QueuedTestSource.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const size_t piece = 1 + data[0] % 17;
    auto source = YMake<halvane::test::QueuedTestSource>();
    auto decoder = YMake<YHTTPChunkedInputStream>(source);
    uint8_t buffer[64];
    uint64_t total = 0;
    for (size_t at = 1; at < size; at += piece) {
        source->push(std::string(reinterpret_cast<const char*>(data + at), std::min(piece, size - at)));
        for (int round = 0; round < 4; ++round) {
            const uint64_t length = 1 + (at + round) % sizeof buffer;
            uint64_t count = 0;
            const YResult result = decoder->read(buffer, length, &count);
            if (result < 0 && result != kYResultSocketEmpty) {
                if (result == kYResultEOF) return 0;
                return 0;
            }
            if (count > length) __builtin_trap();
            total += count;
            if (total > size) __builtin_trap();
            if (count == 0) break;
        }
    }
    return 0;
}
