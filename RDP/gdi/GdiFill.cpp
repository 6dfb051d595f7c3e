/*
 * Paints brush-coloured rectangles and ellipses straight into the pixels of the bitmap selected in
 * a context. A rectangle goes from the depth switch into one shared template, which clips it,
 * converts the brush colour once, writes it row by row and then reports the painted area as
 * invalid. An ellipse takes a separate path: integer error terms choose the points, and a small
 * helper checks each of them against the bitmap before writing a zero pixel.
 */
#include "RDP/gdi/GdiBitBlt.h"
#include "RDP/gdi/GdiObjects.h"
#include "RDP/gdi/GdiRegion.h"
#include "RDP/gdi/GdiShapes.h"
#include "RDP/gdi/GdiSurface.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

namespace {

// Returns 0 on every path, so the result does not tell a caller whether anything was painted.
template <typename T>
int fillRect(GDI_DC* dc, GDI_RECT* rect, GDI_BRUSH* brush)
{
    if (!dc || !rect || !brush) return 0;
    // The corners are inclusive, hence the + 1: left 10 and right 19 give a width of 10. Widening
    // to 64 bits first keeps the subtraction from overflowing for extreme corners.
    GdiClipRect r{rect->left, rect->top, int64_t(rect->right) - rect->left + 1, int64_t(rect->bottom) - rect->top + 1};
    if (!gdi_clip_request(dc, r, nullptr, nullptr)) return 0;
    T value = sizeof(T) == 4 ? T(gdi_get_color_32bpp(dc, brush->fill_color)) : T(gdi_get_color_16bpp(dc, brush->fill_color));
    for (int64_t i = 0; i < r.h; i++) {
        uint8_t* row = gdi_row_span(dc, int(r.x), int(r.y + i), r.w * int64_t(sizeof(T)));
        if (!row) continue;
        if constexpr (sizeof(T) == 4) {
            uint32_t* px = reinterpret_cast<uint32_t*>(row);
            // Whole-word stores need an aligned address. A row that is not aligned for uint32_t
            // falls through to the memcpy loop below, which works at any address.
            if (reinterpret_cast<uintptr_t>(row) % alignof(uint32_t) == 0) {
                for (int64_t j = 0; j < r.w; j++) px[j] = value;
                continue;
            }
        }
        for (int64_t j = 0; j < r.w; j++) std::memcpy(row + j * sizeof(T), &value, sizeof(T));
    }
    // Runs after clipping, so the recorded area is the part left to paint and not the rectangle
    // that was asked for.
    gdi_InvalidateRegion(dc, int(r.x), int(r.y), int(r.w), int(r.h));
    return 0;
}

// Writes one zero pixel at the context's depth; depths other than 8, 16 and 32 write nothing. The
// byte check matters when the context is deeper than the bitmap: at 32 bits on a 10 by 10 bitmap
// of 2 bytes a pixel, point (0, 5) starts at byte 200 of 200 and is dropped.
void plot(GDI_DC* dc, GDI_BITMAP* bmp, int64_t x, int64_t y)
{
    if (x < 0 || y < 0 || x >= bmp->width || y >= bmp->height) return;
    const uint32_t zero = 0;
    size_t bytes = dc->pixel_bits == 32 ? 4 : dc->pixel_bits == 16 ? 2 : dc->pixel_bits == 8 ? 1 : 0;
    if (!bytes) return;
    // Addressed like the pixel setters, with the width of the depth; checked against the buffer.
    int64_t offset = (y * bmp->width + x) * int64_t(bytes);
    int64_t size = int64_t(bmp->width) * bmp->height * (bmp->pixel_bytes > 0 ? bmp->pixel_bytes : 0);
    if (offset + int64_t(bytes) <= size) std::memcpy(bmp->pixels + offset, &zero, bytes);
}

} // namespace

int FillRect_32bpp(GDI_DC* dc, GDI_RECT* rect, GDI_BRUSH* brush) { return fillRect<uint32_t>(dc, rect, brush); }
int FillRect_16bpp(GDI_DC* dc, GDI_RECT* rect, GDI_BRUSH* brush) { return fillRect<uint16_t>(dc, rect, brush); }
int FillRect_8bpp(GDI_DC*, GDI_RECT*, GDI_BRUSH*) { return 0; }

int gdi_FillRect(GDI_DC* dc, GDI_RECT* rect, GDI_BRUSH* brush)
{
    if (!dc) return 0;
    switch (gdi_depth_family(dc->pixel_bits)) {
    case 1: return FillRect_8bpp(dc, rect, brush);
    case 2: return FillRect_16bpp(dc, rect, brush);
    case 4: return FillRect_32bpp(dc, rect, brush);
    default: return 0;
    }
}

int gdi_Ellipse(GDI_DC* dc, int left, int top, int right, int bottom)
{
    GDI_BITMAP* bmp = gdi_surface_bitmap(dc);
    if (!bmp) return 1;
    // Bounds the operands of the cubic products that set up the error terms below.
    for (int v : {left, top, right, bottom})
        if (v < -kGdiCoordinateLimit || v > kGdiCoordinateLimit) return 1;
    int64_t x1 = left, y1 = top, x2 = right, y2 = bottom;
    int64_t a = std::llabs(x2 - x1), b = std::llabs(y2 - y1), c = b & 1;
    int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (c + 1) * a * a, err = dx + dy + c * a * a;
    if (x1 > x2) {
        x1 = x2;
        x2 += a;
    }
    if (y1 > y2) y1 = y2;
    // Starts on the middle row or rows and works outwards. Top 0 and bottom 5 give b = 5 and c =
    // 1, so y1 = 3 and y2 = 2; an even b makes both the same row.
    y1 += (b + 1) / 2;
    y2 = y1 - c;
    int64_t a8 = 8 * a * a, b8 = 8 * b * b;
    bool runs = dc->pixel_bits == 8;
    do {
        if (runs) {
            for (int64_t px = x1; px < x2; px++) {
                plot(dc, bmp, px, y1);
                plot(dc, bmp, px, y2);
            }
            for (int64_t py = y1; py < y2; py++) {
                plot(dc, bmp, x1, py);
                plot(dc, bmp, x2, py);
            }
        } else {
            plot(dc, bmp, x2, y1);
            plot(dc, bmp, x1, y1);
            plot(dc, bmp, x1, y2);
            plot(dc, bmp, x2, y2);
        }
        // Both tests use the error from before either step, so one pass can move the columns
        // inwards, the rows outwards, or both.
        int64_t e2 = 2 * err;
        if (e2 >= dx) {
            x1++;
            x2--;
            dx += b8;
            err += dx;
        }
        if (e2 <= dy) {
            y1++;
            y2--;
            dy += a8;
            err += dy;
        }
    } while (x1 <= x2);
    // The columns of a very narrow ellipse cross before the rows reach its ends, so the rest is
    // drawn here. With left = right = 5, top 0 and bottom 4, the loop above plots only row 2, and
    // this one adds rows 3 and 1, then 4 and 0, in column 5.
    while (y1 - y2 < b) {
        y1++;
        y2--;
        plot(dc, bmp, x1 - 1, y1);
        plot(dc, bmp, x1 - 1, y2);
    }
    return 1;
}

int gdi_Polygon(GDI_DC*, _GDI_POINT*, int) { return 1; }
int gdi_PolyPolygon(GDI_DC*, _GDI_POINT*, int*, int) { return 1; }
int gdi_Rectangle(GDI_DC*, int, int, int, int) { return 1; }
