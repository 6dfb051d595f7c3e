/*
 * Draws short strings into small in-memory bitmaps and checks the painted pixels, or checks
 * measured numbers directly. Expected values come mostly from the font's own metrics, with
 * tolerances for glyph shapes and edge smoothing. The alpha thresholds passed to paintedBox keep
 * faint edge pixels out of the boxes. Some tests also write their picture to disk, but no check
 * depends on that file.
 */
#include "ZoduDideruz/Drawing/Platform/Linux/YBitmapCairo.h"

#include "RizuDuvadudova/YMutableAttributedString.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Bitmap/YFont.h"
#include "ZoduDideruz/Bitmap/YTextAttributes.h"
#include "ZoduDideruz/Drawing/Platform/Linux/YBitmapCairoTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace drawingtest;

namespace {

// The result is often a temporary, which lives until the end of the full statement; its get()
// pointer is good for that call but must not be stored.
YSmartPtr<YString> text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// EXPECT_TRUE records a missing font but does not stop the test, so the null pointer still reaches
// the caller.
YSmartPtr<YFont> helvetica(float size = 20)
{
    YSmartPtr<YFont> font = YFont::fontWithName(text("Helvetica").get(), size);
    EXPECT_TRUE(font);
    return font;
}

TEST(YBitmapCairoText, DrawTextAtPointSitsOnTheBaselineInBlackByDefault)
{
    YSmartPtr<YFont> font = helvetica();
    YSmartPtr<YBitmapCairo> bitmap = makeBitmap(120, 60);
    bitmap->drawTextAtPoint(text("HH").get(), font.get(), 10, 40); // no text colour set
    writePicture(bitmap.get(), "baseline");
    Box box = paintedBox(bitmap.get(), 100);
    ASSERT_FALSE(box.empty());
    // The baseline at y = 40 is the edge between rows 39 and 40, so letters standing on it end in
    // row 39.
    EXPECT_EQ(box.bottom, 39); // the last row above the baseline
    EXPECT_NEAR(40 - box.top, font->capHeight(), 1.0);
    // Accepts a left edge from 10 to 13.
    EXPECT_NEAR(box.left, 10 + 1.5, 1.5); // the side bearing of H
    int solid = 0;
    for (int64_t x = box.left; x <= box.right; ++x) {
        // Row 30 is ten rows above the baseline and so crosses the capitals. Partly covered pixels
        // must be black too; only their alpha may differ.
        Pixel ink = pixelAt(bitmap.get(), x, 30);
        EXPECT_EQ(ink.r, 0);
        solid += ink.a == 255;
    }
    EXPECT_GT(solid, 2);

    YSmartPtr<YBitmapCairo> descending = makeBitmap(120, 60);
    descending->setTextColor(rgba(255, 0, 0).get());
    descending->drawTextAtPoint(text("gy").get(), font.get(), 10, 40);
    Box below = paintedBox(descending.get(), 100);
    EXPECT_GT(below.bottom, 40);
    // One extra pixel allows for a descender that ends partway through a row.
    EXPECT_LE(below.bottom, 40 + font->descent() + 1);
    EXPECT_EQ(pixelAt(descending.get(), below.left + 2, below.bottom - 1).g, 0);

    YSmartPtr<YBitmapCairo> empty = makeBitmap(20, 20);
    empty->drawTextAtPoint(text("").get(), font.get(), 5, 5);
    empty->drawTextAtPoint(nullptr, font.get(), 5, 5);
    EXPECT_TRUE(paintedBox(empty.get()).empty());
}

TEST(YBitmapCairoText, DrawTextAtPointFollowsTheTextMatrix)
{
    YSmartPtr<YFont> font = helvetica();
    YSmartPtr<YBitmapCairo> plain = makeBitmap(120, 80);
    plain->drawTextAtPoint(text("H").get(), font.get(), 10, 40);
    YSmartPtr<YBitmapCairo> moved = makeBitmap(120, 80);
    YGLMatrix4 matrix;
    matrix.m[12] = 20;
    matrix.m[13] = 10; // the text matrix moves the text down for a positive y
    moved->setTransform(matrix);
    moved->drawTextAtPoint(text("H").get(), font.get(), 10, 40);
    Box a = paintedBox(plain.get(), 100), b = paintedBox(moved.get(), 100);
    // The shift is a whole number of pixels, so both pictures are smoothed alike and the boxes can
    // be compared exactly.
    EXPECT_EQ(b.left - a.left, 20);
    EXPECT_EQ(b.top - a.top, 10);
    YGLMatrix4 broken;
    // One NaN entry makes the matrix unusable, and the call must then paint nothing rather than
    // draw without the matrix.
    broken.m[5] = NAN;
    YSmartPtr<YBitmapCairo> none = makeBitmap(120, 80);
    none->setTransform(broken);
    none->drawTextAtPoint(text("H").get(), font.get(), 10, 40);
    EXPECT_TRUE(paintedBox(none.get()).empty());
}

TEST(YBitmapCairoText, DrawTextAlignsInTheGrownRectangle)
{
    YSmartPtr<YFont> font = helvetica(16);
    struct Case {
        int32_t alignment;
        // Read only for alignment 2; -1 fills the other cases. The frame runs from 1 to 101, which
        // puts the centre at 51.
        double expectedCentre;
    } cases[] = {{0, -1}, {1, -1}, {2, 51}, {7, -1}};
    Box left, right;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        YSmartPtr<YBitmapCairo> bitmap = makeBitmap(140, 60);
        // The rectangle is only 4 high, less than a line of 16 point text, so the text shows at
        // all only because the height grows by the point size.
        bitmap->drawText(text("Hi").get(), font.get(), c.alignment, 0, YRect{0, 10, 100, 4});
        Box box = paintedBox(bitmap.get(), 100);
        ASSERT_FALSE(box.empty());
        EXPECT_GE(box.top, 10); // laid out from the rectangle's top
        EXPECT_LE(box.bottom, 10 + 4 + 16);
        // 7 stands for the numbers without a meaning of their own, which must behave like 0.
        if (c.alignment == 0 || c.alignment == 7) {
            EXPECT_NEAR(box.left, 1 + 1.5, 1.5);
            left = box;
        }
        if (c.alignment == 1) {
            // The frame ends at 101, so 100 is its last pixel column.
            EXPECT_NEAR(box.right, 100, 2.5);
            right = box;
        }
        if (c.alignment == 2) {
            EXPECT_NEAR((box.left + box.right) / 2.0, c.expectedCentre, 2.5);
        }
    }
    // Moving the text to the other side must not change its painted width, which also shows that
    // neither end was cut off.
    EXPECT_NEAR(right.right - right.left, left.right - left.left, 1);
}

// Wrapping makes more lines in a narrow rectangle; clipping keeps one; truncation keeps one line
// inside the rectangle.
TEST(YBitmapCairoText, LineBreakModesWrapClipAndTruncate)
{
    YSmartPtr<YFont> font = helvetica(12);
    YSmartPtr<YString> words = text("alpha beta gamma delta epsilon");
    auto draw = [&](int32_t mode) {
        YSmartPtr<YBitmapCairo> bitmap = makeBitmap(200, 120);
        // The frame becomes 1 to 61 across and 102 high, room for several 12 point lines but too
        // narrow for the whole phrase on one.
        bitmap->drawText(words.get(), font.get(), 0, mode, YRect{0, 0, 60, 90});
        writePicture(bitmap.get(), "break-mode-" + std::to_string(mode));
        return paintedBox(bitmap.get(), 60);
    };
    Box clip = draw(0), chars = draw(1), wordsBox = draw(2), head = draw(3), tail = draw(4), middle = draw(5);
    double line = font->ascent() + font->descent();
    EXPECT_LT(clip.bottom - clip.top, line + 1);
    EXPECT_LE(clip.right, 61); // clipped to the rectangle
    // More than two line heights of ink needs at least three lines.
    EXPECT_GT(wordsBox.bottom - wordsBox.top, 2 * line);
    EXPECT_GT(chars.bottom - chars.top, 2 * line);
    for (const Box& truncated : {head, tail, middle}) {
        EXPECT_LT(truncated.bottom - truncated.top, line + 1);
        EXPECT_LE(truncated.right, 61);
    }
    // Unknown numbers wrap by words.
    Box other = draw(42);
    EXPECT_EQ(other.bottom, wordsBox.bottom);
}

TEST(YBitmapCairoText, SizeOfTextRoundsUpAndClampsAlsoWithoutASize)
{
    YSmartPtr<YFont> font = helvetica(14);
    YSmartPtr<YBitmapCairo> unsized = YMake<YBitmapCairo>();
    unsized->setPixelFormat(kYBitmapFormatBGRA32);
    // This width equals the layout limit and is not below it, so it counts as unlimited.
    YSize big{1000000, 1000000};
    EXPECT_EQ(unsized->sizeOfText(text("").get(), font.get(), 0, big), (YSize{0, 0}));
    EXPECT_EQ(unsized->sizeOfText(nullptr, font.get(), 0, big), (YSize{0, 0}));

    YSmartPtr<YString> label = text("Connect to the remote desktop");
    YSize size = unsized->sizeOfText(label.get(), font.get(), 0, big);
    EXPECT_FALSE(unsized->hasContext()); // measuring sized nothing
    YTRawArray<double> advances;
    unsized->glyphAdvances(label.get(), font.get(), advances);
    double sum = 0;
    for (double a : advances)
        sum += a;
    // A number equal to its own ceiling is whole.
    EXPECT_EQ(size.width, std::ceil(size.width));
    // The advances are summed without ligatures and the size is measured with the font's defaults,
    // hence the tolerance of one pixel.
    EXPECT_NEAR(size.width, std::ceil(sum), 1.0);
    EXPECT_NEAR(size.height, std::ceil(font->ascent() + font->descent()), 2.0);

    EXPECT_EQ(unsized->sizeOfText(label.get(), font.get(), 0, YSize{10, 5}), (YSize{10, 5}));
    YSize wrapped = unsized->sizeOfText(label.get(), font.get(), 2, YSize{80, 1000});
    EXPECT_LE(wrapped.width, 80);
    EXPECT_GT(wrapped.height, 2 * size.height);
    // Mode 4 shortens instead of wrapping, so the height must stay that of the single line
    // measured above.
    YSize truncated = unsized->sizeOfText(label.get(), font.get(), 4, YSize{80, 1000});
    EXPECT_LE(truncated.width, 80);
    EXPECT_EQ(truncated.height, size.height);
    // The same on a drawn bitmap.
    YSmartPtr<YBitmapCairo> drawn = makeBitmap(16, 16);
    EXPECT_EQ(drawn->sizeOfText(label.get(), font.get(), 0, big), size);
}

TEST(YBitmapCairoText, GlyphAdvancesAndImageBounds)
{
    YSmartPtr<YFont> font = helvetica(20);
    YSmartPtr<YBitmapCairo> bitmap = makeBitmap(4, 4);
    YTRawArray<double> advances;
    // A leftover entry that the call has to remove; otherwise the count below would be 6.
    advances.append(99);
    bitmap->glyphAdvances(text("iiWfi").get(), font.get(), advances);
    ASSERT_EQ(advances.count, 5u); // emptied first, one per glyph, no "fi" ligature
    EXPECT_EQ(advances[0], advances[1]);
    EXPECT_GT(advances[2], 2 * advances[0]);
    // Liberation Sans: "W" advances 1933 of 2048 units.
    EXPECT_NEAR(advances[2], 1933.0 * 20 / 2048, 0.01);

    YRect h = bitmap->imageBoundsOfText(text("H").get(), font.get());
    EXPECT_NEAR(h.y, 0, 0.5); // sits on the baseline, y upward
    EXPECT_NEAR(h.y + h.height, font->capHeight(), 0.5);
    EXPECT_GT(h.x, 0);
    YRect g = bitmap->imageBoundsOfText(text("g").get(), font.get());
    // With y upward, a descender gives a negative y.
    EXPECT_LT(g.y, -2);
    EXPECT_EQ(bitmap->imageBoundsOfText(text("").get(), font.get()).width, 0);

    // The starting 7s prove that both outputs are written.
    int32_t first = 7, second = 7;
    float width = 0;
    bitmap->glyphMetrics('H', font.get(), &first, &width, &second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_FLOAT_EQ(width, static_cast<float>(h.width));
}

TEST(YBitmapCairoText, AttributedTextDrawsRunsWithTheirFontsAndColours)
{
    YSmartPtr<YFont> regular = helvetica(20);
    YSmartPtr<YFont> bold = YFont::fontWithName(text("Helvetica").get(), kYFontStyleBold, false, 20);
    YSmartPtr<YMutableAttributedString> string = YMake<YMutableAttributedString>(text("HHHHHH").get());
    YSmartPtr<YString> fontKey = text(kYFontAttributeName);
    YSmartPtr<YString> foregroundKey = text(kYForegroundColorAttributeName);
    YSmartPtr<YString> backgroundKey = text(kYBackgroundColorAttributeName);
    // Two runs of three letters meet at index 3, so an error in converting ranges would shift the
    // colour border.
    string->addAttribute(fontKey.get(), regular.get(), 0, 3);
    string->addAttribute(foregroundKey.get(), rgba(255, 0, 0).get(), 0, 3);
    string->addAttribute(fontKey.get(), bold.get(), 3, 3);
    string->addAttribute(foregroundKey.get(), rgba(0, 0, 255).get(), 3, 3);
    string->addAttribute(backgroundKey.get(), rgba(255, 255, 0).get(), 3, 3);
    YSmartPtr<YBitmapCairo> bitmap = makeBitmap(200, 50);
    bitmap->drawAttributedTextAtPoint(string.get(), 5, 35);
    writePicture(bitmap.get(), "attributed");
    int red = 0, blue = 0, yellow = 0;
    int64_t lastRed = 0, firstBlue = 1 << 30;
    for (int64_t y = 0; y < 50; ++y)
        for (int64_t x = 0; x < 200; ++x) {
            Pixel p = pixelAt(bitmap.get(), x, y);
            // Exact colours at full alpha leave out the blended pixels at glyph edges, where two
            // colours mix.
            if (p.a == 255 && p.r == 255 && p.g == 0 && p.b == 0) ++red, lastRed = std::max(lastRed, x);
            if (p.a == 255 && p.b == 255 && p.r == 0 && p.g == 0) ++blue, firstBlue = std::min(firstBlue, x);
            if (p.a == 255 && p.r == 255 && p.g == 255 && p.b == 0) ++yellow;
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(blue, 50);
    EXPECT_GT(yellow, 50);
    // The counts above have already shown that both colours occur, so the starting values 0 and 1
    // << 30 cannot satisfy this by themselves.
    EXPECT_LT(lastRed, firstBlue); // the runs in order along the line
}

} // namespace
