// Text of the Cairo bitmap: Pango layouts over the bitmap's own Pango context, with hinting off
// and fractional glyph positions, so measured and drawn advances agree at every size.

#include "ZoduDideruz/Drawing/Platform/Linux/YBitmapCairo.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YAttributedString.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Bitmap/YFont.h"
#include "ZoduDideruz/Bitmap/YTextAttributes.h"
#include "ZoduDideruz/Font/Platform/Linux/YFontPango.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Layout widths above this many pixels are unlimited (Pango keeps widths in 22.10 fixed point).
constexpr double kMaxLayoutWidth = 1.0e6;

bool isEmpty(const YString* text)
{
    return !text || text->length() == 0;
}

// Width is in pixels and becomes Pango units, so 60 gives 60 * 1024 = 61440. A zero, negative,
// non-finite or too large width becomes -1, Pango's value for no limit; the upper bound also keeps
// the product within an int.
void configureLineBreaks(PangoLayout* layout, int32_t lineBreakMode, double width)
{
    bool limited = std::isfinite(width) && width > 0 && width < kMaxLayoutWidth;
    int pangoWidth = limited ? static_cast<int>(width * PANGO_SCALE) : -1;
    switch (lineBreakMode) {
    case 0: // clip: lines break only at line ends
        // Returns before the shared call at the end, which would put the width limit back and make
        // the text wrap.
        pango_layout_set_width(layout, -1);
        return;
    case 1:
        pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
        break;
    case 3:
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_START);
        break;
    // An ellipsized paragraph stays on one line, shortened to the width set below; without a width
    // limit nothing is shortened.
    case 4:
    case 6:
    case 7:
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        break;
    case 5:
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
        break;
    default: // 2 and every other number: words, and characters within a word too long for a line
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        break;
    }
    pango_layout_set_width(layout, pangoWidth);
}

// Pango aligns within the layout width, or against the widest line when there is no width. That is
// why drawText places the lines itself in clip mode. Numbers other than 1, 2 and 3 leave the
// alignment as it is.
void configureAlignment(PangoLayout* layout, int32_t alignment)
{
    switch (alignment) {
    case 1:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    case 2:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case 3:
        pango_layout_set_justify(layout, TRUE);
        break;
    default:
        break;
    }
}

// Adding 0.5 rounds to the nearest step: 0.5 becomes 32768, and 1.0 gives 65535.5, which truncates
// to 65535 and does not wrap to 0.
uint16_t channel16(double value)
{
    return static_cast<uint16_t>(std::clamp(value, 0.0, 1.0) * 65535.0 + 0.5);
}

} // namespace

// The text methods get their layout here and then put widths or attributes on it. No caller
// releases it: it belongs to textLayout_.
PangoLayout* YBitmapCairo::layoutFor(const YString* text, const YFont* font)
{
    return textLayout_.layoutFor(cr_, text, font);
}

// Null returns drawing to the default black; text_ keeps its old value but is not read while
// hasTextColor_ is false.
void YBitmapCairo::setTextColor(const YColor* color)
{
    hasTextColor_ = color != nullptr;
    if (!color) return;
    float c[4];
    color->getComponents(c);
    text_ = Rgba{c[0], c[1], c[2], c[3]};
}

// Text drawn before any text colour was set is opaque black.
void YBitmapCairo::setSourceToTextColor() const
{
    if (hasTextColor_)
        cairo_set_source_rgba(cr_, text_.r, text_.g, text_.b, text_.a);
    else
        cairo_set_source_rgba(cr_, 0, 0, 0, 1);
}

// The point is the left end of the first line's baseline, not the top of the text. beginOperation
// is tested last, so a call refused for its arguments has no operation to end.
void YBitmapCairo::drawTextAtPoint(const YString* text, const YFont* font, double x, double y)
{
    if (isEmpty(text) || !std::isfinite(x) || !std::isfinite(y) || !beginOperation()) return;
    cairo_save(cr_);
    bool drawable = true;
    double originX = x, originY = y;
    if (transformed_) {
        // The text matrix of the original: its 2 x 2 part turns the glyphs, its translation adds to
        // the point (downward for a positive y).
        const float* m = transform_.m;
        cairo_matrix_t matrix;
        // The signs of m[1] and m[4] flip because the text matrix has y upward and the surface has
        // y downward. A quarter turn with m[0] = 0, m[1] = 1, m[4] = -1, m[5] = 0 gives xx = 0, yx
        // = -1, xy = 1, yy = 0, so the text runs up the surface.
        cairo_matrix_init(&matrix, m[0], -m[1], -m[4], m[5], x + m[12], y + m[13]);
        cairo_matrix_t inverse = matrix;
        // Tested before use because cairo_transform with a matrix that has no inverse puts the
        // context into an error state, which cairo_restore does not clear. The inversion works on
        // a copy since it overwrites its argument.
        drawable = std::isfinite(matrix.xx) && std::isfinite(matrix.yx) && std::isfinite(matrix.xy) &&
                   std::isfinite(matrix.yy) && std::isfinite(matrix.x0) && std::isfinite(matrix.y0) &&
                   cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS;
        if (drawable) cairo_transform(cr_, &matrix);
        // The point is already in the matrix translation; keeping it here as well would add it
        // twice.
        originX = 0;
        originY = 0;
    }
    if (drawable) {
        PangoLayout* layout = layoutFor(text, font);
        double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
        setSourceToTextColor();
        // Pango draws from the layout's top left corner, so the corner goes one baseline distance
        // above the point: with y = 40 and a baseline 18 below the top, it lies at 22.
        cairo_move_to(cr_, originX, originY - baseline);
        pango_cairo_show_layout(cr_, layout);
        // The path is not part of what cairo_restore brings back, so the current point left by the
        // move is dropped here.
        cairo_new_path(cr_);
    }
    cairo_restore(cr_);
    endOperation();
}

// The rectangle grows downward by the point size and moves one pixel right, then is widened to
// whole pixels; lines are laid out from its top and only whole lines that fit are drawn. The
// transform is not applied.
void YBitmapCairo::drawText(const YString* text, const YFont* font, int32_t alignment, int32_t lineBreakMode,
                            YRect rect)
{
    if (isEmpty(text)) return;
    double pointSize = font ? font->pointSize() : 12.0;
    // For x 0, y 10, width 100, height 4 and a 16 point font, the frame runs from 1 to 101 across
    // and from 10 to 30 down, thus 100 by 20 pixels.
    double left = std::floor(rect.x + 1), top = std::floor(rect.y);
    double right = std::ceil(rect.x + 1 + rect.width), bottom = std::ceil(rect.y + rect.height + pointSize);
    double width = right - left, height = bottom - top;
    // Overflow and NaN in the rectangle end up in width or height, so this one test before
    // beginOperation covers them.
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return;
    if (!beginOperation()) return;
    PangoLayout* layout = layoutFor(text, font);
    configureLineBreaks(layout, lineBreakMode, width);
    configureAlignment(layout, alignment);
    bool clip = lineBreakMode == 0;

    cairo_save(cr_);
    cairo_rectangle(cr_, left, top, width, height);
    cairo_clip(cr_);
    setSourceToTextColor();
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        double lineBottom = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
        // Half a pixel of tolerance absorbs fractional line heights: a frame 20 high takes a line
        // ending at 20.5. If the first line is already too tall, nothing is drawn.
        if (lineBottom > height + 0.5) break; // the frame holds whole lines only
        double lineX = static_cast<double>(logical.x) / PANGO_SCALE;
        if (clip) {
            double lineWidth = static_cast<double>(logical.width) / PANGO_SCALE;
            // A line wider than the frame gets a negative start: 130 in a frame of 100 starts at
            // -30, and the clip then shows its right end.
            if (alignment == 1) lineX = width - lineWidth;
            else if (alignment == 2) lineX = (width - lineWidth) / 2;
            else lineX = 0;
        }
        double baseline = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
        // Line extents and baselines are measured from the layout's top left corner, so the
        // frame's corner is added to both.
        cairo_move_to(cr_, left + lineX, top + baseline);
        pango_cairo_show_layout_line(cr_, pango_layout_iter_get_line_readonly(iter));
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    cairo_new_path(cr_);
    cairo_restore(cr_);
    endOperation();
}

// Turns the runs of the string into Pango attributes over one layout, then draws it with the first
// baseline at y. Text without a font or colour attribute falls back to the layout made with a null
// font and to the current text colour.
void YBitmapCairo::drawAttributedTextAtPoint(const YAttributedString* text, double x, double y)
{
    if (!text || text->length() == 0 || !std::isfinite(x) || !std::isfinite(y) || !beginOperation()) return;
    YSmartPtr<YString> plain = text->string();
    std::vector<int> offsets;
    // Pango counts attribute positions in UTF-8 bytes and the runs count characters, so offsets
    // translates between them: in "éa" the "a" has index 1 but starts at byte 2.
    YBitmapCairoLayout::utf8Of(plain.get(), &offsets);
    PangoLayout* layout = layoutFor(plain.get(), nullptr);

    YSmartPtr<YString> fontKey = YString::stringWithUTF8String(kYFontAttributeName);
    YSmartPtr<YString> foregroundKey = YString::stringWithUTF8String(kYForegroundColorAttributeName);
    YSmartPtr<YString> backgroundKey = YString::stringWithUTF8String(kYBackgroundColorAttributeName);
    YSmartPtr<YArray> attributes = text->attributesArray();
    PangoAttrList* list = pango_attr_list_new();
    const YTRawArray<YRange>& runs = text->runRanges();
    uint64_t length = plain->length();
    auto insert = [&](PangoAttribute* attribute, const YRange& range) {
        // The run length is limited before the addition so that a huge one cannot overflow:
        // location 3 with the largest length in a text of 6 gives 3 + 6 = 9, then 6.
        uint64_t end = std::min<uint64_t>(length, range.location + std::min<uint64_t>(range.length, length));
        attribute->start_index = static_cast<guint>(offsets[std::min<uint64_t>(range.location, length)]);
        attribute->end_index = static_cast<guint>(offsets[end]);
        // The list takes ownership of the attribute, so it is not destroyed here.
        pango_attr_list_insert(list, attribute);
    };
    // Ranges and dictionaries are paired by index, and the loop ends with the shorter of the two.
    for (uint64_t i = 0; attributes && i < runs.count && i < attributes->count(); ++i) {
        const YDictionary* run = YCastPtr<YDictionary>(attributes->objectAtIndex(i));
        if (!run || runs[i].location >= length) continue;
        YSmartPtr<YObject> font = run->objectForKey(fontKey.get());
        if (const YFontPango* pangoFont = YCastPtr<YFontPango>(font.get()))
            if (pangoFont->pangoDescription()) insert(pango_attr_font_desc_new(pangoFont->pangoDescription()), runs[i]);
        YSmartPtr<YObject> foreground = run->objectForKey(foregroundKey.get());
        if (const YColor* color = YCastPtr<YColor>(foreground.get())) {
            float c[4];
            color->getComponents(c);
            // A Pango colour holds no alpha, so opacity goes in as a second attribute over the
            // same range.
            insert(pango_attr_foreground_new(channel16(c[0]), channel16(c[1]), channel16(c[2])), runs[i]);
            insert(pango_attr_foreground_alpha_new(channel16(c[3])), runs[i]);
        }
        YSmartPtr<YObject> background = run->objectForKey(backgroundKey.get());
        if (const YColor* color = YCastPtr<YColor>(background.get())) {
            float c[4];
            color->getComponents(c);
            insert(pango_attr_background_new(channel16(c[0]), channel16(c[1]), channel16(c[2])), runs[i]);
            insert(pango_attr_background_alpha_new(channel16(c[3])), runs[i]);
        }
    }
    pango_layout_set_attributes(layout, list);
    // The layout holds its own reference to the list.
    pango_attr_list_unref(list);

    cairo_save(cr_);
    double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    setSourceToTextColor();
    cairo_move_to(cr_, x, y - baseline);
    pango_cairo_show_layout(cr_, layout);
    cairo_new_path(cr_);
    cairo_restore(cr_);
    // The layout remains with textLayout_ after this call, so the run attributes are taken off
    // rather than left on it.
    pango_layout_set_attributes(layout, nullptr);
    endOperation();
}

// Measuring needs no surface: a bitmap never sized measures as well as a drawn one.
YSize YBitmapCairo::sizeOfText(const YString* text, const YFont* font, int32_t lineBreakMode, YSize constraint)
{
    if (isEmpty(text)) return YSize{};
    PangoLayout* layout = layoutFor(text, font);
    // Clip mode ignores the width here, so a long line is measured in full and cut to the
    // constraint only in the result.
    configureLineBreaks(layout, lineBreakMode, constraint.width);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double width = std::ceil(static_cast<double>(logical.width) / PANGO_SCALE);
    double height = std::ceil(static_cast<double>(logical.height) / PANGO_SCALE);
    // A constraint of 10 by 5 gives exactly that for any larger text, and a negative one gives 0.
    return YSize{std::max(0.0, std::min(constraint.width, width)), std::max(0.0, std::min(constraint.height, height))};
}

// The ink box of the first line relative to its origin on the baseline, with y upward.
YRect YBitmapCairo::imageBoundsOfText(const YString* text, const YFont* font)
{
    if (isEmpty(text)) return YRect{};
    PangoLayout* layout = layoutFor(text, font);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (!line) return YRect{};
    PangoRectangle ink;
    pango_layout_line_get_extents(line, &ink, nullptr);
    double scale = PANGO_SCALE;
    // Pango's ink.y is the top edge, negative above the baseline. A top of -10 with height 14
    // reaches 4 below the baseline, so y becomes -4.
    return YRect{ink.x / scale, -(ink.y + ink.height) / scale, ink.width / scale, ink.height / scale};
}

void YBitmapCairo::glyphAdvances(const YString* text, const YFont* font, YTRawArray<double>& advances)
{
    // Done before the empty check, so empty text also clears what the caller's array held.
    advances.resize(0);
    if (isEmpty(text)) return;
    PangoLayout* layout = layoutFor(text, font);
    PangoAttrList* list = pango_attr_list_new();
    // With ligatures off, "fi" gives two advances instead of one for a joined glyph.
    pango_attr_list_insert(list, pango_attr_font_features_new("liga=0,clig=0,dlig=0,hlig=0"));
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        // A null run marks the end of a line. In a do-while loop, continue goes to the condition,
        // so the iterator still moves on.
        if (!run) continue;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i)
            advances.append(static_cast<double>(run->glyphs->glyphs[i].geometry.width) / PANGO_SCALE);
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    pango_layout_set_attributes(layout, nullptr);
}

// The width is that of the ink, not the advance, so a blank character gives 0. Each output pointer
// may be null; first and second receive 0.
void YBitmapCairo::glyphMetrics(uint16_t character, const YFont* font, int32_t* first, float* width,
                                int32_t* second)
{
    if (first) *first = 0;
    if (second) *second = 0;
    YUniChar unit = character;
    YSmartPtr<YString> text = YString::stringWithCharacters(&unit, 1);
    YRect bounds = imageBoundsOfText(text.get(), font);
    if (width) *width = static_cast<float>(bounds.width);
}
