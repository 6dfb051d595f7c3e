#include "ZoduDideruz/GLToolkit/YGLTouchHiLevelEvent.h"

const YClassName YGLTouchHiLevelEvent::kClassName = "YGLTouchHiLevelEvent";

void* YGLTouchHiLevelEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLHiLevelEvent::cast(name);
}

void YGLTouchHiLevelEvent::init(YPoint location, int32_t state, int64_t touchCount)
{
    YGLHiLevelEvent::init(location, state);
    this->touchCount = touchCount;
}
