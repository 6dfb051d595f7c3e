#pragma once
// A colour as one packed 32-bit word: R in bits 0-7, G 8-15, B 16-23, A 24-31 (alpha 255 is
// opaque); in memory the bytes R, G, B, A, the RGBA32 pixel layout. Immutable except through
// setHSV.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YString;

class YColor : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YColor> colorWithValue(uint32_t value);
    // Components 0..255.
    static YSmartPtr<YColor> colorWithRGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a);
    // Each channel is the low 8 bits of trunc(x * 255): values outside 0..1 wrap, not saturate.
    static YSmartPtr<YColor> colorWithFloatRGBA(float r, float g, float b, float a);
    // "#rrggbbaa" with optional "#" and optional alpha (opaque without); parsing stops at the
    // first non-hex character. Null for a null string.
    static YSmartPtr<YColor> colorWithHexString(const YString* text);
    static YSmartPtr<YColor> blackColor();
    static YSmartPtr<YColor> whiteColor();
    static YSmartPtr<YColor> clearColor();
    // The packed value of a hex text as colorWithHexString reads it.
    static uint32_t valueFromHexCharacters(const char16_t* units, uint64_t count);

    explicit YColor(uint32_t value = 0) : value_(value) {}
    void* cast(YClassName name) const override;
    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override { return value_; }
    // "<YColor: R G B a:A>".
    YSmartPtr<YString> description() const override;
    YSmartPtr<YObject> copy() const override;

    uint32_t value() const { return value_; }
    uint32_t red() const { return value_ & 0xFF; }
    uint32_t green() const { return (value_ >> 8) & 0xFF; }
    uint32_t blue() const { return (value_ >> 16) & 0xFF; }
    uint32_t alpha() const { return value_ >> 24; }
    // R, G, B, A each / 255.
    void getComponents(float components[4]) const;
    // R, G, B times A / 65025 and A / 255; answers the alpha byte.
    uint32_t premultipliedComponents(float components[4]) const;
    // Hue in degrees, saturation, value and A / 255; answers the alpha byte.
    uint32_t getHSV(float hsva[4]) const;
    void setHSV(float hue, float saturation, float value, float alpha);
    // "#rrggbbaa", lower-case.
    YSmartPtr<YString> hexString() const;

private:
    uint32_t value_;
};
