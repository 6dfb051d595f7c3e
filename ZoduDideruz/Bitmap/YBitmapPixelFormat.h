#pragma once
// The four pixel formats and the conversion rules between them. Every pixel conversion of the
// bitmap code is one of these functions, so a rule is written (and tested) once.
//
// 32-bit values are words as read little-endian from memory: an RGBA32 word has R in bits 0-7
// and A in bits 24-31 (the YColor packing), a BGRA32 word has B in bits 0-7.

#include <cstdint>

using YBitmapPixelFormat = int32_t;

inline constexpr YBitmapPixelFormat kYBitmapFormatRGBA32 = 0;
inline constexpr YBitmapPixelFormat kYBitmapFormatRGB555 = 1;
inline constexpr YBitmapPixelFormat kYBitmapFormatBGRA32 = 2;
inline constexpr YBitmapPixelFormat kYBitmapFormatRGB565 = 3;

// "RGBA32", "RGB555", "BGRA32", "RGB565"; null for any other number.
const char* YBitmapPixelFormatName(YBitmapPixelFormat format);
// 2 for the 16-bit formats, 4 for every other number.
inline constexpr int64_t YBitmapBytesPerPixel(YBitmapPixelFormat format)
{
    return (format == kYBitmapFormatRGB555 || format == kYBitmapFormatRGB565) ? 2 : 4;
}
inline constexpr bool YBitmapIsKnownFormat(YBitmapPixelFormat format)
{
    return format >= 0 && format <= 3;
}
inline constexpr bool YBitmapIs32Bit(YBitmapPixelFormat format)
{
    return format == kYBitmapFormatRGBA32 || format == kYBitmapFormatBGRA32;
}

// RGBA32 <-> BGRA32: bytes 0 and 2 change places, G and A stay.
inline constexpr uint32_t YPixelSwap(uint32_t word)
{
    return (word & 0xFF00FF00u) | ((word & 0xFFu) << 16) | ((word >> 16) & 0xFFu);
}

// From an RGBA32 word; the alpha is dropped and the top bits of each channel kept.
inline constexpr uint16_t YPixel32To555(uint32_t rgba)
{
    return static_cast<uint16_t>((((rgba & 0xFFu) >> 3) << 10) | ((((rgba >> 8) & 0xFFu) >> 3) << 5) |
                                 (((rgba >> 16) & 0xFFu) >> 3));
}
inline constexpr uint16_t YPixel32To565(uint32_t rgba)
{
    return static_cast<uint16_t>((((rgba & 0xFFu) >> 3) << 11) | ((((rgba >> 8) & 0xFFu) >> 2) << 5) |
                                 (((rgba >> 16) & 0xFFu) >> 3));
}

inline constexpr uint32_t YPixelPackRGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

// To an opaque RGBA32 word: RGB555 plainly shifted (low bits zero), RGB565 with the top bits
// replicated into the low ones.
inline constexpr uint32_t YPixel555To32(uint16_t pixel)
{
    return YPixelPackRGBA(((pixel >> 10) & 31u) << 3, ((pixel >> 5) & 31u) << 3, (pixel & 31u) << 3, 255);
}
inline constexpr uint32_t YPixel565To32(uint16_t pixel)
{
    uint32_t r = (pixel >> 11) & 31u;
    uint32_t g = (pixel >> 5) & 63u;
    uint32_t b = pixel & 31u;
    return YPixelPackRGBA(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2, 255);
}

// One BGR233 byte: red in bits 0-2, green 3-5, blue 6-7.
inline constexpr uint32_t YPixelBGR233To32(uint8_t value)
{
    return YPixelPackRGBA((value & 7u) << 5, ((value >> 3) & 7u) << 5, ((value >> 6) & 3u) << 6, 255);
}
inline constexpr uint16_t YPixelBGR233To555(uint8_t value)
{
    return static_cast<uint16_t>(((value & 7u) << 2) << 10 | (((value >> 3) & 7u) << 2) << 5 |
                                 (((value >> 6) & 3u) << 3));
}
inline constexpr uint16_t YPixelBGR233To565(uint8_t value)
{
    return static_cast<uint16_t>(((value & 7u) << 2) << 11 | (((value >> 3) & 7u) << 3) << 5 |
                                 (((value >> 6) & 3u) << 3));
}

// A 4-bit grey level n (0..15).
inline constexpr uint32_t YPixelGrey4To32(uint32_t n)
{
    return YPixelPackRGBA(n << 4, n << 4, n << 4, 255);
}
inline constexpr uint16_t YPixelGrey4To555(uint32_t n)
{
    return static_cast<uint16_t>((n << 1) << 10 | (n << 1) << 5 | (n << 1));
}
inline constexpr uint16_t YPixelGrey4To565(uint32_t n)
{
    return static_cast<uint16_t>((n << 1) << 11 | (n << 2) << 5 | (n << 1));
}

// An RGBA32 word as a pixel of a 32-bit target (swapped for BGRA32).
inline constexpr uint32_t YPixelRGBAFor32Target(uint32_t rgba, YBitmapPixelFormat target)
{
    return target == kYBitmapFormatBGRA32 ? YPixelSwap(rgba) : rgba;
}
// An RGBA32 word as a pixel of a 16-bit target.
inline constexpr uint16_t YPixelRGBAFor16Target(uint32_t rgba, YBitmapPixelFormat target)
{
    return target == kYBitmapFormatRGB565 ? YPixel32To565(rgba) : YPixel32To555(rgba);
}
