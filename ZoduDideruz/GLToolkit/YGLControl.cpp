/*
 * Turns touch, mouse and hover events into callback calls and tooltip requests, and handles two
 * properties that have a pending and an applied form. The setters submit a value under its key,
 * and setValueForProperty is where a value reaches the fields. The public getters ask the render
 * manager for the value and read the fields only when there is no manager. Tooltips belong to the
 * scene's root, so the control merely tells it when to schedule, cancel or refresh one.
 */
#include "ZoduDideruz/GLToolkit/YGLControl.h"

#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

const YClassName YGLControl::kClassName = "YGLControl";

namespace {

constexpr const char* kYGLControlTag = "GLControl";

YGLNotifierRenderer* rootOf(const YGLControl* control)
{
    YGLRenderManager* manager = control->renderManager();
    // Null without a manager, or when the root is of another type; callers then skip the tooltip
    // work.
    return manager ? YCastPtr<YGLNotifierRenderer>(manager->root()) : nullptr;
}

} // namespace

YSmartPtr<YGLControl> YGLControl::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLControl> control = YMake<YGLControl>();
    control->setDefaultsFromRenderManager(manager);
    return control;
}

void* YGLControl::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

bool YGLControl::setValueForProperty(YObject* value, int32_t key)
{
    if (key == kEnabledKey) {
        const YNumber* number = YCastPtr<YNumber>(value);
        // A null, or a value that is not a number, disables the control.
        setEnabledDirect(number && number->boolValue());
        return true;
    }
    if (key == kHintTextKey) {
        hintText_ = YCastPtr<YString>(value);
        return true;
    }
    return YGLSprite::setValueForProperty(value, key);
}

YSmartPtr<YObject> YGLControl::valueForProperty(int32_t key) const
{
    if (key == kEnabledKey) return YNumber::numberWithBool(enabled_);
    if (key == kHintTextKey) return hintText_;
    return YGLSprite::valueForProperty(key);
}

void YGLControl::setEnabledDirect(bool enabled) { enabled_ = enabled; }

bool YGLControl::isEnabled() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YNumber> value = manager ? manager->propertyValue<YNumber>(this, kEnabledKey)
                                       : YCast<YNumber>(valueForProperty(kEnabledKey).get());
    if (value) return value->boolValue();
    YLog(kYGLControlTag, this, kYLogLevelDebug, "YGLControl enabled value not found!");
    return false;
}

void YGLControl::setEnabled(bool enabled)
{
    YLog(kYGLControlTag, this, kYLogLevelDebug, "YGLControl set enabled: %d", enabled ? 1 : 0);
    submitProperty(YNumber::numberWithBool(enabled).get(), kEnabledKey);
}

YSmartPtr<YString> YGLControl::hintText() const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return hintText_;
    return manager->propertyValue<YString>(this, kHintTextKey);
}

void YGLControl::setHintText(YString* text)
{
    submitProperty(text, kHintTextKey);
    // The submit comes first, so that hintText() already answers the new text when the root
    // refreshes.
    if (YGLNotifierRenderer* root = rootOf(this)) root->refreshTooltip(this);
}

void YGLControl::fire(YCallback<YGLControl*>& callbacks)
{
    // A callback may drop the last outside reference to this control; the hold keeps it alive
    // until the whole list has been called.
    YSmartPtr<YGLControl> hold(this);
    callbacks.call(this);
}

void YGLControl::handleTouchEvent(YGLMultiTouchEvent* event)
{
    if (!event || !event->touches || event->touches->count() == 0) return;
    YGLTouch* touch = YCastPtr<YGLTouch>(event->touches->objectAtIndex(0));
    if (!touch) return;
    // pressed_ pairs a beginning with an end: a second beginning while pressed, or an end without
    // a press, fires nothing, and other phases are ignored. The flag changes before the callbacks
    // run, so isPressed() shows the new state inside them.
    if (touch->phase == 0 && !pressed_) {
        pressed_ = true;
        fire(pressedCallbacks);
    } else if (touch->phase == 2 && pressed_) {
        pressed_ = false;
        fire(hitTestTouch(touch) ? clickedCallbacks : releasedOutsideCallbacks);
    }
}

void YGLControl::handleMouseEvent(YGLMouseEvent* event)
{
    if (!event) return;
    // The event kind alone decides here; pressed_ is neither read nor changed for the mouse.
    if (event->kind == 1) fire(pressedCallbacks);
    else if (event->kind == 2) fire(hitTestMouse(event) ? clickedCallbacks : releasedOutsideCallbacks);
}

void YGLControl::handleEvent(YGLHiLevelEvent* event)
{
    const YGLHoverEvent* hover = YCastPtr<YGLHoverEvent>(event);
    // hintText() is the pending text, so a hint that has been submitted but not yet applied
    // already counts. Hover states other than 0 and 2 change nothing.
    if (!hover || !hintText()) return;
    YGLNotifierRenderer* root = rootOf(this);
    if (!root) return;
    if (hover->state == 0) root->scheduleTooltip(this);
    else if (hover->state == 2) root->cancelTooltip(this);
}
