#include "ZoduDideruz/GLToolkit/YGLLayouter.h"

const YClassName YGLLayouter::kClassName = "YGLLayouter";

void* YGLLayouter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
