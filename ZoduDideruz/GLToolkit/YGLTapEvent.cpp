/*
 * Builds a tap event from a point and two counts, leaving all but the tap count to the base init.
 */
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"

const YClassName YGLTapEvent::kClassName = "YGLTapEvent";

void* YGLTapEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTouchHiLevelEvent::cast(name);
}

YSmartPtr<YGLTapEvent> YGLTapEvent::create(int64_t touchCount, int64_t tapCount, double x, double y)
{
    YSmartPtr<YGLTapEvent> event = YMake<YGLTapEvent>();
    // Both counts are int64_t, so swapping them here would still compile.
    event->init(YMakePoint(x, y), touchCount, tapCount);
    return event;
}

void YGLTapEvent::init(YPoint location, int64_t touchCount, int64_t tapCount)
{
    YGLTouchHiLevelEvent::init(location, 2, touchCount);
    this->tapCount = tapCount;
}
