#pragma once
// A reader over a byte range that the caller owns (a plain record, made on the stack). Only
// successful reads advance the position, so a reader that ran short can be given more bytes and
// try again.

#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

struct YReadByteBuffer {
    const uint8_t* bytes = nullptr;
    uint64_t length = 0;
    uint64_t position = 0;

    YReadByteBuffer() = default;
    YReadByteBuffer(const void* start, uint64_t count)
        : bytes(static_cast<const uint8_t*>(start)), length(count)
    {
    }

    uint64_t remaining() const { return position < length ? length - position : 0; }

    // One variable-length integer: 0; -10 when the bytes end inside it; -4 when it runs past
    // the 64 value bits (a tenth byte with bit 7 set or above 1). The position stays on failure.
    YResult readVarInt(int64_t* value)
    {
        // With ten bytes at hand no byte needs a bounds check: the common case, kept inline.
        if (!bytes || position > length || length - position < 10) return readVarIntSlow(value);
        const uint8_t* p = bytes + position;
        uint64_t sum = 0;
        for (uint32_t i = 0; i < 10; ++i) {
            const uint8_t byte = p[i];
            if (i == 9 && byte > 1) return kYResultOverflow;
            sum |= static_cast<uint64_t>(byte & 0x7F) << (7 * i);
            if (!(byte & 0x80)) {
                if (value) *value = static_cast<int64_t>((sum >> 1) ^ (0 - (sum & 1)));
                position += i + 1;
                return kYResultOK;
            }
        }
        return kYResultOverflow; // not reached: the tenth byte above decides
    }

    // readVarInt, then -4 when the value (as unsigned) is above 4294967295, negative values
    // included; the value is written only on success, the position has advanced even on -4.
    YResult readVarUInt32(uint32_t* value);
    // readVarInt, then -4 for a negative value (same position rule).
    YResult readVarUInt64(uint64_t* value);
    // A data block: a variable-length length, then that many bytes. A length of 0 or less is no
    // block (0, a null pointer and length 0); a length past the remaining bytes gives -10 with
    // the position kept. The pointer points into the reader's range.
    YResult readDataBlock(const uint8_t** block, uint64_t* blockLength);

private:
    YResult readVarIntSlow(int64_t* value);
};
