#pragma once
// BitBlt and PatBlt: ternary raster operations over a rectangle of the destination context, in
// the 32-, 16- and 8-bit families chosen by the destination's depth. 0 when done or when nothing
// was visible; 1 for a code the family does not know, or a code needing a source without one.

#include "RDP/gdi/GdiTypes.h"

#include <cstddef>
#include <cstdint>

enum : uint32_t {
    GDI_BLACKNESS = 0x00000042,
    GDI_SPna = 0x000C0324,
    GDI_DSon = 0x001100A6,
    GDI_DSna = 0x00220326,
    GDI_NOTSRCCOPY = 0x00330008,
    GDI_SRCERASE = 0x00440328,
    GDI_DSTINVERT = 0x00550009,
    GDI_PATINVERT = 0x005A0049,
    GDI_SRCINVERT = 0x00660046,
    GDI_DSPxxn = 0x00690145,
    GDI_SRCAND = 0x008800C6,
    GDI_DPa = 0x00A000C9,
    GDI_PDxn = 0x00A50065,
    GDI_SPDSxax = 0x00AC0744,
    GDI_PSDPxax = 0x00B8074A,
    GDI_MERGEPAINT = 0x00BB0226,
    GDI_MERGECOPY = 0x00C000CA,
    GDI_SRCCOPY = 0x00CC0020,
    GDI_DSPDxax = 0x00E20746,
    GDI_SRCPAINT = 0x00EE0086,
    GDI_PATCOPY = 0x00F00021,
    GDI_PATPAINT = 0x00FB0A09,
    GDI_WHITENESS = 0x00FF0062,
};

int gdi_BitBlt(GDI_DC* dest, int x, int y, int w, int h, GDI_DC* src, int srcx, int srcy, int rop);
int gdi_PatBlt(GDI_DC* dest, int x, int y, int w, int h, int rop);

int BitBlt_32bpp(GDI_DC* dest, int x, int y, int w, int h, GDI_DC* src, int srcx, int srcy, int rop);
int BitBlt_16bpp(GDI_DC* dest, int x, int y, int w, int h, GDI_DC* src, int srcx, int srcy, int rop);
int BitBlt_8bpp(GDI_DC* dest, int x, int y, int w, int h, GDI_DC* src, int srcx, int srcy, int rop);
int PatBlt_32bpp(GDI_DC* dest, int x, int y, int w, int h, int rop);
int PatBlt_16bpp(GDI_DC* dest, int x, int y, int w, int h, int rop);
int PatBlt_8bpp(GDI_DC* dest, int x, int y, int w, int h, int rop);

// A picture that is not in a surface: rows from the bottom up, stride bytes apart, pixelBytes a
// pixel, each row turned into destination pixels by convert (count pixels from `from` to `to`, as
// `how` says).
struct GdiBottomUpRows {
    const uint8_t* rows;
    int64_t stride;
    int64_t width;
    int64_t height;
    int64_t pixelBytes;
    void (*convert)(const uint8_t* from, uint8_t* to, size_t count, const void* how);
    const void* how;
};
// SRCCOPY of such a picture onto a destination of the drawing family destFamily (2: 16-bit, 4:
// 32-bit), clipped, cut to the picture and invalidated as gdi_BitBlt from a surface holding it
// top-down would be; 0, or 1 when the destination is of another family (nothing drawn).
int gdi_BitBltBottomUpRows(GDI_DC* dest, int x, int y, int w, int h, int destFamily, const GdiBottomUpRows& source);

// The drawing family of a depth: 1 (8-bit), 2 (16-bit), 4 (32-bit), or another value for none.
int gdi_depth_family(int pixelBits);
