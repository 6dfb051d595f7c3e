/*
 * Answers a cast to its own class name and leaves others to YObject.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/YGLPlatformGLContext.h"

const YClassName YGLPlatformGLContext::kClassName = "YGLPlatformGLContext";

void* YGLPlatformGLContext::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
