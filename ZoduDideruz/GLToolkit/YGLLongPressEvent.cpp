/*
 * Builds long-press events, with or without press force, and resolves casts by class name before
 * asking the base class.
 */
#include "ZoduDideruz/GLToolkit/YGLLongPressEvent.h"

const YClassName YGLLongPressEvent::kClassName = "YGLLongPressEvent";

void* YGLLongPressEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTouchHiLevelEvent::cast(name);
}

YSmartPtr<YGLLongPressEvent> YGLLongPressEvent::create(int32_t state, int64_t touchCount, double x, double y)
{
    YSmartPtr<YGLLongPressEvent> event = YMake<YGLLongPressEvent>();
    event->init(YMakePoint(x, y), state, touchCount);
    return event;
}

YSmartPtr<YGLLongPressEvent> YGLLongPressEvent::createWithForce(int32_t state, int64_t touchCount, double x, double y,
                                                               float force, float maximumForce)
{
    // Shares the plain form's set-up and adds the force afterwards, as init does not take it.
    // Events from the plain form keep both force values at 0.
    YSmartPtr<YGLLongPressEvent> event = create(state, touchCount, x, y);
    event->force = force;
    event->maximumForce = maximumForce;
    return event;
}
