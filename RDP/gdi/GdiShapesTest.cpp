// Lines against a walker written here, every binary raster operation against an oracle from its
// code, polylines and the current position, fills against pixman, and the ellipse.

#include "RDP/gdi/GdiShapes.h"

#include "RDP/gdi/GdiSurfaceForTests.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

using gdi_test::Surface;

// Creates a pen and keeps it selected for the length of a test. It takes the context of an
// existing Surface, so it is declared after that Surface and destroyed before it. The current
// position is stored in the selected pen, not in the context.
struct Pen {
    GDI_PEN* pen;
    Pen(GDI_DC* dc, GDI_COLOR colour) : pen(static_cast<GDI_PEN*>(gdi_CreatePen(0, 1, colour))) { gdi_SelectObject(dc, pen); }
    ~Pen() { gdi_DeleteObject(pen); }
};

// The classic form: err = dx − dy, stepping x while 2·err > −dy and y while 2·err < dx.
std::vector<std::pair<int, int>> walk(int x0, int y0, int x1, int y1)
{
    std::vector<std::pair<int, int>> points;
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    // Stopping before the end point leaves that pixel out, and a line of zero length yields no
    // points.
    while (x0 != x1 || y0 != y1) {
        points.emplace_back(x0, y0);
        // Both tests use the error from before either step; reading err again after the x step
        // would change the path. From (0, 0) to (3, 1), err starts at 2 and the points are (0, 0),
        // (1, 0) and (2, 1).
        int e2 = 2 * err;
        if (e2 > -dy) err -= dy, x0 += sx;
        if (e2 < dx) err += dx, y0 += sy;
    }
    return points;
}

// Entry k as left, top, width, height. It doesn't look at the used count, and resetInvalid leaves
// old entries in place, so a caller must know that entry k was written since the last reset.
std::vector<int> recorded(GDI_DC* dc, int k = 0)
{
    GDI_RGN r = dc->invalid_area->rect_list[k];
    return {r.left, r.top, r.width, r.height};
}

// Bits in a stored pixel: at depth 15 the unused top bit goes through the raster operation too, so
// it counts as 16.
int wordBits(int bpp)
{
    return bpp == 32 ? 32 : bpp >= 15 ? 16 : 8;
}

} // namespace

TEST(GdiLines, EndsBoundsAndClipping)
{
    Surface s(10, 10, 32);
    Pen pen(s.dc, 0x00FF0000);
    gdi_SetROP2(s.dc, GDI_R2_COPYPEN);
    // The record includes the end point although that pixel is not drawn: 0 to 3 records a width
    // of 4 and sets columns 0 to 2. A first column above the last, as in the second case, means no
    // pixel is set. The third line is recorded from column 0 to 5 after clipping, a width of 6.
    struct Case {
        int x1, y1, x2, y2;
        std::vector<int> record;
        int first, last, row; // pixels set on row `row`, columns first..last
    } cases[] = {
        {0, 0, 3, 0, {0, 0, 4, 1}, 0, 2, 0},
        {2, 2, 2, 2, {2, 2, 1, 1}, 1, 0, 2},
        {-5, 3, 5, 3, {0, 3, 6, 1}, 0, 4, 3},
        {9, 9, 20, 9, {9, 9, 1, 1}, 9, 9, 9},
    };
    for (const Case& c : cases) {
        std::memset(s.bmp->pixels, 0, s.bytes());
        s.resetInvalid();
        gdi_MoveToEx(s.dc, c.x1, c.y1, nullptr);
        EXPECT_EQ(gdi_LineTo(s.dc, c.x2, c.y2), 1);
        EXPECT_EQ(recorded(s.dc), c.record);
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 10; x++) {
                bool set = y == c.row && x >= c.first && x <= c.last;
                EXPECT_EQ(s.at(x, y), set ? 0xFFFF0000u : 0u) << c.x1 << "," << c.y1 << " at " << x << "," << y;
            }
        // gdi_LineTo leaves the current position at the start of the line.
        EXPECT_EQ(s.dc->line_pen->cur_x, c.x1);
    }

    std::memset(s.bmp->pixels, 0, s.bytes());
    s.resetInvalid();
    // The clip covers columns and rows 2 to 4, so both the record and the pixels of the diagonal
    // shrink to that square.
    gdi_SetClipRgn(s.dc, 2, 2, 3, 3);
    gdi_MoveToEx(s.dc, 0, 0, nullptr);
    gdi_LineTo(s.dc, 9, 9);
    EXPECT_EQ(recorded(s.dc), (std::vector<int>{2, 2, 3, 3}));
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) EXPECT_EQ(s.at(x, y), (x == y && x >= 2 && x <= 4) ? 0xFFFF0000u : 0u);

    // Far-away ends are refused outright instead of walked.
    gdi_SetNullClipRgn(s.dc);
    s.resetInvalid();
    gdi_MoveToEx(s.dc, -(1 << 30), 3, nullptr);
    EXPECT_EQ(gdi_LineTo(s.dc, 1 << 30, 3), 0);
    EXPECT_EQ(s.dc->invalid_area->used, 0);
    // These ends lie within kGdiCoordinateLimit (1048576), so the line is walked. It follows y = x
    // + 1 and therefore crosses the surface at (0, 1) to (8, 9).
    gdi_MoveToEx(s.dc, -100000, -99999, nullptr);
    EXPECT_EQ(gdi_LineTo(s.dc, 100000, 100001), 1);
    for (int k = 0; k < 9; k++) EXPECT_EQ(s.at(k, k + 1), 0xFFFF0000u) << k;
}

TEST(GdiLines, RandomLinesFollowTheWalker)
{
    std::mt19937 rng(3);
    Surface s(40, 30, 32);
    Pen pen(s.dc, 0x00FFFFFF);
    gdi_SetROP2(s.dc, GDI_R2_COPYPEN);
    for (int n = 0; n < 300; n++) {
        std::memset(s.bmp->pixels, 0, s.bytes());
        // Ends fall up to 10 pixels outside the surface on every side. The walker runs unclipped
        // and its points are filtered afterwards, so clipping in gdi_LineTo must not shift the
        // path.
        int x1 = int(rng() % 60) - 10, y1 = int(rng() % 50) - 10, x2 = int(rng() % 60) - 10, y2 = int(rng() % 50) - 10;
        gdi_MoveToEx(s.dc, x1, y1, nullptr);
        gdi_LineTo(s.dc, x2, y2);
        std::set<std::pair<int, int>> want;
        for (auto p : walk(x1, y1, x2, y2))
            if (p.first >= 0 && p.first < 40 && p.second >= 0 && p.second < 30) want.insert(p);
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 40; x++)
                ASSERT_EQ(s.at(x, y) != 0, want.count({x, y}) == 1) << x1 << "," << y1 << "-" << x2 << "," << y2 << " at " << x << "," << y;
    }
}

TEST(GdiLines, EveryBinaryOperationEqualsItsCode)
{
    std::mt19937 rng(16);
    for (int bpp : {32, 16, 15, 8})
        for (int code = 1; code <= 16; code++) {
            Surface s(64, 1, bpp);
            s.randomize(rng);
            GDI_COLOR colour = rng() & 0xFFFFFF;
            Pen pen(s.dc, colour);
            // Odd codes swap red and blue and even ones do not. The expected pen value goes
            // through the same conversion, except at depth 8, where the pen counts as 0.
            s.dc->swap_red_blue = code & 1;
            uint32_t p = bpp == 32 ? gdi_get_color_32bpp(s.dc, colour) : bpp == 8 ? 0 : gdi_get_color_16bpp(s.dc, colour);
            std::vector<uint32_t> before;
            for (int x = 0; x < 64; x++) before.push_back(s.at(x, 0));
            gdi_SetROP2(s.dc, code);
            gdi_MoveToEx(s.dc, 0, 0, nullptr);
            // The end lies one past the last column, because the end pixel itself is not drawn.
            ASSERT_EQ(gdi_LineTo(s.dc, 64, 0), 1);
            for (int x = 0; x < 64; x++) {
                uint32_t d = before[size_t(x)], want = 0;
                for (int b = 0; b < wordBits(bpp); b++) {
                    // Pen bit and destination bit form an index from 0 to 3, and the result is
                    // that bit of code - 1. For GDI_R2_COPYPEN, 13 - 1 is binary 1100: set for
                    // indices 2 and 3, so the result equals the pen bit.
                    int k = int(((p >> b) & 1) << 1 | ((d >> b) & 1));
                    want |= uint32_t(((code - 1) >> k) & 1) << b;
                }
                // At 32 bits white leaves the top byte 0, where the formula would give all ones.
                if (bpp == 32 && code == GDI_R2_WHITE) want = 0x00FFFFFF;
                ASSERT_EQ(s.at(x, 0), want) << "bpp " << bpp << " code " << code << " x " << x;
            }
        }

    Surface e(4, 1, 8);
    Pen pen(e.dc, 0x00FFFFFF);
    // With the pen counted as 0 at depth 8, its complement sets all bits, whatever the destination
    // held.
    gdi_SetROP2(e.dc, GDI_R2_MERGENOTPEN);
    gdi_MoveToEx(e.dc, 0, 0, nullptr);
    gdi_LineTo(e.dc, 4, 0);
    EXPECT_EQ(e.at(3, 0), 0xFFu);
    e.dc->line_rop = 0; // not storable through gdi_SetROP2, refused all the same
    EXPECT_EQ(gdi_LineTo(e.dc, 2, 0), 0);
    e.dc->line_rop = 40;
    EXPECT_EQ(gdi_LineTo(e.dc, 2, 0), 0);
}

TEST(GdiLines, PolylinesAndTheCurrentPosition)
{
    Surface s(8, 8, 32);
    Pen pen(s.dc, 0x00FFFFFF);
    gdi_SetROP2(s.dc, GDI_R2_COPYPEN);
    _GDI_POINT points[] = {{0, 0}, {4, 0}, {4, 4}};
    // gdi_Polyline must leave this position as it was; the second gdi_MoveToEx reads it back
    // through its last argument.
    gdi_MoveToEx(s.dc, 7, 7, nullptr);
    EXPECT_EQ(gdi_Polyline(s.dc, points, 3), 1);
    _GDI_POINT at{};
    gdi_MoveToEx(s.dc, 7, 7, &at);
    EXPECT_EQ(at.x, 7);
    EXPECT_EQ(at.y, 7);
    for (int k = 0; k < 4; k++) {
        EXPECT_NE(s.at(k, 0), 0u) << k;
        EXPECT_NE(s.at(4, k), 0u) << k;
    }
    EXPECT_EQ(s.at(4, 4), 0u);
    EXPECT_EQ(s.dc->invalid_area->used, 3); // the first, zero-length line records its point

    gdi_MoveToEx(s.dc, 0, 0, nullptr);
    // Unlike gdi_Polyline, this starts at the current position and leaves it at the last point.
    EXPECT_EQ(gdi_PolylineTo(s.dc, points + 1, 2), 1);
    EXPECT_EQ(s.dc->line_pen->cur_x, 4);
    EXPECT_EQ(s.dc->line_pen->cur_y, 4);

    std::memset(s.bmp->pixels, 0, s.bytes());
    gdi_MoveToEx(s.dc, 2, 2, nullptr);
    gdi_LineTo(s.dc, 5, 2);
    // Starts at (2, 2) again. Had the line before moved the position to (5, 2), this one would
    // miss (2, 4).
    gdi_LineTo(s.dc, 2, 5);
    EXPECT_NE(s.at(4, 2), 0u);
    EXPECT_NE(s.at(2, 4), 0u);

    std::memset(s.bmp->pixels, 0, s.bytes());
    // The counts split the points into two separate lines. A line joining (3, 1) to (0, 6) would
    // pass through (2, 3), which must stay clear.
    _GDI_POINT runs[] = {{0, 1}, {3, 1}, {0, 6}, {3, 6}};
    int counts[] = {2, 2};
    EXPECT_EQ(gdi_PolyPolyline(s.dc, runs, counts, 2), 1);
    EXPECT_NE(s.at(2, 1), 0u);
    EXPECT_NE(s.at(2, 6), 0u);
    EXPECT_EQ(s.at(2, 3), 0u);
    EXPECT_EQ(gdi_Polyline(s.dc, points, 0), 1);
}

TEST(GdiFill, AgreesWithPixmanOnRandomRectangles)
{
    std::mt19937 rng(5);
    for (int bpp : {32, 16}) {
        Surface ours(48, 40, bpp);
        std::vector<uint32_t> theirs(size_t(48 * 40 * bpp / 32 + 1), 0);
        // pixman counts the stride in 32-bit words: 48 at depth 32 and 24 at depth 16.
        int strideWords = 48 * bpp / 32;
        for (int n = 0; n < 200; n++) {
            GDI_COLOR colour = rng() & 0xFFFFFF;
            GDI_BRUSH* brush = gdi_CreateSolidBrush(colour);
            int l = int(rng() % 70) - 10, t = int(rng() % 60) - 10, r = l + int(rng() % 30), b = t + int(rng() % 30);
            GDI_RECT rect{};
            gdi_SetRect(&rect, l, t, r, b);
            gdi_FillRect(ours.dc, &rect, brush);
            uint32_t value = bpp == 32 ? gdi_get_color_32bpp(ours.dc, colour) : gdi_get_color_16bpp(ours.dc, colour);
            // Right and bottom are inclusive, so they are cut to 47 and 39 and the sizes passed to
            // pixman add 1.
            int cl = std::max(l, 0), ct = std::max(t, 0), cr = std::min(r, 47), cb = std::min(b, 39);
            if (cr >= cl && cb >= ct) pixman_fill(theirs.data(), strideWords, bpp, cl, ct, cr - cl + 1, cb - ct + 1, value);
            gdi_DeleteObject(brush);
        }
        ASSERT_EQ(std::memcmp(ours.bmp->pixels, theirs.data(), ours.bytes()), 0) << bpp;
    }
}

TEST(GdiFill, ClipsAndRecordsOnlyWhatItFills)
{
    Surface s(8, 8, 32);
    GDI_BRUSH* brush = gdi_CreateSolidBrush(0x00102030);
    GDI_RECT rect{};
    // Edges -2 to 1 leave columns and rows 0 and 1 after clipping, a 2 by 2 fill.
    gdi_SetRect(&rect, -2, -2, 1, 1);
    EXPECT_EQ(gdi_FillRect(s.dc, &rect, brush), 0);
    EXPECT_EQ(recorded(s.dc), (std::vector<int>{0, 0, 2, 2}));
    EXPECT_EQ(s.at(1, 1), 0xFF102030u);
    EXPECT_EQ(s.at(2, 1), 0u);

    s.resetInvalid();
    // In turn: starting past the right edge, right below left, and starting below the surface. The
    // last is 2^31 + 1 pixels wide, more than a 32-bit int holds.
    for (GDI_RECT r : {GDI_RECT{{}, 8, 0, 10, 3}, GDI_RECT{{}, 3, 3, 2, 5}, GDI_RECT{{}, -(1 << 30), 9, 1 << 30, 1 << 30}}) {
        EXPECT_EQ(gdi_FillRect(s.dc, &r, brush), 0);
    }
    EXPECT_EQ(s.dc->invalid_area->used, 0);
    GDI_RECT huge{{}, -(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
    EXPECT_EQ(gdi_FillRect(s.dc, &huge, brush), 0);
    EXPECT_EQ(recorded(s.dc), (std::vector<int>{0, 0, 8, 8}));
    EXPECT_EQ(s.at(7, 7), 0xFF102030u);

    Surface e(4, 4, 8);
    // At depth 8 the call also returns 0, yet it fills and records nothing, so the result does not
    // tell whether anything was drawn.
    EXPECT_EQ(gdi_FillRect(e.dc, &huge, brush), 0);
    EXPECT_EQ(e.at(0, 0), 0u);
    EXPECT_EQ(e.dc->invalid_area->used, 0);
    gdi_DeleteObject(brush);
}

TEST(GdiShapes, EllipseSetsOnlyZeroPixelsInsideItsBox)
{
    // The fourth box has its corners reversed and the fifth reaches past all sides of the surface.
    struct Case {
        int bpp, l, t, r, b;
    } cases[] = {{32, 0, 0, 4, 2}, {16, 2, 1, 12, 9}, {8, 1, 1, 9, 7}, {32, 10, 8, 3, 2}, {32, -5, -5, 30, 30}};
    for (const Case& c : cases) {
        Surface s(20, 16, c.bpp);
        std::memset(s.bmp->pixels, 0x55, s.bytes());
        EXPECT_EQ(gdi_Ellipse(s.dc, c.l, c.t, c.r, c.b), 1);
        int changed = 0;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 20; x++) {
                // Cuts the background pattern to the pixel's size, 0x55 at depth 8. The shift is
                // done in 64 bits because shifting a 32-bit value by 32 is undefined.
                if (s.at(x, y) == (0x55555555u & uint32_t((uint64_t(1) << wordBits(c.bpp)) - 1))) continue;
                changed++;
                EXPECT_EQ(s.at(x, y), 0u);
                EXPECT_TRUE(x >= std::min(c.l, c.r) && x <= std::max(c.l, c.r) && y >= std::min(c.t, c.b) && y <= std::max(c.t, c.b))
                    << x << "," << y;
            }
        EXPECT_GT(changed, 0) << c.l << "," << c.t;
        EXPECT_EQ(s.dc->invalid_area->used, 0);
    }
    Surface s(4, 4, 32);
    // A box beyond the coordinate limit still returns 1, whereas gdi_LineTo returns 0 for such
    // ends.
    EXPECT_EQ(gdi_Ellipse(s.dc, -(1 << 30), 0, 1 << 30, 3), 1);
    EXPECT_EQ(gdi_Polygon(s.dc, nullptr, 0), 1);
    EXPECT_EQ(gdi_PolyPolygon(s.dc, nullptr, nullptr, 0), 1);
    EXPECT_EQ(gdi_Rectangle(s.dc, 0, 0, 3, 3), 1);
}
