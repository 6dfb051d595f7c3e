#include "Engine/ViewerScene/Widgets/HVGLNotifier.h"

#include "Engine/ViewerScene/Widgets/HVGLFading.h"

#include "ZoduDideruz/GLToolkit/YGLContext.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <algorithm>
#include <cmath>

const YClassName HVGLNotifier::kClassName = "HVGLNotifier";

namespace {

constexpr const char* kHVGLNotifierTag = "HVGLNotifier";
constexpr double kTextOverhang = 2;

// The style's value for the key: null when missing, and null (logged) when of another class.
template <class T> YSmartPtr<T> styleValue(const YDictionary* style, const char* key)
{
    YSmartPtr<YObject> value = style->objectForKey(YString::stringWithUTF8String(key).get());
    if (!value) return nullptr;
    YSmartPtr<T> typed = YCast<T>(value.get());
    if (!typed) YLog(kHVGLNotifierTag, style, kYLogLevelWarn, "style value \"%s\" is no %s: ignored", key, T::kClassName);
    return typed;
}

void styleDouble(const YDictionary* style, const char* key, double& field)
{
    if (YSmartPtr<YNumber> number = styleValue<YNumber>(style, key)) field = number->doubleValue();
}

} // namespace

YSmartPtr<HVGLNotifier> HVGLNotifier::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLNotifier> notifier = YMake<HVGLNotifier>();
    notifier->setDefaultsFromRenderManager(manager);
    return notifier;
}

HVGLNotifier::~HVGLNotifier()
{
    background_ = nullptr;
}

void* HVGLNotifier::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

void HVGLNotifier::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    YGLSprite::setDefaultsFromRenderManager(manager);
    icon_ = YGLSprite::create(manager);
    addChild(icon_.get());
    label_ = YGLTextLabel::create(manager);
    label_->applyTextColor(YColor::whiteColor().get());
    label_->applyFont(YFont::boldSystemFontOfSize(kFontSize).get());
    label_->applyLineBreakMode(2);
    addChild(label_.get());
    applyVisible(false);
}

bool HVGLNotifier::setValueForProperty(YObject* value, int32_t key)
{
    switch (key) {
    case kBackgroundKey:
        background_ = YCastPtr<YBitmap>(value);
        return true;
    case kPlacementKey: {
        const YNumber* number = YCastPtr<YNumber>(value);
        placement_ = number ? number->intValue() : 0;
        return true;
    }
    case kMarginsKey: {
        const YGLMarginValue* margins = YCastPtr<YGLMarginValue>(value);
        margins_ = margins ? margins->value() : YGLMargins{};
        return true;
    }
    case kStyleKey:
        if (const YDictionary* style = YCastPtr<YDictionary>(value)) applyStyle(style);
        return true;
    default:
        return YGLSprite::setValueForProperty(value, key);
    }
}

void HVGLNotifier::applyStyle(const YDictionary* style)
{
    if (YSmartPtr<YBitmap> bitmap = styleValue<YBitmap>(style, "background")) background_ = bitmap;
    if (YSmartPtr<YColor> color = styleValue<YColor>(style, "textColor")) label_->applyTextColor(color.get());
    YSmartPtr<YNumber> position = styleValue<YNumber>(style, "position");
    placement_ = position ? position->intValue() : 1;
    styleDouble(style, "paddingLeft", padding_.left);
    styleDouble(style, "paddingRight", padding_.right);
    styleDouble(style, "paddingBottom", padding_.bottom);
    styleDouble(style, "paddingTop", padding_.top);
    styleDouble(style, "marginLeft", margins_.left);
    styleDouble(style, "marginRight", margins_.right);
    styleDouble(style, "marginBottom", margins_.bottom);
    styleDouble(style, "marginTop", margins_.top);
}

void HVGLNotifier::setBackground(YBitmap* bitmap)
{
    submitProperty(bitmap, kBackgroundKey);
}

bool HVGLNotifier::setPlacement(int32_t code)
{
    submitProperty(YNumber::numberWithInt(code).get(), kPlacementKey);
    if (code >= 0 && code < kPlacementCount) return true;
    YLog(kHVGLNotifierTag, this, kYLogLevelWarn, "placement %d is none of 0 to 6: the bubble stays where it is", code);
    return false;
}

void HVGLNotifier::setMargins(const YGLMargins& margins)
{
    submitProperty(YGLMarginValue::create(margins).get(), kMarginsKey);
}
void HVGLNotifier::setStyle(YDictionary* style)
{
    submitProperty(style, kStyleKey);
}

void HVGLNotifier::fadeIn(float duration)
{
    HVGLFadeIn(this, duration);
}
void HVGLNotifier::fadeOut(float duration)
{
    HVGLFadeOut(this, duration);
}
bool HVGLNotifier::show(float fadeIn, float hold, float fadeOut)
{
    return HVGLShowFor(this, fadeIn, hold, fadeOut);
}

void HVGLNotifier::render(YGLRenderInfo* info)
{
    YGLSprite::render(info);
    HVGLHideWhenFaded(this);
}

void HVGLNotifier::applyAlpha(float alpha)
{
    YGLSprite::applyAlpha(alpha);
    if (icon_) icon_->applyAlpha(alpha);
    if (label_) label_->applyAlpha(alpha);
}

YSize HVGLNotifier::layoutBackground(double width, double height, bool fits[2])
{
    fits[0] = fits[1] = true;
    if (!background_) return YSize{width, height};
    YIntSize pixels = background_->size();
    double bw = double(pixels.width), bh = double(pixels.height);
    double f = double(appliedBitmapScale()) / double(appliedContentsScale());
    int64_t ownWidth = std::max(pixels.width, int64_t(std::trunc(width / f)));
    int64_t ownHeight = std::max(pixels.height, int64_t(std::trunc(height / f)));
    // The stretch copies pixels as they are, so the bubble's bitmap takes the background's format.
    YSmartPtr<YBitmap> own(appliedBitmap());
    if (!own || own->pixelFormat() != background_->pixelFormat()) {
        YGLRenderManager* manager = renderManager();
        own = YBitmap::bitmapWithFormat(background_->pixelFormat(), manager ? manager->context() : nullptr);
    }
    if (!own) return YSize{width, height};
    if (own->size().width != ownWidth || own->size().height != ownHeight) own->setSize(ownWidth, ownHeight);
    fits[0] = bw * f <= width;
    fits[1] = bh * f <= height;
    background_->beginDrawing();
    own->beginDrawing();
    // Stretched at its centre pixel: the corners and edges keep their size.
    YBitmapCanvas::create(own.get())->drawBitmapStretched(background_.get(), YRect{0.5, 0.5, 0, 0});
    own->endDrawing();
    background_->endDrawing();
    applyBitmap(own.get());
    return YSize{std::max(bw * f, width), std::max(bh * f, height)};
}

YRect HVGLNotifier::placedFrame(YRect view, YSize bubble) const
{
    const YGLMargins& m = margins_;
    double centreX = (view.width - bubble.width) / 2, right = view.width - bubble.width - m.right;
    double top = view.height - bubble.height - m.top;
    switch (placement_) {
    case 0:
        return YRect{centreX, (view.height - bubble.height) / 2, bubble.width, bubble.height};
    case 1:
        return YRect{right, m.bottom, bubble.width, bubble.height};
    case 2:
        return YRect{right, top, bubble.width, bubble.height};
    case 3:
        return YRect{m.left, m.bottom, bubble.width, bubble.height};
    case 4:
        return YRect{m.left, top, bubble.width, bubble.height};
    case 5:
        return YRect{centreX, m.bottom, bubble.width, bubble.height};
    case 6:
        return YRect{centreX, top, bubble.width, bubble.height};
    default:
        return appliedFrame();
    }
}

void HVGLNotifier::layout(YRect view)
{
    YSize text = label_->textSizeInSize(YSize{view.width * 2 / 3, 1000000});
    // The canvas draws text a pixel right of its frame and a bold glyph's ink may pass its
    // advance by another: without the room the last letter is cut off.
    double tw = text.width > 0 ? text.width + kTextOverhang : 0, th = text.height;
    YIntSize iconSize = icon_->scaledBitmapSize();
    double iw = double(iconSize.width), ih = double(iconSize.height);
    double s = appliedFontScale();
    double pl = padding_.left * s, pr = padding_.right * s, pb = padding_.bottom * s, pt = padding_.top * s;
    double width = std::max(iw, tw) + pl + pr;
    double height = ih + th + pb + pt + (th > 0 && ih > 0 ? pt : 0);
    bool fits[2];
    YSize bubble = layoutBackground(width, height, fits);
    double iconX = iw < tw && fits[0] ? pl : (bubble.width - iw) / 2;
    double iconY = th > 0 ? bubble.height - pt - ih : fits[1] ? pb : (bubble.height - ih) / 2;
    double textX = tw < iw && fits[0] ? pl : (bubble.width - tw) / 2;
    double textY = ih > 0 ? bubble.height - 2 * pt - ih - th : fits[1] ? pb : (bubble.height - th) / 2;
    icon_->applyFrame(YMakeTruncatedRect(iconX, iconY, iw, ih));
    label_->applyFrame(YMakeTruncatedRect(textX, textY, tw, th));
    YRect frame = placedFrame(view, bubble);
    applyFrame(YMakeTruncatedRect(frame.x, frame.y, frame.width, frame.height));
}
