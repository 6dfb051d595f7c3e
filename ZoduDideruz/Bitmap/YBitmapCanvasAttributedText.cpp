// Attributed text on a canvas: each run drawn through the drawing interface with its own font
// and colours, the runs following each other along the baseline.

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YAttributedString.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Bitmap/MBitmapDrawing.h"
#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Bitmap/YFont.h"
#include "ZoduDideruz/Bitmap/YTextAttributes.h"

#include <algorithm>
#include <cmath>

namespace {

// The run's width and the height of its background box.
void measureRun(MBitmapDrawing* drawing, const YString* text, const YFont* font, double* width, double* height)
{
    // Cells share one width, so no glyph advances are asked for: two characters in cells 6.5 wide
    // give 13.
    if (font->isMonospaced()) {
        *width = static_cast<double>(text->length()) * font->cellWidth();
        *height = font->lineHeight();
        return;
    }
    YTRawArray<double> advances;
    drawing->glyphAdvances(text, font, advances);
    // The height comes from the font alone, whatever the glyphs: a descent of 2.4 and a cap height
    // of 8.6 give round(13.4) = 13.
    double sum = 0;
    for (double advance : advances)
        sum += advance;
    *width = sum;
    *height = std::round(2.0 * font->descent() + font->capHeight());
}

} // namespace

// x serves as the pen: it moves right by the width of every run that has a font, coloured or not,
// while y stays the baseline. The fill and text colours set on the drawing interface are not put
// back afterwards.
void YBitmapCanvas::drawAttributedText(const YAttributedString* text, double x, double y)
{
    if (!drawing_ || !text) return;
    YSmartPtr<YString> plain = text->string();
    YSmartPtr<YArray> attributes = text->attributesArray();
    if (!plain || !attributes) return;
    YSmartPtr<YString> fontKey = YString::stringWithUTF8String(kYFontAttributeName);
    YSmartPtr<YString> foregroundKey = YString::stringWithUTF8String(kYForegroundColorAttributeName);
    YSmartPtr<YString> backgroundKey = YString::stringWithUTF8String(kYBackgroundColorAttributeName);
    const YTRawArray<YRange>& runs = text->runRanges();
    uint64_t length = plain->length();
    // Ranges and attribute dictionaries are paired by index, so the loop ends with the shorter of
    // the two.
    for (uint64_t i = 0; i < runs.count && i < attributes->count(); ++i) {
        const YDictionary* run = YCastPtr<YDictionary>(attributes->objectAtIndex(i));
        YRange range = runs[i];
        // The start must be checked before the subtraction below, which is unsigned and would wrap
        // for a start past the end.
        if (!run || range.location >= length) continue;
        // A run at 8 with length 5 in a text of 10 characters is cut to 2.
        range.length = std::min(range.length, length - range.location);
        YSmartPtr<YObject> fontObject = run->objectForKey(fontKey.get());
        const YFont* font = YCastPtr<YFont>(fontObject.get());
        if (!font) continue; // no font: skipped, and the position stays
        YSmartPtr<YObject> foregroundObject = run->objectForKey(foregroundKey.get());
        YSmartPtr<YObject> backgroundObject = run->objectForKey(backgroundKey.get());
        const YColor* foreground = YCastPtr<YColor>(foregroundObject.get());
        const YColor* background = YCastPtr<YColor>(backgroundObject.get());
        YSmartPtr<YString> part = plain->substringWithRange(range);

        double top = std::ceil(font->capHeight());
        double width = 0, height = 0;
        measureRun(drawing_, part.get(), font, &width, &height);
        // The box goes down before the glyphs, which would otherwise be painted over.
        if (background) {
            drawing_->setFillColor(background);
            drawing_->fillRect(YRect{std::round(x), std::round(y - top), std::ceil(width), std::round(height)});
        }
        if (foreground) {
            drawing_->setTextColor(foreground);
            drawing_->drawTextAtPoint(part.get(), font, x, y);
        }
        // The unrounded width is added, so fractions carry over to the next run: 10.4 + 12.75 =
        // 23.15.
        x += width;
    }
}
