#pragma once
// The Pango side of a Cairo bitmap's text: the bitmap's own Pango context (made at the first use,
// in the font map of that thread, with hinting off and fractional glyph positions, so measured
// and drawn advances agree at every size), the one layout every text operation reuses, and the
// font description made for a font that is not a Pango one.

#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

class YFont;
class YString;

class YBitmapCairoLayout {
public:
    YBitmapCairoLayout() = default;
    ~YBitmapCairoLayout();
    YBitmapCairoLayout(const YBitmapCairoLayout&) = delete;
    YBitmapCairoLayout& operator=(const YBitmapCairoLayout&) = delete;

    // The layout, reset and holding the text in the font; with a drawing context, the Pango
    // context first takes its target's font options and transform.
    PangoLayout* layoutFor(cairo_t* cr, const YString* text, const YFont* font);
    // A context made before follows a new drawing context; nothing when none was made yet.
    void followContext(cairo_t* cr);

    // UTF-16 to UTF-8; lone surrogates (and U+0000, where Pango would stop) become U+FFFD.
    // offsets (when given) receives the byte offset of every unit position 0..length.
    static std::string utf8Of(const YString* text, std::vector<int>* offsets = nullptr);

private:
    PangoContext* pango_ = nullptr;
    PangoLayout* layout_ = nullptr;
    PangoFontDescription* fallbackFont_ = nullptr;
};
