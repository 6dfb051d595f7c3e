#pragma once
// Reads the Exp-Golomb codes and bit fields of an H.264 or HEVC NAL unit, most significant bit
// first, through the shared bit reader. Every read past the end fails (and leaves the value and
// the position alone); a code of more than 31 leading zeros, which no 32-bit value has, fails too.
// A unit longer than the bit reader's 2 GiB limit reads as cut there.

#include "ZoduDideruz/BitStream/YBitStreamReader.h"

#include <cstdint>
#include <vector>

class YNALBitReader {
public:
    YNALBitReader(const uint8_t* bytes, uint64_t length, uint64_t bit = 0);

    // count from 0 (a value of 0) to 32 bits.
    bool bits(int count, uint32_t* value);
    bool skip(uint64_t count);
    bool ue(uint32_t* value);
    bool skipUE(int count = 1);
    bool se(int32_t* value);
    // The position of the next bit.
    uint64_t position() const { return uint64_t(reader_.bitPosition_); }

    // The payload without its emulation prevention bytes (the 03 of 00 00 03).
    static std::vector<uint8_t> unescaped(const uint8_t* bytes, uint64_t length);

private:
    YBitStreamReader reader_;
};
