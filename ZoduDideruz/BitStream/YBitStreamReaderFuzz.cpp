// Fuzzes the bit stream reader: the first bytes choose operations, the rest is the buffer. No
// read may leave the buffer, and the bits available never grow.

#include "ZoduDideruz/BitStream/YBitStreamReader.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Traps rather than using assert, so the check also holds in builds with NDEBUG and the fuzzer
// sees a crash.
void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // At most half the input becomes operations: 10 bytes give 5 operations and a 5-byte buffer,
    // 100 bytes give 16 and 84.
    const size_t ops = size < 32 ? size / 2 : 16;
    std::vector<uint8_t> buffer(data + ops, data + size); // an exact-size copy for ASan
    YBitStreamReader reader;
    reader.init(buffer.empty() ? nullptr : buffer.data(), int32_t(buffer.size()));
    uint8_t scratch[256];
    for (size_t i = 0; i < ops; ++i) {
        const int64_t before = reader.bitsAvailable();
        // The low three bits of the byte pick the operation and the upper five the count: 0x2B
        // selects case 3 with n = 5 * 2 + 1 = 11.
        const int32_t n = int32_t(data[i] >> 3) * 2 + 1; // 1 .. 63
        uint8_t b;
        uint16_t w;
        int32_t d;
        uint64_t q;
        switch (data[i] & 7) {
        case 0:
            reader.readBitsToBuffer(n & 7 ? n & 7 : 8, &b);
            break;
        case 1:
            reader.readBits(n & 15 ? n & 15 : 16, &w);
            break;
        case 2:
            reader.readBits32(n & 31 ? n & 31 : 32, &d);
            break;
        case 3:
            reader.readBits64(n, &q);
            break;
        case 4:
            // A peek that succeeds must leave the position alone.
            check(reader.peekBits(n & 7 ? n & 7 : 8, &b) != 0 || reader.bitsAvailable() == before);
            break;
        case 5:
            reader.readBytes(scratch, n & 31);
            break;
        case 6:
            reader.skipBits(n);
            break;
        default:
            reader.readAlignedBytes(scratch, n & 7);
            reader.readAlignedByte(&b);
        }
        // The bound is held at 0 because an aligned read from inside the last byte can push the
        // count below zero, and a later skip may bring it back to 0.
        check(reader.bitsAvailable() <= (before > 0 ? before : 0));
        check(reader.bytesRemaining() >= 0 && reader.bitsAvailable() <= int64_t(buffer.size()) * 8);
    }
    return 0;
}
