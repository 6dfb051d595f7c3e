/*
 * Converts colours between one packed word and float components, hex text and HSV. The makers pack
 * their input once, and the readers unpack it through the channel accessors, so the word is the
 * only state. Float input goes through lowByte, which wraps instead of clamping.
 */
#include "ZoduDideruz/Bitmap/YColor.h"

#include "RizuDuvadudova/YString.h"

#include <cmath>

const YClassName YColor::kClassName = "YColor";

namespace {

// trunc(x * 255) keeping the low 8 bits, as the float makers and setHSV convert.
uint32_t lowByte(float x)
{
    double product = std::trunc(static_cast<double>(x) * 255.0);
    // Infinity and NaN have no integer value, so they become 0 before the cast.
    if (!std::isfinite(product)) return 0;
    // fmod brings the product within 32 bits, so the cast to int64_t cannot overflow. 2.0 gives
    // 510, whose low byte is 254; -1.0 gives -255, whose low byte is 1.
    return static_cast<uint32_t>(static_cast<int64_t>(std::fmod(product, 4294967296.0))) & 0xFFu;
}

int hexDigit(char16_t unit)
{
    if (unit >= '0' && unit <= '9') return unit - '0';
    if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
    if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
    return -1;
}

} // namespace

YSmartPtr<YColor> YColor::colorWithValue(uint32_t value)
{
    return YMake<YColor>(value);
}

YSmartPtr<YColor> YColor::colorWithRGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    // Components are not masked, so they must stay within 0..255: an r of 256 would come out as
    // green 1.
    return YMake<YColor>((r + g * 256) | (b << 16) | (a << 24));
}

YSmartPtr<YColor> YColor::colorWithFloatRGBA(float r, float g, float b, float a)
{
    return YMake<YColor>(lowByte(r) | lowByte(g) << 8 | lowByte(b) << 16 | lowByte(a) << 24);
}

uint32_t YColor::valueFromHexCharacters(const char16_t* units, uint64_t count)
{
    // Shifts by digit position: the first digit of each pair is the high half of its byte. "1a"
    // gives 1 << 4 | 10 << 0 = 0x1A in red.
    static const int kShifts[8] = {4, 0, 12, 8, 20, 16, 28, 24};
    uint64_t index = (count > 0 && units[0] == '#') ? 1 : 0;
    uint32_t value = 0;
    int digits = 0;
    for (; index < count; ++index) {
        int digit = hexDigit(units[index]);
        if (digit < 0) break;
        // Digits past the eighth are read but dropped, which also keeps the index inside the
        // table.
        if (digits < 8) value |= static_cast<uint32_t>(digit) << kShifts[digits];
        ++digits;
    }
    // Up to six digits carry no alpha, so the colour is opaque. A seventh sets the high half of
    // alpha and the low half stays 0.
    if (digits <= 6) value |= 0xFF000000u;
    return value;
}

YSmartPtr<YColor> YColor::colorWithHexString(const YString* text)
{
    if (!text) return nullptr;
    return YMake<YColor>(valueFromHexCharacters(text->UTF16String(), text->length()));
}

YSmartPtr<YColor> YColor::blackColor()
{
    return YMake<YColor>(0xFF000000u);
}

YSmartPtr<YColor> YColor::whiteColor()
{
    return YMake<YColor>(0xFFFFFFFFu);
}

YSmartPtr<YColor> YColor::clearColor()
{
    return YMake<YColor>(0u);
}

void* YColor::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YColor::isEqual(const YObject* other) const
{
    const YColor* color = YCastPtr<YColor>(other);
    return color && color->value_ == value_;
}

YSmartPtr<YString> YColor::description() const
{
    return YString::stringWithFormat("<YColor: %d %d %d a:%d>", red(), green(), blue(), alpha());
}

YSmartPtr<YObject> YColor::copy() const
{
    return YMake<YColor>(value_);
}

void YColor::getComponents(float components[4]) const
{
    components[0] = red() / 255.0f;
    components[1] = green() / 255.0f;
    components[2] = blue() / 255.0f;
    components[3] = alpha() / 255.0f;
}

uint32_t YColor::premultipliedComponents(float components[4]) const
{
    uint32_t a = alpha();
    // 65025 is 255 * 255, so a single division both scales the channel and applies alpha.
    components[0] = (red() * a) / 65025.0f;
    components[1] = (green() * a) / 65025.0f;
    components[2] = (blue() * a) / 65025.0f;
    components[3] = a / 255.0f;
    return a;
}

uint32_t YColor::getHSV(float hsva[4]) const
{
    float r = red() / 255.0f;
    float g = green() / 255.0f;
    float b = blue() / 255.0f;
    float max = std::fmax(r, std::fmax(g, b));
    float min = std::fmin(r, std::fmin(g, b));
    float hue = 0;
    // Greys have no range to divide by and keep hue 0.
    if (max != min) {
        float range = max - min;
        // Exact comparison works because max is a copy of one of the three. When red leads and g <
        // b the hue would be negative, so 360 is added.
        if (max == r)
            hue = (g - b) * 60 / range + (g < b ? 360 : 0);
        else if (max == g)
            hue = (b - r) * 60 / range + 120;
        else
            hue = (r - g) * 60 / range + 240;
    }
    hsva[0] = hue;
    hsva[1] = max == 0 ? 0 : 1 - min / max;
    hsva[2] = max;
    hsva[3] = alpha() / 255.0f;
    return alpha();
}

void YColor::setHSV(float hue, float saturation, float value, float alpha)
{
    float c = hue / 60;
    float chroma = saturation * value;
    // m is the smallest channel, chroma + m the largest and x the one between; c, the hue in steps
    // of 60 degrees, decides which channel gets which.
    float m = value - chroma;
    float x = (1 - std::fabs(std::fmod(c, 2.0f) - 1)) * chroma + m;
    uint32_t v8 = lowByte(chroma + m);
    uint32_t x8 = lowByte(x);
    uint32_t m8 = lowByte(m);
    uint32_t r = m8, g = m8, b = m8;
    if (c >= 0 && c < 1) {
        r = v8, g = x8, b = m8;
    } else if (c < 2) {
        r = x8, g = v8, b = m8;
    } else if (c < 3) {
        r = m8, g = v8, b = x8;
    } else if (c < 4) {
        r = m8, g = x8, b = v8;
    } else if (c < 5) {
        r = x8, g = m8, b = v8;
    } else if (c < 6) {
        r = v8, g = m8, b = x8;
    }
    value_ = r | g << 8 | b << 16 | lowByte(alpha) << 24;
}

YSmartPtr<YString> YColor::hexString() const
{
    return YString::stringWithFormat("#%02x%02x%02x%02x", red(), green(), blue(), alpha());
}
