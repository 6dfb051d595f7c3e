/*
 * Answers a cast to the located event's own name and passes other names to YGLEvent.
 */
#include "ZoduDideruz/GLToolkit/YGLLocatedEvent.h"

const YClassName YGLLocatedEvent::kClassName = "YGLLocatedEvent";

void* YGLLocatedEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLEvent::cast(name);
}
