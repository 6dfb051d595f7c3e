// The GDI's glyph object and the glyph-run hooks, on the drawing surface of a real GDI.

#include "RDP/gdi/RdpGdiGlyph.h"

#include "RDP/gdi/GdiObjects.h"
#include "RDP/gdi/RdpGdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using halvane::test::rdp::GdiTest;

// Checks a glyph's way from 1-bit rows to pixels on the screen, and the hooks that open and close
// a glyph run. Both tests reach the code through the context's graphics registry, so makeGdi has
// to run first. Expected pixel colours are converted on the drawing surface's own context, which
// ties them to its pixel format.
class RdpGdiGlyphTest : public GdiTest {};

TEST_F(RdpGdiGlyphTest, AGlyphExpandsItsRowsAndDrawsItsSetPixelsInTheTextColour)
{
    makeGdi(32, 0x20);
    std::unique_ptr<rdpGlyphObject> glyph(context->graphics->createGlyph(context));
    // Nine columns take two bytes a row, so the last column is the top bit of the second byte.
    glyph->cx = 9;
    glyph->cy = 2;
    // Rows of 2 bytes: x pattern 1000 0000 1 and 0100 0000 0.
    const uint8_t rows[4] = {0x80, 0x80, 0x40, 0x00};
    glyph->aj = static_cast<uint8_t*>(std::malloc(sizeof(rows)));
    std::memcpy(glyph->aj, rows, sizeof(rows));
    glyph->createMask(context);
    auto* gdiGlyph = static_cast<rdpGdiGlyph*>(glyph.get());
    ASSERT_NE(gdiGlyph->glyphMask, nullptr);
    EXPECT_EQ(gdiGlyph->glyphMask->width, 9);
    EXPECT_EQ(gdiGlyph->glyphMask->pixel_bytes, 1);
    EXPECT_EQ(gdiGlyph->glyphMask->pixels[8], 0xFF);
    // The mask has no row padding: row 1 starts at byte 9, and its set pixel is column 1.
    EXPECT_EQ(gdiGlyph->glyphMask->pixels[9 + 1], 0xFF);
    EXPECT_EQ(gdiGlyph->glyphMask->pixels[9], 0x00);

    gdi_SetTextColor(gdi->drawingSurface->bitmapContext, 0x000000FF);
    glyph->drawAt(context, 3, 4);
    const uint32_t ink = gdi_get_color_32bpp(gdi->drawingSurface->bitmapContext, 0x000000FF);
    int inked = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (pixel(x, y) != 0) {
                ++inked;
                EXPECT_EQ(pixel(x, y), ink) << x << "," << y;
            }
    // The set bits (0,0), (8,0) and (1,1) land at (3,4), (11,4) and (4,5).
    EXPECT_EQ(inked, 3);
    EXPECT_EQ(pixel(3, 4), ink);
    EXPECT_EQ(pixel(11, 4), ink);
    EXPECT_EQ(pixel(4, 5), ink);
}

TEST_F(RdpGdiGlyphTest, TheRunHooksFillTheBackgroundAndSetTheTextColour)
{
    makeGdi(16, 0x09);
    GDI_DC* dc = gdi->drawingSurface->bitmapContext;
    gdi_SetTextColor(dc, 0x123456);
    // Nothing to fill, but the text colour is set (a 5-6-5 red widened to 0xFF0000).
    context->graphics->beginGlyphs(context, 0, 0, 0, 0, 0xF800, 0x001F);
    // lastTextColor holds the colour that was replaced, so it trails the newest one by a call.
    EXPECT_EQ(gdi->lastTextColor, 0x123456u);
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(invalid()->used, 0);
    context->graphics->beginGlyphs(context, 2, 3, 4, 5, 0xF800, 0x001F);
    EXPECT_EQ(gdi->lastTextColor, 0xFF0000u);
    EXPECT_EQ(pixel(2, 3), gdi_get_color_16bpp(dc, 0x0000FF));
    EXPECT_EQ(pixel(5, 7), gdi_get_color_16bpp(dc, 0x0000FF));
    // The fill covers columns 2 to 5 and rows 3 to 7; x = 6 is just outside.
    EXPECT_EQ(pixel(6, 7), 0u);
    context->graphics->endGlyphs(context, 0, 0, 0, 0, 0x07E0, 0);
    // Both begin calls set the same red, so the colour replaced here is red again.
    EXPECT_EQ(gdi->lastTextColor, 0xFF0000u);
    context->graphics->endGlyphs(context, 0, 0, 0, 0, 0x001F, 0);
    EXPECT_EQ(gdi->lastTextColor, 0x00FF00u);
}

} // namespace
