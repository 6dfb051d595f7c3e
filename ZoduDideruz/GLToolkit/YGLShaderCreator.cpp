/*
 * Answers casts to the creator class and passes other names to YObject.
 */
#include "ZoduDideruz/GLToolkit/YGLShaderCreator.h"

const YClassName YGLShaderCreator::kClassName = "YGLShaderCreator";

void* YGLShaderCreator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
