#pragma once
// A reader over a byte range that the caller owns (a plain record, made on the stack). Only
// successful reads advance the position, so a reader that ran short can be given more bytes and
// try again.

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
    YResult readVarInt(int64_t* value);
    // readVarInt, then -4 when the value (as unsigned) is above 4294967295, negative values
    // included; the value is written only on success, the position has advanced even on -4.
    YResult readVarUInt32(uint32_t* value);
    // readVarInt, then -4 for a negative value (same position rule).
    YResult readVarUInt64(uint64_t* value);
    // A data block: a variable-length length, then that many bytes. A length of 0 or less is no
    // block (0, a null pointer and length 0); a length past the remaining bytes gives -10 with
    // the position kept. The pointer points into the reader's range.
    YResult readDataBlock(const uint8_t** block, uint64_t* blockLength);
};
