/*
 * Answers a cast by class name and passes other names to YObject.
 */
#include "ZoduDideruz/GLToolkit/YGLEvent.h"

const YClassName YGLEvent::kClassName = "YGLEvent";

void* YGLEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
