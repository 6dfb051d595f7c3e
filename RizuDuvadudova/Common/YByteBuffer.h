#pragma once
// The system's variable-length integer, as it goes on the wire and into stored records: the
// signed 64-bit value zigzag-mapped (0, -1, 1, -2 become 0, 1, 2, 3), then written in 7-bit
// groups, least significant first, bit 7 set on every byte but the last. 1 to 10 bytes; 64 is
// 80 01, 300 is D8 04. Unsigned values go through the same signed mapping.

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"

#include <cstdint>

// The longest encoding: 64 bits in 7-bit groups.
inline constexpr uint64_t kYVarIntMaximumLength = 10;

inline constexpr uint64_t YZigZagEncode(int64_t value)
{
    return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}

inline constexpr int64_t YZigZagDecode(uint64_t value)
{
    return static_cast<int64_t>((value >> 1) ^ (0 - (value & 1)));
}

// Writes the encoding of the value into `out` (room for 10 bytes); the number of bytes.
inline uint64_t YVarIntEncode(int64_t value, uint8_t* out)
{
    uint64_t z = YZigZagEncode(value);
    uint64_t n = 0;
    while (z >= 0x80) {
        out[n++] = static_cast<uint8_t>(z | 0x80);
        z >>= 7;
    }
    out[n++] = static_cast<uint8_t>(z);
    return n;
}

// The byte count of the integer that starts at `bytes` (up to and including the first byte with
// bit 7 clear), or -1 when no such byte lies within the length.
int64_t YVarIntLength(const void* bytes, uint64_t length);
