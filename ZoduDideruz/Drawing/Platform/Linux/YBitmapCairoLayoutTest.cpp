/*
 * Checks the text side of a Cairo bitmap without a bitmap: the UTF-8 conversion through its static
 * function, and the reused layout by reading its state back through Pango's getters. Most layouts
 * are made with a null drawing context, which is enough for text, font and settings; a small
 * surface is created just where the transform matters. Expected values are exact bytes, offsets
 * and settings, so no picture is compared.
 */
#include "ZoduDideruz/Drawing/Platform/Linux/YBitmapCairoLayout.h"

#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Bitmap/YFont.h"
#include "ZoduDideruz/Font/Platform/Linux/YFontPango.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

namespace {

// Builds a string from raw UTF-16 units, so that a test can hold lone surrogates and a zero unit,
// which a UTF-8 literal could not carry.
YSmartPtr<YString> units(std::initializer_list<YUniChar> list)
{
    std::vector<YUniChar> v(list);
    return YString::stringWithCharacters(v.data(), v.size());
}

std::string textOf(PangoLayout* layout)
{
    return pango_layout_get_text(layout);
}

TEST(YBitmapCairoLayout, Utf8OfEncodesEveryLengthAndReplacesWhatPangoCannotTake)
{
    struct Case {
        const char* what;
        YSmartPtr<YString> text;
        std::string utf8;
    };
    // Surrogates are tried paired, alone, and last in the string, where there is no next unit to
    // look at. The zero unit's expected text is split in two literals because a hex escape takes
    // as many hex digits as follow, and "b" is one.
    const Case cases[] = {
        {"ascii", units({'A', 'b'}), "Ab"},
        {"two bytes", units({0xE9}), "\xC3\xA9"},
        {"three bytes", units({0x20AC}), "\xE2\x82\xAC"},
        {"a surrogate pair", units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
        {"a lone high surrogate", units({0xD83D, 'x'}), "\xEF\xBF\xBDx"},
        {"a high surrogate last", units({'x', 0xD83D}), "x\xEF\xBF\xBD"},
        {"a lone low surrogate", units({0xDE00}), "\xEF\xBF\xBD"},
        {"a zero unit", units({'a', 0, 'b'}),
         "a\xEF\xBF\xBD"
         "b"},
        {"no text", nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YBitmapCairoLayout::utf8Of(c.text.get()), c.utf8) << c.what;
}

TEST(YBitmapCairoLayout, Utf8OfGivesTheByteOffsetOfEveryUnitPosition)
{
    // Both units of a pair start at the pair's bytes, so a range that splits it still ends on a
    // character boundary.
    std::vector<int> offsets;
    // 'a' takes 1 byte, the pair 4 and U+00E9 2, 7 in all. The units therefore start at 0, 1, 1
    // and 5, and the fifth entry is the end, 7.
    EXPECT_EQ(YBitmapCairoLayout::utf8Of(units({'a', 0xD83D, 0xDE00, 0xE9}).get(), &offsets).size(), 7u);
    EXPECT_EQ(offsets, (std::vector<int>{0, 1, 1, 5, 7}));
    // The same vector is passed again, still holding five entries, to show that earlier contents
    // are replaced.
    YBitmapCairoLayout::utf8Of(nullptr, &offsets);
    EXPECT_EQ(offsets, std::vector<int>{0});
}

TEST(YBitmapCairoLayout, EachCallResetsTheOneLayoutWhatTheLastOperationSet)
{
    YBitmapCairoLayout text;
    PangoLayout* first = text.layoutFor(nullptr, YString::stringWithUTF8String("first line").get(), nullptr);
    ASSERT_NE(first, nullptr);
    // Each setting is moved away from the value that layoutFor gives it, so a reset left out there
    // would show up below.
    pango_layout_set_width(first, 40 * PANGO_SCALE);
    pango_layout_set_wrap(first, PANGO_WRAP_CHAR);
    pango_layout_set_ellipsize(first, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(first, PANGO_ALIGN_RIGHT);
    pango_layout_set_justify(first, TRUE);
    PangoAttrList* list = pango_attr_list_new();
    pango_attr_list_insert(list, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    pango_layout_set_attributes(first, list);
    // The layout holds its own reference to the list; this drops the test's.
    pango_attr_list_unref(list);

    PangoLayout* second = text.layoutFor(nullptr, YString::stringWithUTF8String("second").get(), nullptr);
    // The same pointer comes back, so first and second name one layout and the checks below read
    // the very object changed above.
    EXPECT_EQ(second, first);
    EXPECT_EQ(textOf(second), "second");
    EXPECT_EQ(pango_layout_get_width(second), -1);
    EXPECT_EQ(pango_layout_get_wrap(second), PANGO_WRAP_WORD);
    EXPECT_EQ(pango_layout_get_ellipsize(second), PANGO_ELLIPSIZE_NONE);
    EXPECT_EQ(pango_layout_get_alignment(second), PANGO_ALIGN_LEFT);
    EXPECT_FALSE(pango_layout_get_justify(second));
    EXPECT_EQ(pango_layout_get_attributes(second), nullptr);
}

TEST(YBitmapCairoLayout, APangoFontIsUsedAsItIsAndNoFontFallsBackToHelveticaAt12)
{
    YBitmapCairoLayout text;
    YSmartPtr<YFont> font = YFont::fontWithName(YString::stringWithUTF8String("Helvetica").get(), 30);
    const YFontPango* pangoFont = YCastPtr<YFontPango>(font.get());
    ASSERT_TRUE(pangoFont && pangoFont->pangoDescription());
    PangoLayout* layout = text.layoutFor(nullptr, YString::stringWithUTF8String("x").get(), font.get());
    // Compared by value, not by pointer, since the layout keeps its own copy of the description.
    EXPECT_TRUE(pango_font_description_equal(pango_layout_get_font_description(layout),
                                             pangoFont->pangoDescription()));

    layout = text.layoutFor(nullptr, YString::stringWithUTF8String("x").get(), nullptr);
    const PangoFontDescription* fallback = pango_layout_get_font_description(layout);
    ASSERT_NE(fallback, nullptr);
    EXPECT_STREQ(pango_font_description_get_family(fallback), "Helvetica");
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(fallback));
    // Pango sizes are in units of 1/1024, so 12 reads back as 12288.
    EXPECT_EQ(pango_font_description_get_size(fallback), 12 * PANGO_SCALE);
}

TEST(YBitmapCairoLayout, TheContextTakesTheTransformOfTheDrawingContextItIsGiven)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* doubled = cairo_create(surface);
    cairo_scale(doubled, 2, 2);
    // Two contexts on one surface differ in their matrix alone, so a changed scale can come just
    // from the context passed in.
    cairo_t* plain = cairo_create(surface);
    {
        // The block ends the layout's life before the contexts and the surface are destroyed.
        YBitmapCairoLayout text;
        text.followContext(doubled); // nothing made yet: nothing to follow
        PangoLayout* layout = text.layoutFor(nullptr, YString::stringWithUTF8String("x").get(), nullptr);
        const PangoMatrix* matrix = pango_context_get_matrix(pango_layout_get_context(layout));
        // Pango may report the identity as a null matrix, so both forms count as unscaled. The
        // scale of 2 offered to followContext before has left no trace.
        EXPECT_TRUE(matrix == nullptr || matrix->xx == 1.0);

        layout = text.layoutFor(doubled, YString::stringWithUTF8String("x").get(), nullptr);
        matrix = pango_context_get_matrix(pango_layout_get_context(layout));
        ASSERT_NE(matrix, nullptr);
        EXPECT_EQ(matrix->xx, 2.0);

        text.followContext(plain);
        // Fetched again after the update, because the matrix belongs to the Pango context, which
        // replaces it when it follows another drawing context; the earlier pointer must not be
        // read any more.
        matrix = pango_context_get_matrix(pango_layout_get_context(layout));
        EXPECT_TRUE(matrix == nullptr || matrix->xx == 1.0);
    }
    cairo_destroy(plain);
    cairo_destroy(doubled);
    cairo_surface_destroy(surface);
}

} // namespace
