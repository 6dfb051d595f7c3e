/*
 * Adds a strip of tick marks to a discrete slider and keeps it in step with the slider's state.
 * Submitted tick properties end up in setValueForProperty(), which stores them and then redraws
 * the strip, moves it, or does both. Frame, alpha and step changes go to the base class first and
 * then on to the strip. setDefaultsFromRenderManager() makes the strip, and until then the code
 * that would touch it leaves it out.
 */
#include "ZoduDideruz/GLToolkit/YGLTickedSlider.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YGLTickedSlider::kClassName = "YGLTickedSlider";

YSmartPtr<YGLTickedSlider> YGLTickedSlider::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLTickedSlider> slider = YMake<YGLTickedSlider>();
    slider->setDefaultsFromRenderManager(manager);
    return slider;
}

YGLTickedSlider::YGLTickedSlider() : tickColor_(YColor::colorWithRGBA(0, 0, 0, 255)) {}

YGLTickedSlider::~YGLTickedSlider()
{
    tickColor_ = nullptr;
    ticks_ = nullptr;
}

void* YGLTickedSlider::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLDiscreteSlider::cast(name);
}

void YGLTickedSlider::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    setRenderManager(manager);
    setEffectByKey(YGLShaderRepo::kTextureEffect);
    ticks_ = YGLSliderTicks::create(manager);
    ticks_->setAcceptsEvents(false);
    applyAddChild(ticks_.get());
    makeThumbAndTrack(manager);
}

bool YGLTickedSlider::setValueForProperty(YObject* value, int32_t key)
{
    if (key < kTickColorKey || key > kTickOffsetKey) return YGLDiscreteSlider::setValueForProperty(value, key);
    // Before the strip exists a tick value is dropped, yet the key still counts as handled.
    if (!ticks_) return true;
    if (key == kTickColorKey) {
        YColor* color = YCastPtr<YColor>(value);
        if (color == tickColor_.get()) return true;
        tickColor_ = color;
        ticks_->redraw();
        return true;
    }
    float* stored = key == kTickWidthKey ? &tickWidth_ : key == kTickHeightKey ? &tickHeight_ : &tickOffset_;
    const YNumber* number = YCastPtr<YNumber>(value);
    float given = number ? number->floatValue() : 0.0f;
    // A value that is no number counts as 0 and is ignored when the stored one is already 0 or
    // less: 10 becomes 0, but -2 stays -2.
    if (!number && *stored <= 0) return true;
    if (given == *stored) return true;
    *stored = given;
    // The offset only moves the strip, the width only changes its marks, and the height does both,
    // so it passes through the redraw here and the layout below.
    if (key == kTickOffsetKey) layoutTicks();
    else ticks_->redraw();
    if (key == kTickHeightKey) layoutTicks();
    return true;
}

YSmartPtr<YObject> YGLTickedSlider::valueForProperty(int32_t key) const
{
    switch (key) {
    case kTickColorKey: return tickColor_;
    case kTickWidthKey: return YNumber::numberWithFloat(tickWidth_);
    case kTickHeightKey: return YNumber::numberWithFloat(tickHeight_);
    case kTickOffsetKey: return YNumber::numberWithFloat(tickOffset_);
    default: return YGLDiscreteSlider::valueForProperty(key);
    }
}

void YGLTickedSlider::applyFrame(YRect frame)
{
    YGLDiscreteSlider::applyFrame(frame);
    layoutTicks();
}

void YGLTickedSlider::applyAlpha(float alpha)
{
    YGLDiscreteSlider::applyAlpha(alpha);
    if (ticks_) ticks_->applyAlpha(alpha);
}

void YGLTickedSlider::applyNumberOfSteps(int32_t steps)
{
    if (steps == appliedNumberOfSteps()) return;
    YGLDiscreteSlider::applyNumberOfSteps(steps);
    if (ticks_) ticks_->redraw();
}

void YGLTickedSlider::layoutTicks()
{
    // Until the thumb has a bitmap and the slider a texture, the strip keeps the frame it has.
    if (!ticks_ || !thumb() || !thumb()->appliedBitmap() || !appliedTexture()) return;
    YRect f = appliedFrame();
    // Measured from the bottom: a frame 40 high with ticks 10 high and an offset of 5 puts the
    // strip at y 25, so it ends at 35, 5 below the top.
    ticks_->applyFrame({0, f.height - tickHeight_ - tickOffset_, f.width, tickHeight_});
}

float YGLTickedSlider::floatProperty(int32_t key, float applied) const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(key).get());
    return number ? number->floatValue() : applied;
}

YSmartPtr<YColor> YGLTickedSlider::tickColor() const { return YCast<YColor>(pendingProperty(kTickColorKey).get()); }
void YGLTickedSlider::setTickColor(YColor* color) { submitProperty(color, kTickColorKey); }
float YGLTickedSlider::tickWidth() const { return floatProperty(kTickWidthKey, tickWidth_); }
void YGLTickedSlider::setTickWidth(float width) { submitProperty(YNumber::numberWithFloat(width).get(), kTickWidthKey); }
float YGLTickedSlider::tickHeight() const { return floatProperty(kTickHeightKey, tickHeight_); }
void YGLTickedSlider::setTickHeight(float height)
{
    submitProperty(YNumber::numberWithFloat(height).get(), kTickHeightKey);
}
float YGLTickedSlider::tickOffset() const { return floatProperty(kTickOffsetKey, tickOffset_); }
void YGLTickedSlider::setTickOffset(float offset)
{
    submitProperty(YNumber::numberWithFloat(offset).get(), kTickOffsetKey);
}
