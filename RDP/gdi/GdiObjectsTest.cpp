// Objects and contexts: creation, selection and deletion, the context's attributes, the colour
// conversions and the palettes.

#include "RDP/gdi/GdiObjects.h"

#include "RDP/gdi/GdiSurfaceForTests.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Checks the object functions through their results and through the fields they leave behind, with
// expected values written out as plain numbers. The cases build their own objects and contexts and
// share only the system palette, which lives as long as the process and is not freed here.
// Ownership is tested by deleting things in the way a caller should, so a memory checker adds to
// what the assertions can see.
TEST(GdiObjects, BitmapDepthGivesPixelAndRowBytes)
{
    struct Case {
        int bpp, pixelBytes, rowBytes;
    } cases[] = {{8, 1, 10}, {15, 2, 20}, {16, 2, 20}, {24, 3, 30}, {32, 4, 40}, {1, 0, 0}};
    // The rows are 10 pixels wide and follow (bpp + 1) / 8: 15 bits take 2 bytes like 16, and 1
    // bit takes none. The null pixels are harmless on deletion, as free accepts null.
    for (const Case& c : cases) {
        GDI_BITMAP* bmp = static_cast<GDI_BITMAP*>(gdi_CreateBitmap(10, 10, c.bpp, nullptr));
        EXPECT_EQ(bmp->object_kind, GDIOBJECT_BITMAP);
        EXPECT_EQ(bmp->pixel_bytes, c.pixelBytes) << c.bpp;
        EXPECT_EQ(bmp->row_bytes, c.rowBytes) << c.bpp;
        EXPECT_EQ(gdi_DeleteObject(bmp), 1);
    }
}

TEST(GdiObjects, ContextsStartAsTheirConstructorsSay)
{
    GDI_DC* dc = gdi_GetDC();
    EXPECT_EQ(dc->pixel_bits, 32);
    EXPECT_EQ(dc->pixel_bytes, 4);
    EXPECT_EQ(dc->line_rop, 1);
    // ASSERT ends the test here, because the next check dereferences the pointer.
    ASSERT_NE(dc->clip_region, nullptr);
    EXPECT_TRUE(dc->clip_region->empty);
    EXPECT_EQ(dc->invalid_area, nullptr);

    // Sets all three flags, so a flag that was not copied would show up as zero.
    CLRCONV conv{1, 1, 1, nullptr};
    GDI_DC* made = gdi_CreateDC(&conv, 16);
    EXPECT_EQ(made->pixel_bytes, 2);
    EXPECT_TRUE(made->alpha_mode && made->swap_red_blue && made->rgb555);
    ASSERT_NE(made->invalid_area, nullptr);
    EXPECT_EQ(made->invalid_area->slots, 32);
    EXPECT_EQ(made->invalid_area->used, 0);
    EXPECT_TRUE(made->invalid_area->bounds->empty);

    // A code other than the default 1 shows that the compatible context copies the operation and
    // does not merely start afresh.
    gdi_SetROP2(made, 7);
    GDI_DC* compatible = gdi_CreateCompatibleDC(made);
    EXPECT_EQ(compatible->pixel_bits, 16);
    EXPECT_EQ(compatible->line_rop, 7);
    EXPECT_TRUE(compatible->alpha_mode && compatible->swap_red_blue && compatible->rgb555);
    EXPECT_EQ(compatible->invalid_area, nullptr);
    // Each context frees its own clip region, so a shared one would be freed twice below.
    EXPECT_NE(compatible->clip_region, made->clip_region);
    for (GDI_DC* c : {dc, made, compatible}) EXPECT_EQ(gdi_DeleteDC(c), 1);
}

TEST(GdiObjects, SelectingReplacesOnlyItsSlot)
{
    GDI_DC* dc = gdi_GetDC();
    GDIOBJECT* bmp = gdi_CreateBitmap(1, 1, 32, nullptr);
    GDIOBJECT* region = gdi_CreateRectRgn(0, 0, 1, 1);
    GDIOBJECT* pen1 = gdi_CreatePen(0, 1, 0);
    GDIOBJECT* pen2 = gdi_CreatePen(0, 1, 0);
    GDI_BRUSH* brush = gdi_CreateSolidBrush(0x123456);

    EXPECT_EQ(gdi_SelectObject(dc, bmp), nullptr);
    EXPECT_EQ(gdi_SelectObject(dc, pen1), nullptr);
    // The second pen returns the first, while the bitmap in the other slot must stay where it is.
    EXPECT_EQ(gdi_SelectObject(dc, pen2), pen1);
    EXPECT_EQ(dc->surface, bmp);
    EXPECT_EQ(gdi_SelectObject(dc, brush), nullptr);
    // Regions and bitmaps share one slot, so the region pushes the bitmap out.
    EXPECT_EQ(gdi_SelectObject(dc, region), bmp);
    EXPECT_EQ(dc->line_pen, static_cast<GDI_PEN*>(pen2));
    EXPECT_EQ(dc->fill_brush, brush);

    // Bare stack objects are enough here: for these kinds gdi_SelectObject reads nothing but the
    // kind and stores no pointer. They must not be passed to gdi_DeleteObject, which would free
    // them.
    GDIOBJECT odd{GDIOBJECT_PALETTE};
    GDIOBJECT unknown{9};
    EXPECT_EQ(gdi_SelectObject(dc, &odd), nullptr);
    EXPECT_EQ(gdi_SelectObject(dc, &unknown), nullptr);
    EXPECT_EQ(gdi_SelectObject(dc, nullptr), nullptr);
    EXPECT_EQ(dc->surface, region);

    EXPECT_EQ(gdi_DeleteObject(nullptr), 0);
    // The context still points at the region, the second pen and the brush after this. That does
    // no harm, since gdi_DeleteDC does not look at its selected objects.
    for (GDIOBJECT* o : {bmp, region, pen1, pen2, static_cast<GDIOBJECT*>(brush)}) EXPECT_EQ(gdi_DeleteObject(o), 1);
    // Comes from the heap because gdi_DeleteObject frees the block even though it reports 0 for
    // kind 7.
    GDIOBJECT* stray = static_cast<GDIOBJECT*>(std::calloc(1, sizeof(GDI_RGN)));
    stray->object_kind = 7;
    EXPECT_EQ(gdi_DeleteObject(stray), 0);
    gdi_DeleteDC(dc);
}

TEST(GdiObjects, PatternBrushOwnsItsBitmapAndHatchedDoesNot)
{
    // Run under AddressSanitizer: a leak or a double free of the pattern fails the test.
    GDI_BITMAP* owned = static_cast<GDI_BITMAP*>(gdi_CreateBitmap(8, 8, 32, static_cast<uint8_t*>(std::calloc(64, 4))));
    GDIOBJECT* pattern = gdi_CreatePatternBrush(owned);
    EXPECT_EQ(static_cast<GDI_BRUSH*>(pattern)->brush_style, GDI_BS_PATTERN);
    // One call releases the brush, its bitmap and the 64 pixels of 4 bytes, so owned must not be
    // used or deleted after it.
    EXPECT_EQ(gdi_DeleteObject(pattern), 1);

    GDI_BITMAP* shared = static_cast<GDI_BITMAP*>(gdi_CreateBitmap(8, 8, 32, static_cast<uint8_t*>(std::calloc(64, 4))));
    GDIOBJECT* hatch = gdi_CreateHatchBrush(shared);
    EXPECT_EQ(static_cast<GDI_BRUSH*>(hatch)->brush_style, GDI_BS_HATCHED);
    EXPECT_EQ(gdi_DeleteObject(hatch), 1);
    shared->pixels[0] = 1; // still alive
    // The hatched brush left its bitmap alone, so the bitmap needs a deletion of its own.
    EXPECT_EQ(gdi_DeleteObject(shared), 1);
}

TEST(GdiObjects, AttributesStoreOnlyValidValues)
{
    GDI_DC* dc = gdi_GetDC();
    EXPECT_EQ(gdi_SetROP2(dc, 13), 1);
    // 0 and 17 lie just outside the valid range. Both calls return 13, which shows that the first
    // one did not store its value.
    EXPECT_EQ(gdi_SetROP2(dc, 0), 13);
    EXPECT_EQ(gdi_SetROP2(dc, 17), 13);
    EXPECT_EQ(gdi_GetROP2(dc), 13);
    EXPECT_EQ(gdi_SetROP2(dc, 16), 13);
    EXPECT_EQ(gdi_GetROP2(dc), 16);

    EXPECT_EQ(gdi_SetBkMode(dc, 2), 0);
    EXPECT_EQ(gdi_GetBkMode(dc), 2);
    // 5 falls back to 1; it neither keeps the earlier 2 nor is stored as it stands.
    EXPECT_EQ(gdi_SetBkMode(dc, 5), 0);
    EXPECT_EQ(gdi_GetBkMode(dc), 1);

    // A new context starts with zero colours, because its record is allocated zeroed.
    EXPECT_EQ(gdi_SetBkColor(dc, 0x112233), 0u);
    EXPECT_EQ(gdi_SetBkColor(dc, 0x445566), 0x112233u);
    EXPECT_EQ(gdi_GetBkColor(dc), 0x445566u);
    EXPECT_EQ(gdi_SetTextColor(dc, 0xFF), 0u);
    EXPECT_EQ(gdi_SetTextColor(dc, 0), 0xFFu);
    gdi_DeleteDC(dc);
}

TEST(GdiObjects, ColourConversions)
{
    GDI_DC* dc = gdi_GetDC();
    // The rows cover the channel swap and both 16-bit layouts. Full green is 0x3F << 5 = 0x07E0
    // with six bits and 0x1F << 5 = 0x03E0 with five. The last row has 0xAB in its top byte, which
    // must not reach either result.
    struct Case {
        int swap, rgb555;
        GDI_COLOR colour;
        uint32_t c32;
        uint16_t c16;
    } cases[] = {
        {0, 0, 0x00123456, 0xFF123456, uint16_t((0x12 >> 3) << 11 | (0x34 >> 2) << 5 | 0x56 >> 3)},
        {1, 0, 0x00123456, 0xFF563412, uint16_t((0x56 >> 3) << 11 | (0x34 >> 2) << 5 | 0x12 >> 3)},
        {0, 0, 0x00FF0000, 0xFFFF0000, 0xF800},
        {0, 0, 0x000000FF, 0xFF0000FF, 0x001F},
        {0, 1, 0x00FF0000, 0xFFFF0000, 0x7C00},
        {1, 1, 0x00FF0000, 0xFF0000FF, 0x001F},
        {0, 1, 0x0000FF00, 0xFF00FF00, 0x03E0},
        {0, 0, 0xAB00FF00, 0xFF00FF00, 0x07E0},
    };
    for (const Case& c : cases) {
        // The converters read these flags on every call, so one context can serve all the rows.
        dc->swap_red_blue = c.swap;
        dc->rgb555 = c.rgb555;
        EXPECT_EQ(gdi_get_color_32bpp(dc, c.colour), c.c32) << std::hex << c.colour;
        EXPECT_EQ(gdi_get_color_16bpp(dc, c.colour), c.c16) << std::hex << c.colour;
        EXPECT_EQ(gdi_get_color_8bpp(dc, c.colour), 0);
    }
    gdi_DeleteDC(dc);
}

TEST(GdiObjects, SystemPaletteIsBuiltOnceWithItsTwentyColours)
{
    GDI_PALETTE* p = gdi_GetSystemPalette();
    EXPECT_EQ(p, gdi_GetSystemPalette());
    ASSERT_EQ(p->entry_count, 256);
    // Packs the three bytes of an entry with the first one highest, so entry 8, stored as 192,
    // 220, 192, reads 0xC0DCC0.
    auto rgb = [&](int i) { return (p->entries[i * 3] << 16) | (p->entries[i * 3 + 1] << 8) | p->entries[i * 3 + 2]; };
    EXPECT_EQ(rgb(0), 0x000000);
    EXPECT_EQ(rgb(1), 0x800000);
    EXPECT_EQ(rgb(8), 0xC0DCC0);
    EXPECT_EQ(rgb(9), 0xA6CAF0);
    for (int i = 10; i <= 245; i++) EXPECT_EQ(rgb(i), 0) << i;
    EXPECT_EQ(rgb(246), 0xFFFBF0);
    EXPECT_EQ(rgb(247), 0xA0A0A4);
    EXPECT_EQ(rgb(252), 0x0000FF);
    EXPECT_EQ(rgb(255), 0xFFFFFF);

    // Must be a different object from the shared palette, with equal bytes. It belongs to the
    // test, which frees it.
    GDI_PALETTE* fresh = gdi_CreateSystemPalette();
    EXPECT_NE(fresh, p);
    EXPECT_EQ(std::memcmp(fresh->entries, p->entries, 256 * 3), 0);
    GDI_PALETTE* copy = gdi_CreatePalette(fresh);
    EXPECT_EQ(copy->entry_count, 256);
    // Separate buffers prove the deep copy, and they let both palettes be freed below.
    EXPECT_NE(copy->entries, fresh->entries);
    EXPECT_EQ(std::memcmp(copy->entries, fresh->entries, 256 * 3), 0);
    gdi_FreePalette(copy);
    gdi_FreePalette(fresh);
}

TEST(GdiObjects, PixelAccessorsAndGetPixelStayInsideTheSurface)
{
    gdi_test::Surface s(3, 2, 16);
    gdi_SetPixel_16bpp(s.bmp, 2, 1, 0xBEEF);
    gdi_SetPixel_16bpp(s.bmp, 1, 1, 0x1234);
    EXPECT_EQ(gdi_GetPixel_16bpp(s.bmp, 2, 1), 0xBEEF);
    // The offset is (1 * 3 + 2) * 2 = 10, in a buffer of 12 bytes.
    EXPECT_EQ(gdi_GetPointer_16bpp(s.bmp, 2, 1), s.bmp->pixels + 10);
    // The last pixel: only its own two bytes are read (AddressSanitizer watches the buffer end).
    EXPECT_EQ(gdi_GetPixel(s.dc, 2, 1), 0xBEEFu);
    // The word starts at byte 8, so the low half is pixel (1, 1) and the high half its right
    // neighbour (2, 1).
    EXPECT_EQ(gdi_GetPixel(s.dc, 1, 1), 0xBEEF1234u);
    // Column 3 is one past the last column and gives 0, not the first pixel of the next row.
    EXPECT_EQ(gdi_GetPixel(s.dc, 3, 0), 0u);

    gdi_test::Surface t(2, 2, 32);
    gdi_SetPixel_32bpp(t.bmp, 1, 1, 0xAABBCCDD);
    EXPECT_EQ(gdi_GetPixel_32bpp(t.bmp, 1, 1), 0xAABBCCDDu);
    EXPECT_EQ(gdi_GetPixel(t.dc, 1, 1), 0xAABBCCDDu);
    gdi_test::Surface u(2, 2, 8);
    gdi_SetPixel_8bpp(u.bmp, 1, 0, 0x7F);
    EXPECT_EQ(gdi_GetPixel_8bpp(u.bmp, 1, 0), 0x7F);
    // At one byte a pixel and a width of 2, point (1, 1) is byte 1 * 2 + 1 = 3.
    EXPECT_EQ(gdi_GetPointer_8bpp(u.bmp, 1, 1), u.bmp->pixels + 3);
}
