/*
 * Creates, selects and frees contexts and drawing objects, reads and writes single pixels, and
 * turns colours into pixel values. Records come zeroed from the C allocator, so a fresh context
 * has empty slots and cleared flags until a function sets them. Selecting only stores a pointer:
 * the context does not own what is selected into it, and deleting either one leaves the other
 * alone. The kind stored in an object decides which slot it goes into and what is freed along with
 * it.
 */
#include "RDP/gdi/GdiObjects.h"

#include "RDP/gdi/GdiRegion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Zeroed memory makes unset pointers null and unset flags false, which the cleanup functions rely
// on. Records must be released with std::free, not delete.
template <typename T>
T* newRecord()
{
    return static_cast<T*>(std::calloc(1, sizeof(T)));
}

GDI_RGN* newEmptyClip()
{
    GDI_RGN* clip = gdi_CreateRectRgn(0, 0, 0, 0);
    // The corners are inclusive, so 0, 0, 0, 0 makes a region of one pixel. The flag is what marks
    // it as no clip at all.
    if (clip) clip->empty = 1;
    return clip;
}

GDI_DC* newContext(int bpp)
{
    GDI_DC* dc = newRecord<GDI_DC>();
    if (!dc) return nullptr;
    dc->pixel_bits = bpp;
    // Rounds 15 bits up to 2 bytes: (15 + 1) / 8 = 2, as for 16. Depths of 8, 24 and 32 give 1, 3
    // and 4, while 1 bit gives 0.
    dc->pixel_bytes = (bpp + 1) / 8;
    // The zero left by the allocator would lie outside the valid range of 1 to 16, and line
    // drawing rejects such a code.
    dc->line_rop = 1;
    dc->clip_region = newEmptyClip();
    return dc;
}

} // namespace

GDI_DC* gdi_GetDC()
{
    return newContext(32);
}

GDI_DC* gdi_CreateDC(CLRCONV* clrconv, int bpp)
{
    GDI_DC* dc = newContext(bpp);
    if (!dc) return nullptr;
    if (clrconv) {
        dc->alpha_mode = clrconv->alpha;
        dc->swap_red_blue = clrconv->invert;
        dc->rgb555 = clrconv->rgb555;
    }
    // Only contexts made here record changed rectangles. In the others invalid_area stays null and
    // gdi_InvalidateRegion does nothing.
    dc->invalid_area = gdi_CreateInvalidArea();
    return dc;
}

// Copies the pixel format and the line operation. Selected objects, background, text colour and
// clip are not carried over; the new context gets its own empty clip region, since gdi_DeleteDC
// frees one for each context.
GDI_DC* gdi_CreateCompatibleDC(GDI_DC* dc)
{
    if (!dc) return nullptr;
    GDI_DC* copy = newContext(dc->pixel_bits);
    if (!copy) return nullptr;
    copy->pixel_bytes = dc->pixel_bytes;
    copy->line_rop = dc->line_rop;
    copy->alpha_mode = dc->alpha_mode;
    copy->swap_red_blue = dc->swap_red_blue;
    copy->rgb555 = dc->rgb555;
    return copy;
}

// Frees what the context owns, its clip region and invalid area. Objects still selected are left
// for the caller to delete.
int gdi_DeleteDC(GDI_DC* dc)
{
    if (!dc) return 1;
    gdi_FreeInvalidArea(dc->invalid_area);
    std::free(dc->clip_region);
    std::free(dc);
    return 1;
}

GDIOBJECT* gdi_SelectObject(GDI_DC* dc, GDIOBJECT* obj)
{
    if (!dc || !obj) return nullptr;
    GDIOBJECT* previous = nullptr;
    switch (obj->object_kind) {
    case GDIOBJECT_BITMAP:
    // A region shares the slot of the bitmap, so selecting one displaces the bitmap and returns
    // it.
    case GDIOBJECT_REGION:
        previous = dc->surface;
        dc->surface = obj;
        break;
    case GDIOBJECT_PEN:
        previous = dc->line_pen;
        dc->line_pen = static_cast<GDI_PEN*>(obj);
        break;
    case GDIOBJECT_BRUSH:
        previous = dc->fill_brush;
        dc->fill_brush = static_cast<GDI_BRUSH*>(obj);
        break;
    default:
        break;
    }
    return previous;
}

// Frees the object together with what it owns. The block is released even for an unknown kind,
// where the result is 0, so a non-null pointer is dead after either result. Context slots that
// still hold it are not cleared.
int gdi_DeleteObject(GDIOBJECT* obj)
{
    if (!obj) return 0;
    int result = 1;
    switch (obj->object_kind) {
    case GDIOBJECT_BITMAP:
        // The pixels were adopted at creation, so they must come from malloc or calloc.
        std::free(static_cast<GDI_BITMAP*>(obj)->pixels);
        break;
    case GDIOBJECT_BRUSH: {
        GDI_BRUSH* brush = static_cast<GDI_BRUSH*>(obj);
        // Only a pattern brush owns its bitmap. A hatched brush points at one that the caller
        // keeps and deletes separately.
        if (brush->brush_style == GDI_BS_PATTERN && brush->pattern_bitmap) gdi_DeleteObject(brush->pattern_bitmap);
        break;
    }
    case GDIOBJECT_PEN:
    case GDIOBJECT_REGION:
        break;
    default:
        result = 0;
        break;
    }
    std::free(obj);
    return result;
}

GDIOBJECT* gdi_CreateBitmap(int width, int height, int bpp, uint8_t* pixels)
{
    GDI_BITMAP* bmp = newRecord<GDI_BITMAP>();
    if (!bmp) return nullptr;
    bmp->object_kind = GDIOBJECT_BITMAP;
    bmp->pixel_bits = bpp;
    bmp->pixel_bytes = (bpp + 1) / 8;
    bmp->width = width;
    bmp->height = height;
    // Rows are packed without padding, which matches the width-based addressing of the pixel
    // functions.
    bmp->row_bytes = width * bmp->pixel_bytes;
    bmp->pixels = pixels;
    return bmp;
}

// The pixels are not cleared, so a new bitmap holds undefined content until it is drawn on.
GDIOBJECT* gdi_CreateCompatibleBitmap(GDI_DC* dc, int width, int height)
{
    if (!dc || width < 0 || height < 0 || dc->pixel_bytes < 0) return nullptr;
    size_t bytes = size_t(width) * size_t(height) * size_t(dc->pixel_bytes);
    // malloc may return null for zero bytes. Asking for at least one keeps null as a sign of
    // failure only.
    uint8_t* pixels = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
    if (!pixels) return nullptr;
    GDIOBJECT* bmp = gdi_CreateBitmap(width, height, dc->pixel_bits, pixels);
    // gdi_CreateBitmap does not free the pixels when it fails, so they still belong to this
    // function.
    if (!bmp) std::free(pixels);
    return bmp;
}

namespace {

// Steps by the size of T and not by the bitmap's own pixel_bytes, so the accessor has to match the
// bitmap's depth. Point (2, 1) of a 16-bit bitmap 3 wide lies at (1 * 3 + 2) * 2 = byte 10.
template <typename T>
uint8_t* pixelAddress(GDI_BITMAP* bmp, int x, int y)
{
    return bmp->pixels + (int64_t(y) * bmp->width + x) * int64_t(sizeof(T));
}

template <typename T>
T readPixel(GDI_BITMAP* bmp, int x, int y)
{
    T value;
    std::memcpy(&value, pixelAddress<T>(bmp, x, y), sizeof value);
    return value;
}

template <typename T>
void writePixel(GDI_BITMAP* bmp, int x, int y, T value)
{
    std::memcpy(pixelAddress<T>(bmp, x, y), &value, sizeof value);
}

} // namespace

uint8_t gdi_GetPixel_8bpp(GDI_BITMAP* bmp, int x, int y) { return readPixel<uint8_t>(bmp, x, y); }
uint16_t gdi_GetPixel_16bpp(GDI_BITMAP* bmp, int x, int y) { return readPixel<uint16_t>(bmp, x, y); }
uint32_t gdi_GetPixel_32bpp(GDI_BITMAP* bmp, int x, int y) { return readPixel<uint32_t>(bmp, x, y); }
void gdi_SetPixel_8bpp(GDI_BITMAP* bmp, int x, int y, uint8_t value) { writePixel(bmp, x, y, value); }
void gdi_SetPixel_16bpp(GDI_BITMAP* bmp, int x, int y, uint16_t value) { writePixel(bmp, x, y, value); }
void gdi_SetPixel_32bpp(GDI_BITMAP* bmp, int x, int y, uint32_t value) { writePixel(bmp, x, y, value); }
uint8_t* gdi_GetPointer_8bpp(GDI_BITMAP* bmp, int x, int y) { return pixelAddress<uint8_t>(bmp, x, y); }
uint8_t* gdi_GetPointer_16bpp(GDI_BITMAP* bmp, int x, int y) { return pixelAddress<uint16_t>(bmp, x, y); }
uint8_t* gdi_GetPointer_32bpp(GDI_BITMAP* bmp, int x, int y) { return pixelAddress<uint32_t>(bmp, x, y); }

GDI_COLOR gdi_GetPixel(GDI_DC* dc, int x, int y)
{
    if (!dc || !dc->surface || dc->surface->object_kind != GDIOBJECT_BITMAP) return 0;
    GDI_BITMAP* bmp = static_cast<GDI_BITMAP*>(dc->surface);
    if (!bmp->pixels || x < 0 || y < 0 || x >= bmp->width || y >= bmp->height || dc->pixel_bytes < 0) return 0;
    int64_t size = int64_t(bmp->width) * bmp->height * bmp->pixel_bytes;
    // The offset uses the context's pixel size and the limit above uses the bitmap's, so the two
    // may differ without a read past the end. In a 3 by 2 bitmap at 16 bits, (1, 1) starts at byte
    // 8 of 12 and reads four bytes; (2, 1) starts at 10 and reads two.
    int64_t offset = (int64_t(y) * bmp->width + x) * dc->pixel_bytes;
    GDI_COLOR value = 0;
    // A surface narrower than 4 bytes a pixel ends before the word of its last pixels does.
    if (offset < size) std::memcpy(&value, bmp->pixels + offset, size_t(std::min<int64_t>(4, size - offset)));
    return value;
}

GDIOBJECT* gdi_CreatePen(int style, int width, GDI_COLOR color)
{
    GDI_PEN* pen = newRecord<GDI_PEN>();
    if (!pen) return nullptr;
    pen->object_kind = GDIOBJECT_PEN;
    pen->pen_style = style;
    pen->pen_width = width;
    pen->line_color = color;
    return pen;
}

GDI_COLOR gdi_GetPenColor(GDI_PEN* pen) { return pen ? pen->line_color : 0; }

static GDI_BRUSH* newBrush(int style, GDI_BITMAP* pattern, GDI_COLOR color)
{
    GDI_BRUSH* brush = newRecord<GDI_BRUSH>();
    if (!brush) return nullptr;
    brush->object_kind = GDIOBJECT_BRUSH;
    brush->brush_style = style;
    brush->pattern_bitmap = pattern;
    brush->fill_color = color;
    return brush;
}

GDI_BRUSH* gdi_CreateSolidBrush(GDI_COLOR color) { return newBrush(GDI_BS_SOLID, nullptr, color); }
GDIOBJECT* gdi_CreatePatternBrush(GDI_BITMAP* pattern) { return newBrush(GDI_BS_PATTERN, pattern, 0); }
GDIOBJECT* gdi_CreateHatchBrush(GDI_BITMAP* pattern) { return newBrush(GDI_BS_HATCHED, pattern, 0); }

int gdi_GetROP2(GDI_DC* dc) { return dc->line_rop; }

// Returns the earlier code even when rop2 is out of range and nothing is stored.
int gdi_SetROP2(GDI_DC* dc, int rop2)
{
    int previous = dc->line_rop;
    if (rop2 >= 1 && rop2 <= 16) dc->line_rop = rop2;
    return previous;
}

GDI_COLOR gdi_GetBkColor(GDI_DC* dc) { return dc->background; }

GDI_COLOR gdi_SetBkColor(GDI_DC* dc, GDI_COLOR color)
{
    GDI_COLOR previous = dc->background;
    dc->background = color;
    return previous;
}

int gdi_GetBkMode(GDI_DC* dc) { return dc->background_mode; }

// Values other than 1 and 2 are stored as 1. Unlike the other setters here, it returns 0 and not
// the previous value.
int gdi_SetBkMode(GDI_DC* dc, int mode)
{
    dc->background_mode = (mode == 1 || mode == 2) ? mode : 1;
    return 0;
}

GDI_COLOR gdi_SetTextColor(GDI_DC* dc, GDI_COLOR color)
{
    GDI_COLOR previous = dc->foreground;
    dc->foreground = color;
    return previous;
}

// Drops the top byte of the colour and sets it to 0xFF. With the swap on, the low and third bytes
// trade places: 0x123456 becomes 0xFF563412.
uint32_t gdi_get_color_32bpp(GDI_DC* dc, GDI_COLOR c)
{
    uint32_t v = dc->swap_red_blue ? ((c & 0x00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu)) : (c & 0xFFFFFFu);
    return v | 0xFF000000u;
}

uint16_t gdi_get_color_16bpp(GDI_DC* dc, GDI_COLOR c)
{
    // Keeps the high bits of each channel. For 0x123456 they are r5 = 2, g6 = 13, g5 = 6 and b5 =
    // 10, which pack to 0x11AA in the 5-6-5 layout and 0x08CA in 5-5-5, both without the swap.
    uint32_t r5 = (c >> 19) & 0x1F, g6 = (c >> 10) & 0x3F, g5 = (c >> 11) & 0x1F, b5 = (c >> 3) & 0x1F;
    if (dc->rgb555)
        return uint16_t(dc->swap_red_blue ? (b5 << 10) | (g5 << 5) | r5 : (r5 << 10) | (g5 << 5) | b5);
    return uint16_t(dc->swap_red_blue ? (b5 << 11) | (g6 << 5) | r5 : (r5 << 11) | (g6 << 5) | b5);
}

uint8_t gdi_get_color_8bpp(GDI_DC*, GDI_COLOR) { return 0; }

// Makes a deep copy with three bytes for each entry, so the source can be changed or freed
// afterwards.
GDI_PALETTE* gdi_CreatePalette(GDI_PALETTE* source)
{
    if (!source) return nullptr;
    GDI_PALETTE* palette = newRecord<GDI_PALETTE>();
    if (!palette) return nullptr;
    size_t bytes = size_t(source->entry_count) * 3;
    palette->entries = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
    if (!palette->entries) {
        std::free(palette);
        return nullptr;
    }
    palette->entry_count = source->entry_count;
    if (bytes && source->entries) std::memcpy(palette->entries, source->entries, bytes);
    return palette;
}

void gdi_FreePalette(GDI_PALETTE* palette)
{
    if (!palette) return;
    std::free(palette->entries);
    std::free(palette);
}

GDI_PALETTE* gdi_CreateSystemPalette()
{
    static const uint8_t low[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},
                                       {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    static const uint8_t high[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    uint8_t entries[256 * 3] = {};
    std::memcpy(entries, low, sizeof low);
    // The second group fills the last ten of 256 entries, 246 to 255. Entries 10 to 245 stay zero.
    std::memcpy(entries + 246 * 3, high, sizeof high);
    // Points at a local array, which is fine because gdi_CreatePalette copies the bytes before
    // this function returns.
    GDI_PALETTE source{256, entries};
    return gdi_CreatePalette(&source);
}

GDI_PALETTE* gdi_GetSystemPalette()
{
    // Initialised once, even with several threads calling. The result is shared, so callers must
    // not free it, and a null from a failed first build would be kept as well.
    static GDI_PALETTE* system = gdi_CreateSystemPalette();
    return system;
}
