/*
 * Converts between rectangles given by inclusive corners and regions given by origin and size,
 * cuts drawing requests to what is visible, and keeps a record of the changed areas. Drawing code
 * first passes its rectangle to gdi_clip_request, which limits it to the clip region and the
 * selected bitmap, and reports the area through gdi_InvalidateRegion. That function adds to a
 * growing list and widens one bounding region around it. Edges are worked out in 64 bits, so that
 * sums of int values do not overflow on the way.
 */
#include "RDP/gdi/GdiRegion.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

// Takes inclusive corners, so four zeros give one pixel and not an empty region. Callers that want
// an empty one set the flag afterwards.
GDI_RGN* gdi_CreateRectRgn(int left, int top, int right, int bottom)
{
    GDI_RGN* rgn = static_cast<GDI_RGN*>(std::calloc(1, sizeof(GDI_RGN)));
    if (!rgn) return nullptr;
    rgn->object_kind = GDIOBJECT_REGION;
    gdi_SetRectRgn(rgn, left, top, right, bottom);
    return rgn;
}

GDI_RECT* gdi_CreateRect(int left, int top, int right, int bottom)
{
    GDI_RECT* rect = static_cast<GDI_RECT*>(std::calloc(1, sizeof(GDI_RECT)));
    if (!rect) return nullptr;
    // A rectangle carries the same kind as a region, so code that goes by object_kind cannot tell
    // the two apart.
    rect->object_kind = GDIOBJECT_REGION;
    gdi_SetRect(rect, left, top, right, bottom);
    return rect;
}

// Corners 10 and 19 give a size of 10. The output pointers are written without a check, so none
// may be null.
void gdi_CRectToCRgn(int left, int top, int right, int bottom, int* x, int* y, int* w, int* h)
{
    *x = left;
    *y = top;
    *w = int(int64_t(right) - left + 1);
    *h = int(int64_t(bottom) - top + 1);
}

void gdi_RectToCRgn(const GDI_RECT* rect, int* x, int* y, int* w, int* h)
{
    gdi_CRectToCRgn(rect->left, rect->top, rect->right, rect->bottom, x, y, w, h);
}

// The inverse of gdi_CRectToCRgn. A width of 0 puts right at x - 1, one before left, which is how
// an empty span looks in corner form.
void gdi_CRgnToCRect(int x, int y, int w, int h, int* left, int* top, int* right, int* bottom)
{
    *left = x;
    *top = y;
    *right = int(int64_t(x) + w - 1);
    *bottom = int(int64_t(y) + h - 1);
}

void gdi_RgnToCRect(const GDI_RGN* rgn, int* left, int* top, int* right, int* bottom)
{
    gdi_CRgnToCRect(rgn->left, rgn->top, rgn->width, rgn->height, left, top, right, bottom);
}

void gdi_CRgnToRect(int x, int y, int w, int h, GDI_RECT* rect)
{
    gdi_CRgnToCRect(x, y, w, h, &rect->left, &rect->top, &rect->right, &rect->bottom);
}

void gdi_RgnToRect(const GDI_RGN* rgn, GDI_RECT* rect)
{
    gdi_CRgnToRect(rgn->left, rgn->top, rgn->width, rgn->height, rect);
}

int gdi_SetRect(GDI_RECT* rect, int left, int top, int right, int bottom)
{
    rect->left = left;
    rect->top = top;
    rect->right = right;
    rect->bottom = bottom;
    return 1;
}

int gdi_SetRgn(GDI_RGN* rgn, int x, int y, int w, int h)
{
    rgn->left = x;
    rgn->top = y;
    rgn->width = w;
    rgn->height = h;
    // Clears the flag even for a zero size. A clip region set to width 0 therefore hides
    // everything, whereas one flagged empty puts no limit on a selected bitmap.
    rgn->empty = 0;
    return 0;
}

int gdi_SetRectRgn(GDI_RGN* rgn, int left, int top, int right, int bottom)
{
    gdi_CRectToCRgn(left, top, right, bottom, &rgn->left, &rgn->top, &rgn->width, &rgn->height);
    rgn->empty = 0;
    return 0;
}

// Compares position and size only; the empty flag plays no part.
int gdi_EqualRgn(const GDI_RGN* a, const GDI_RGN* b)
{
    return a->left == b->left && a->top == b->top && a->width == b->width && a->height == b->height;
}

int gdi_CopyRect(GDI_RECT* dst, const GDI_RECT* src)
{
    return gdi_SetRect(dst, src->left, src->top, src->right, src->bottom);
}

// All four edges count as inside.
int gdi_PtInRect(const GDI_RECT* rect, int x, int y)
{
    return x >= rect->left && x <= rect->right && y >= rect->top && y <= rect->bottom;
}

int gdi_CopyOverlap(int x, int y, int width, int height, int srcx, int srcy)
{
    int64_t w = width, h = height;
    return x + w - 1 > srcx && srcx + w - 1 > x && y + h - 1 > srcy && srcy + h - 1 > y;
}

int gdi_SetClipRgn(GDI_DC* dc, int x, int y, int w, int h)
{
    return gdi_SetRgn(dc->clip_region, x, y, w, h);
}

GDI_RGN* gdi_GetClipRgn(GDI_DC* dc) { return dc->clip_region; }

int gdi_SetNullClipRgn(GDI_DC* dc)
{
    gdi_SetRgn(dc->clip_region, 0, 0, 0, 0);
    // Has to follow gdi_SetRgn, which clears the flag.
    dc->clip_region->empty = 1;
    return 0;
}

namespace {

// Inclusive edges in 64 bits; right below left, or bottom below top, means that nothing is
// covered.
struct Edges {
    int64_t left, top, right, bottom;
};

Edges regionEdges(const GDI_RGN* rgn)
{
    return {rgn->left, rgn->top, int64_t(rgn->left) + rgn->width - 1, int64_t(rgn->top) + rgn->height - 1};
}

// With a bitmap selected, the result is the clip region cut to the bitmap, or the whole bitmap if
// the clip is null or empty. Without one the clip region alone decides, and if that is missing
// too, the edges {0, 0, -1, -1} cover nothing.
Edges clipEdges(GDI_DC* dc)
{
    GDI_RGN* clip = dc->clip_region;
    if (!dc->surface || dc->surface->object_kind != GDIOBJECT_BITMAP)
        return clip ? regionEdges(clip) : Edges{0, 0, -1, -1};
    const GDI_BITMAP* bmp = static_cast<const GDI_BITMAP*>(dc->surface);
    Edges surface{0, 0, int64_t(bmp->width) - 1, int64_t(bmp->height) - 1};
    if (!clip || clip->empty) return surface;
    Edges c = regionEdges(clip);
    return {std::max(c.left, surface.left), std::max(c.top, surface.top), std::min(c.right, surface.right),
            std::min(c.bottom, surface.bottom)};
}

} // namespace

// Shrinks r to its visible part and moves the source origin by the same amount, so that source and
// target pixels still match. A request at x = -5 with width 20 on a clip of columns 0 to 9 becomes
// x = 0, width 10, and srcx grows by 5.
bool gdi_clip_request(GDI_DC* dc, GdiClipRect& r, int64_t* srcx, int64_t* srcy)
{
    Edges clip = clipEdges(dc);
    Edges req{r.x, r.y, r.x + r.w - 1, r.y + r.h - 1};
    Edges cut{std::max(req.left, clip.left), std::max(req.top, clip.top), std::min(req.right, clip.right),
              std::min(req.bottom, clip.bottom)};
    // An empty request, or one wholly outside the clip, leaves nothing to draw.
    if (cut.right < cut.left || cut.bottom < cut.top) {
        // The rectangle left behind is one pixel, not an empty one, so callers must go by the
        // return value. The source origins stay as they were.
        r = {0, 0, 1, 1};
        return false;
    }
    if (srcx) *srcx += cut.left - req.left;
    if (srcy) *srcy += cut.top - req.top;
    r = {cut.left, cut.top, cut.right - cut.left + 1, cut.bottom - cut.top + 1};
    return true;
}

// The int form of gdi_clip_request. The source pointers may be null, but the other four may not. A
// null context changes nothing, while an invisible request still overwrites the rectangle with 0,
// 0, 1, 1.
int gdi_ClipCoords(GDI_DC* dc, int* x, int* y, int* w, int* h, int* srcx, int* srcy)
{
    if (!dc) return 0;
    GdiClipRect r{*x, *y, *w, *h};
    int64_t sx = srcx ? *srcx : 0, sy = srcy ? *srcy : 0;
    bool visible = gdi_clip_request(dc, r, srcx ? &sx : nullptr, srcy ? &sy : nullptr);
    *x = int(r.x);
    *y = int(r.y);
    *w = int(r.w);
    *h = int(r.h);
    // The shift can carry a source origin beyond the range of int, so it is clamped and not
    // wrapped.
    if (visible && srcx) *srcx = int(std::clamp<int64_t>(sx, INT_MIN, INT_MAX));
    if (visible && srcy) *srcy = int(std::clamp<int64_t>(sy, INT_MIN, INT_MAX));
    return visible ? 1 : 0;
}

GDI_INVALID_AREA* gdi_CreateInvalidArea()
{
    GDI_INVALID_AREA* area = static_cast<GDI_INVALID_AREA*>(std::calloc(1, sizeof(GDI_INVALID_AREA)));
    if (!area) return nullptr;
    area->slots = 32;
    area->rect_list = static_cast<GDI_RGN*>(std::calloc(size_t(area->slots), sizeof(GDI_RGN)));
    area->bounds = gdi_CreateRectRgn(0, 0, 0, 0);
    if (!area->rect_list || !area->bounds) {
        // Works on a half-built area, because the zeroed record leaves a failed member null and
        // free accepts that.
        gdi_FreeInvalidArea(area);
        return nullptr;
    }
    area->bounds->empty = 1;
    return area;
}

void gdi_FreeInvalidArea(GDI_INVALID_AREA* area)
{
    if (!area) return;
    std::free(area->rect_list);
    std::free(area->bounds);
    std::free(area);
}

static int clampInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

int gdi_InvalidateRegion(GDI_DC* dc, int x, int y, int w, int h)
{
    GDI_INVALID_AREA* area = dc ? dc->invalid_area : nullptr;
    if (!area || !area->bounds) return 0;
    if (area->used >= area->slots) {
        // A failed growth drops this rectangle and keeps everything recorded before it.
        if (area->slots > INT_MAX / 2) return 0;
        int slots = area->slots * 2;
        // Kept in a separate pointer, since the old block stays valid when realloc fails and
        // overwriting rect_list would lose it.
        void* grown = std::realloc(area->rect_list, size_t(slots) * sizeof(GDI_RGN));
        if (!grown) return 0;
        area->rect_list = static_cast<GDI_RGN*>(grown);
        area->slots = slots;
    }
    // Taken only after any growth, as realloc may move the list.
    GDI_RGN& entry = area->rect_list[area->used++];
    gdi_SetRgn(&entry, x, y, w, h);
    GDI_RGN* bounds = area->bounds;
    // The first rectangle replaces the bounds outright. Merging would pull in the placeholder at
    // the origin.
    if (bounds->empty) {
        gdi_SetRgn(bounds, x, y, w, h);
        return 0;
    }
    // Extends the bounds to cover both areas. Bounds of 10, 10 sized 5 by 5 joined with 20, 0
    // sized 5 by 5 have edges 10, 0, 24 and 14, so they become 10, 0 sized 15 by 15. Negative left
    // and top values count as 0 here.
    Edges b = regionEdges(bounds);
    int64_t left = std::min<int64_t>(std::max(x, 0), b.left), top = std::min<int64_t>(std::max(y, 0), b.top);
    int64_t right = std::max(int64_t(x) + w - 1, b.right), bottom = std::max(int64_t(y) + h - 1, b.bottom);
    gdi_SetRgn(bounds, int(left), int(top), clampInt(right - left + 1), clampInt(bottom - top + 1));
    return 0;
}
