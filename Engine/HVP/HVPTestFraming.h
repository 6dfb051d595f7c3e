#pragma once
// The HVP framing as the tests' and benchmarks' peers cut and make it: zigzag varints, and the
// frames of the login (the first with the 4-byte header: type and length, little-endian; the
// later ones a varint length, then the type as a varint and the body).

#include <cstddef>
#include <cstdint>
#include <vector>

// A zigzag varint at *at, which moves past it; false while it is cut off (or longer than ten bytes).
inline bool HVPTestTakeVarint(const std::vector<uint8_t>& data, size_t* at, int64_t* value)
{
    uint64_t n = 0;
    for (int count = 0; count < 10; ++count) {
        if (*at >= data.size()) return false;
        const uint8_t byte = data[(*at)++];
        n |= uint64_t(byte & 0x7F) << (7 * count);
        if (!(byte & 0x80)) {
            *value = int64_t(n >> 1) ^ -int64_t(n & 1);
            return true;
        }
    }
    return false;
}

inline void HVPTestPutVarint(std::vector<uint8_t>* out, int64_t value)
{
    uint64_t n = (uint64_t(value) << 1) ^ uint64_t(value >> 63);
    for (; n >= 0x80; n >>= 7) out->push_back(uint8_t(n | 0x80));
    out->push_back(uint8_t(n));
}

// The frame at the start of the bytes (with the 4-byte header when `legacy`): its type and where
// it ends; false while it is not whole.
inline bool HVPTestFrameAt(const std::vector<uint8_t>& data, bool legacy, int64_t* type, size_t* end)
{
    size_t at = 0;
    int64_t length = 0;
    if (legacy) {
        if (data.size() < 4) return false;
        *type = data[0] | data[1] << 8;
        *end = 4 + size_t(data[2] | data[3] << 8);
    } else {
        if (!HVPTestTakeVarint(data, &at, &length) || length < 0) return false;
        *end = at + size_t(length);
        if (!HVPTestTakeVarint(data, &at, type)) return false;
    }
    return data.size() >= *end;
}
