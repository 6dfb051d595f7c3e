/*
 * Builds rotation events: create makes an empty event and passes all its data through init, and
 * cast answers for this class before asking the base.
 */
#include "ZoduDideruz/GLToolkit/YGLRotationEvent.h"

const YClassName YGLRotationEvent::kClassName = "YGLRotationEvent";

void* YGLRotationEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTouchHiLevelEvent::cast(name);
}

YSmartPtr<YGLRotationEvent> YGLRotationEvent::create(int32_t state, int64_t touchCount, double x, double y, float rotation,
                                                     float velocity)
{
    YSmartPtr<YGLRotationEvent> event = YMake<YGLRotationEvent>();
    event->init(YMakePoint(x, y), state, touchCount, rotation, velocity);
    return event;
}

void YGLRotationEvent::init(YPoint location, int32_t state, int64_t touchCount, float rotation, float velocity)
{
    // The base stores location, state and touch count; only the two rotation fields are set here.
    YGLTouchHiLevelEvent::init(location, state, touchCount);
    this->rotation = rotation;
    this->velocity = velocity;
}
