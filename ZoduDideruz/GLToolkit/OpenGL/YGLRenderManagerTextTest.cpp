/*
 * Checks the render manager's text measurements (glyph widths, ink bounds and line size) against
 * the same face measured by Cairo alone. CairoToyFont supplies the reference numbers, and
 * HookCountingBitmap shows whether a bitmap that is passed in is measured between its drawing
 * hooks. The manager is not bound to a graphics context here; without a bitmap argument it
 * measures on its own scratch bitmap. The tolerances cover the whole-pixel rounding of the
 * measured text, since the reference is not rounded.
 */
#include "ZoduDideruz/Drawing/Platform/Linux/YBitmapCairo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YString.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

YSmartPtr<YString> textOf(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// A second opinion beside Pango and HarfBuzz: Cairo's own font path (fontconfig and FreeType),
// unhinted, for the same face at the same pixel size.
class CairoToyFont {
public:
    CairoToyFont(const char* family, double pixels)
    {
        // Nothing is drawn on it: a Cairo context needs a target surface, and one pixel is enough.
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cr_ = cairo_create(surface_);
        cairo_select_font_face(cr_, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, pixels);
        cairo_font_options_t* options = cairo_font_options_create();
        // With hinted metrics Cairo would round the advances to whole pixels, and the reference
        // would no longer be the exact value.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr_, options);
        // The context keeps its own copy of the options, so they can go at once.
        cairo_font_options_destroy(options);
    }
    ~CairoToyFont()
    {
        // cairo_create took its own reference to the surface, so the context and the surface are
        // each released once.
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    cairo_text_extents_t extents(const std::string& utf8) const
    {
        cairo_text_extents_t e;
        cairo_text_extents(cr_, utf8.c_str(), &e);
        // The box is relative to the start of the baseline with y downward, so ink above the
        // baseline has a negative y_bearing.
        return e;
    }

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

// Counts the drawing hooks that the measurement must bracket itself with.
class HookCountingBitmap : public YBitmapCairo {
public:
    void beginDrawing() override
    {
        ++begun;
        // The base still does the work, so the counted bitmap measures like a plain YBitmapCairo.
        YBitmapCairo::beginDrawing();
    }
    void endDrawing() override
    {
        ++ended;
        YBitmapCairo::endDrawing();
    }
    int begun = 0;
    int ended = 0;
};

class YGLRenderManagerTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made before the font is checked: TearDown runs even when SetUp fails, and it stops the
        // manager.
        manager = YGLRenderManager::create();
        font = YFont::fontWithName(textOf("DejaVu Sans").get(), 24);
        // A fatal failure here keeps the test body from running without a font.
        ASSERT_TRUE(font);
    }
    void TearDown() override { manager->stop(); }
    YSmartPtr<YGLRenderManager> manager;
    YSmartPtr<YFont> font;
};

TEST_F(YGLRenderManagerTextTest, GlyphWidthsAreTheFontsOwnAdvancesOneAGlyph)
{
    CairoToyFont reference("DejaVu Sans", 24);
    // Takes a new array for each text and copies it out, so that results of several calls can be
    // held side by side.
    auto widthsOf = [&](const std::string& utf8) {
        YTRawArray<double> widths;
        manager->glyphWidths(textOf(utf8.c_str()).get(), font.get(), widths);
        return std::vector<double>(widths.data, widths.data + widths.count);
    };
    // Pango places glyphs on whole pixels, so each advance is the exact one rounded.
    for (const char* letter : {"W", "a", "i", "M", "1", "%", " ", "\xC3\xA9", "\xC3\x9F", "\xE2\x82\xAC"}) {
        std::vector<double> widths = widthsOf(letter);
        // The escaped letters are two or three bytes long in UTF-8 but still give one width: the
        // count goes by glyph, not by byte.
        ASSERT_EQ(widths.size(), 1u) << letter;
        // Rounding moves an advance by at most 0.5; the other 0.01 takes up floating-point noise.
        EXPECT_NEAR(widths[0], reference.extents(letter).x_advance, 0.51) << letter;
    }
    // "fi" and "ffl" would be single glyphs with ligatures on; here each letter keeps its own.
    std::vector<double> ligatures = widthsOf("fi ffl");
    // Five letters and a space. With ligatures the same text would give only three widths.
    ASSERT_EQ(ligatures.size(), 6u);
    const char* letters[] = {"f", "i", " ", "f", "f", "l"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(ligatures[i], widthsOf(letters[i])[0]) << i;
    // Within a line (kerning included) the advances add up to the width the line measures.
    for (const char* line : {"Wave", "iiii MMMM", "1.5% \xE2\x82\xAC"}) {
        double sum = 0;
        for (double width : widthsOf(line))
            sum += width;
        // The line's width is a whole number of pixels rounded up, hence the ceil on the sum.
        EXPECT_EQ(std::ceil(sum), manager->textSize(textOf(line).get(), font.get()).width) << line;
    }
}

TEST_F(YGLRenderManagerTextTest, ImageBoundsAreTheInkBoxOnTheBaselineWithYUpward)
{
    CairoToyFont reference("DejaVu Sans", 24);
    struct Case {
        const char* text;
        bool descends;
    } cases[] = {{"H", false}, {"gjpq", true}, {"Time x", false}, {"Ag", true}};
    for (const Case& c : cases) {
        YRect bounds = manager->textImageBounds(textOf(c.text).get(), font.get());
        cairo_text_extents_t ink = reference.extents(c.text);
        // Cairo's box has y downward from the baseline: its bottom is our origin.y negated.
        EXPECT_NEAR(bounds.x, ink.x_bearing, 1.01) << c.text;
        // For example, y_bearing -13 and height 18 put the bottom 5 below the baseline, so
        // bounds.y is about -5.
        EXPECT_NEAR(bounds.y, -(ink.y_bearing + ink.height), 1.01) << c.text;
        EXPECT_NEAR(bounds.width, ink.width, 1.01) << c.text;
        EXPECT_NEAR(bounds.height, ink.height, 1.01) << c.text;
        // The limit of -2 lies beyond the 1.01 tolerance, so a rounded edge of a text that stands
        // on the baseline does not count as a descender.
        EXPECT_EQ(bounds.y < -2, c.descends) << c.text;
    }
    // The ink of "H" is narrower than its advance and stands on the baseline.
    YRect h = manager->textImageBounds(textOf("H").get(), font.get());
    YTRawArray<double> advance;
    manager->glyphWidths(textOf("H").get(), font.get(), advance);
    ASSERT_EQ(advance.count, 1u);
    EXPECT_LT(h.width, advance[0]);
    EXPECT_NEAR(h.y, 0, 0.51);
}

TEST_F(YGLRenderManagerTextTest, WhatCannotBeMeasuredGivesZeroAndEmpty)
{
    YSmartPtr<YBitmapGeneric> plain = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatBGRA32);
    ASSERT_TRUE(plain);
    // The bitmap has a real size, so the missing drawing interface is the only reason why nothing
    // can be measured on it.
    plain->setSize(4, 4);
    struct Case {
        const char* name;
        // The text is owned by the case; the font and the bitmap are borrowed from the fixture and
        // from plain, which outlive the loop.
        YSmartPtr<YString> text;
        const YFont* font;
        YBitmap* bitmap;
    } cases[] = {
        {"no text", nullptr, font.get(), nullptr},
        {"no font", textOf("H"), nullptr, nullptr},
        {"empty text", textOf(""), font.get(), nullptr},
        {"a bitmap without a drawing interface", textOf("H"), font.get(), plain.get()},
    };
    // Each case spoils one argument and keeps the others usable, so no case can pass because of
    // another's check.
    for (const Case& c : cases) {
        YRect bounds = manager->textImageBounds(c.text.get(), c.font, c.bitmap);
        EXPECT_EQ(bounds.width, 0) << c.name;
        EXPECT_EQ(bounds.height, 0) << c.name;
        EXPECT_EQ(bounds.y, 0) << c.name;
        YTRawArray<double> widths;
        widths.append(7.0); // left from an earlier call: emptied
        manager->glyphWidths(c.text.get(), c.font, widths, c.bitmap);
        EXPECT_EQ(widths.count, 0u) << c.name;
        EXPECT_EQ(manager->textSize(c.text.get(), c.font, c.bitmap).width, 0) << c.name;
    }
}

TEST_F(YGLRenderManagerTextTest, AGivenBitmapMeasuresBetweenItsHooksAndAgreesWithTheScratchOne)
{
    YSmartPtr<HookCountingBitmap> bitmap(new HookCountingBitmap());
    // The test sets a format but no size: measuring has to work without pixels to draw on.
    bitmap->setPixelFormat(kYBitmapFormatBGRA32);
    YSmartPtr<YString> sample = textOf("Hooked glyphs");
    YRect onBitmap = manager->textImageBounds(sample.get(), font.get(), bitmap.get());
    YTRawArray<double> widthsOnBitmap;
    manager->glyphWidths(sample.get(), font.get(), widthsOnBitmap, bitmap.get());
    // One pair of calls for the bounds and one for the widths. Unequal counts would mean that a
    // bitmap was left in the middle of drawing.
    EXPECT_EQ(bitmap->begun, 2);
    EXPECT_EQ(bitmap->ended, 2);

    YRect onScratch = manager->textImageBounds(sample.get(), font.get());
    YTRawArray<double> widthsOnScratch;
    manager->glyphWidths(sample.get(), font.get(), widthsOnScratch);
    // Compared exactly, not within a tolerance: the bitmap only lends its drawing interface and
    // must not influence the numbers.
    EXPECT_TRUE(YEqualRects(onBitmap, onScratch));
    // Fatal, because the loop indexes both arrays by the first one's count.
    ASSERT_EQ(widthsOnBitmap.count, widthsOnScratch.count);
    for (uint64_t i = 0; i < widthsOnBitmap.count; ++i)
        EXPECT_EQ(widthsOnBitmap[i], widthsOnScratch[i]);
    // The scratch bitmap stays the one 1 x 1 bitmap.
    EXPECT_EQ(manager->scratchBitmap()->size().width, 1);
}

} // namespace
