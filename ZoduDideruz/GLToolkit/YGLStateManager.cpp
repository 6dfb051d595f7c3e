#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

const YClassName YGLStateManager::kClassName = "YGLStateManager";

void* YGLStateManager::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
