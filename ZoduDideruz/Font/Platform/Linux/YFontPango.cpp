/*
 * Resolves a requested font name and style to a face file through fontconfig, then measures that
 * face with FreeType and builds a Pango description of the matched family. initWithName drives it
 * in a fixed order: it stores the attributes, calls matchFace, which fills family_ and file_, and
 * then readMetrics, which opens file_. The description is created last, so a non-null description_
 * marks a finished set-up. FontConfig patterns and FreeType handles live only within the method
 * that opens them.
 */
#include "ZoduDideruz/Font/Platform/Linux/YFontPango.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <pango/pango.h>

#include <cmath>

const YClassName YFontPango::kClassName = "YFontPango";

namespace {

// Sizes beyond this are refused: no face is meant to be drawn larger, and Pango's fixed-point
// sizes would overflow well before.
constexpr float kMaxPointSize = 10000.0f;

bool isBold(int32_t style)
{
    return style == kYFontStyleBold || style == kYFontStyleBoldItalic;
}

bool isItalic(int32_t style)
{
    return style == kYFontStyleItalic || style == kYFontStyleBoldItalic;
}

// A glyph's outline height above the baseline in font units, 0 when the face has no such glyph.
FT_Pos glyphTop(FT_Face face, FT_ULong character)
{
    if (FT_Load_Char(face, character, FT_LOAD_NO_SCALE) != 0) return 0;
    FT_Glyph_Metrics& metrics = face->glyph->metrics;
    return metrics.horiBearingY;
}

} // namespace

void YFontPango::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YFont::kClassName, create, 1);
}

// Gives a font that is not set up yet: its metrics are 0 and its description null until
// initWithName succeeds.
YObject* YFontPango::create()
{
    return new YFontPango();
}

YFontPango::~YFontPango()
{
    // Null when set-up never ran or failed.
    if (description_) pango_font_description_free(description_);
}

void* YFontPango::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YFont::cast(name);
}

YSmartPtr<YString> YFontPango::systemFontName() const
{
    return YString::stringWithUTF8String("Helvetica");
}

YSmartPtr<YString> YFontPango::boldSystemFontName() const
{
    // The same family as the regular system font; boldness comes from the style passed to
    // initWithName, not from the name.
    return YString::stringWithUTF8String("Helvetica");
}

YResult YFontPango::initWithName(const YString* name, int32_t style, bool monospaced, float pointSize)
{
    // Only success sets description_, so a failed attempt does not block a later one.
    if (description_) return kYResultFail; // set up once
    const char* utf8 = name ? name->UTF8String() : nullptr;
    if (!utf8 || !*utf8) return kYResultInvalidArguments;
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes;
    // infinity fails the upper bound.
    if (!(pointSize > 0) || pointSize > kMaxPointSize) return kYResultInvalidArguments;
    setFontName(name);
    // Must precede the next two steps, since matchFace and readMetrics both read the size back
    // through pointSize().
    setAttributes(style, monospaced, pointSize);

    int faceIndex = 0;
    YResult result = matchFace(utf8, style, &faceIndex);
    if (result != kYResultOK) return result;
    result = readMetrics(faceIndex, monospaced);
    if (result != kYResultOK) return result;

    description_ = pango_font_description_new();
    // Uses the matched family, not the requested name, so that Pango draws with the family that
    // was measured.
    pango_font_description_set_family(description_, family_.c_str());
    pango_font_description_set_weight(description_, isBold(style) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description_, isItalic(style) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is in device units, not points, so no screen resolution enters: 12 becomes
    // 12 * 1024 = 12288 Pango units.
    pango_font_description_set_absolute_size(description_, static_cast<double>(pointSize) * PANGO_SCALE);
    return kYResultOK;
}

// Resolves the name with the style's weight and slant through fontconfig's substitution rules.
YResult YFontPango::matchFace(const char* name, int32_t style, int* faceIndex)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return kYResultFail;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    FcPatternAddInteger(pattern, FC_WEIGHT, isBold(style) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, isItalic(style) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pointSize());
    // FcFontMatch expects both substitutions to have been applied: first the configuration's
    // aliases, then defaults for whatever the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult matched = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &matched);
    FcPatternDestroy(pattern);
    if (!font) {
        YLog("YFont", this, kYLogLevelDebug, "no face for %s", name);
        return kYResultNotFound;
    }
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    bool complete = FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch &&
                    FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    if (complete) {
        // Copied here because both strings belong to the pattern destroyed below.
        family_ = reinterpret_cast<const char*>(family);
        file_ = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(font);
    *faceIndex = index;
    return complete ? kYResultOK : kYResultNotFound;
}

// Ascent, descent and line gap from the face's horizontal header; cap and x height from its OS/2
// table, or from the outlines of "H" and "x" when the table lacks them.
YResult YFontPango::readMetrics(int faceIndex, bool monospaced)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return kYResultFail;
    FT_Face face = nullptr;
    YResult result = kYResultFail;
    if (FT_New_Face(library, file_.c_str(), faceIndex, &face) == 0 && face->units_per_EM > 0) {
        // Pixels per font unit: at size 12 with 2048 units an em, an ascender of 1854 gives about
        // 10.86.
        double scale = static_cast<double>(pointSize()) / face->units_per_EM;
        ascent_ = static_cast<float>(face->ascender * scale);
        // FreeType's descender is negative below the baseline; the stored descent is positive.
        descent_ = static_cast<float>(-face->descender * scale);
        // The gap is what the line height leaves beyond ascent and descent, held at 0 when a face
        // declares less.
        leading_ = static_cast<float>(std::max<FT_Short>(0, face->height - (face->ascender - face->descender)) * scale);
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // Cap and x height exist from version 2 of the table on; FreeType marks a missing table
        // with version 0xFFFF.
        bool hasHeights = os2 && os2->version >= 2 && os2->version != 0xFFFF && os2->sCapHeight > 0;
        capHeight_ = static_cast<float>((hasHeights ? os2->sCapHeight : glyphTop(face, 'H')) * scale);
        xHeight_ = static_cast<float>((hasHeights ? os2->sxHeight : glyphTop(face, 'x')) * scale);
        if (monospaced) {
            double advance = 0;
            if (FT_Load_Char(face, 'w', FT_LOAD_NO_SCALE) == 0) advance = face->glyph->advance.x * scale;
            // One extra pixel is added before rounding to whole pixels: 10.86 + 2.54 + 1 = 14.4
            // gives a line of 14.
            float sum = descent_ + ascent_ + 1.0f;
            setCell(advance, std::round(sum));
        }
        result = kYResultOK;
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return result;
}
