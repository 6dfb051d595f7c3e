#include "ZoduDideruz/Media/YNALBitReader.h"

namespace {

constexpr int kNALBitReaderMaxLeadingZeros = 31;

} // namespace

bool YNALBitReader::bits(int count, uint32_t* value)
{
    if (count < 0 || count > 32 || at_ > bits_ || bits_ - at_ < uint64_t(count)) return false;
    uint32_t out = 0;
    for (int i = 0; i < count; ++i, ++at_) out = out << 1 | ((bytes_[at_ / 8] >> (7 - at_ % 8)) & 1);
    *value = out;
    return true;
}

bool YNALBitReader::skip(uint64_t count)
{
    if (at_ > bits_ || bits_ - at_ < count) return false;
    at_ += count;
    return true;
}

bool YNALBitReader::ue(uint32_t* value)
{
    int zeros = 0;
    for (uint32_t bit = 0;;) {
        if (!bits(1, &bit)) return false;
        if (bit) break;
        if (++zeros > kNALBitReaderMaxLeadingZeros) return false;
    }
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
        if (zeros >= 2 && bytes[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = bytes[i] == 0 ? zeros + 1 : 0;
        out.push_back(bytes[i]);
    }
    return out;
}
