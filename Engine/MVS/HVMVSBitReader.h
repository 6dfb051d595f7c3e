#pragma once
// The MSB-first bit reader of the MVS streams: the codec's reads over the shared bit reader. A
// read that needs more bits than the stream holds reads nothing, gives zeros and marks the reader
// overrun, so every code still ends by its zero bits or its limit; the decoder refuses a block
// whose reader is overrun, and no byte past the stream's end is ever fetched.

#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/BitStream/YBitStreamReader.h"

#include <cstdint>

struct HVMVSBitReader {
    YBitStreamReader bits;
    bool overrun = false; // a read ran past the stream's end
};

void HVMVSBitReaderInit(HVMVSBitReader* reader, const uint8_t* begin, const uint8_t* end);

// The next n bits (1 to 24) without consuming them, zeros standing for bits past the end: a
// lookahead that a code shorter than n bits may still match.
inline uint32_t BitReadPeek(const HVMVSBitReader* reader, int32_t n)
{
    return reader->bits.peekBitsPadded(n);
}

// Consumes n bits that were peeked; fewer left than n logs a warning and marks the overrun.
void BitReadDropBits(HVMVSBitReader* reader, int32_t n);

// The next n bits (1 to 24) as a number, the first bit most significant, consumed.
inline uint32_t BitReadBits(HVMVSBitReader* reader, int32_t n)
{
    int32_t value = 0;
    if (reader->bits.readBits32(n, &value) < 0) [[unlikely]] {
        reader->overrun = true;
        return 0;
    }
    return static_cast<uint32_t>(value);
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

// kYResultFBInvalidMessageFormat, logged, once the reader is overrun; else kYResultOK.
YResult HVMVSBitReaderCheck(const HVMVSBitReader* reader);

// The stream position of the next unread bit's byte, for log lines.
inline const uint8_t* HVMVSBitReaderPosition(const HVMVSBitReader* reader)
{
    return reader->bits.currentBytes();
}
