/*
 * Holds one rectangle and answers all three hit tests from it, so that touches, mouse events and
 * high-level events share the same bounds. The rectangle is set through the property system, and
 * the field keeps the applied value.
 */
#include "ZoduDideruz/GLToolkit/YGLPageNavHolder.h"

#include "ZoduDideruz/GLToolkit/YGLHiLevelEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"

const YClassName YGLPageNavHolder::kClassName = "YGLPageNavHolder";

YSmartPtr<YGLPageNavHolder> YGLPageNavHolder::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLPageNavHolder> holder = YMake<YGLPageNavHolder>();
    holder->setDefaultsFromRenderManager(manager);
    holder->cullable = false;
    return holder;
}

void* YGLPageNavHolder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSceneObject::cast(name);
}

bool YGLPageNavHolder::setValueForProperty(YObject* value, int32_t key)
{
    if (key != kRectKey) return YGLSceneObject::setValueForProperty(value, key);
    const YGLRectValue* rect = YCastPtr<YGLRectValue>(value);
    // A null or foreign value leaves an empty rectangle, which contains no point.
    rect_ = rect ? rect->value() : YRect{};
    return true;
}

YSmartPtr<YObject> YGLPageNavHolder::valueForProperty(int32_t key) const
{
    if (key == kRectKey) return YGLRectValue::create(rect_);
    return YGLSceneObject::valueForProperty(key);
}

YRect YGLPageNavHolder::rect() const
{
    YGLRenderManager* manager = renderManager();
    // The manager is asked first; the applied field serves when there is no manager or it returns
    // nothing.
    YSmartPtr<YGLRectValue> value = manager ? manager->propertyValue<YGLRectValue>(this, kRectKey) : nullptr;
    return value ? value->value() : rect_;
}

void YGLPageNavHolder::setRect(YRect rect) { submitProperty(YGLRectValue::create(rect).get(), kRectKey); }

bool YGLPageNavHolder::inside(YPoint p) const
{
    YRect r = rect();
    // The left and top bounds count as inside, the right and bottom do not: with x 100 and width
    // 50, 100 hits and 150 misses.
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// A null event misses, here and in the two tests below.
bool YGLPageNavHolder::hitTestTouch(YGLTouch* touch) { return touch && inside(touch->location); }
bool YGLPageNavHolder::hitTestMouse(YGLMouseEvent* event) { return event && inside(event->location); }
bool YGLPageNavHolder::hitTestEvent(YGLHiLevelEvent* event) { return event && inside(event->location); }
