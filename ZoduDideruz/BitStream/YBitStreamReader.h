#pragma once
// Reads bit fields, most significant bit first, from a caller-owned byte buffer. A plain record:
// copy it to save a position. Every read is bounded by the buffer: a request that runs past the
// end gives -10 and changes nothing (skipBits aside: it leaves the reader at the end).
//
// The position is kept as one bit index; the byte position and the bits left in the current
// byte (1 to 8, 8 at a byte boundary) derive from it. The byte-aligned operations work from the
// byte position and never change the bits left, so they are meant for a reader at a byte
// boundary.
//
// The bits right after the position are also held in a 64-bit cache word, so the bit reads,
// peeks and skips of a decoder's inner loop are shifts of that word; it is loaded again (eight
// bytes at once) when a request needs more bits than it holds. Move the position only through
// the methods, which keep the cache in step.

#include "RizuDuvadudova/YTypes.h"

#include <cstdint>
#include <cstring>

struct YBitStreamReader {
    const uint8_t* bytes_ = nullptr;
    int32_t size_ = 0;
    int64_t bitPosition_ = 0;
    // The next cacheBits_ bits from the position, most significant first; the rest are zero.
    mutable uint64_t cache_ = 0;
    mutable int32_t cacheBits_ = 0;

    void init(const uint8_t* bytes, int32_t size)
    {
        bytes_ = bytes;
        size_ = bytes && size > 0 ? size : 0;
        bitPosition_ = 0;
        cacheBits_ = 0;
        cache_ = 0;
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
        if (!cached(n, 8)) {
            const YResult check = checkCount(n, 8);
            if (check < 0) return check;
            fill();
        }
        *value = uint8_t(cache_ >> (64 - n));
        return 0;
    }
    // The next n bits (1 to 32) without moving on, zeros standing for bits past the end: for a
    // decoder that matches a code's prefix before it checks that the whole code is there.
    uint32_t peekBitsPadded(int32_t n) const
    {
        if (n > cacheBits_) fill();
        return uint32_t(cache_ >> (64 - n));
    }
    // The bits from the position as one word, most significant first: *held of them (at least 57,
    // or all that are left), zeros after them. For a decoder that counts a run of equal bits or
    // takes a whole code from one word; it moves on with skipBits.
    uint64_t window(int32_t* held) const
    {
        if (cacheBits_ <= 56) fill();
        *held = cacheBits_;
        return cache_;
    }
    // count bytes of 8 bits each from the bit position; stops at the first failure.
    YResult readBytes(uint8_t* destination, int32_t count);
    // Moves on n bits; -10 when fewer are left (the reader is then at the end).
    YResult skipBits(int64_t n)
    {
        if (uint64_t(n) < uint64_t(cacheBits_)) {
            consume(int32_t(n));
            return 0;
        }
        if (n < 0) return -5;
        cacheBits_ = 0;
        if (n > bitsAvailable()) {
            bitPosition_ = int64_t(size_) * 8;
            return -10;
        }
        bitPosition_ += n;
        return 0;
    }

    YResult readAlignedByte(uint8_t* value);
    YResult readAlignedBytes(uint8_t* destination, int32_t count);
    YResult peekAlignedBytes(uint8_t* destination, int32_t count) const;
    YResult skipBytes(int32_t count);

    const uint8_t* currentBytes() const { return bytes_ + bytePosition(); }
    const uint8_t* bytes() const { return bytes_; }
    int32_t bytePosition() const { return int32_t(bitPosition_ >> 3); }
    int32_t bitsLeftInByte() const { return 8 - int32_t(bitPosition_ & 7); }
    int32_t bytesRemaining() const
    {
        const int32_t left = size_ - bytePosition();
        return left > 0 ? left : 0;
    }
    int64_t bitsAvailable() const { return int64_t(size_) * 8 - bitPosition_; }

private:
    // 0 when n bits (1 to width) can be read, else the failure.
    YResult checkCount(int32_t n, int32_t width) const
    {
        if (int64_t(n) > bitsAvailable()) return -10;
        if (n <= 0) return -1;
        if (n > width) return -5;
        return 0;
    }
    // Whether the cache holds n bits, n from 1 to width.
    bool cached(int32_t n, int32_t width) const
    {
        return uint32_t(n - 1) < uint32_t(width) && n <= cacheBits_;
    }
    // Loads the cache from the position: at least 57 bits, or all that are left.
    void fill() const
    {
        const int32_t byte = int32_t(bitPosition_ >> 3);
        const int32_t offset = int32_t(bitPosition_ & 7);
        uint64_t word;
        int32_t bits;
        if (size_ - byte >= 8) {
            std::memcpy(&word, bytes_ + byte, 8);
            word = __builtin_bswap64(word);
            bits = 64;
        } else {
            word = 0;
            for (int32_t i = 0; i < size_ - byte; ++i)
                word |= uint64_t(bytes_[byte + i]) << (56 - 8 * i);
            bits = (size_ - byte) * 8;
        }
        cache_ = word << offset;
        cacheBits_ = bits - offset;
    }
    // Moves on n bits held in the cache (n below 64).
    void consume(int32_t n)
    {
        cache_ <<= n;
        cacheBits_ -= n;
        bitPosition_ += n;
    }
    // The next n bits (1 to 57), checked to be there.
    uint64_t extract(int32_t n) const
    {
        const int32_t byte = int32_t(bitPosition_ >> 3);
        uint64_t word;
        if (size_ - byte >= 8) {
            std::memcpy(&word, bytes_ + byte, 8);
            word = __builtin_bswap64(word);
        } else {
            word = 0;
            for (int32_t i = 0; i < size_ - byte; ++i)
                word |= uint64_t(bytes_[byte + i]) << (56 - 8 * i);
        }
        return (word << (bitPosition_ & 7)) >> (64 - n);
    }
    // width is at most 32, so a filled cache always holds the n bits.
    template <class T> YResult readInto(int32_t n, int32_t width, T* value)
    {
        if (!cached(n, width)) {
            const YResult check = checkCount(n, width);
            if (check < 0) return check;
            fill();
        }
        *value = T(cache_ >> (64 - n));
        consume(n);
        return 0;
    }
};
