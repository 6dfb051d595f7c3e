// The Pango context, layout and fallback font of one Cairo bitmap, and the UTF-8 its text is laid
// out in.

#include "ZoduDideruz/Drawing/Platform/Linux/YBitmapCairoLayout.h"

#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Bitmap/YFont.h"
#include "ZoduDideruz/Font/Platform/Linux/YFontPango.h"

#include <cairo.h>
#include <pango/pangocairo.h>

YBitmapCairoLayout::~YBitmapCairoLayout()
{
    if (layout_) g_object_unref(layout_);
    if (pango_) g_object_unref(pango_);
    if (fallbackFont_) pango_font_description_free(fallbackFont_);
}

void YBitmapCairoLayout::followContext(cairo_t* cr)
{
    if (pango_) pango_cairo_update_context(cr, pango_);
}

// The text is walked one UTF-16 unit at a time, with a valid pair taken as one code point, and
// each code point is then written in one to four bytes. Null text gives an empty string.
std::string YBitmapCairoLayout::utf8Of(const YString* text, std::vector<int>* offsets)
{
    std::string out;
    uint64_t length = text ? text->length() : 0;
    // One entry more than there are units, so the end of a range that reaches the end of the text
    // can be looked up too. assign also drops whatever the caller's vector held; null text leaves
    // the single entry 0.
    if (offsets) offsets->assign(length + 1, 0);
    for (uint64_t i = 0; i < length; ++i) {
        if (offsets) (*offsets)[i] = static_cast<int>(out.size());
        uint32_t c = text->characterAtIndex(i);
        // The bound check keeps a high surrogate in last place from reading past the text. Worked
        // example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below as F0
        // 9F 98 80.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) {
            uint32_t low = text->characterAtIndex(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
                // Nothing has been appended for the pair yet, so its second unit gets the same
                // offset as its first.
                if (offsets) (*offsets)[i] = static_cast<int>(out.size());
            }
        }
        // A combined pair is at least 0x10000 by now, so just unpaired surrogates match; encoded
        // as they are, they would make invalid UTF-8.
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
        if (c == 0) c = 0xFFFD; // Pango stops at a zero byte
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // U+00E9, for example: 0xC0 | 3 is C3 and 0x80 | 0x29 is A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    if (offsets) (*offsets)[length] = static_cast<int>(out.size());
    return out;
}

// The returned layout stays owned by this object and is the same one on each call, so a caller
// sets width, wrapping or attributes after this call and is done with them before the next.
PangoLayout* YBitmapCairoLayout::layoutFor(cairo_t* cr, const YString* text, const YFont* font)
{
    // pango_ and layout_ are made together, so this one check covers both.
    if (!pango_) {
        pango_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(pango_, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(pango_, FALSE);
        layout_ = pango_layout_new(pango_);
    }
    if (cr) pango_cairo_update_context(cr, pango_);
    // Must follow the context update: the layout caches its lines and would otherwise keep those
    // measured under the former options or transform.
    pango_layout_context_changed(layout_);
    pango_layout_set_attributes(layout_, nullptr);
    pango_layout_set_width(layout_, -1);
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD);
    pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
    pango_layout_set_justify(layout_, FALSE);

    const YFontPango* pangoFont = YCastPtr<YFontPango>(font);
    if (pangoFont && pangoFont->pangoDescription()) {
        pango_layout_set_font_description(layout_, pangoFont->pangoDescription());
    } else {
        // Another font implementation, or none: its name and size, else the system font's.
        if (fallbackFont_) pango_font_description_free(fallbackFont_);
        // The layout copies a description it is given, so the previous one could be freed while
        // the layout was still set to it.
        fallbackFont_ = pango_font_description_new();
        YSmartPtr<YString> name = font ? font->fontName() : nullptr;
        std::string family = name ? utf8Of(name.get()) : std::string("Helvetica");
        float size = font ? font->pointSize() : 12.0f;
        pango_font_description_set_family(fallbackFont_, family.c_str());
        // An absolute size is in device units and does not depend on the font map's resolution: 30
        // becomes 30 * 1024 = 30720. Zero, negative, NaN and sizes from 10000 up fail the test and
        // become 12.
        pango_font_description_set_absolute_size(fallbackFont_,
                                                 (size > 0 && size < 10000 ? size : 12.0) * PANGO_SCALE);
        pango_layout_set_font_description(layout_, fallbackFont_);
    }
    std::string utf8 = utf8Of(text);
    pango_layout_set_text(layout_, utf8.data(), static_cast<int>(utf8.size()));
    return layout_;
}
