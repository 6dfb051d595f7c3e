// Whole images between depths, flips, glyph masks, monochrome patterns, icons and cursors.

#include "RDP/codec/ColorConversion.h"
#include "RDP/codec/PixelPacking.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// One converter per supported (source, destination) pair; each writes `count` pixels.
typedef void (*PixelConverter)(const uint8_t* src, uint8_t* dst, size_t count, HCLRCONV c);

// The count is in bytes, so callers multiply by the pixel size first. Equal pointers mean an image
// converted in place, where nothing has to move.
void copyPixels(const uint8_t* src, uint8_t* dst, size_t bytes)
{
    if (src != dst) std::memmove(dst, src, bytes);
}

// The indices are copied without a look at the palette, so the result still needs the source's
// palette to be shown.
void from8to8(const uint8_t* s, uint8_t* d, size_t n, HCLRCONV)
{
    copyPixels(s, d, n);
}

// The 8-bit sources go through the palette: its 256 colours are converted once for the image,
// each to its pixel's bytes, so each pixel is one table look-up (an image holds thousands of
// pixels, a palette 256).
template <size_t Bytes, class Entry>
void throughPalette(const uint8_t* s, uint8_t* d, size_t n, HCLRCONV c, Entry entry)
{
    // All 256 entries are filled, so any source byte is a valid index and needs no range check.
    // The palette pointer must be set for every 8-bit source that comes through here.
    uint8_t table[256][Bytes];
    for (uint32_t i = 0; i < 256; i++) entry(c->palette->entries[i], table[i]);
    // Four pixels a step, written as one store.
    size_t i = 0;
    // With n = 10 this handles pixels 0 to 7 in two steps and leaves 8 and 9 to the loop below.
    // Source and destination must not overlap: with two bytes a pixel the first step writes bytes
    // 0 to 7, over indices 4 to 7 that are still to be read.
    for (; i + 4 <= n; i += 4) {
        uint8_t four[4 * Bytes];
        std::memcpy(four, table[s[i]], Bytes);
        std::memcpy(four + Bytes, table[s[i + 1]], Bytes);
        std::memcpy(four + 2 * Bytes, table[s[i + 2]], Bytes);
        std::memcpy(four + 3 * Bytes, table[s[i + 3]], Bytes);
        std::memcpy(d + Bytes * i, four, sizeof four);
    }
    for (; i < n; i++) std::memcpy(d + Bytes * i, table[s[i]], Bytes);
}

// Shared by the 8 to 16 bit converter and hrdp_palette_to16, so a table made by the latter gives
// the same pixels as converting the image.
uint16_t paletteEntryTo16(HCLRCONV c, const PALETTE_ENTRY& e)
{
    uint32_t high = c->invert ? e.blue : e.red, low = c->invert ? e.red : e.blue;
    return c->rgb555 ? pack555(high, e.green, low) : pack565(high, e.green, low);
}

void from8to16(const uint8_t* s, uint8_t* d, size_t n, HCLRCONV c)
{
    throughPalette<2>(s, d, n, c, [c](const PALETTE_ENTRY& e, uint8_t* pixel) { store16(pixel, paletteEntryTo16(c, e)); });
}

// A destination depth of 15 means 5-5-5 by itself, so rgb555 isn't consulted here, unlike in
// from8to16.
void from8to15(const uint8_t* s, uint8_t* d, size_t n, HCLRCONV c)
{
    throughPalette<2>(s, d, n, c, [c](const PALETTE_ENTRY& e, uint8_t* pixel) {
        store16(pixel, c->invert ? pack555(e.blue, e.green, e.red) : pack555(e.red, e.green, e.blue));
    });
}

void from8to32(const uint8_t* s, uint8_t* d, size_t n, HCLRCONV c)
{
    throughPalette<4>(s, d, n, c, [c](const PALETTE_ENTRY& e, uint8_t* pixel) {
        pixel[0] = c->invert ? e.blue : e.red;
        pixel[1] = e.green;
        pixel[2] = c->invert ? e.red : e.blue;
        pixel[3] = c->alpha ? 0xFF : 0;
    });
}

// 15 and 16 bits to 32: bytes B, G, R (R, G, B with invert).
template <bool Is565>
void from16to32(const uint8_t* s, uint8_t* d, size_t n, HCLRCONV c)
{
    for (size_t i = 0; i < n; i++, d += 4) {
        uint8_t r, g, b;
        if (Is565)
            unpack565(load16(s + 2 * i), r, g, b);
        else
            unpack555(load16(s + 2 * i), r, g, b);
        d[0] = c->invert ? r : b;
        d[1] = g;
        d[2] = c->invert ? b : r;
        d[3] = c->alpha ? 0xFF : 0;
    }
}

void from15to16(const uint8_t* s, uint8_t* d, size_t n, HCLRCONV c)
{
    // With rgb555 set, 16-bit pixels are laid out as 5-5-5 as well, so the source already has the
    // right format.
    if (c->rgb555) return copyPixels(s, d, 2 * n);
    for (size_t i = 0; i < n; i++) {
        uint32_t v = load16(s + 2 * i);
        uint32_t high = (v >> 10) & 0x1F, g5 = (v >> 5) & 0x1F, low = v & 0x1F;
        // Widens green from five to six bits by repeating its top bit at the bottom: 31 becomes
        // 63, 16 becomes 33 and 0 stays 0. A plain shift would turn 31 into 62, and white 0x7FFF
        // would no longer become 0xFFFF.
        uint32_t g6 = (g5 << 1) | (g5 >> 4);
        if (c->invert) std::swap(high, low);
        store16(d + 2 * i, uint16_t((high << 11) | (g6 << 5) | low));
    }
}

void from15to15(const uint8_t* s, uint8_t* d, size_t n, HCLRCONV)
{
    copyPixels(s, d, 2 * n);
}

void from16to24(const uint8_t* s, uint8_t* d, size_t n, HCLRCONV c)
{
    for (size_t i = 0; i < n; i++, d += 3) {
        uint8_t r, g, b;
        unpack565(load16(s + 2 * i), r, g, b);
        d[0] = c->invert ? r : b;
        d[1] = g;
        d[2] = c->invert ? b : r;
    }
}

void from16to16(const uint8_t* s, uint8_t* d, size_t n, HCLRCONV c)
{
    if (!c->rgb555) return copyPixels(s, d, 2 * n);
    for (size_t i = 0; i < n; i++) {
        uint32_t v = load16(s + 2 * i);
        // Shifting by 6 instead of 5 drops green's lowest bit, which 5-5-5 has no room for: pure
        // green 0x07E0 gives 31 and is stored as 0x03E0. Red and blue have five bits in both
        // layouts, so they can be swapped as they are.
        uint32_t high = (v >> 11) & 0x1F, g5 = (v >> 6) & 0x1F, low = v & 0x1F;
        if (c->invert) std::swap(high, low);
        store16(d + 2 * i, uint16_t((high << 10) | (g5 << 5) | low));
    }
}

// The conversion settings are ignored: the byte order stays as it is and the fourth byte is 0xFF
// whatever the alpha flag says.
void from24to32(const uint8_t* s, uint8_t* d, size_t n, HCLRCONV)
{
    for (size_t i = 0; i < n; i++, s += 3, d += 4) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
        d[3] = 0xFF;
    }
}

// Without the alpha flag the source's fourth byte is kept, not cleared. The copy comes first,
// since it would overwrite alpha bytes set before it.
void from32to32(const uint8_t* s, uint8_t* d, size_t n, HCLRCONV c)
{
    copyPixels(s, d, 4 * n);
    if (c->alpha)
        for (size_t i = 0; i < n; i++) d[4 * i + 3] = 0xFF;
}

void from32to24(const uint8_t* s, uint8_t* d, size_t n, HCLRCONV c)
{
    for (size_t i = 0; i < n; i++, s += 4, d += 3) {
        d[0] = c->invert ? s[2] : s[0];
        d[1] = s[1];
        d[2] = c->invert ? s[0] : s[2];
    }
}

void from32to16(const uint8_t* s, uint8_t* d, size_t n, HCLRCONV c)
{
    for (size_t i = 0; i < n; i++, s += 4) {
        uint32_t b = s[0], g = s[1], r = s[2];
        store16(d + 2 * i, c->invert ? pack565(b, g, r) : pack565(r, g, b));
    }
}

// Depths 15 and 16 are separate entries although both take two bytes. A pair that isn't listed,
// such as 24 to 16, gives null, which hrdp_image_convert passes on as its own failure. A new
// conversion needs only a function and a row here.
PixelConverter converterFor(int srcBpp, int dstBpp)
{
    const struct {
        int src, dst;
        PixelConverter convert;
    } pairs[] = {
        {8, 8, from8to8},     {8, 16, from8to16},          {8, 15, from8to15},   {8, 32, from8to32},
        {15, 32, from16to32<false>}, {15, 16, from15to16}, {15, 15, from15to15}, {16, 32, from16to32<true>},
        {16, 24, from16to24}, {16, 16, from16to16},        {24, 32, from24to32}, {32, 32, from32to32},
        {32, 24, from32to24}, {32, 16, from32to16},
    };
    for (const auto& p : pairs)
        if (p.src == srcBpp && p.dst == dstBpp) return p.convert;
    return nullptr;
}

// Keeps the top byte and green in place: 0x11223344 becomes 0x11443322.
uint32_t swapRedBlue(uint32_t c)
{
    return (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF);
}

} // namespace

void hrdp_palette_to16(HCLRCONV clrconv, uint16_t table[256])
{
    for (uint32_t i = 0; i < 256; i++) table[i] = paletteEntryTo16(clrconv, clrconv->palette->entries[i]);
}

// Rows are taken as tightly packed, so the image is converted as one run of width * height pixels.
// With a null dstData the result is allocated by malloc and the caller must free it; otherwise
// dstData must have room for the whole image and is itself returned. Null means failure.
uint8_t* hrdp_image_convert(const uint8_t* srcData, uint8_t* dstData, int width, int height, int srcBpp, int dstBpp,
                            HCLRCONV clrconv)
{
    PixelConverter convert = converterFor(srcBpp, dstBpp);
    if (!convert || !srcData || !clrconv || width <= 0 || height <= 0) return nullptr;
    size_t count = size_t(width) * size_t(height);
    uint8_t* dst = dstData;
    if (!dst) dst = static_cast<uint8_t*>(std::malloc(count * size_t(bytesPerPixel(dstBpp))));
    if (!dst) return nullptr;
    convert(srcData, dst, count, clrconv);
    return dst;
}

void hrdp_bitmap_flip(const uint8_t* src, uint8_t* dst, int scanline, int height)
{
    if (scanline <= 0 || height <= 0) return;
    size_t line = size_t(scanline);
    // Separate buffers: row i goes to row height - 1 - i. They must be fully separate or the very
    // same, as memcpy allows no partial overlap.
    if (src != dst) {
        for (int i = 0; i < height; i++) std::memcpy(dst + size_t(height - 1 - i) * line, src + size_t(i) * line, line);
        return;
    }
    // In place, rows are swapped from both ends inwards. With 5 rows, 0 and 4 then 1 and 3 change
    // places, and the middle one stays.
    for (int top = 0, bottom = height - 1; top < bottom; top++, bottom--) {
        uint8_t* a = dst + size_t(top) * line;
        uint8_t* b = dst + size_t(bottom) * line;
        for (size_t i = 0; i < line; i++) std::swap(a[i], b[i]);
    }
}

// Returns dst, or a malloc buffer the caller must free if dst is null. Passing src as dst flips in
// place. The scanline has no padding, so padded rows would come out skewed.
uint8_t* hrdp_image_flip(const uint8_t* src, uint8_t* dst, int width, int height, int bpp)
{
    if (width <= 0 || height <= 0) return nullptr;
    int scanline = width * bytesPerPixel(bpp);
    if (!dst) dst = static_cast<uint8_t*>(std::malloc(size_t(scanline) * size_t(height)));
    if (!dst) return nullptr;
    hrdp_bitmap_flip(src, dst, scanline, height);
    return dst;
}

uint8_t* hrdp_glyph_convert(int width, int height, const uint8_t* data)
{
    if (width <= 0 || height <= 0) return nullptr;
    auto* mask = static_cast<uint8_t*>(std::malloc(size_t(width) * size_t(height)));
    if (!mask) return nullptr;
    // Each glyph row starts on a new byte, so a width of 9 takes 2 bytes a row. The leftmost pixel
    // is the top bit, and the mask spreads every bit to a whole byte, 0xFF or 0.
    size_t scanline = size_t(width + 7) / 8;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            mask[size_t(y) * size_t(width) + size_t(x)] =
                (data[size_t(y) * scanline + size_t(x) / 8] & (0x80 >> (x % 8))) ? 0xFF : 0;
    return mask;
}

uint8_t* hrdp_mono_image_convert(const uint8_t* srcData, int width, int height, int srcBpp, int dstBpp,
                                 uint32_t bgcolor, uint32_t fgcolor, HCLRCONV clrconv)
{
    (void)srcBpp;
    if ((dstBpp != 16 && dstBpp != 32) || width <= 0 || height <= 0) return nullptr;
    int bytes = dstBpp / 8;
    auto* out = static_cast<uint8_t*>(std::malloc(size_t(width) * size_t(height) * size_t(bytes)));
    if (!out) return nullptr;
    // Both colours are brought to the destination's format once, before the loop, so each pixel
    // only picks one by its bit.
    uint32_t colors[2];
    for (int i = 0; i < 2; i++) {
        uint32_t c = i ? bgcolor : fgcolor; // a set bit is the background
        if (dstBpp == 32) {
            // The top byte of the incoming colour is discarded, and the alpha flag alone decides
            // what replaces it.
            colors[i] = ((clrconv->invert ? swapRedBlue(c) : c) & 0xFFFFFF) | (clrconv->alpha ? 0xFF000000u : 0);
        } else {
            uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (clrconv->invert) std::swap(r, b);
            colors[i] = clrconv->rgb555 ? pack555(r, g, b) : pack565(r, g, b);
        }
    }
    uint8_t* p = out;
    for (int y = 0; y < height; y++) {
        // There is one pattern byte for each row, and x & 7 repeats it across the width: pixel 8
        // shows the same bit as pixel 0. srcData must hold height bytes.
        uint8_t bits = srcData[y];
        for (int x = 0; x < width; x++, p += bytes) {
            uint32_t c = colors[(bits & (0x80 >> (x & 7))) ? 1 : 0];
            if (bytes == 4)
                store32(p, c);
            else
                store16(p, uint16_t(c));
        }
    }
    return out;
}

uint8_t* hrdp_icon_convert(const uint8_t* xorData, uint8_t* dstData, const uint8_t* andMask, int width, int height,
                           int bpp, HCLRCONV clrconv)
{
    // Icon data of 16 bits is read as 5-5-5. The pixel size is two bytes either way, so only the
    // converter chosen below changes.
    if (bpp == 16) bpp = 15;
    uint8_t* flipped = hrdp_image_flip(xorData, dstData, width, height, bpp);
    if (!flipped) return nullptr;
    // The result is a new malloc buffer even when dstData is given, since dstData only holds the
    // flipped source. The caller frees what is returned.
    uint8_t* image = hrdp_image_convert(flipped, nullptr, width, height, bpp, 32, clrconv);
    if (flipped != dstData) std::free(flipped);
    // A 32-bit icon keeps the alpha that the conversion gave it, so the mask is used for lower
    // depths only.
    if (!image || bpp >= 32 || !andMask) return image;
    // The AND mask: rows padded to 4 bytes, bottom row first; a clear bit makes the pixel opaque.
    size_t stride = (size_t(width + 7) / 8 + 3) & ~size_t(3);
    // The image was flipped above but the mask was not, so image row 0 takes the mask's last row.
    // A width of 48 needs 6 mask bytes, stored as 8.
    for (int y = 0; y < height; y++) {
        const uint8_t* maskRow = andMask + size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; x++)
            if (!(maskRow[x / 8] & (0x80 >> (x % 8)))) image[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] = 0xFF;
    }
    return image;
}

void hrdp_alpha_cursor_convert(uint8_t* alphaData, const uint8_t* xorMask, const uint8_t* andMask, int width,
                               int height, int xorBpp, HCLRCONV clrconv)
{
    for (int i = 0; i < height; i++) {
        // Masks of one bit are read from the top down and deeper ones from the bottom up, while
        // the output runs from the top down in both cases. In a colour cursor of height 32, output
        // row 0 reads row 31 of both masks.
        int row = xorBpp == 1 ? i : height - 1 - i;
        for (int x = 0; x < width; x++) {
            uint32_t xorPixel = hrdp_get_pixel(xorMask, x, row, width, height, xorBpp);
            uint32_t c = hrdp_color_convert_rgb(xorPixel, xorBpp, 32, clrconv);
            // A set AND bit with a white pixel means "invert the screen", which plain alpha can't
            // express, so a checkerboard of opaque black and white stands in: white where x + i is
            // even, black where it is odd. Opaque black becomes fully transparent. Other colours,
            // and pixels whose AND bit is clear, stay as converted.
            if (andMask && hrdp_get_pixel(andMask, x, row, width, height, 1)) {
                if ((c & 0xFFFFFF) == 0xFFFFFF)
                    c = ((x & 1) != (i & 1)) ? 0xFF000000u : 0xFFFFFFFFu; // the inverting colour
                else if (c == 0xFF000000u)
                    c = 0; // transparent
            }
            // alphaData must hold width * height * 4 bytes, without row padding.
            store32(alphaData + (size_t(i) * size_t(width) + size_t(x)) * 4, c);
        }
    }
}
