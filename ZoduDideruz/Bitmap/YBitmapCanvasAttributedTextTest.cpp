/*
 * Checks that attributed text is split into the right drawing calls, in the right order and at the
 * right positions. A font with fixed metrics makes every width predictable, and a bitmap that is
 * its own drawing interface turns the calls it gets into lines of text. The canvas finds that
 * interface through the bitmap's cast, so no real drawing takes place. The test then compares the
 * whole log with a list worked out by hand.
 */
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"

#include "RizuDuvadudova/YMutableAttributedString.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Bitmap/MBitmapDrawing.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Bitmap/YFont.h"
#include "ZoduDideruz/Bitmap/YTextAttributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A font with fixed metrics (no platform face needed).
class FixedFont : public YFont {
public:
    // Only the monospaced flag differs between the two fonts of the test. The cell width of 6.5 is
    // unlike the logged advance of 4.25, so a position shows which way a run was measured.
    FixedFont(bool monospaced) { setAttributes(0, monospaced, 12), setCell(6.5, 15); }
    YResult initWithName(const YString*, int32_t, bool, float) override { return kYResultOK; }
    YSmartPtr<YString> systemFontName() const override { return nullptr; }
    YSmartPtr<YString> boldSystemFontName() const override { return nullptr; }
    float descent() const override { return 2.4f; }
    float capHeight() const override { return 8.6f; }
};

// A bitmap whose drawing interface writes what it is asked into a log.
class LoggingBitmap : public YBitmapGeneric, public MBitmapDrawing {
    Y_IMPLEMENTS_INTERFACES()
public:
    std::vector<std::string> log;

    // The result is an untyped pointer, so it has to point at the MBitmapDrawing part of the
    // object before its type is lost; the static_cast makes that adjustment. Other names go on to
    // the base class.
    void* cast(YClassName name) const override
    {
        if (name == MBitmapDrawing::kClassName)
            return const_cast<MBitmapDrawing*>(static_cast<const MBitmapDrawing*>(this));
        return YBitmapGeneric::cast(name);
    }
    // Colours are logged as decimal numbers, which the expected lines build from the same
    // constants.
    void setFillColor(const YColor* c) override { log.push_back("fill " + std::to_string(c->value())); }
    void setTextColor(const YColor* c) override { log.push_back("text " + std::to_string(c->value())); }
    void fillRect(YRect r) override
    {
        // std::to_string writes six decimals, hence 10.000000 in the expected text.
        log.push_back("rect " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) +
                      " " + std::to_string(r.height));
    }
    void drawTextAtPoint(const YString* t, const YFont*, double x, double y) override
    {
        log.push_back(std::string("draw ") + t->UTF8String() + " " + std::to_string(x) + " " + std::to_string(y));
    }
    // One advance of 4.25 per character, after emptying the array so that nothing from an earlier
    // run is summed: "abc" measures 12.75. The call itself is not logged.
    void glyphAdvances(const YString* t, const YFont*, YTRawArray<double>& advances) override
    {
        advances.resize(0);
        for (uint64_t i = 0; i < t->length(); ++i)
            advances.append(4.25);
    }
    // The remaining calls do nothing and leave no line, so the log would not reveal them.
    void setStrokeColor(const YColor*) override {}
    void setTextFlag(bool) override {}
    void setLineWidth(float) override {}
    void setLineDash(const float*, int32_t) override {}
    void setTransform(const YGLMatrix4&) override {}
    void drawCircle(double, double, double) override {}
    void fillCircle(double, double, double) override {}
    void strokeCircle(double, double, double) override {}
    void drawLine(double, double, double, double) override {}
    void strokeArc(bool, double, double, double, double, double) override {}
    void drawRect(YRect) override {}
    void strokeRect(YRect) override {}
    void fillRoundedRect(YRect, double) override {}
    void strokeRoundedRect(YRect, double) override {}
    void moveTo(double, double) override {}
    void lineTo(double, double) override {}
    void addCircle(double, double, double) override {}
    void addRect(YRect) override {}
    void addRoundedRect(YRect, double) override {}
    void addArc(bool, double, double, double, double, double) override {}
    void closePath() override {}
    void fillPath() override {}
    void fillPathWithGradient(YPoint, YPoint, const YArray*, const YTRawArray<float>&) override {}
    void strokePath() override {}
    void beginPath() override {}
    void drawText(const YString*, const YFont*, int32_t, int32_t, YRect) override {}
    void drawAttributedTextAtPoint(const YAttributedString*, double, double) override {}
    YSize sizeOfText(const YString*, const YFont*, int32_t, YSize) override { return {}; }
    YRect imageBoundsOfText(const YString*, const YFont*) override { return {}; }
    void glyphMetrics(uint16_t, const YFont*, int32_t*, float*, int32_t*) override {}
};

YSmartPtr<YString> text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// Runs in order: a proportional run with a background, a run without a font (skipped, no
// advance), a monospaced run with its cell width, a run with neither colour (only advances).
TEST(YBitmapCanvasAttributedText, DrawsRunsWithTheirFontsAndColours)
{
    // The canvas is created on the logging bitmap, whose cast supplies the drawing interface.
    YSmartPtr<LoggingBitmap> bitmap = YMake<LoggingBitmap>();
    YSmartPtr<YBitmapCanvas> canvas = YBitmapCanvas::create(bitmap.get());
    YSmartPtr<FixedFont> proportional = YMake<FixedFont>(false);
    YSmartPtr<FixedFont> cells = YMake<FixedFont>(true);
    YSmartPtr<YMutableAttributedString> string = YMake<YMutableAttributedString>(text("abcdefghij").get());
    YSmartPtr<YString> fontKey = text(kYFontAttributeName), fore = text(kYForegroundColorAttributeName),
                       back = text(kYBackgroundColorAttributeName);
    YSmartPtr<YColor> red = YColor::colorWithValue(0xFF0000FF), yellow = YColor::colorWithValue(0xFF00FFFF);
    // The attributes split the ten characters into runs at 0, 3, 5, 7 and 8, with lengths 3, 2, 2,
    // 1 and 2.
    string->addAttribute(fontKey.get(), proportional.get(), 0, 3);
    string->addAttribute(fore.get(), red.get(), 0, 3);
    string->addAttribute(back.get(), yellow.get(), 0, 3);
    // A colour alone does not make a run drawable: "de" leaves no line, and "fg" starts where
    // "abc" ended.
    string->addAttribute(fore.get(), red.get(), 3, 2); // no font
    string->addAttribute(fontKey.get(), cells.get(), 5, 2);
    string->addAttribute(fore.get(), red.get(), 5, 2);
    // With a font but no colour, "h" leaves no line either, yet it moves the pen by 4.25.
    string->addAttribute(fontKey.get(), proportional.get(), 7, 1);
    string->addAttribute(fontKey.get(), cells.get(), 8, 2);
    string->addAttribute(fore.get(), yellow.get(), 8, 2);
    // The pen goes from 10.4 to 23.15 after "abc", 36.15 after "fg" and 40.4 after "h".
    canvas->drawAttributedText(string.get(), 10.4, 30);
    std::vector<std::string> expected{
        "fill " + std::to_string(0xFF00FFFFu),
        // round(10.4), round(30 - ceil(8.6)), ceil(3 x 4.25), round(2 x 2.4 + 8.6)
        "rect 10.000000 21.000000 13.000000 13.000000",
        "text " + std::to_string(0xFF0000FFu),
        "draw abc 10.400000 30.000000",
        "text " + std::to_string(0xFF0000FFu),
        "draw fg 23.150000 30.000000",
        "text " + std::to_string(0xFF00FFFFu),
        "draw ij 40.400000 30.000000", // 23.15 + 2 x 6.5 + 4.25
    };
    // Comparing whole vectors also catches extra, missing or reordered calls.
    EXPECT_EQ(bitmap->log, expected);

    // Without a drawing interface nothing happens.
    YSmartPtr<YBitmapCanvas> plain = YBitmapCanvas::create(YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32).get());
    // The two calls cover the two halves of the opening check: no drawing interface, then no text.
    // They pass by returning normally.
    plain->drawAttributedText(string.get(), 0, 0);
    canvas->drawAttributedText(nullptr, 0, 0);
}

} // namespace
