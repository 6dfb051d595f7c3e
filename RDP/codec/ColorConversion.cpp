// CLRCONV objects, single pixels and single colours.

#include "RDP/codec/ColorConversion.h"
#include "RDP/codec/PixelPacking.h"

#include <cstdlib>

HCLRCONV hrdp_clrconv_new(uint32_t flags)
{
    // Zeroed memory makes every palette entry black until a palette is set, so an early 8-bit
    // lookup reads defined values.
    auto* clrconv = static_cast<CLRCONV*>(std::calloc(1, sizeof(CLRCONV)));
    if (!clrconv) return nullptr;
    clrconv->palette = static_cast<CLRCONV_PALETTE*>(std::calloc(1, sizeof(CLRCONV_PALETTE)));
    // The caller gets a converter with its palette or null, never one half built; other functions
    // here use the palette without checking it.
    if (!clrconv->palette) {
        std::free(clrconv);
        return nullptr;
    }
    clrconv->alpha = (flags & CLRCONV_ALPHA) ? 1 : 0;
    clrconv->invert = (flags & CLRCONV_INVERT) ? 1 : 0;
    clrconv->rgb555 = (flags & CLRCONV_RGB555) ? 1 : 0;
    return clrconv;
}

void hrdp_clrconv_free(HCLRCONV clrconv)
{
    if (!clrconv) return;
    // The converter owns its palette, and the pointer to it must be read before the converter
    // itself is freed.
    std::free(clrconv->palette);
    std::free(clrconv);
}

namespace {

// Assumes rows without padding and whole bytes per pixel, so 1-bit images compute their own
// offset. Widening before the multiplication keeps large images from overflowing int.
size_t pixelOffset(int x, int y, int width, int bpp)
{
    return (size_t(y) * size_t(width) + size_t(x)) * size_t(bytesPerPixel(bpp));
}

// hasAlpha separates a source alpha of 0 from a source that has none.
struct RGBA {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool hasAlpha = false;
};

RGBA splitColor(uint32_t color, int bpp, HCLRCONV clrconv)
{
    RGBA c;
    switch (bpp) {
    case 1:
        c.r = c.g = c.b = color ? 0xFF : 0;
        break;
    case 8: {
        // The mask keeps the index within the 256 entries whatever the upper bits hold.
        const PALETTE_ENTRY& e = clrconv->palette->entries[color & 0xFF];
        c.r = e.red, c.g = e.green, c.b = e.blue;
        break;
    }
    case 15:
        unpack555(color, c.r, c.g, c.b);
        break;
    case 16:
        unpack565(color, c.r, c.g, c.b);
        break;
    case 24:
    case 32:
        c.r = uint8_t(color >> 16), c.g = uint8_t(color >> 8), c.b = uint8_t(color);
        if (bpp == 32) {
            c.hasAlpha = true;
            // Without the alpha switch the source's alpha is dropped: 0x80123456 ends as
            // 0x00123456.
            c.a = clrconv->alpha ? uint8_t(color >> 24) : 0;
        }
        break;
    default:
        break;
    }
    return c;
}

} // namespace

uint32_t hrdp_get_pixel(const uint8_t* data, int x, int y, int width, int height, int bpp)
{
    (void)height;
    switch (bpp) {
    case 1: {
        // Rows are padded to whole bytes: width 10 takes 2. The leftmost pixel is the high bit, so
        // x 9 is mask 0x40 of the second byte.
        size_t scanline = size_t(width + 7) / 8;
        return (data[size_t(y) * scanline + size_t(x) / 8] & (0x80 >> (x % 8))) ? 1 : 0;
    }
    case 8:
        return data[pixelOffset(x, y, width, 8)];
    case 15:
    case 16:
        return load16(data + pixelOffset(x, y, width, bpp));
    case 24: {
        const uint8_t* p = data + pixelOffset(x, y, width, 24);
        // First byte high, unlike the 16-bit read: 11 22 33 gives 0x112233.
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    case 32:
        return load32(data + pixelOffset(x, y, width, 32));
    default:
        return 0;
    }
}

void hrdp_set_pixel(uint8_t* data, int x, int y, int width, int height, int bpp, uint32_t value)
{
    (void)height;
    if (bpp == 32) {
        store32(data + pixelOffset(x, y, width, 32), value);
    } else if (bpp == 1) {
        uint8_t& byte = data[size_t(y) * (size_t(width + 7) / 8) + size_t(x) / 8];
        uint8_t bit = uint8_t(0x80 >> (x % 8));
        byte = value ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
    }
}

rdpGenericColor hrdp_color_convert_rgb(rdpGenericColor color, int srcBpp, int dstBpp, HCLRCONV clrconv)
{
    RGBA c = splitColor(color, srcBpp, clrconv);
    uint32_t rgb = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    switch (dstBpp) {
    case 1:
        return rgb ? 1 : 0;
    case 8:
    case 24:
        return rgb;
    case 16:
        // 0xFF8040 becomes 0x7E08 as 5-5-5 and 0xFC08 as 5-6-5.
        return clrconv->rgb555 ? pack555(c.r, c.g, c.b) : pack565(c.r, c.g, c.b);
    case 15:
        return pack555(c.r, c.g, c.b);
    case 32: {
        // A 32-bit source keeps the alpha splitColor chose; other depths become opaque only with
        // the alpha switch.
        uint32_t alpha = c.hasAlpha ? c.a : (clrconv->alpha ? 0xFF : 0);
        return rgb | (alpha << 24);
    }
    default:
        return 0;
    }
}

uint32_t color_convert_to_rgb32(uint32_t color, int bpp, HCLRCONV clrconv)
{
    switch (bpp) {
    case 1:
    case 8:
    case 15:
    case 16: {
        RGBA c = splitColor(color, bpp, clrconv);
        return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    }
    case 24:
    case 32: // the order colour holds red in its low byte
        // Swaps red and blue and drops the top byte: 0xAA332211 gives 0x112233.
        return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    default:
        return color;
    }
}
