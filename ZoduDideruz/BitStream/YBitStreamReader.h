#pragma once
// Reads bit fields, most significant bit first, from a caller-owned byte buffer. A plain record:
// copy it to save a position. Every read is bounded by the buffer: a request that runs past the
// end gives -10 and changes nothing (skipBits aside: it leaves the reader at the end).
//
// The byte-aligned operations work from the byte position and never change the bits left, so
// they are meant for a reader at a byte boundary.

#include "RizuDuvadudova/YTypes.h"

#include <cstdint>
#include <cstring>

struct YBitStreamReader {
    const uint8_t* bytes_ = nullptr;
    int32_t size_ = 0;
    int32_t bytePosition_ = 0;
    int32_t bitsLeft_ = 8;

    void init(const uint8_t* bytes, int32_t size)
    {
        bytes_ = bytes;
        size_ = bytes && size > 0 ? size : 0;
        bytePosition_ = 0;
        bitsLeft_ = 8;
    }

    // The next n bits as a number: 0, -10 when fewer are left, -1 for n of 0 or less, -5 for n
    // above the out-parameter's width.
    YResult readBitsToBuffer(int32_t n, uint8_t* value) { return readInto(n, 8, value); }
    YResult readBits(int32_t n, uint16_t* value) { return readInto(n, 16, value); }
    YResult readBits32(int32_t n, int32_t* value) { return readInto(n, 32, value); }
    YResult readBits64(int32_t n, uint64_t* value);
    // As readBitsToBuffer without moving on, also after a failure.
    YResult peekBits(int32_t n, uint8_t* value) const
    {
        const int64_t check = checkCount(n, 8);
        if (check < 0) return YResult(check);
        *value = uint8_t(extract(n));
        return 0;
    }
    // count bytes of 8 bits each from the bit position; stops at the first failure.
    YResult readBytes(uint8_t* destination, int32_t count);
    // Moves on n bits; -10 when fewer are left (the reader is then at the end).
    YResult skipBits(int64_t n);

    YResult readAlignedByte(uint8_t* value);
    YResult readAlignedBytes(uint8_t* destination, int32_t count);
    YResult peekAlignedBytes(uint8_t* destination, int32_t count) const;
    YResult skipBytes(int32_t count);

    const uint8_t* currentBytes() const { return bytes_ + bytePosition_; }
    const uint8_t* bytes() const { return bytes_; }
    int32_t bytePosition() const { return bytePosition_; }
    int32_t bitsLeftInByte() const { return bitsLeft_; }
    int32_t bytesRemaining() const { return size_ - bytePosition_; }
    int64_t bitsAvailable() const { return int64_t(size_ - bytePosition_ - 1) * 8 + bitsLeft_; }

private:
    // 0 when n bits (1 to width) can be read, else the failure.
    int64_t checkCount(int32_t n, int32_t width) const
    {
        if (int64_t(n) > bitsAvailable()) return -10;
        if (n <= 0) return -1;
        if (n > width) return -5;
        return 0;
    }
    // The next n bits (1 to 57), checked to be there.
    uint64_t extract(int32_t n) const
    {
        const int32_t offset = 8 - bitsLeft_;
        uint64_t word;
        if (size_ - bytePosition_ >= 8) {
            std::memcpy(&word, bytes_ + bytePosition_, 8);
            word = __builtin_bswap64(word);
        } else {
            word = 0;
            const int32_t have = size_ - bytePosition_;
            for (int32_t i = 0; i < have; ++i)
                word |= uint64_t(bytes_[bytePosition_ + i]) << (56 - 8 * i);
        }
        return (word << offset) >> (64 - n);
    }
    void advance(int32_t n)
    {
        const int32_t total = 8 - bitsLeft_ + n;
        bytePosition_ += total >> 3;
        bitsLeft_ = 8 - (total & 7);
    }
    template <class T> YResult readInto(int32_t n, int32_t width, T* value)
    {
        const int64_t check = checkCount(n, width);
        if (check < 0) return YResult(check);
        *value = T(extract(n));
        advance(n);
        return 0;
    }
};
