/*
 * Keeps the applied state of a text layer, paints it and measures it. Public setters box a value
 * and submit it under a key; setValueForProperty unboxes a value by key and passes it to the
 * matching apply method, which stores it and marks the layer dirty if it changed. drawContent uses
 * applied fields only, while the public getters and the "current" measuring methods ask for
 * pending values. The scaled font is derived from the font and two scales, so a change to any of
 * them must refresh it.
 */
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include "ZoduDideruz/GLToolkit/YGLRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <cmath>

const YClassName YGLTextLabel::kClassName = "YGLTextLabel";

YSmartPtr<YGLTextLabel> YGLTextLabel::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLTextLabel> label = YMake<YGLTextLabel>();
    label->setDefaultsFromRenderManager(manager);
    return label;
}

YGLTextLabel::YGLTextLabel()
    : font_(YFont::systemFontOfSize(16)), textColor_(YColor::colorWithRGBA(0, 0, 0, 255))
{
    // Until a scale or a render manager is set, the scaled font is the font itself, so it is not
    // null from the start.
    scaledFont_ = font_;
}

YGLTextLabel::~YGLTextLabel() = default;

void* YGLTextLabel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLLayer::cast(name);
}

// --- Properties.

bool YGLTextLabel::setValueForProperty(YObject* value, int32_t key)
{
    // Null for a missing value or one that is not a number. Alignment then becomes 0 (left), not
    // the initial 2 (centre), and the text option becomes false.
    const YNumber* number = YCastPtr<YNumber>(value);
    switch (key) {
    case kTextKey: applyText(YCastPtr<YString>(value)); return true;
    case kFontKey: applyFont(YCastPtr<YFont>(value)); return true;
    case kTextColorKey: applyTextColor(YCastPtr<YColor>(value)); return true;
    case kAlignmentKey: applyTextAlignment(number ? number->intValue() : 0); return true;
    case kLineBreakModeKey: applyLineBreakMode(number ? number->intValue() : 0); return true;
    case kBackgroundBitmapKey: applyBackgroundBitmap(YCastPtr<YBitmap>(value)); return true;
    case kBackgroundColorKey: applyBackgroundColor(YCastPtr<YColor>(value)); return true;
    case kTextRectKey: {
        const YGLRectValue* rect = YCastPtr<YGLRectValue>(value);
        // A missing rectangle turns into the all-zero one, which drawContent takes as the whole
        // bitmap.
        applyTextRect(rect ? rect->value() : YRect());
        return true;
    }
    case kTextOptionKey: applyTextOption(number && number->boolValue()); return true;
    // The scaled font key has no case above, so a write to it is left to the base class and does
    // not touch scaledFont_.
    default: return YGLLayer::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> YGLTextLabel::valueForProperty(int32_t key) const
{
    switch (key) {
    case kTextKey: return text_;
    case kFontKey: return font_;
    case kScaledFontKey: return scaledFont_;
    case kTextColorKey: return textColor_;
    case kAlignmentKey: return YNumber::numberWithInt(alignment_);
    case kLineBreakModeKey: return YNumber::numberWithInt(lineBreakMode_);
    case kBackgroundBitmapKey: return backgroundBitmap_;
    case kBackgroundColorKey: return backgroundColor_;
    case kTextRectKey: return YGLRectValue::create(textRect_);
    case kTextOptionKey: return YNumber::numberWithBool(textOption_);
    default: return YGLLayer::valueForProperty(key);
    }
}

void YGLTextLabel::setRenderManager(YGLRenderManager* manager)
{
    // The base call comes first here and in the two scale methods below, because updateScaledFont
    // reads the applied scales back from the base class; the other order would scale the font by
    // the old values.
    YGLLayer::setRenderManager(manager);
    updateScaledFont();
}

void YGLTextLabel::applyContentsScale(float scale)
{
    YGLLayer::applyContentsScale(scale);
    updateScaledFont();
}

void YGLTextLabel::applyFontScale(float scale)
{
    YGLLayer::applyFontScale(scale);
    updateScaledFont();
}

void YGLTextLabel::updateScaledFont()
{
    // A 16-point font at contents scale 2 and font scale 1.5 gives one of size 48.
    scaledFont_ = YGLRenderManager::scaledFont(font_.get(), appliedContentsScale(), appliedFontScale());
}

// --- Direct operations.

void YGLTextLabel::applyText(YString* text)
{
    // Equal content in another string object counts as no change, so the label keeps the old
    // object and appliedText goes on returning it.
    if (YObject::equalObjects(text, text_.get())) return;
    text_ = text;
    markDirty();
}

void YGLTextLabel::applyFont(YFont* font)
{
    if (font == font_.get()) return;
    font_ = font;
    // Needs the new font_ in place, and must run before the next drawing, which uses only the
    // scaled font.
    updateScaledFont();
    markDirty();
}

void YGLTextLabel::applyTextColor(YColor* color)
{
    // Compared by identity: a different object with the same colour still causes a redraw.
    if (color == textColor_.get()) return;
    textColor_ = color;
    markDirty();
}

void YGLTextLabel::applyBackgroundBitmap(YBitmap* bitmap)
{
    if (bitmap == backgroundBitmap_.get()) return;
    backgroundBitmap_ = bitmap;
    markDirty();
}

void YGLTextLabel::applyBackgroundColor(YColor* color)
{
    if (color == backgroundColor_.get()) return;
    backgroundColor_ = color;
    markDirty();
}

void YGLTextLabel::applyTextAlignment(int32_t alignment)
{
    if (alignment == alignment_) return;
    alignment_ = alignment;
    markDirty();
}

void YGLTextLabel::applyLineBreakMode(int32_t mode)
{
    if (mode == lineBreakMode_) return;
    lineBreakMode_ = mode;
    markDirty();
}

void YGLTextLabel::applyTextOption(bool option)
{
    if (option == textOption_) return;
    textOption_ = option;
    markDirty();
}

void YGLTextLabel::applyTextRect(YRect rect)
{
    if (YEqualRects(rect, textRect_)) return;
    textRect_ = rect;
    markDirty();
}

// --- Drawing.

void YGLTextLabel::drawContent(YRect rect, YBitmapCanvas* canvas)
{
    if (!canvas) return;
    float scale = appliedContentsScale();
    YRect target = rect;
    // The text rectangle is in points and the canvas in pixels: (10, 5, 100, 20) at scale 2
    // becomes (20, 10, 200, 40). The rect passed in is used as it is.
    if (!YEqualRects(textRect_, YRect()))
        target = YRect{textRect_.x * scale, textRect_.y * scale, textRect_.width * scale, textRect_.height * scale};
    if (backgroundBitmap_) {
        // The bitmap is not stretched, so it may cover only part of the canvas; clearing first
        // keeps earlier pixels from showing around it.
        canvas->fillWithColor(YColor::clearColor().get());
        backgroundBitmap_->beginDrawing();
        canvas->drawBitmap(backgroundBitmap_.get(), 0, 0);
        backgroundBitmap_->endDrawing();
    } else {
        // The background colour is used only when there is no bitmap; it does not show through
        // behind one.
        canvas->fillWithColor(backgroundColor_ ? backgroundColor_.get() : YColor::clearColor().get());
    }
    // Comes after the background, so a label without text still shows it.
    if (!text_ || !scaledFont_) return;
    // The fill colour is the text's; the Cairo back end draws text in its text colour.
    canvas->setFillColor(textColor_.get());
    canvas->setTextColor(textColor_.get());
    canvas->setTextFlag(textOption_);
    canvas->drawText(text_.get(), scaledFont_.get(), alignment_, lineBreakMode_, target);
}

// --- Public setters and getters.

int32_t YGLTextLabel::pendingInt(int32_t key, int32_t applied) const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return applied;
    YSmartPtr<YNumber> number = manager->propertyValue<YNumber>(this, key);
    return number ? number->intValue() : 0;
}

// The object counterpart of pendingInt. Without a manager it reads the applied value through
// valueForProperty, so it works for boxed values such as the text rectangle too.
template <class T> static YSmartPtr<T> pendingObject(const YGLTextLabel* label, int32_t key)
{
    YGLRenderManager* manager = label->renderManager();
    if (!manager) return YCast<T>(label->valueForProperty(key).get());
    return manager->propertyValue<T>(label, key);
}

void YGLTextLabel::setText(YString* text) { submitProperty(text, kTextKey); }
YSmartPtr<YString> YGLTextLabel::text() const { return pendingObject<YString>(this, kTextKey); }
void YGLTextLabel::setFont(YFont* font) { submitProperty(font, kFontKey); }
YSmartPtr<YFont> YGLTextLabel::font() const { return pendingObject<YFont>(this, kFontKey); }
void YGLTextLabel::setTextColor(YColor* color) { submitProperty(color, kTextColorKey); }
YSmartPtr<YColor> YGLTextLabel::textColor() const { return pendingObject<YColor>(this, kTextColorKey); }
void YGLTextLabel::setTextAlignment(int32_t alignment)
{
    submitProperty(YNumber::numberWithInt(alignment).get(), kAlignmentKey);
}
int32_t YGLTextLabel::textAlignment() const { return pendingInt(kAlignmentKey, alignment_); }
void YGLTextLabel::setLineBreakMode(int32_t mode) { submitProperty(YNumber::numberWithInt(mode).get(), kLineBreakModeKey); }
int32_t YGLTextLabel::lineBreakMode() const { return pendingInt(kLineBreakModeKey, lineBreakMode_); }
void YGLTextLabel::setBackgroundBitmap(YBitmap* bitmap) { submitProperty(bitmap, kBackgroundBitmapKey); }
YSmartPtr<YBitmap> YGLTextLabel::backgroundBitmap() const { return pendingObject<YBitmap>(this, kBackgroundBitmapKey); }
void YGLTextLabel::setBackgroundColor(YColor* color) { submitProperty(color, kBackgroundColorKey); }
YSmartPtr<YColor> YGLTextLabel::backgroundColor() const { return pendingObject<YColor>(this, kBackgroundColorKey); }
void YGLTextLabel::setTextRect(YRect rect) { submitProperty(YGLRectValue::create(rect).get(), kTextRectKey); }
YRect YGLTextLabel::textRect() const
{
    YSmartPtr<YGLRectValue> rect = pendingObject<YGLRectValue>(this, kTextRectKey);
    return rect ? rect->value() : YRect();
}
void YGLTextLabel::setTextOption(bool option) { submitProperty(YNumber::numberWithBool(option).get(), kTextOptionKey); }
// The flag travels as an integer, 0 or 1, so that it can share pendingInt.
bool YGLTextLabel::textOption() const { return pendingInt(kTextOptionKey, textOption_) != 0; }

// --- Measuring.

YSize YGLTextLabel::measure(const YString* text, const YFont* font, float contentsScale, int32_t mode, YSize bound)
{
    YGLRenderManager* manager = renderManager();
    // The manager does the measuring, so without one the size is (0, 0) as well. The scale check
    // guards the divisions below.
    if (!manager || !text || !font || contentsScale <= 0) return YSize{0, 0};
    YSize pixels = manager->textSizeWithConstraints(text, font, nullptr, mode, bound.width, bound.height);
    return YSize{std::ceil(pixels.width / contentsScale), std::ceil(pixels.height / contentsScale)};
}

YSize YGLTextLabel::textSize()
{
    // A bound of 1000000 pixels each way leaves the text practically unlimited, and mode 0 is used
    // whatever the label's own line-break mode is.
    return measure(text_.get(), scaledFont_.get(), appliedContentsScale(), 0, YSize{1000000, 1000000});
}

// The pending counterpart of textSize. Text, font and scale all come from the pending side; mixing
// in an applied scale would divide pixels by a factor the font was not built with.
YSize YGLTextLabel::currentTextSize()
{
    return measure(text().get(), currentScaledFont().get(), contentsScale(), 0, YSize{1000000, 1000000});
}

YSize YGLTextLabel::textSizeInSize(YSize size)
{
    float scale = appliedContentsScale();
    // The caller's size is in points and measure expects pixels, so a width of 150 at scale 2 is
    // passed as 300.
    return measure(text_.get(), scaledFont_.get(), scale, lineBreakMode_,
                   YSize{size.width * scale, size.height * scale});
}

YSize YGLTextLabel::currentTextSizeInSize(YSize size)
{
    float scale = contentsScale();
    return measure(text().get(), currentScaledFont().get(), scale, lineBreakMode(),
                   YSize{size.width * scale, size.height * scale});
}

void YGLTextLabel::sizeToFit()
{
    YRect current = frame();
    // Uses pending values, so calling this right after setText fits the new text. Without text,
    // font or manager, the width and height become 0.
    YSize size = currentTextSize();
    setFrame(YRect{current.x, current.y, size.width, size.height});
}

YSmartPtr<YFont> YGLTextLabel::currentScaledFont() const
{
    YSmartPtr<YFont> font = this->font();
    if (!font) return nullptr;
    float scale = contentsScale(), fontScale = this->fontScale();
    // The cached font belongs to the font and scales it was built from. A pending change to one of
    // them can make it stale, so it is checked against all three before use. A font built below is
    // returned but not stored, so the next call may build it again.
    YSmartPtr<YFont> cached = pendingObject<YFont>(this, kScaledFontKey);
    if (cached && YGLRenderManager::fontMatchesScale(cached.get(), font.get(), scale, fontScale)) return cached;
    return YGLRenderManager::scaledFont(font.get(), scale, fontScale);
}
