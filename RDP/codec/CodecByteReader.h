#pragma once
// A bounds-checked little-endian reader over a codec's input bytes: every read says whether the
// bytes were there, so a truncated message ends in an error result and never in an overread.

#include <cstddef>
#include <cstdint>

class CodecByteReader {
public:
    CodecByteReader(const uint8_t* data, size_t length) : data_(data), length_(data ? length : 0) {}

    size_t remaining() const { return length_ - position_; }
    size_t position() const { return position_; }
    const uint8_t* cursor() const { return data_ + position_; }
    bool has(size_t count) const { return remaining() >= count; }

    bool skip(size_t count)
    {
        if (!has(count)) return false;
        position_ += count;
        return true;
    }
    bool u8(uint8_t& value)
    {
        if (!has(1)) return false;
        value = data_[position_++];
        return true;
    }
    bool u16(uint16_t& value)
    {
        if (!has(2)) return false;
        value = uint16_t(data_[position_] | data_[position_ + 1] << 8);
        position_ += 2;
        return true;
    }
    bool u32(uint32_t& value)
    {
        if (!has(4)) return false;
        value = uint32_t(data_[position_]) | uint32_t(data_[position_ + 1]) << 8 |
                uint32_t(data_[position_ + 2]) << 16 | uint32_t(data_[position_ + 3]) << 24;
        position_ += 4;
        return true;
    }
    // A block of count bytes in place; null (nothing consumed) when they are not all there.
    const uint8_t* bytes(size_t count)
    {
        if (!has(count)) return nullptr;
        const uint8_t* at = data_ + position_;
        position_ += count;
        return at;
    }

    // The graphics pipeline's run length: one byte, 0xFF announcing a 16-bit length, 0xFFFF there
    // announcing a 32-bit one. 0 when all bytes were there, else 1, 2 or 3 for the field that
    // was cut short (the byte, the 16-bit or the 32-bit length).
    int runLength(uint32_t& value)
    {
        uint8_t small = 0;
        if (!u8(small)) return 1;
        value = small;
        if (small < 0xFF) return 0;
        uint16_t medium = 0;
        if (!u16(medium)) return 2;
        value = medium;
        if (medium < 0xFFFF) return 0;
        return u32(value) ? 0 : 3;
    }

private:
    const uint8_t* data_;
    size_t length_;
    size_t position_ = 0;
};
