/*
 * Builds the event in two steps: create makes the object and init fills it in, so a caller gets it
 * back complete.
 */
#include "ZoduDideruz/GLToolkit/YGLTVControlButtonEvent.h"

const YClassName YGLTVControlButtonEvent::kClassName = "YGLTVControlButtonEvent";

void* YGLTVControlButtonEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLHiLevelEvent::cast(name);
}

YSmartPtr<YGLTVControlButtonEvent> YGLTVControlButtonEvent::create(int32_t button)
{
    YSmartPtr<YGLTVControlButtonEvent> event = YMake<YGLTVControlButtonEvent>();
    event->init(button);
    return event;
}

void YGLTVControlButtonEvent::init(int32_t button)
{
    YGLHiLevelEvent::init(YMakePoint(0, 0), 2);
    // The point (0, 0) is a usable coordinate too, so this flag is what marks it as meaningless.
    notLocated = true;
    this->button = button;
}
