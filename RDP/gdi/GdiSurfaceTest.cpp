// Pixel and brush addresses of a context's surface.

#include "RDP/gdi/GdiSurface.h"

#include "RDP/gdi/GdiObjects.h"
#include "RDP/gdi/GdiSurfaceForTests.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::LogCapture;

TEST(GdiSurfaceTest, BitmapPointersInsideTheBitmapOnly)
{
    LogCapture logs;
    gdi_test::Surface s(7, 5, 32);
    // The last pixel of the 7 by 5 bitmap: four full rows and six pixels, at 4 bytes each.
    EXPECT_EQ(gdi_get_bitmap_pointer(s.dc, 6, 4), s.bmp->pixels + (4 * 7 + 6) * 4);
    EXPECT_EQ(gdi_get_bitmap_pointer(s.dc, 0, 0), s.bmp->pixels);
    // One step outside each of the four edges, with the other coordinate valid.
    for (auto [x, y] : {std::pair{7, 0}, {0, 5}, {-1, 0}, {0, -1}}) {
        EXPECT_EQ(gdi_get_bitmap_pointer(s.dc, x, y), nullptr) << x << "," << y;
    }
    EXPECT_TRUE(logs.contains("hrdp.gdi", 3, "gdi_get_bitmap_pointer: requesting invalid pointer: (7,0) in 7x5\n"));
}

TEST(GdiSurfaceTest, BrushPointersWrapThePatternOrGiveTheForeground)
{
    gdi_test::Surface s(8, 8, 16);
    EXPECT_EQ(gdi_get_brush_pointer(s.dc, 3, 4), reinterpret_cast<uint8_t*>(&s.dc->foreground));
    GDI_BRUSH* solid = gdi_CreateSolidBrush(0x112233);
    // A solid brush has no pattern, so the lookup still gives the foreground.
    s.dc->fill_brush = solid;
    EXPECT_EQ(gdi_get_brush_pointer(s.dc, 9, 10), reinterpret_cast<uint8_t*>(&s.dc->foreground));
    auto* pattern = static_cast<GDI_BITMAP*>(gdi_CreateCompatibleBitmap(s.dc, 8, 8));
    auto* brush = static_cast<GDI_BRUSH*>(gdi_CreatePatternBrush(pattern));
    s.dc->fill_brush = brush;
    // 9 mod 8 is column 1 and 10 mod 8 is row 2; a pixel takes 2 bytes at this depth.
    EXPECT_EQ(gdi_get_brush_pointer(s.dc, 9, 10), pattern->pixels + 2 * pattern->row_bytes + 1 * 2);
    EXPECT_EQ(gdi_get_brush_pointer(s.dc, -1, 10), reinterpret_cast<uint8_t*>(&s.dc->foreground));
    // Cleared before the brushes are deleted, so the context does not point at a freed brush when
    // the Surface is destroyed.
    s.dc->fill_brush = nullptr;
    gdi_DeleteObject(brush);
    gdi_DeleteObject(solid);
}

} // namespace
