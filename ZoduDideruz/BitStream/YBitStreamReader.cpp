/*
 * Holds the reads that bypass the cache word or work on whole bytes; those that move the position
 * directly also set cacheBits_ to 0, so that the next cached read loads afresh.
 */
#include "ZoduDideruz/BitStream/YBitStreamReader.h"

YResult YBitStreamReader::readBits64(int32_t n, uint64_t* value)
{
    const YResult check = checkCount(n, 64);
    if (check < 0) return check;
    cacheBits_ = 0; // read straight from the bytes below
    uint64_t result = 0;
    // One extract yields at most 57 bits, so a longer request is split: 40 bits are read as 8,
    // shifted up by 32, then 32.
    if (n > 32) {
        result = extract(n - 32) << 32;
        bitPosition_ += n - 32;
        n = 32;
    }
    result |= extract(n);
    bitPosition_ += n;
    *value = result;
    return 0;
}

YResult YBitStreamReader::readBytes(uint8_t* destination, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        // Bytes stored before a failure stay consumed.
        const YResult result = readBitsToBuffer(8, destination + i);
        if (result < 0) return result;
    }
    return 0;
}

YResult YBitStreamReader::readAlignedByte(uint8_t* value)
{
    if (bytePosition() >= size_) return -10;
    *value = bytes_[bytePosition()];
    bitPosition_ += 8;
    cacheBits_ = 0;
    return 0;
}

YResult YBitStreamReader::readAlignedBytes(uint8_t* destination, int32_t count)
{
    const YResult result = peekAlignedBytes(destination, count);
    if (result == 0) {
        bitPosition_ += int64_t(count) * 8;
        cacheBits_ = 0;
    }
    return result;
}

YResult YBitStreamReader::peekAlignedBytes(uint8_t* destination, int32_t count) const
{
    if (count < 0) return -5;
    // Added in 64 bits, so a huge count cannot overflow past the check.
    if (int64_t(bytePosition()) + count > size_) return -10;
    if (count) std::memcpy(destination, bytes_ + bytePosition(), size_t(count));
    return 0;
}

YResult YBitStreamReader::skipBytes(int32_t count)
{
    if (count < 0) return -5;
    if (int64_t(bytePosition()) + count > size_) return -10;
    bitPosition_ += int64_t(count) * 8;
    cacheBits_ = 0;
    return 0;
}
