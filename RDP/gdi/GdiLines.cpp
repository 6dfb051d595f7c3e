/*
 * Draws straight lines by integer error stepping, mixing the pen colour with the pixels already
 * there through the context's raster operation. The start of a line is the position stored in the
 * selected pen, which gdi_MoveToEx sets and gdi_LineTo leaves unchanged. The polyline functions
 * therefore alternate the two calls, drawing a segment and then moving to its end. A line leaves
 * out its end point, so joined segments do not apply the operation twice at the joint.
 */
#include "RDP/gdi/GdiBitBlt.h"
#include "RDP/gdi/GdiObjects.h"
#include "RDP/gdi/GdiRegion.h"
#include "RDP/gdi/GdiShapes.h"
#include "RDP/gdi/GdiSurface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Binary raster operation code (1 to 16) on a pixel word: bit k of code − 1 is the result for
// the operand bits (P, D) = (k >> 1, k & 1).
template <typename T>
T binaryRop(int code, T d, T p)
{
    // Code 7 gives index 6, binary 0110, which selects (~p & d) | (p & ~d), an exclusive or. Code
    // 13 gives index 12, binary 1100, which reduces to p alone.
    unsigned index = unsigned(code - 1);
    T ones = T(~T(0));
    T out = 0;
    if (index & 1) out |= T(~p & ~d);
    if (index & 2) out |= T(~p & d);
    if (index & 4) out |= T(p & ~d);
    if (index & 8) out |= T(p & d);
    return T(out & ones);
}

// Reads line_pen without a check, so lineTo must have rejected a null pen first.
template <typename T>
T penValue(GDI_DC* dc)
{
    GDI_COLOR c = dc->line_pen->line_color;
    if constexpr (sizeof(T) == 4) return gdi_get_color_32bpp(dc, c);
    else if constexpr (sizeof(T) == 2) return gdi_get_color_16bpp(dc, c);
    else return gdi_get_color_8bpp(dc, c);
}

bool inRange(int64_t v)
{
    return v >= -kGdiCoordinateLimit && v <= kGdiCoordinateLimit;
}

template <typename T>
int lineTo(GDI_DC* dc, int x2, int y2)
{
    int rop = dc->line_rop;
    GDI_BITMAP* bmp = gdi_surface_bitmap(dc);
    GDI_PEN* pen = dc->line_pen;
    if (rop < 1 || rop > 16 || !pen || !bmp) return 0;
    int64_t x1 = pen->cur_x, y1 = pen->cur_y;
    if (!inRange(x1) || !inRange(y1) || !inRange(x2) || !inRange(y2)) return 0;
    int64_t left, top, right, bottom;
    GDI_RGN* clip = dc->clip_region;
    // Without an active clip region the limits are the box spanned by the two end points; with one
    // they are the region's inclusive edges. Either way they are then cut to the bitmap.
    if (!clip || clip->empty) {
        left = std::min<int64_t>(x1, x2), top = std::min<int64_t>(y1, y2);
        right = std::max<int64_t>(x1, x2), bottom = std::max<int64_t>(y1, y2);
    } else {
        left = clip->left, top = clip->top;
        right = int64_t(clip->left) + clip->width - 1, bottom = int64_t(clip->top) + clip->height - 1;
    }
    left = std::max<int64_t>(left, 0), top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, bmp->width - 1), bottom = std::min<int64_t>(bottom, bmp->height - 1);
    gdi_InvalidateRegion(dc, int(left), int(top), int(right - left + 1), int(bottom - top + 1));

    T p = penValue<T>(dc);
    int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
    int64_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int64_t err = dx - dy, x = x1, y = y1;
    while (x != x2 || y != y2) {
        if (x >= left && x <= right && y >= top && y <= bottom) {
            uint8_t* px = gdi_row_span(dc, int(x), int(y), sizeof(T));
            if (px) {
                T d;
                std::memcpy(&d, px, sizeof d);
                // White at 32 bits is stored with a zero top byte.
                T v = (sizeof(T) == 4 && rop == GDI_R2_WHITE) ? T(0x00FFFFFFu) : binaryRop<T>(rop, d, p);
                std::memcpy(px, &v, sizeof v);
            }
        }
        // One saved error decides both steps, which allows a diagonal move. From (0, 0) to (3, 1)
        // err starts at 2, and the pixels visited are (0, 0), (1, 0) and (2, 1); the loop stops on
        // reaching (3, 1) without drawing it.
        int64_t e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
    return 1;
}

} // namespace

int LineTo_32bpp(GDI_DC* dc, int x, int y) { return lineTo<uint32_t>(dc, x, y); }
int LineTo_16bpp(GDI_DC* dc, int x, int y) { return lineTo<uint16_t>(dc, x, y); }
int LineTo_8bpp(GDI_DC* dc, int x, int y) { return lineTo<uint8_t>(dc, x, y); }

// Returns 1 even when there is no pen; in that case previous is left unwritten.
int gdi_MoveToEx(GDI_DC* dc, int x, int y, _GDI_POINT* previous)
{
    GDI_PEN* pen = dc ? dc->line_pen : nullptr;
    if (!pen) return 1;
    if (previous) *previous = {pen->cur_x, pen->cur_y};
    pen->cur_x = x;
    pen->cur_y = y;
    return 1;
}

int gdi_LineTo(GDI_DC* dc, int x, int y)
{
    if (!dc) return 0;
    switch (gdi_depth_family(dc->pixel_bits)) {
    case 1: return LineTo_8bpp(dc, x, y);
    case 2: return LineTo_16bpp(dc, x, y);
    case 4: return LineTo_32bpp(dc, x, y);
    default: return 0;
    }
}

// Starts from the pen's current position and leaves the pen on the last point. The results of the
// single lines are ignored, so a rejected segment does not stop the ones after it.
int gdi_PolylineTo(GDI_DC* dc, _GDI_POINT* points, int count)
{
    for (int k = 0; k < count; k++) {
        gdi_LineTo(dc, points[k].x, points[k].y);
        gdi_MoveToEx(dc, points[k].x, points[k].y, nullptr);
    }
    return 1;
}

int gdi_Polyline(GDI_DC* dc, _GDI_POINT* points, int count)
{
    if (count <= 0) return 1;
    // Zeroed because gdi_MoveToEx does not fill it when no pen is selected.
    _GDI_POINT saved{};
    gdi_MoveToEx(dc, points[0].x, points[0].y, &saved);
    // Passes the first point again, where the pen already stands. That segment has no length and
    // draws nothing.
    gdi_PolylineTo(dc, points, count);
    gdi_MoveToEx(dc, saved.x, saved.y, nullptr);
    return 1;
}

int gdi_PolyPolyline(GDI_DC* dc, _GDI_POINT* points, int* counts, int n)
{
    for (int k = 0; k < n; k++) {
        gdi_Polyline(dc, points, counts[k]);
        // Lists lie end to end in points. Counts of 3, 0 and 2 start at points 0, 3 and 3, the
        // middle one drawing nothing.
        if (counts[k] > 0) points += counts[k];
    }
    return 1;
}
