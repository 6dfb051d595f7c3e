#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"

const YClassName YGLPanEvent::kClassName = "YGLPanEvent";

void* YGLPanEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTouchHiLevelEvent::cast(name);
}

YSmartPtr<YGLPanEvent> YGLPanEvent::create(int32_t state, int64_t touchCount, double x, double y, double translationX,
                                           double translationY, double velocityX, double velocityY)
{
    YSmartPtr<YGLPanEvent> event = YMake<YGLPanEvent>();
    event->init(YMakePoint(x, y), state, touchCount, YMakePoint(translationX, translationY), YMakePoint(velocityX, velocityY));
    return event;
}

void YGLPanEvent::init(YPoint location, int32_t state, int64_t touchCount, YPoint translation, YPoint velocity)
{
    YGLTouchHiLevelEvent::init(location, state, touchCount);
    this->translation = translation;
    this->velocity = velocity;
}
