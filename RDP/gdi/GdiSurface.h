#pragma once
// Addresses of pixels in a context's surface and its brush pattern.

#include "RDP/gdi/GdiTypes.h"

#include <cstddef>

// Pixel (x, y) of the selected bitmap, addressed with the context's pixel_bytes; null (with a
// debug line) outside the bitmap or when no bitmap is selected.
uint8_t* gdi_get_bitmap_pointer(GDI_DC* dc, int x, int y);
// The pattern pixel (x mod width, y mod height) of a hatched or pattern brush for x, y >= 0,
// else the address of the context's foreground colour.
uint8_t* gdi_get_brush_pointer(GDI_DC* dc, int x, int y);

// The selected bitmap with pixels, or null.
GDI_BITMAP* gdi_surface_bitmap(GDI_DC* dc);
// The address of pixel (x, y), or null unless the bytes bytes from there lie inside the bitmap's
// buffer (width × height × its pixel_bytes bytes).
uint8_t* gdi_row_span(GDI_DC* dc, int x, int y, int64_t bytes);
// Reads a pattern or foreground pixel of up to 4 bytes without reading past the pattern's own
// pixel size.
uint32_t gdi_brush_pixel(GDI_DC* dc, int x, int y, size_t itemBytes);
