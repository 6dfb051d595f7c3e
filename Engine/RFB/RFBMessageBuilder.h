#pragma once
// A client message under construction in a fixed stack buffer: big-endian fields appended in
// order. Appending past the end is a programming error of the message's author; it is refused
// (the builder turns invalid) rather than written out of bounds.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <size_t Capacity> class RFBMessageBuilder {
public:
    RFBMessageBuilder& u8(uint32_t value) { return put(&value, 1); }
    RFBMessageBuilder& u16(uint32_t value) { return put(&value, 2); }
    RFBMessageBuilder& u32(uint32_t value) { return put(&value, 4); }
    RFBMessageBuilder& f32(float value) { return u32(std::bit_cast<uint32_t>(value)); }
    RFBMessageBuilder& f64(double value)
    {
        const uint64_t bits = std::bit_cast<uint64_t>(value);
        u32(uint32_t(bits >> 32));
        return u32(uint32_t(bits));
    }
    RFBMessageBuilder& zeros(size_t count)
    {
        if (!room(count)) return *this;
        std::memset(bytes_ + size_, 0, count);
        size_ += count;
        return *this;
    }
    RFBMessageBuilder& raw(const void* bytes, size_t count)
    {
        if (!room(count)) return *this;
        std::memcpy(bytes_ + size_, bytes, count);
        size_ += count;
        return *this;
    }

    const uint8_t* data() const { return bytes_; }
    uint8_t* data() { return bytes_; }
    size_t size() const { return size_; }
    bool valid() const { return valid_; }

private:
    bool room(size_t count)
    {
        if (!valid_ || count > Capacity - size_) valid_ = false;
        return valid_;
    }
    // The low `width` bytes of the value, most significant first.
    RFBMessageBuilder& put(const uint32_t* value, size_t width)
    {
        if (!room(width)) return *this;
        for (size_t i = 0; i < width; ++i)
            bytes_[size_ + i] = uint8_t(*value >> (8 * (width - 1 - i)));
        size_ += width;
        return *this;
    }

    uint8_t bytes_[Capacity] = {};
    size_t size_ = 0;
    bool valid_ = true;
};
