/*
 * Creates hover events through the shared init of the gesture events.
 */
#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"

const YClassName YGLHoverEvent::kClassName = "YGLHoverEvent";

void* YGLHoverEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLHiLevelEvent::cast(name);
}

YSmartPtr<YGLHoverEvent> YGLHoverEvent::create(int32_t state, double x, double y)
{
    YSmartPtr<YGLHoverEvent> event = YMake<YGLHoverEvent>();
    // Without this call the state would stay at its default 2, which means the pointer left.
    event->init(YMakePoint(x, y), state);
    return event;
}
