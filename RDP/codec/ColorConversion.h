#pragma once
// The depth-based colour conversion of the older drawing path: one CLRCONV holds the session's
// palette and three switches. Depths are 1, 8 (palette index), 15 (5-5-5), 16 (5-6-5), 24 and 32.
// Buffers returned come from the C allocator and belong to the caller.

#include <cstdint>

struct PALETTE_ENTRY {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

struct CLRCONV_PALETTE {
    uint32_t count;
    PALETTE_ENTRY entries[256];
};

struct CLRCONV {
    int32_t alpha;  // 32-bit outputs get alpha 0xFF
    int32_t invert; // exchange red and blue in image outputs
    int32_t rgb555; // a 16-bit output is 5-5-5
    CLRCONV_PALETTE* palette;
};
typedef CLRCONV* HCLRCONV;

#define CLRCONV_ALPHA 1
#define CLRCONV_INVERT 2
#define CLRCONV_RGB555 4

typedef uint32_t rdpGenericColor;

HCLRCONV hrdp_clrconv_new(uint32_t flags);
void hrdp_clrconv_free(HCLRCONV clrconv);

uint32_t hrdp_get_pixel(const uint8_t* data, int x, int y, int width, int height, int bpp);
void hrdp_set_pixel(uint8_t* data, int x, int y, int width, int height, int bpp, uint32_t value);

rdpGenericColor hrdp_color_convert_rgb(rdpGenericColor color, int srcBpp, int dstBpp, HCLRCONV clrconv);
// A drawing order's colour of a depth as 0x00RRGGBB.
uint32_t color_convert_to_rgb32(uint32_t color, int bpp, HCLRCONV clrconv);

// The 16-bit pixel of each of the palette's 256 colours, as an 8-bit image converted to 16 bits
// has them (5-6-5, or 5-5-5 when the converter says so).
void hrdp_palette_to16(HCLRCONV clrconv, uint16_t table[256]);

// Converts an image; with a null dstData the result is newly allocated. Null for a depth pair
// without conversion (nothing written, nothing allocated) or when memory is short.
uint8_t* hrdp_image_convert(const uint8_t* srcData, uint8_t* dstData, int width, int height, int srcBpp, int dstBpp,
                            HCLRCONV clrconv);

void hrdp_bitmap_flip(const uint8_t* src, uint8_t* dst, int scanline, int height);
uint8_t* hrdp_image_flip(const uint8_t* src, uint8_t* dst, int width, int height, int bpp);

uint8_t* hrdp_glyph_convert(int width, int height, const uint8_t* data);
// An 8-pixel-wide pattern, one byte a row, to a new 16- or 32-bit image; null for other depths.
uint8_t* hrdp_mono_image_convert(const uint8_t* srcData, int width, int height, int srcBpp, int dstBpp,
                                 uint32_t bgcolor, uint32_t fgcolor, HCLRCONV clrconv);

// A masked icon to a new 32-bit image. dstData, when given, receives the flipped XOR bitmap and
// stays the caller's; the result is always a new buffer (null on failure).
uint8_t* hrdp_icon_convert(const uint8_t* xorData, uint8_t* dstData, const uint8_t* andMask, int width, int height,
                           int bpp, HCLRCONV clrconv);
void hrdp_alpha_cursor_convert(uint8_t* alphaData, const uint8_t* xorMask, const uint8_t* andMask, int width,
                               int height, int xorBpp, HCLRCONV clrconv);
