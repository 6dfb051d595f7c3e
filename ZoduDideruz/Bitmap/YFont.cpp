/*
 * Makes fonts through the class factory and supplies the behaviour that concrete fonts share:
 * equality, hashing, description and stored attributes. Each maker first creates a blank instance,
 * then initialises it, and returns null if either step fails. Metrics and descriptor support are
 * neutral defaults here, for a subclass to replace.
 */
#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YString.h"

#include <cmath>

const YClassName YFont::kClassName = "YFont";

YSmartPtr<YFont> YFont::createFont()
{
    return YCast<YFont>(YClassFactory::sharedFactory()->createInstance(true, kClassName, 0).get());
}

namespace {

YSmartPtr<YFont> initialised(YSmartPtr<YFont> font, YResult result)
{
    // Dropping the font on failure keeps a half-initialised one from reaching the caller.
    return result == kYResultOK ? font : nullptr;
}

} // namespace

YSmartPtr<YFont> YFont::systemFontOfSize(float size)
{
    YSmartPtr<YFont> font = createFont();
    if (!font) return nullptr;
    // The instance itself is asked for the system font's name, so it has to be created before the
    // name is known.
    YResult result = font->initWithName(font->systemFontName().get(), kYFontStyleRegular, false, size);
    return initialised(font, result);
}

YSmartPtr<YFont> YFont::boldSystemFontOfSize(float size)
{
    YSmartPtr<YFont> font = createFont();
    if (!font) return nullptr;
    YResult result = font->initWithName(font->boldSystemFontName().get(), kYFontStyleBold, false, size);
    return initialised(font, result);
}

YSmartPtr<YFont> YFont::fontWithName(const YString* name, float size)
{
    return fontWithName(name, kYFontStyleRegular, false, size);
}

YSmartPtr<YFont> YFont::fontWithName(const YString* name, int32_t style, bool monospaced, float size)
{
    YSmartPtr<YFont> font = createFont();
    if (!font) return nullptr;
    return initialised(font, font->initWithName(name, style, monospaced, size));
}

YSmartPtr<YFont> YFont::fontWithFontDescriptor(void* descriptor, float size)
{
    YSmartPtr<YFont> font = createFont();
    if (!font) return nullptr;
    return initialised(font, font->initWithFontDescriptor(descriptor, size));
}

YSmartPtr<YFont> YFont::fontWithFont(const YFont* font, float size)
{
    if (!font) return nullptr;
    // A descriptor takes precedence, and if it cannot be used the result is null, without a second
    // try by name. The default fontDescriptor() is null, which leads to the copy by name, style
    // and spacing.
    if (void* descriptor = font->fontDescriptor()) return fontWithFontDescriptor(descriptor, size);
    return fontWithName(font->fontName().get(), font->style(), font->isMonospaced(), size);
}

YFont::~YFont() = default;

void* YFont::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YFont::isEqual(const YObject* other) const
{
    const YFont* font = YCastPtr<YFont>(other);
    if (!font) return false;
    if (font == this) return true;
    YSmartPtr<YString> otherName = font->fontName();
    YSmartPtr<YString> ownName = fontName();
    // Two fonts without a name count as equal here; one name against none does not.
    bool sameName = (!ownName && !otherName) || (ownName && otherName && ownName->isEqualToString(otherName.get()));
    return sameName && font->pointSize() == pointSize() && font->style() == style() &&
           font->isMonospaced() == isMonospaced();
}

uint64_t YFont::hash() const
{
    YSmartPtr<YString> name = fontName();
    uint64_t value = name ? name->hash() : 0;
    // Going through uint32_t keeps a negative style from setting the upper 32 bits.
    value ^= static_cast<uint64_t>(static_cast<uint32_t>(style()));
    float scaled = pointSize() * 100.0f;
    // Converting a float outside the range of uint64_t is undefined, so such sizes are left out of
    // the hash. 12.5 adds 1250; sizes that differ by less than a hundredth may share a hash, which
    // isEqual still tells apart.
    if (std::isfinite(scaled) && scaled >= 0 && scaled < 1.8e19f) value ^= static_cast<uint64_t>(scaled);
    // The top bit keeps the flag clear of the style and of ordinary sizes.
    if (isMonospaced()) value ^= uint64_t{1} << 63;
    return value;
}

YSmartPtr<YString> YFont::description() const
{
    // Held in a local so that the UTF-8 text stays valid while the format call reads it.
    YSmartPtr<YString> name = fontName();
    return YString::stringWithFormat("<YFont %s %.1f style %d%s>", name ? name->UTF8String() : "(null)",
                                     static_cast<double>(pointSize()), style(),
                                     isMonospaced() ? " monospaced" : "");
}

YResult YFont::initWithFontDescriptor(void*, float)
{
    // Makes fontWithFontDescriptor return null for font classes that do not override this.
    return kYResultNotImplemented;
}

void* YFont::fontDescriptor() const
{
    return nullptr;
}

YSmartPtr<YString> YFont::fontName() const
{
    return name_;
}

void YFont::setFontName(const YString* name)
{
    // Keeps a reference to the caller's string object instead of duplicating it; the const_cast
    // serves only the smart pointer.
    name_ = YSmartPtr<YString>(const_cast<YString*>(name));
}

float YFont::descent() const
{
    return 0;
}

float YFont::capHeight() const
{
    return 0;
}

float YFont::xHeight() const
{
    return 0;
}

float YFont::ascent() const
{
    return 0;
}

float YFont::leading() const
{
    return 0;
}

void YFont::setAttributes(int32_t style, bool monospaced, float pointSize)
{
    // Stored without checks; style and size feed isEqual and hash, so changing them later would
    // disturb a font used as a key.
    style_ = style;
    monospaced_ = monospaced;
    pointSize_ = pointSize;
}

void YFont::setCell(double cellWidth, double lineHeight)
{
    cellWidth_ = cellWidth;
    lineHeight_ = lineHeight;
}
