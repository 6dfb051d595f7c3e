/*
 * Answers a cast by class name and passes other names to YObject.
 */
#include "ZoduDideruz/GLToolkit/YGLEffectCode.h"

const YClassName YGLEffectCode::kClassName = "YGLEffectCode";

void* YGLEffectCode::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
