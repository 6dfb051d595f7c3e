// Reads arbitrary bytes as the frames a server sends, in pieces whose sizes the first byte
// chooses and with reads of varying length, answers captured; checks that no read reports more
// bytes than it had room for or than the source held, that no answer is larger than a control
// frame can be, and that a final result stays final.
#include "ZoduDideruz/WebSocket/YWebSocketInputStream.h"
#include "ZoduDideruz/WebSocket/YWebSocketOutputStream.h"

#include "ZoduDideruz/Sockets/QueuedTestSource.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const size_t piece = 1 + data[0] % 23;
    auto source = YMake<halvane::test::QueuedTestSource>();
    YSmartPtr<YMutableData> replies = YMutableData::data();
    auto stream = YMake<YWebSocketInputStream>(
        source, YMake<YWebSocketOutputStream>(YOutputStream::outputStreamWithData(replies), true));
    YSmartPtr<YMutableData> taken = YMutableData::data();
    uint8_t buffer[96];
    uint64_t total = 0;
    for (size_t at = 1; at < size; at += piece) {
        source->push(std::string(reinterpret_cast<const char*>(data + at), std::min(piece, size - at)));
        for (int round = 0; round < 4; ++round) {
            const uint64_t length = 1 + (at + round) % sizeof buffer;
            uint64_t count = 0;
            const YResult result = stream->read(buffer, length, &count);
            if (count > length) __builtin_trap();
            total += count;
            if (total > size) __builtin_trap();
            if (result == kYResultWebSocketFrame) {
                int32_t opcode = -1;
                stream->takeFrame(&opcode, taken);
                if (taken->length() > size) __builtin_trap();
                continue;
            }
            if (result < 0 && result != kYResultSocketEmpty) {
                uint64_t again = 0;
                if (stream->read(buffer, sizeof buffer, &again) != result || again != 0) __builtin_trap();
                // Each answer is one control frame: at most 6 + 125 bytes.
                if (replies->length() > (6 + 125) * (size / 2 + 1)) __builtin_trap();
                return 0;
            }
            if (count == 0) break;
        }
    }
    return 0;
}
