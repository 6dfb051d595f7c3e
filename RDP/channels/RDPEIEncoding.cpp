#include "RDP/channels/RDPEIEncoding.h"

namespace {

// The value's low `count` bytes, most significant first.
void rdpeiEncodingPutBytes(wStream* s, uint64_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) ws_put_u8(s, uint8_t(value >> (8 * i)));
}

uint32_t rdpeiEncodingMagnitude(int32_t value)
{
    return value < 0 ? uint32_t(0) - uint32_t(value) : uint32_t(value);
}

} // namespace

bool rdpei_write_2byte_unsigned(wStream* s, uint32_t value)
{
    if (value > 0x7FFF) return false;
    if (value < 0x7F) {
        ws_put_u8(s, uint8_t(value));
        return true;
    }
    ws_put_u8(s, uint8_t(0x80 | (value >> 8)));
    ws_put_u8(s, uint8_t(value));
    return true;
}

bool rdpei_write_2byte_signed(wStream* s, int32_t value)
{
    const uint32_t magnitude = rdpeiEncodingMagnitude(value);
    if (magnitude > 0x3FFF) return false;
    const uint8_t sign = value < 0 ? 0x40 : 0;
    if (magnitude < 0x3F) {
        ws_put_u8(s, uint8_t(sign | magnitude));
        return true;
    }
    ws_put_u8(s, uint8_t(0x80 | sign | (magnitude >> 8)));
    ws_put_u8(s, uint8_t(magnitude));
    return true;
}

bool rdpei_write_4byte_unsigned(wStream* s, uint32_t value)
{
    if (value > 0x3FFFFFFF) return false;
    const int extra = value <= 0x3F ? 0 : value <= 0x3FFF ? 1 : value <= 0x3FFFFF ? 2 : 3;
    ws_put_u8(s, uint8_t(extra << 6 | (value >> (8 * extra))));
    rdpeiEncodingPutBytes(s, value, extra);
    return true;
}

bool rdpei_write_4byte_signed(wStream* s, int32_t value)
{
    const uint32_t magnitude = rdpeiEncodingMagnitude(value);
    if (magnitude > 0x1FFFFFFF) return false;
    const int extra = magnitude <= 0x1F ? 0 : magnitude <= 0x1FFF ? 1 : magnitude <= 0x1FFFFF ? 2 : 3;
    const uint8_t sign = value < 0 ? 0x20 : 0;
    ws_put_u8(s, uint8_t(extra << 6 | sign | (magnitude >> (8 * extra))));
    rdpeiEncodingPutBytes(s, magnitude, extra);
    return true;
}

bool rdpei_write_8byte_unsigned(wStream* s, uint64_t value)
{
    if (value >= (uint64_t(1) << 53)) return false;
    int extra;
    if (value <= 0x1F)
        extra = 0;
    else if (value <= 0x1FFF)
        extra = 1;
    else if (value <= 0x1FFFFF)
        extra = 2;
    else if (value <= 0x1FFFFFFF)
        extra = 4; // three extra bytes are never used; four decode the same
    else if (value < (uint64_t(1) << 37))
        extra = 5;
    else if (value < (uint64_t(1) << 45))
        extra = 6;
    else
        extra = 7;
    ws_put_u8(s, uint8_t(extra << 5 | ((value >> (8 * extra)) & 0x1F)));
    rdpeiEncodingPutBytes(s, value, extra);
    return true;
}
