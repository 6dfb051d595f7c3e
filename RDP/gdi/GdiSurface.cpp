/*
 * Turns pixel coordinates into addresses in a context's selected bitmap or in its brush pattern.
 * Surface lookups pass through gdi_surface_bitmap, then a bounds check on the coordinates, and
 * gdi_row_span adds a check on the length in bytes. Brush lookups fall back to the context's
 * foreground colour when there is no usable pattern.
 */
#include "RDP/gdi/GdiSurface.h"

#include "RizuDuvadudova/YLog.h"

#include <cstring>

GDI_BITMAP* gdi_surface_bitmap(GDI_DC* dc)
{
    if (!dc || !dc->surface || dc->surface->object_kind != GDIOBJECT_BITMAP) return nullptr;
    GDI_BITMAP* bmp = static_cast<GDI_BITMAP*>(dc->surface);
    return bmp->pixels ? bmp : nullptr;
}

uint8_t* gdi_get_bitmap_pointer(GDI_DC* dc, int x, int y)
{
    GDI_BITMAP* bmp = gdi_surface_bitmap(dc);
    if (!bmp) return nullptr;
    if (x < 0 || y < 0 || x >= bmp->width || y >= bmp->height) {
        YLog("hrdp.gdi", nullptr, kYLogLevelDebug, "gdi_get_bitmap_pointer: requesting invalid pointer: (%d,%d) in %dx%d\n",
             x, y, bmp->width, bmp->height);
        return nullptr;
    }
    // Rows follow each other without padding; row_bytes is not used here. The product is widened
    // to 64 bits before it can overflow.
    return bmp->pixels + (int64_t(y) * bmp->width + x) * dc->pixel_bytes;
}

uint8_t* gdi_row_span(GDI_DC* dc, int x, int y, int64_t bytes)
{
    uint8_t* start = gdi_get_bitmap_pointer(dc, x, y);
    if (!start || bytes <= 0 || dc->pixel_bytes < 0) return nullptr;
    GDI_BITMAP* bmp = static_cast<GDI_BITMAP*>(dc->surface);
    // Uses the bitmap's own pixel size, which may differ from the context's. In a 10 by 2 bitmap
    // of 2-byte pixels (40 bytes), a 4-byte context puts (5, 1) at offset 60, so the result is
    // null.
    int64_t size = int64_t(bmp->width) * bmp->height * (bmp->pixel_bytes > 0 ? bmp->pixel_bytes : 0);
    return (start - bmp->pixels) + bytes <= size ? start : nullptr;
}

static GDI_BITMAP* brushPattern(GDI_DC* dc)
{
    GDI_BRUSH* brush = dc->fill_brush;
    if (!brush || (brush->brush_style != GDI_BS_HATCHED && brush->brush_style != GDI_BS_PATTERN)) return nullptr;
    GDI_BITMAP* pattern = brush->pattern_bitmap;
    if (!pattern || !pattern->pixels || pattern->width <= 0 || pattern->height <= 0) return nullptr;
    return pattern;
}

uint8_t* gdi_get_brush_pointer(GDI_DC* dc, int x, int y)
{
    GDI_BITMAP* pattern = brushPattern(dc);
    if (!pattern || x < 0 || y < 0) return reinterpret_cast<uint8_t*>(&dc->foreground);
    return pattern->pixels + int64_t(y % pattern->height) * pattern->row_bytes +
           int64_t(x % pattern->width) * pattern->pixel_bytes;
}

uint32_t gdi_brush_pixel(GDI_DC* dc, int x, int y, size_t itemBytes)
{
    uint32_t value = 0;
    GDI_BITMAP* pattern = brushPattern(dc);
    size_t n = itemBytes;
    // A 1-byte pattern pixel read as 4 bytes copies one byte and leaves the others 0.
    if (pattern && x >= 0 && y >= 0 && size_t(pattern->pixel_bytes) < n) n = size_t(pattern->pixel_bytes > 0 ? pattern->pixel_bytes : 0);
    std::memcpy(&value, gdi_get_brush_pointer(dc, x, y), n);
    return value;
}
