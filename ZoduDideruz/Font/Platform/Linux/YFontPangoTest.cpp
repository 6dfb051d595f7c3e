/*
 * Checks the Pango font through the YFont makers, against two independent sources: the file that
 * the fc-match tool picks, and known design values of the expected faces scaled by hand. The exact
 * metrics therefore hold only where Helvetica resolves to Liberation Sans and DejaVu Sans Mono is
 * installed. Further tests cover deriving a font at a new size, equality and hashing, and the
 * input that must give no font.
 */
#include "ZoduDideruz/Font/Platform/Linux/YFontPango.h"

#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

YSmartPtr<YString> text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// What fontconfig's own tool picks for a pattern: the face file.
std::string fcMatchFile(const std::string& pattern)
{
    // The single quotes keep the shell from touching the pattern, so a pattern must not contain
    // one itself. The format has no newline, which lets the output be compared with a path as it
    // is.
    std::string command = "fc-match -f '%{file}' '" + pattern + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // An empty answer makes the caller's comparison fail, as a font that was set up has a file
    // path.
    if (!pipe) return {};
    std::string out;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Reaches the members that YFont lacks. The pointer is borrowed and valid only while the caller's
// smart pointer holds the font.
YFontPango* pango(const YSmartPtr<YFont>& font)
{
    return YCastPtr<YFontPango>(font.get());
}

TEST(YFontPango, NameAndStyleResolveLikeFcMatch)
{
    HALVANE_REQUIRE_TOOL("fc-match");
    struct Case {
        int32_t style;
        const char* pattern;
    } cases[] = {{kYFontStyleRegular, "Helvetica"},
                 {kYFontStyleBold, "Helvetica:bold"},
                 {kYFontStyleItalic, "Helvetica:italic"},
                 {kYFontStyleBoldItalic, "Helvetica:bold:italic"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        YSmartPtr<YFont> font = YFont::fontWithName(text("Helvetica").get(), c.style, false, 12);
        ASSERT_TRUE(font);
        ASSERT_TRUE(pango(font));
        EXPECT_EQ(pango(font)->fontFile(), fcMatchFile(c.pattern));
        // The font reports the name it was asked for, even though the matched family may be a
        // substitute.
        EXPECT_TRUE(font->fontName()->isEqualToString(text("Helvetica").get()));
        EXPECT_EQ(font->style(), c.style);
        EXPECT_NE(pango(font)->pangoDescription(), nullptr);
    }
    // The system font is Helvetica's substitute too, bold for the bold maker.
    YSmartPtr<YFont> system = YFont::systemFontOfSize(13);
    YSmartPtr<YFont> bold = YFont::boldSystemFontOfSize(13);
    ASSERT_TRUE(system && bold);
    EXPECT_EQ(pango(system)->fontFile(), fcMatchFile("Helvetica"));
    EXPECT_EQ(pango(bold)->fontFile(), fcMatchFile("Helvetica:bold"));
    EXPECT_EQ(bold->style(), kYFontStyleBold);
}

// At size 12 the expected values are about 10.86 for the ascent, 2.54 for the descent, 8.26 for
// the cap height, 6.34 for the x height and 0.39 for the leading. None is rounded, so doubling the
// size doubles them within the tolerance.
TEST(YFontPango, MetricsComeFromTheFaceAndScaleWithTheSize)
{
    YSmartPtr<YFont> small = YFont::fontWithName(text("Helvetica").get(), 12);
    YSmartPtr<YFont> large = YFont::fontWithName(text("Helvetica").get(), 24);
    ASSERT_TRUE(small && large);
    EXPECT_GT(small->ascent(), small->capHeight());
    EXPECT_GT(small->capHeight(), small->xHeight());
    EXPECT_GT(small->xHeight(), 0);
    EXPECT_GT(small->descent(), 0);
    EXPECT_GE(small->leading(), 0);
    // Liberation Sans: 2048 units an em, hhea ascender 1854 and descender -434, OS/2 cap height
    // 1409 and x height 1082, line gap 67.
    EXPECT_NEAR(small->ascent(), 1854.0 * 12 / 2048, 1e-4);
    EXPECT_NEAR(small->descent(), 434.0 * 12 / 2048, 1e-4);
    EXPECT_NEAR(small->capHeight(), 1409.0 * 12 / 2048, 1e-4);
    EXPECT_NEAR(small->xHeight(), 1082.0 * 12 / 2048, 1e-4);
    EXPECT_NEAR(small->leading(), 67.0 * 12 / 2048, 1e-4);
    EXPECT_NEAR(large->ascent(), 2 * small->ascent(), 1e-4);
    EXPECT_NEAR(large->capHeight(), 2 * small->capHeight(), 1e-4);
    // Cell sizes are measured only when asked for.
    EXPECT_FALSE(small->isMonospaced());
    EXPECT_EQ(small->cellWidth(), 0);
    EXPECT_EQ(small->lineHeight(), 0);
}

// The width stays fractional, 1233 * 12 / 2048 = 7.22, while the height is a whole number. The
// height can be compared exactly because the test repeats the same float sum and rounding.
TEST(YFontPango, MonospacedFontMeasuresItsCell)
{
    YSmartPtr<YFont> mono = YFont::fontWithName(text("DejaVu Sans Mono").get(), kYFontStyleRegular, true, 12);
    ASSERT_TRUE(mono);
    EXPECT_TRUE(mono->isMonospaced());
    // DejaVu Sans Mono: every advance is 1233 of 2048 units.
    EXPECT_NEAR(mono->cellWidth(), 1233.0 * 12 / 2048, 1e-4);
    EXPECT_EQ(mono->lineHeight(), std::round(mono->ascent() + mono->descent() + 1.0f));
}

TEST(YFontPango, FontWithFontKeepsNameStyleAndCellAtANewSize)
{
    YSmartPtr<YFont> bold = YFont::fontWithName(text("Helvetica").get(), kYFontStyleBold, false, 12);
    // Only the size is passed; name, style and the monospaced flag have to come from the source
    // font.
    YSmartPtr<YFont> larger = YFont::fontWithFont(bold.get(), 18);
    ASSERT_TRUE(larger);
    EXPECT_TRUE(larger->fontName()->isEqualToString(text("Helvetica").get()));
    EXPECT_EQ(larger->style(), kYFontStyleBold);
    EXPECT_FALSE(larger->isMonospaced());
    EXPECT_EQ(larger->pointSize(), 18.0f);
    EXPECT_EQ(pango(larger)->fontFile(), pango(bold)->fontFile());

    YSmartPtr<YFont> mono = YFont::fontWithName(text("DejaVu Sans Mono").get(), kYFontStyleItalic, true, 10);
    YSmartPtr<YFont> monoLarger = YFont::fontWithFont(mono.get(), 20);
    ASSERT_TRUE(monoLarger);
    EXPECT_TRUE(monoLarger->isMonospaced());
    EXPECT_EQ(monoLarger->style(), kYFontStyleItalic);
    // The cell width doubles because it is never rounded; the rounded line height need not, so it
    // is not compared.
    EXPECT_NEAR(monoLarger->cellWidth(), 2 * mono->cellWidth(), 1e-4);
    EXPECT_FALSE(YFont::fontWithFont(nullptr, 12));
}

// Equality and hash agree: style and the monospaced flag count, so a cache keyed by fonts never
// hands out a regular face for a bold request.
TEST(YFontPango, EqualityAndHashCoverNameSizeStyleAndCell)
{
    YSmartPtr<YString> name = text("Helvetica");
    YSmartPtr<YFont> regular = YFont::fontWithName(name.get(), kYFontStyleRegular, false, 12);
    // Made from a separate string object, so equality has to rest on the content of the name.
    YSmartPtr<YFont> again = YFont::fontWithName(text("Helvetica").get(), kYFontStyleRegular, false, 12);
    YSmartPtr<YFont> bold = YFont::fontWithName(name.get(), kYFontStyleBold, false, 12);
    YSmartPtr<YFont> mono = YFont::fontWithName(name.get(), kYFontStyleRegular, true, 12);
    YSmartPtr<YFont> larger = YFont::fontWithName(name.get(), kYFontStyleRegular, false, 13);
    ASSERT_TRUE(regular && again && bold && mono && larger);
    EXPECT_TRUE(regular->isEqual(again.get()));
    EXPECT_EQ(regular->hash(), again->hash());
    // Each of these differs from the regular font in a single attribute: style, monospaced flag or
    // size.
    for (YFont* other : {bold.get(), mono.get(), larger.get()}) {
        EXPECT_FALSE(regular->isEqual(other));
        EXPECT_NE(regular->hash(), other->hash());
    }
    // A comparison with an object that is no font gives false.
    EXPECT_FALSE(regular->isEqual(name.get()));
}

TEST(YFontPango, BadNamesAndSizesGiveNoFont)
{
    EXPECT_FALSE(YFont::fontWithName(nullptr, 12));
    EXPECT_FALSE(YFont::fontWithName(text("").get(), 12));
    // Zero, the negative size and NaN fail the test for a positive size; infinity and 1e9 exceed
    // the limit of 10000.
    for (float size : {0.0f, -3.0f, NAN, INFINITY, 1e9f})
        EXPECT_FALSE(YFont::fontWithName(text("Helvetica").get(), size)) << size;
    // An unknown family still resolves, to fontconfig's fallback face.
    YSmartPtr<YFont> fallback = YFont::fontWithName(text("No Such Family Anywhere").get(), 12);
    ASSERT_TRUE(fallback);
    EXPECT_FALSE(pango(fallback)->fontFile().empty());
    // The arguments are valid, so the failure comes from the font being set up already; a second
    // call cannot change a font in use.
    EXPECT_EQ(fallback->initWithName(text("Helvetica").get(), 0, false, 12), kYResultFail);
}

} // namespace
