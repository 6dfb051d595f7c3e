/*
 * Decodes zigzag integers, stored seven bits to a byte with the lowest group first, and the
 * length-prefixed blocks built on them. The typed reads call readVarInt, which turns to the slow
 * path when fewer than ten bytes remain, and then check the range of its result. They share only
 * the position, which moves once an integer is fully decoded.
 */
#include "RizuDuvadudova/Common/YReadByteBuffer.h"

#include "RizuDuvadudova/Common/YByteBuffer.h"
#include "RizuDuvadudova/YResult.h"

YResult YReadByteBuffer::readVarIntSlow(int64_t* value)
{
    if (!bytes || position >= length) return kYResultInsufficientData;
    uint64_t sum = 0;
    // Counts on a copy, so running out halfway leaves position at the integer's first byte.
    uint64_t index = position;
    for (uint32_t shift = 0;; shift += 7) {
        if (index >= length) return kYResultInsufficientData;
        const uint8_t byte = bytes[index++];
        // The tenth byte carries only the 64th bit: anything more would be lost.
        if (shift == 63 && byte > 1) return kYResultOverflow;
        sum |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) break;
    }
    // Even sums stand for 0 and up, odd ones for negatives: AC 02 sums to 300 and gives 150, 03
    // gives -2.
    if (value) *value = static_cast<int64_t>((sum >> 1) ^ (0 - (sum & 1)));
    position = index;
    return kYResultOK;
}

YResult YReadByteBuffer::readVarUInt32(uint32_t* value)
{
    int64_t decoded = 0;
    const YResult result = readVarInt(&decoded);
    if (result < 0) return result;
    // As unsigned, a negative value is at least 2^63, so this one test rejects it too.
    if (static_cast<uint64_t>(decoded) > UINT32_MAX) return kYResultOverflow;
    if (value) *value = static_cast<uint32_t>(decoded);
    return kYResultOK;
}

YResult YReadByteBuffer::readVarUInt64(uint64_t* value)
{
    int64_t decoded = 0;
    const YResult result = readVarInt(&decoded);
    if (result < 0) return result;
    if (decoded < 0) return kYResultOverflow;
    if (value) *value = static_cast<uint64_t>(decoded);
    return kYResultOK;
}

YResult YReadByteBuffer::readDataBlock(const uint8_t** block, uint64_t* blockLength)
{
    const uint64_t start = position;
    int64_t size = 0;
    const YResult result = readVarInt(&size);
    if (result < 0) return result;
    if (size <= 0) {
        if (block) *block = nullptr;
        if (blockLength) *blockLength = 0;
        return kYResultOK;
    }
    if (static_cast<uint64_t>(size) > remaining()) {
        // readVarInt has already passed the length; going back lets a retry read it again.
        position = start;
        return kYResultInsufficientData;
    }
    if (block) *block = bytes + position;
    if (blockLength) *blockLength = static_cast<uint64_t>(size);
    position += static_cast<uint64_t>(size);
    return kYResultOK;
}
