// Rectangles and regions, clipping a request against a context and recording drawn rectangles.

#include "RDP/gdi/GdiRegion.h"

#include "RDP/gdi/GdiSurfaceForTests.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

// Holds a request or its expected outcome, so that one comparison covers all six in-out values of
// gdi_ClipCoords.
struct Clip {
    int x, y, w, h, sx, sy;
    bool operator==(const Clip&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Clip& c)
{
    return o << "(" << c.x << "," << c.y << "," << c.w << "," << c.h << " src " << c.sx << "," << c.sy << ")";
}

} // namespace

TEST(GdiRegion, ClipCoordsCutsToSurfaceAndClipRegion)
{
    gdi_test::Surface s(100, 50, 32);
    // In the first case 10 columns are cut on the left: x goes from -10 to 0, the width from 30 to
    // 20 and srcx from 0 to 10. In the fourth, 7 rows are cut at the top, so the height falls from
    // 10 to 3 and srcy rises from 2 to 9. A cut right or bottom edge leaves the source alone, and
    // so does a request of which nothing remains.
    struct Case {
        bool clipped;
        Clip in;
        int result;
        Clip out;
    } cases[] = {
        {false, {-10, 5, 30, 10, 0, 0}, 1, {0, 5, 20, 10, 10, 0}},
        {false, {95, 45, 10, 10, 0, 0}, 1, {95, 45, 5, 5, 0, 0}},
        {false, {100, 0, 5, 5, 3, 3}, 0, {0, 0, 1, 1, 3, 3}},
        {false, {5, -7, 4, 10, 2, 2}, 1, {5, 0, 4, 3, 2, 9}},
        {false, {-(1 << 30), -(1 << 30), INT_MAX, INT_MAX, 0, 0}, 1, {0, 0, 100, 50, 1 << 30, 1 << 30}},
        {false, {10, 10, 0, 5, 0, 0}, 0, {0, 0, 1, 1, 0, 0}},
        {false, {10, 10, 5, -5, 0, 0}, 0, {0, 0, 1, 1, 0, 0}},
        {true, {0, 0, 100, 50, 0, 0}, 1, {10, 10, 20, 20, 10, 10}},
        {true, {25, 25, 10, 10, 0, 0}, 1, {25, 25, 5, 5, 0, 0}},
        {true, {0, 0, 10, 10, 0, 0}, 0, {0, 0, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        // The cases share one context, so the clip region is set or cleared each time; otherwise a
        // clip would carry over into the next case.
        if (c.clipped) gdi_SetClipRgn(s.dc, 10, 10, 20, 20);
        else gdi_SetNullClipRgn(s.dc);
        Clip r = c.in;
        EXPECT_EQ(gdi_ClipCoords(s.dc, &r.x, &r.y, &r.w, &r.h, &r.sx, &r.sy), c.result) << c.in;
        EXPECT_EQ(r, c.out) << c.in;
    }
    int x = -10, y = 5, w = 30, h = 10;
    EXPECT_EQ(gdi_ClipCoords(s.dc, &x, &y, &w, &h, nullptr, nullptr), 1);
    EXPECT_EQ(gdi_ClipCoords(nullptr, &x, &y, &w, &h, nullptr, nullptr), 0);
}

TEST(GdiRegion, InvalidAreaUnionsAndGrows)
{
    gdi_test::Surface s(100, 50, 32);
    GDI_INVALID_AREA* area = s.dc->invalid_area;
    // This covers columns and rows 5 to 14, the next call columns -3 to 0 and rows 20 to 23. The
    // bounds are cut to the surface, so they span columns 0 to 14 (width 15) and rows 5 to 23
    // (height 19).
    gdi_InvalidateRegion(s.dc, 5, 5, 10, 10);
    gdi_InvalidateRegion(s.dc, -3, 20, 4, 4);
    EXPECT_EQ(area->used, 2);
    EXPECT_FALSE(area->bounds->empty);
    EXPECT_EQ(area->bounds->left, 0);
    EXPECT_EQ(area->bounds->top, 5);
    EXPECT_EQ(area->bounds->width, 15);
    EXPECT_EQ(area->bounds->height, 19);
    // Stored unclipped.
    EXPECT_EQ(area->rect_list[1].left, -3);

    s.resetInvalid();
    // Rectangle k covers column k and rows k and k + 1. The last one reaches column 32 and row 33,
    // hence bounds of 33 by 34. Rereading every entry shows that none was lost while the list
    // filled.
    for (int k = 0; k < 33; k++) gdi_InvalidateRegion(s.dc, k, k, 1, 2);
    EXPECT_EQ(area->slots, 64);
    EXPECT_EQ(area->used, 33);
    for (int k = 0; k < 33; k++) {
        EXPECT_EQ(area->rect_list[k].left, k);
        EXPECT_EQ(area->rect_list[k].height, 2);
        EXPECT_EQ(area->rect_list[k].empty, 0);
    }
    EXPECT_EQ(area->bounds->width, 33);
    EXPECT_EQ(area->bounds->height, 34);

    GDI_DC* bare = gdi_GetDC();
    EXPECT_EQ(gdi_InvalidateRegion(bare, 0, 0, 1, 1), 0);
    gdi_DeleteDC(bare);
}

TEST(GdiRegion, CopyOverlapUsesStrictComparisons)
{
    // With a width of 10, a horizontal offset of 9 gives 0 and one of 8 gives 1, which pins the
    // threshold on that axis.
    EXPECT_EQ(gdi_CopyOverlap(0, 0, 10, 10, 9, 0), 0);
    EXPECT_EQ(gdi_CopyOverlap(0, 0, 10, 10, 8, 0), 1);
    EXPECT_EQ(gdi_CopyOverlap(0, 1, 4, 4, 0, 0), 1);
    EXPECT_EQ(gdi_CopyOverlap(0, 4, 4, 4, 0, 0), 0);
    EXPECT_EQ(gdi_CopyOverlap(1, 1, 4, 4, 0, 0), 1);
    EXPECT_EQ(gdi_CopyOverlap(0, 0, 10, 10, 20, 20), 0);
}

TEST(GdiRegion, ShapesConvertWithInclusiveEdges)
{
    // Equal edges still hold one pixel, because a size is right - left + 1. Edges 2 to 11 below
    // give 10 and edges 3 to 5 give 3.
    GDI_RGN* rgn = gdi_CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(rgn->object_kind, GDIOBJECT_REGION);
    EXPECT_EQ(rgn->width, 1);
    EXPECT_EQ(rgn->height, 1);
    EXPECT_EQ(rgn->empty, 0);
    // Set by hand to show that gdi_SetRectRgn clears the flag.
    rgn->empty = 1;
    EXPECT_EQ(gdi_SetRectRgn(rgn, 2, 3, 11, 5), 0);
    EXPECT_EQ(rgn->empty, 0);
    EXPECT_EQ(rgn->width, 10);
    EXPECT_EQ(rgn->height, 3);

    GDI_RECT* rect = gdi_CreateRect(0, 0, 0, 0);
    gdi_RgnToRect(rgn, rect);
    EXPECT_EQ(rect->right, 11);
    EXPECT_EQ(rect->bottom, 5);
    int x, y, w, h;
    gdi_RectToCRgn(rect, &x, &y, &w, &h);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 3);
    int l, t, r, b;
    gdi_CRgnToCRect(2, 3, 10, 3, &l, &t, &r, &b);
    EXPECT_EQ(r, 11);
    EXPECT_EQ(b, 5);
    EXPECT_TRUE(gdi_PtInRect(rect, 11, 5));
    EXPECT_FALSE(gdi_PtInRect(rect, 12, 5));
    EXPECT_FALSE(gdi_PtInRect(rect, 2, 2));

    GDI_RGN other = *rgn;
    // The empty flag takes no part in the comparison; only the changed width below makes the
    // regions differ.
    other.empty = 1;
    EXPECT_EQ(gdi_EqualRgn(rgn, &other), 1);
    other.width = 9;
    EXPECT_EQ(gdi_EqualRgn(rgn, &other), 0);
    GDI_RECT copy{};
    EXPECT_EQ(gdi_CopyRect(&copy, rect), 1);
    EXPECT_EQ(copy.left, 2);
    EXPECT_EQ(copy.object_kind, 0); // only the edges are copied
    std::free(rgn);
    std::free(rect);
}
