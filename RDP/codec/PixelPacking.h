#pragma once
// Packing and widening of 5-5-5 and 5-6-5 pixels, shared by the depth and the format-word converters.

#include <cstdint>
#include <cstring>

// Bytes a pixel of `bpp` bits takes.
inline int bytesPerPixel(int bpp)
{
    return (bpp + 7) / 8;
}

inline uint8_t widen5(uint32_t c)
{
    return uint8_t((c << 3) | (c >> 2));
}

inline uint8_t widen6(uint32_t c)
{
    return uint8_t((c << 2) | (c >> 4));
}

// The high field is `high`, the low one `low` (red and blue in either order).
inline uint16_t pack565(uint32_t high, uint32_t green, uint32_t low)
{
    return uint16_t(((high >> 3) << 11) | ((green >> 2) << 5) | (low >> 3));
}

inline uint16_t pack555(uint32_t high, uint32_t green, uint32_t low)
{
    return uint16_t(((high >> 3) << 10) | ((green >> 3) << 5) | (low >> 3));
}

inline void unpack555(uint32_t v, uint8_t& high, uint8_t& green, uint8_t& low)
{
    high = widen5((v >> 10) & 0x1F);
    green = widen5((v >> 5) & 0x1F);
    low = widen5(v & 0x1F);
}

inline void unpack565(uint32_t v, uint8_t& high, uint8_t& green, uint8_t& low)
{
    high = widen5((v >> 11) & 0x1F);
    green = widen6((v >> 5) & 0x3F);
    low = widen5(v & 0x1F);
}

inline uint16_t load16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

inline void store16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

inline uint32_t load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}
