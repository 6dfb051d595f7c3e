#pragma once
// The font on Linux: fontconfig resolves the name and style to a face file (so "Helvetica" finds
// its metric-compatible substitute), FreeType reads the face's metrics, and a Pango font
// description of the matched family draws and measures text (see YBitmapCairo).
//
// Sizes are in pixels: one point of the drawing interface is one pixel of the bitmap. Nothing is
// kept open after set-up except the description, so fonts may be shared between threads.

#include "ZoduDideruz/Bitmap/YFont.h"

#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

class YFontPango : public YFont {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();
    static YObject* create();

    YFontPango() = default;
    ~YFontPango() override;
    void* cast(YClassName name) const override;

    YResult initWithName(const YString* name, int32_t style, bool monospaced, float pointSize) override;
    YSmartPtr<YString> systemFontName() const override;
    YSmartPtr<YString> boldSystemFontName() const override;
    float descent() const override { return descent_; }
    float capHeight() const override { return capHeight_; }
    float xHeight() const override { return xHeight_; }
    float ascent() const override { return ascent_; }
    float leading() const override { return leading_; }

    // The description that Pango draws with (owned by the font), null before set-up.
    const PangoFontDescription* pangoDescription() const { return description_; }
    // What fontconfig matched: the family and the face file.
    const std::string& familyName() const { return family_; }
    const std::string& fontFile() const { return file_; }

private:
    YResult matchFace(const char* name, int32_t style, int* faceIndex);
    YResult readMetrics(int faceIndex, bool monospaced);

    PangoFontDescription* description_ = nullptr;
    std::string family_;
    std::string file_;
    float descent_ = 0;
    float capHeight_ = 0;
    float xHeight_ = 0;
    float ascent_ = 0;
    float leading_ = 0;
};
