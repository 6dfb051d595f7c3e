#pragma once
// The abstract font: a name, a point size, a style and the face's metrics. Fonts are made through
// the class factory under "YFont", so the platform supplies the implementation; callers use the
// makers below. A font is set up once by its init operation and is immutable afterwards (except
// setFontName), so it may be shared between threads.
//
// Two fonts are equal when name, point size, style and monospaced flag agree; the hash mixes in
// the same four, so font caches never hand out a regular face for a bold request.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class YString;

// Style numbers.
inline constexpr int32_t kYFontStyleRegular = 0;
inline constexpr int32_t kYFontStyleBold = 1;
inline constexpr int32_t kYFontStyleItalic = 2;
inline constexpr int32_t kYFontStyleBoldItalic = 3;

class YFont : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The makers answer null when no implementation is registered or the face cannot be made.
    static YSmartPtr<YFont> systemFontOfSize(float size);
    static YSmartPtr<YFont> boldSystemFontOfSize(float size);
    static YSmartPtr<YFont> fontWithName(const YString* name, float size);
    static YSmartPtr<YFont> fontWithName(const YString* name, int32_t style, bool monospaced, float size);
    static YSmartPtr<YFont> fontWithFontDescriptor(void* descriptor, float size);
    // The same face at another size: name, style and monospaced flag are kept. Null for null.
    static YSmartPtr<YFont> fontWithFont(const YFont* font, float size);
    // A new uninitialised instance of the registered implementation, or null.
    static YSmartPtr<YFont> createFont();

    ~YFont() override;
    void* cast(YClassName name) const override;
    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    // "<YFont name size style N>", with " monospaced" for cell fonts.
    YSmartPtr<YString> description() const override;

    // 0 or a negative result code.
    virtual YResult initWithName(const YString* name, int32_t style, bool monospaced, float pointSize) = 0;
    // Not implemented (-7) unless the platform has font descriptors.
    virtual YResult initWithFontDescriptor(void* descriptor, float pointSize);
    virtual void* fontDescriptor() const;
    virtual YSmartPtr<YString> systemFontName() const = 0;
    virtual YSmartPtr<YString> boldSystemFontName() const = 0;
    virtual YSmartPtr<YString> fontName() const;
    virtual void setFontName(const YString* name);
    virtual float pointSize() const { return pointSize_; }
    virtual int32_t style() const { return style_; }
    // Metrics of the face in pixels; 0 in the base.
    virtual float descent() const;
    virtual float capHeight() const;
    virtual float xHeight() const;
    virtual float ascent() const;
    virtual float leading() const;

    bool isMonospaced() const { return monospaced_; }
    // The advance of "w" and round(ascent + descent + 1); set only for monospaced fonts.
    double cellWidth() const { return cellWidth_; }
    double lineHeight() const { return lineHeight_; }

protected:
    YFont() = default;
    // For the implementation's set-up.
    void setAttributes(int32_t style, bool monospaced, float pointSize);
    void setCell(double cellWidth, double lineHeight);

private:
    YSmartPtr<YString> name_;
    float pointSize_ = 0;
    int32_t style_ = kYFontStyleRegular;
    bool monospaced_ = false;
    double cellWidth_ = 0;
    double lineHeight_ = 0;
};
