#pragma once
// The MSB-first bit reader of the MVS streams. Fetched bits wait left-aligned in the
// accumulator; bytes past the stream's end read as zero bits and are never loaded, so a stream
// cut short decodes on as if zeros followed, and every code then ends by its zero bits or its
// limit.

#include <cstdint>

struct HVMVSBitReader {
    const uint8_t* position = nullptr; // the next byte to fetch
    const uint8_t* end = nullptr;      // one past the stream's last byte
    uint64_t accumulator = 0;          // unread fetched bits, the next one in bit 63
    int32_t count = 0;                 // valid bits in the accumulator
    uint64_t zeroBytes = 0;            // bytes supplied as zeros past the end
};

void HVMVSBitReaderInit(HVMVSBitReader* reader, const uint8_t* begin, const uint8_t* end);

// Makes at least n bits (up to 56) available without consuming any.
inline void BitReadFill(HVMVSBitReader* reader, int32_t n)
{
    if (reader->count >= n) return;
    while (reader->count <= 56) {
        uint64_t byte = 0;
        if (reader->position < reader->end)
            byte = *reader->position++;
        else
            ++reader->zeroBytes;
        reader->accumulator |= byte << (56 - reader->count);
        reader->count += 8;
    }
}

// The next n bits (n from 1 to 24, after BitReadFill of at least n) without consuming them.
inline uint32_t BitReadPeek(const HVMVSBitReader* reader, int32_t n)
{
    return static_cast<uint32_t>(reader->accumulator >> (64 - n));
}

// Consumes n bits that were peeked; fewer held than n logs a warning.
void BitReadDropBits(HVMVSBitReader* reader, int32_t n);

// The next n bits (1 to 24) as a number, the first bit most significant, consumed.
inline uint32_t BitReadBits(HVMVSBitReader* reader, int32_t n)
{
    BitReadFill(reader, n);
    uint32_t value = BitReadPeek(reader, n);
    reader->accumulator <<= n;
    reader->count -= n;
    return value;
}

// 1 + the number of one bits before the next zero, reading no more than `limit` bits. A result
// equal to the limit is invalid: limit - 1 ones and a zero read the same as limit ones.
inline int32_t BitReadUnary(HVMVSBitReader* reader, int32_t limit)
{
    int32_t ones = 0;
    while (ones < limit) {
        if (BitReadBits(reader, 1) == 0) return ones + 1;
        ++ones;
    }
    return limit;
}

// The stream position of the next unread bit's byte, for log lines.
const uint8_t* HVMVSBitReaderPosition(const HVMVSBitReader* reader);
