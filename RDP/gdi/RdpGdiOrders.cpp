// The GDI's handlers of the primary drawing orders: each order's colours, brush, pen and raster
// operation turned into one call of the drawing primitives on the drawing surface.

#include "RDP/gdi/RdpGdi.h"

#include "RDP/cache/RdpBitmapCache.h"
#include "RDP/cache/RdpBrushCache.h"
#include "RDP/cache/RdpCacheSet.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/gdi/GdiBitBlt.h"
#include "RDP/gdi/GdiObjects.h"
#include "RDP/gdi/GdiRegion.h"
#include "RDP/gdi/GdiRop3.h"
#include "RDP/gdi/GdiShapes.h"
#include "RDP/gdi/RdpGdiBitmap.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdlib>

namespace {

// Connects the GDI to the update's order events and draws the orders on whichever surface is
// selected when they arrive. registerOrderHandlers binds the events to the draw methods, which
// look up the drawing context first and draw nothing without one. Orders that use a cached brush
// or bitmap come through the caches' own events instead of the update's. Brushes and pens are made
// for a single order and deleted before its handler returns, while the clip region set by
// applyBounds stays on the context until the next bounds event.
const char* const kRdpGdiOrdersTag = "hrdp.gdi";
constexpr uint32_t kRdpGdiOrdersPatternSide = 8;

// The hatch styles, 8 rows of 8 one-bit pixels, row 0 first; a set bit is the background.
constexpr uint8_t kRdpGdiOrdersHatches[6][8] = {
    {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, // horizontal
    {0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7}, // vertical
    {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F}, // forward diagonal
    {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE}, // backward diagonal
    {0xF7, 0xF7, 0xF7, 0x00, 0xF7, 0xF7, 0xF7, 0xF7}, // cross
    {0x7E, 0xBD, 0xDB, 0xE7, 0xE7, 0xDB, 0xBD, 0x7E}, // diagonal cross
};

// Takes a colour already converted by orderColor. The brush is passed straight to gdi_FillRect and
// never selected into the context, so fill_brush needs no restoring. If the brush can't be made,
// nothing is drawn.
void rdpGdiOrdersFillRect(GDI_DC* dc, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    GDI_RECT rect;
    gdi_CRgnToRect(x, y, w, h, &rect);
    GDI_BRUSH* brush = gdi_CreateSolidBrush(colour);
    if (!brush) return;
    gdi_FillRect(dc, &rect, brush);
    gdi_DeleteObject(brush);
}

} // namespace

// The handlers capture this, so they must be gone before the GDI is; addHandler is used for every
// one of them instead of adding to the event directly. The brush and bitmap caches are passed
// along with the handlers that sit on their events.
void rdpGdi::registerOrderHandlers(rdpUpdate* u)
{
    addHandler(u->onSetBounds, [this](void*, const rdpOrderBounds* bounds) { applyBounds(bounds); });
    rdpUpdatePrimary& p = u->primary;
    addHandler(p.onDstBlt, [this](void*, rdpDstBltOrder* o) { drawDstBlt(o); });
    addHandler(p.onScrBlt, [this](void*, rdpScrBltOrder* o) { drawScrBlt(o); });
    addHandler(p.onOpaqueRect, [this](void*, rdpOpaqueRectOrder* o) { drawOpaqueRect(o); });
    addHandler(p.onMultiOpaqueRect, [this](void*, rdpMultiOpaqueRectOrder* o) { drawMultiOpaqueRect(o); });
    addHandler(p.onLineTo, [this](void*, rdpLineToOrder* o) { drawLineTo(o); });
    addHandler(p.onPolyline, [this](void*, rdpPolylineOrder* o) { drawPolyline(o); });
    addHandler(p.onEllipseSC, [this](void*, rdpEllipseSCOrder* o) { drawEllipseSC(o); });
    addHandler(p.onEllipseCB, [this](void*, rdpEllipseCBOrder* o) { drawEllipseCB(o); });
    auto* caches = static_cast<rdpCacheSet*>(sessionContext->cache);
    // Without a cache set the orders bound above are still drawn; the pattern, polygon and memory
    // blits then have no handler here.
    if (!caches) return;
    if (rdpBrushCache* brushes = caches->brushCache.get()) {
        addHandler(brushes->onPatBlt, [this](void*, rdpPatBltOrder* o) { drawPatBlt(o); }, brushes);
        addHandler(brushes->onPolygonSC, [this](void*, rdpPolygonSCOrder* o) { drawPolygonSC(o); }, brushes);
        addHandler(brushes->onPolygonCB, [this](void*, rdpPolygonCBOrder* o) { drawPolygonCB(o); }, brushes);
    }
    if (rdpBitmapCache* bitmaps = caches->bitmapCache.get()) {
        addHandler(bitmaps->onMemBlt, [this](void*, rdpMemBltOrder* o) { drawMemBlt(o); }, bitmaps);
        addHandler(bitmaps->onMem3Blt, [this](void*, rdpMem3BltOrder* o) { drawMem3Blt(o); }, bitmaps);
    }
}

GDI_DC* rdpGdi::drawingContext() const
{
    return drawingSurface ? drawingSurface->bitmapContext : nullptr;
}

// Bounds are inclusive on all four sides, hence the + 1: left 10 and right 19 give a clip 10
// pixels wide. Null bounds lift the clip. The region belongs to the context of the surface
// selected now, not to the GDI as a whole.
void rdpGdi::applyBounds(const rdpOrderBounds* bounds)
{
    GDI_DC* dc = drawingContext();
    if (!dc) return;
    if (bounds)
        gdi_SetClipRgn(dc, bounds->left, bounds->top, bounds->right - bounds->left + 1,
                       bounds->bottom - bounds->top + 1);
    else
        gdi_SetNullClipRgn(dc);
}

// No source context is passed, so the raster operation must be one that works without a source.
// gdi_rop3_code widens the order's one-byte index to the full code, for example 0xCC to
// 0x00CC0020.
void rdpGdi::drawDstBlt(const rdpDstBltOrder* o)
{
    if (GDI_DC* dc = drawingContext())
        gdi_BitBlt(dc, o->nLeftRect, o->nTopRect, o->nWidth, o->nHeight, nullptr, 0, 0,
                   int(gdi_rop3_code(uint8_t(o->bRop))));
}

// Takes over the malloc'd pixels in spite of the const: the bitmap gets them on success, and they
// are freed here on failure. Null pixels give null, so a caller can pass on the result of a failed
// expansion unchecked. The drawing context is not tested here; callers must have found one
// already.
GDI_BITMAP* rdpGdi::makePatternBitmap(const uint8_t* pixels)
{
    if (!pixels) return nullptr;
    GDI_DC* dc = drawingContext();
    auto* bitmap = static_cast<GDI_BITMAP*>(
        gdi_CreateBitmap(kRdpGdiOrdersPatternSide, kRdpGdiOrdersPatternSide, dc->pixel_bits, const_cast<uint8_t*>(pixels)));
    if (!bitmap) std::free(const_cast<uint8_t*>(pixels));
    return bitmap;
}

// Returns a new brush for the caller to delete, or null if the style isn't drawn or an allocation
// fails. hatchBitmap is written only on the hatched path, so the caller must set it to null
// beforehand. With hatches false a hatched brush falls through to the log line.
GDI_BRUSH* rdpGdi::makeOrderBrush(const rdpOrderBrush& brush, uint32_t backColor, uint32_t foreColor, bool hatches,
                                  const char* unimplemented, GDI_BITMAP** hatchBitmap)
{
    const uint32_t back = orderColor(backColor), fore = orderColor(foreColor);
    const int side = int(kRdpGdiOrdersPatternSide);
    if (brush.style == GDI_BS_SOLID) return gdi_CreateSolidBrush(fore);
    // The limit of 6 keeps the index inside the hatch table; a larger hatch number is logged as an
    // undrawn style.
    if (brush.style == GDI_BS_HATCHED && hatches && brush.hatch < 6) {
        *hatchBitmap = makePatternBitmap(hatchPixels(kRdpGdiOrdersHatches[brush.hatch], side, back, fore));
        auto* made = *hatchBitmap ? static_cast<GDI_BRUSH*>(gdi_CreateHatchBrush(*hatchBitmap)) : nullptr;
        if (!made && *hatchBitmap) {
            // The caller gets no brush in this case and so never reaches withBrush, which leaves
            // the bitmap to be deleted here.
            gdi_DeleteObject(*hatchBitmap);
            *hatchBitmap = nullptr;
        }
        return made;
    }
    // The pattern bitmap is not handed back through hatchBitmap, so withBrush is given the brush
    // alone to delete.
    if (brush.style == GDI_BS_PATTERN && brush.data) {
        GDI_BITMAP* pattern = makePatternBitmap(brushPatternPixels(brush, side, back, fore));
        return pattern ? static_cast<GDI_BRUSH*>(gdi_CreatePatternBrush(pattern)) : nullptr;
    }
    // The text is a format with one %d for the style. A hatch number out of range therefore shows
    // up as style 2, and a pattern brush without data as style 3.
    YLog(kRdpGdiOrdersTag, this, kYLogLevelDebug, unimplemented, int(brush.style));
    return nullptr;
}

// Takes over brush and hatchBitmap and deletes both after drawing, so neither may be used once
// this returns. The brush must not be null; the bitmap is null for solid and pattern brushes.
void rdpGdi::withBrush(GDI_DC* dc, GDI_BRUSH* brush, GDI_BITMAP* hatchBitmap, const std::function<void()>& draw)
{
    GDI_BRUSH* previous = dc->fill_brush;
    gdi_SelectObject(dc, brush);
    draw();
    gdi_DeleteObject(brush);
    // A hatch brush does not own its pattern.
    gdi_DeleteObject(hatchBitmap);
    // Until this line fill_brush still points at the deleted brush, so no drawing may come between
    // the deletion and the restore.
    dc->fill_brush = previous;
}

void rdpGdi::drawPatBlt(const rdpPatBltOrder* o)
{
    GDI_DC* dc = drawingContext();
    if (!dc) return;
    GDI_BITMAP* hatchBitmap = nullptr;
    GDI_BRUSH* brush =
        makeOrderBrush(o->brush, o->backColor, o->foreColor, true, "unimplemented brush style:%d\n", &hatchBitmap);
    if (!brush) return;
    // Capturing by reference is fine because withBrush runs the callback before it returns.
    withBrush(dc, brush, hatchBitmap, [&] {
        gdi_PatBlt(dc, o->nLeftRect, o->nTopRect, o->nWidth, o->nHeight, int(gdi_rop3_code(uint8_t(o->bRop))));
    });
}

void rdpGdi::drawScrBlt(const rdpScrBltOrder* o)
{
    GDI_DC* dc = drawingContext();
    if (!dc || !primarySurface) return;
    // The source is the screen even while an offscreen surface is drawn on.
    gdi_BitBlt(dc, o->nLeftRect, o->nTopRect, o->nWidth, o->nHeight, primarySurface->bitmapContext, o->nXSrc,
               o->nYSrc, int(gdi_rop3_code(uint8_t(o->bRop))));
}

void rdpGdi::drawOpaqueRect(const rdpOpaqueRectOrder* o)
{
    if (GDI_DC* dc = drawingContext())
        rdpGdiOrdersFillRect(dc, o->nLeftRect, o->nTopRect, o->nWidth, o->nHeight, orderColor(o->color));
}

// The rectangle list counts from 1: with numRectangles 2, entries 1 and 2 are drawn and entry 0 is
// ignored. The count is capped at the list's capacity, and the order's own outer rectangle isn't
// drawn.
void rdpGdi::drawMultiOpaqueRect(const rdpMultiOpaqueRectOrder* o)
{
    GDI_DC* dc = drawingContext();
    if (!dc) return;
    const uint32_t colour = orderColor(o->color);
    const uint32_t count = o->numRectangles < kRdpDeltaRectCapacity ? o->numRectangles : kRdpDeltaRectCapacity;
    for (uint32_t i = 1; i <= count; ++i) {
        const rdpDeltaRect& r = o->rectangles[i];
        rdpGdiOrdersFillRect(dc, r.left, r.top, r.width, r.height, colour);
    }
}

void rdpGdi::drawLineTo(const rdpLineToOrder* o)
{
    GDI_DC* dc = drawingContext();
    if (!dc) return;
    GDIOBJECT* pen = gdi_CreatePen(int(o->penStyle), int(o->penWidth), orderColor(o->penColor));
    if (!pen) return;
    gdi_SelectObject(dc, pen);
    gdi_SetROP2(dc, int(o->bRop2));
    gdi_MoveToEx(dc, o->nXStart, o->nYStart, nullptr);
    gdi_LineTo(dc, o->nXEnd, o->nYEnd);
    // The pen is taken off the context before it is deleted, so line_pen never points at freed
    // memory. Unlike the brush in withBrush, an earlier pen is not put back.
    dc->line_pen = nullptr;
    gdi_DeleteObject(pen);
}

// The points are offsets from the previous point, not positions. From (100, 100), the points (10,
// 0) and (0, -10) lead to (110, 100) and then (110, 90). The order brings no pen style or width
// that is used here, so the pen is style 0 and 1 pixel wide.
void rdpGdi::drawPolyline(const rdpPolylineOrder* o)
{
    GDI_DC* dc = drawingContext();
    if (!dc) return;
    GDIOBJECT* pen = gdi_CreatePen(0, 1, orderColor(o->penColor));
    if (!pen) return;
    gdi_SelectObject(dc, pen);
    gdi_SetROP2(dc, int(o->bRop2));
    int32_t x = o->xStart, y = o->yStart;
    gdi_MoveToEx(dc, x, y, nullptr);
    // A Polyline may raise numPoints without sending new points; only the points held are walked.
    auto* u = static_cast<rdpUpdate*>(sessionContext->update);
    uint32_t held = o->points ? o->numPoints : 0;
    // The cap applies only when the points lie in the decoder's own buffer, whose size is known.
    // An order that brings another array keeps its numPoints, so that array has to be as long as
    // it says.
    if (u && o->points == u->orders.polylinePoints.data() && held > u->orders.polylinePoints.size())
        held = uint32_t(u->orders.polylinePoints.size());
    for (uint32_t i = 0; i < held; ++i) {
        x += o->points[i].x;
        y += o->points[i].y;
        gdi_LineTo(dc, x, y);
        // Moves the start of the next segment explicitly, so the path doesn't depend on where
        // gdi_LineTo leaves the position.
        gdi_MoveToEx(dc, x, y, nullptr);
    }
    dc->line_pen = nullptr;
    gdi_DeleteObject(pen);
}

// The cast relies on the cached bitmaps being made by the GDI's own bitmap creator. An order
// without a bitmap draws nothing.
void rdpGdi::drawMemBlt(const rdpMemBltOrder* o)
{
    GDI_DC* dc = drawingContext();
    auto* source = static_cast<rdpGdiBitmap*>(o->bitmap);
    if (!dc || !source) return;
    gdi_BitBlt(dc, o->nLeftRect, o->nTopRect, o->nWidth, o->nHeight, source->bitmapContext, o->nXSrc, o->nYSrc,
               int(gdi_rop3_code(uint8_t(o->bRop))));
}

// Combines the bitmap, the brush and the destination in one raster operation. A brush is required
// even when the operation ignores it, as 0xCC does, so an undrawn style drops the whole order.
// Hatches are refused here, which keeps hatchBitmap null.
void rdpGdi::drawMem3Blt(const rdpMem3BltOrder* o)
{
    GDI_DC* dc = drawingContext();
    auto* source = static_cast<rdpGdiBitmap*>(o->bitmap);
    if (!dc || !source) return;
    GDI_BITMAP* hatchBitmap = nullptr;
    GDI_BRUSH* brush = makeOrderBrush(o->brush, o->backColor, o->foreColor, false,
                                      "Mem3Blt unimplemented brush style:%d", &hatchBitmap);
    if (!brush) return;
    withBrush(dc, brush, hatchBitmap, [&] {
        gdi_BitBlt(dc, o->nLeftRect, o->nTopRect, o->nWidth, o->nHeight, source->bitmapContext, o->nXSrc, o->nYSrc,
                   int(gdi_rop3_code(uint8_t(o->bRop))));
    });
}

void rdpGdi::drawPolygonSC(const rdpPolygonSCOrder*)
{
    YLog(kRdpGdiOrdersTag, this, kYLogLevelDebug, "PolygonSC");
}

void rdpGdi::drawPolygonCB(const rdpPolygonCBOrder*)
{
    YLog(kRdpGdiOrdersTag, this, kYLogLevelDebug, "PolygonCB");
}

void rdpGdi::drawEllipseSC(const rdpEllipseSCOrder*)
{
    YLog(kRdpGdiOrdersTag, this, kYLogLevelDebug, "EllipseSC");
}

void rdpGdi::drawEllipseCB(const rdpEllipseCBOrder*)
{
    YLog(kRdpGdiOrdersTag, this, kYLogLevelDebug, "EllipseCB");
}
