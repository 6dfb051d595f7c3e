#pragma once
// Reads the bits of an H.264 or HEVC NAL unit most significant first, with Exp-Golomb codes.
// Every read past the end fails (and leaves the value alone); a code of more than 31 leading
// zeros, which no 32-bit value has, fails too.

#include <cstdint>
#include <vector>

class YNALBitReader {
public:
    YNALBitReader(const uint8_t* bytes, uint64_t length, uint64_t bit = 0)
        : bytes_(bytes), bits_(length * 8), at_(bit)
    {
    }

    bool bits(int count, uint32_t* value);
    bool skip(uint64_t count);
    bool ue(uint32_t* value);
    bool skipUE(int count = 1);
    bool se(int32_t* value);
    // The position of the next bit.
    uint64_t position() const { return at_; }

    // The payload without its emulation prevention bytes (the 03 of 00 00 03).
    static std::vector<uint8_t> unescaped(const uint8_t* bytes, uint64_t length);

private:
    const uint8_t* bytes_;
    uint64_t bits_;
    uint64_t at_;
};
