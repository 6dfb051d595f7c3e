/*
 * Builds pinch events in two steps: create makes an empty event, and init passes location, state
 * and touch count to the base before storing scale and speed. A cast to another class name is left
 * to the base.
 */
#include "ZoduDideruz/GLToolkit/YGLZoomEvent.h"

const YClassName YGLZoomEvent::kClassName = "YGLZoomEvent";

void* YGLZoomEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTouchHiLevelEvent::cast(name);
}

YSmartPtr<YGLZoomEvent> YGLZoomEvent::create(int32_t state, int64_t touchCount, double x, double y, float scale, float speed)
{
    YSmartPtr<YGLZoomEvent> event = YMake<YGLZoomEvent>();
    event->init(YMakePoint(x, y), state, touchCount, scale, speed);
    return event;
}

void YGLZoomEvent::init(YPoint location, int32_t state, int64_t touchCount, float scale, float speed)
{
    YGLTouchHiLevelEvent::init(location, state, touchCount);
    this->scale = scale;
    this->speed = speed;
}
