#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"

#include "ZoduDideruz/GLToolkit/YGLRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YGLNotifierRenderer::kClassName = "YGLNotifierRenderer";

YSmartPtr<YGLNotifierRenderer> YGLNotifierRenderer::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLNotifierRenderer> root = YMake<YGLNotifierRenderer>();
    root->setDefaultsFromRenderManager(manager);
    return root;
}

YGLNotifierRenderer::YGLNotifierRenderer() = default;

void* YGLNotifierRenderer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLRenderTree::cast(name);
}

void YGLNotifierRenderer::setRenderManager(YGLRenderManager* manager)
{
    YGLSceneObject::setRenderManager(manager);
    // The root never clears what the trees below it drew.
    YGLRenderTree::setValueForProperty(YNumber::numberWithInt(0).get(), kClearMaskKey);
}

bool YGLNotifierRenderer::setValueForProperty(YObject* value, int32_t key)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    float seconds = number ? number->floatValue() : 0.0f;
    switch (key) {
    case kFadeInKey:
        fadeIn_ = seconds;
        return true;
    case kShowKey:
        show_ = seconds;
        return true;
    case kFadeOutKey:
        fadeOut_ = seconds;
        return true;
    case kNotificationInsetKey:
        notificationInset_ = seconds;
        return true;
    case kQuickWindowKey:
    case kNotificationTimerKey:
        return true;
    case kAreaRectKey: {
        const YGLRectValue* rect = YCastPtr<YGLRectValue>(value);
        areaRect_ = rect ? rect->value() : YRect();
        return true;
    }
    case kViewportRectKey: {
        const YGLRectValue* rect = YCastPtr<YGLRectValue>(value);
        viewportRect_ = rect ? rect->value() : YRect();
        if (YGLStateManager* states = renderManager() ? renderManager()->stateManager() : nullptr)
            states->setViewPort(int32_t(viewportRect_.x), int32_t(viewportRect_.y), int32_t(viewportRect_.width),
                                int32_t(viewportRect_.height), false);
        return true;
    }
    case kMarginsKey: {
        const YGLMarginValue* margins = YCastPtr<YGLMarginValue>(value);
        margins_ = margins ? margins->value() : YGLMargins();
        return true;
    }
    case kPointerLocationKey: {
        const YGLYPointValue* point = YCastPtr<YGLYPointValue>(value);
        pointerLocation_ = point ? point->value() : YPoint{0, 0};
        return true;
    }
    default:
        return YGLRenderTree::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> YGLNotifierRenderer::valueForProperty(int32_t key) const
{
    switch (key) {
    case kFadeInKey:
        return YNumber::numberWithFloat(fadeIn_);
    case kShowKey:
        return YNumber::numberWithFloat(show_);
    case kFadeOutKey:
        return YNumber::numberWithFloat(fadeOut_);
    case kNotificationInsetKey:
        return YNumber::numberWithFloat(notificationInset_);
    case kQuickWindowKey:
    case kNotificationTimerKey:
        return YNumber::numberWithBool(false);
    case kAreaRectKey:
        return YGLRectValue::create(areaRect_);
    case kViewportRectKey:
        return YGLRectValue::create(viewportRect_);
    case kMarginsKey:
        return YGLMarginValue::create(margins_);
    case kPointerLocationKey:
        return YGLYPointValue::create(pointerLocation_);
    default:
        return YGLRenderTree::valueForProperty(key);
    }
}

float YGLNotifierRenderer::pendingFloat(int32_t key, float applied) const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return applied;
    YSmartPtr<YNumber> number = manager->propertyValue<YNumber>(this, key);
    return number ? number->floatValue() : 0.0f;
}

template <class V, class T> static T pendingOf(const YGLNotifierRenderer* root, int32_t key, const T& applied)
{
    YGLRenderManager* manager = root->renderManager();
    if (!manager) return applied;
    YSmartPtr<V> value = manager->propertyValue<V>(root, key);
    return value ? value->value() : T();
}

YRect YGLNotifierRenderer::areaRect() const { return pendingOf<YGLRectValue>(this, kAreaRectKey, areaRect_); }
void YGLNotifierRenderer::setAreaRect(YRect rect) { submitProperty(YGLRectValue::create(rect).get(), kAreaRectKey); }
YRect YGLNotifierRenderer::viewportRect() const
{
    return pendingOf<YGLRectValue>(this, kViewportRectKey, viewportRect_);
}
void YGLNotifierRenderer::setSecondAreaRect(YRect rect)
{
    submitProperty(YGLRectValue::create(rect).get(), kViewportRectKey);
}
YPoint YGLNotifierRenderer::pointerLocation() const
{
    return pendingOf<YGLYPointValue>(this, kPointerLocationKey, pointerLocation_);
}
void YGLNotifierRenderer::setPointerLocation(YPoint location)
{
    submitProperty(YGLYPointValue::create(location).get(), kPointerLocationKey);
}
YGLMargins YGLNotifierRenderer::margins() const { return pendingOf<YGLMarginValue>(this, kMarginsKey, margins_); }
void YGLNotifierRenderer::setMargins(const YGLMargins& margins)
{
    submitProperty(YGLMarginValue::create(margins).get(), kMarginsKey);
}

float YGLNotifierRenderer::notificationInset() const { return pendingFloat(kNotificationInsetKey, notificationInset_); }
void YGLNotifierRenderer::setNotificationInset(float inset)
{
    submitProperty(YNumber::numberWithFloat(inset).get(), kNotificationInsetKey);
}
float YGLNotifierRenderer::fadeInDuration() const { return pendingFloat(kFadeInKey, fadeIn_); }
void YGLNotifierRenderer::setFadeInDuration(float s) { submitProperty(YNumber::numberWithFloat(s).get(), kFadeInKey); }
float YGLNotifierRenderer::showDuration() const { return pendingFloat(kShowKey, show_); }
void YGLNotifierRenderer::setShowDuration(float s) { submitProperty(YNumber::numberWithFloat(s).get(), kShowKey); }
float YGLNotifierRenderer::fadeOutDuration() const { return pendingFloat(kFadeOutKey, fadeOut_); }
void YGLNotifierRenderer::setFadeOutDuration(float s) { submitProperty(YNumber::numberWithFloat(s).get(), kFadeOutKey); }
