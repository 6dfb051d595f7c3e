/*
 * Reads bit fields and Exp-Golomb codes on top of the shared bit reader. The code readers are
 * built from bits(), so running out of data shows up as false from there and is passed up.
 * Emulation prevention bytes are not skipped while reading; unescaped() removes them beforehand.
 */
#include "ZoduDideruz/Media/YNALBitReader.h"

#include <climits>

namespace {

constexpr int kNALBitReaderMaxLeadingZeros = 31;

} // namespace

YNALBitReader::YNALBitReader(const uint8_t* bytes, uint64_t length, uint64_t bit)
{
    reader_.init(bytes, int32_t(length < uint64_t(INT32_MAX) ? length : uint64_t(INT32_MAX)));
    // A start past the end leaves nothing to read.
    if (!skip(bit)) reader_.skipBits(reader_.bitsAvailable() + 1);
}

bool YNALBitReader::bits(int count, uint32_t* value)
{
    if (count == 0) {
        *value = 0;
        return true;
    }
    int32_t read = 0;
    if (count < 0 || count > 32 || reader_.readBits32(count, &read) < 0) return false;
    *value = uint32_t(read);
    return true;
}

bool YNALBitReader::skip(uint64_t count)
{
    return count <= uint64_t(reader_.bitsAvailable()) && reader_.skipBits(int64_t(count)) == 0;
}

bool YNALBitReader::ue(uint32_t* value)
{
    int zeros = 0;
    for (uint32_t bit = 0;;) {
        if (!bits(1, &bit)) return false;
        if (bit) break;
        if (++zeros > kNALBitReaderMaxLeadingZeros) return false;
    }
    // As many bits follow the 1 as zeros preceded it. For 00101 that is two zeros and a rest of
    // 01, so the value is 4 - 1 + 1 = 4.
    uint32_t rest = 0;
    if (!bits(zeros, &rest)) return false;
    *value = uint32_t((uint64_t(1) << zeros) - 1 + rest);
    return true;
}

bool YNALBitReader::skipUE(int count)
{
    uint32_t ignored = 0;
    for (int i = 0; i < count; ++i)
        if (!ue(&ignored)) return false;
    return true;
}

bool YNALBitReader::se(int32_t* value)
{
    uint32_t code = 0;
    // Odd codes are positive and even ones negative: 3 gives 2 and 4 gives -2.
    if (!ue(&code)) return false;
    *value = (code & 1) ? int32_t((uint64_t(code) + 1) / 2) : -int32_t(code / 2);
    return true;
}

std::vector<uint8_t> YNALBitReader::unescaped(const uint8_t* bytes, uint64_t length)
{
    std::vector<uint8_t> out;
    out.reserve(length);
    int zeros = 0;
    for (uint64_t i = 0; i < length; ++i) {
        // 00 00 03 01 becomes 00 00 01. The count restarts after a dropped byte.
        if (zeros >= 2 && bytes[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = bytes[i] == 0 ? zeros + 1 : 0;
        out.push_back(bytes[i]);
    }
    return out;
}
