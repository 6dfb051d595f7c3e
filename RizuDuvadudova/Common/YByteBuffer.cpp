#include "RizuDuvadudova/Common/YByteBuffer.h"

uint64_t YVarIntEncode(int64_t value, uint8_t* out)
{
    uint64_t z = YZigZagEncode(value);
    uint64_t n = 0;
    while (z >= 0x80) {
        out[n++] = static_cast<uint8_t>(z | 0x80);
        z >>= 7;
    }
    out[n++] = static_cast<uint8_t>(z);
    return n;
}

int64_t YVarIntLength(const void* bytes, uint64_t length)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (!p) return -1;
    for (uint64_t i = 0; i < length; ++i)
        if (!(p[i] & 0x80)) return static_cast<int64_t>(i + 1);
    return -1;
}
