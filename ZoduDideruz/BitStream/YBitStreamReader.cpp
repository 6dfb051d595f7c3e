#include "ZoduDideruz/BitStream/YBitStreamReader.h"

YResult YBitStreamReader::readBits64(int32_t n, uint64_t* value)
{
    const int64_t check = checkCount(n, 64);
    if (check < 0) return YResult(check);
    uint64_t result = 0;
    if (n > 32) {
        result = extract(n - 32) << 32;
        advance(n - 32);
        n = 32;
    }
    result |= extract(n);
    advance(n);
    *value = result;
    return 0;
}

YResult YBitStreamReader::readBytes(uint8_t* destination, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const YResult result = readBitsToBuffer(8, destination + i);
        if (result < 0) return result;
    }
    return 0;
}

YResult YBitStreamReader::skipBits(int64_t n)
{
    if (n < 0) return -5;
    if (n > bitsAvailable()) {
        bytePosition_ = size_;
        bitsLeft_ = 8;
        return -10;
    }
    const int64_t total = 8 - bitsLeft_ + n;
    bytePosition_ += int32_t(total >> 3);
    bitsLeft_ = 8 - int32_t(total & 7);
    return 0;
}

YResult YBitStreamReader::readAlignedByte(uint8_t* value)
{
    if (bytePosition_ >= size_) return -10;
    *value = bytes_[bytePosition_++];
    return 0;
}

YResult YBitStreamReader::readAlignedBytes(uint8_t* destination, int32_t count)
{
    const YResult result = peekAlignedBytes(destination, count);
    if (result == 0) bytePosition_ += count;
    return result;
}

YResult YBitStreamReader::peekAlignedBytes(uint8_t* destination, int32_t count) const
{
    if (count < 0) return -5;
    if (int64_t(bytePosition_) + count > size_) return -10;
    if (count) std::memcpy(destination, bytes_ + bytePosition_, size_t(count));
    return 0;
}

YResult YBitStreamReader::skipBytes(int32_t count)
{
    if (count < 0) return -5;
    if (int64_t(bytePosition_) + count > size_) return -10;
    bytePosition_ += count;
    return 0;
}
