/*
 * Supplies the class cast and a default reload that ignores its arguments and answers not
 * implemented.
 */
#include "ZoduDideruz/GLToolkit/YGLProgram.h"

const YClassName YGLProgram::kClassName = "YGLProgram";

void* YGLProgram::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLPlatformObject::cast(name);
}

YResult YGLProgram::reloadWithVertexAndFragmentCode(const YString*, const YString*)
{
    return kYResultNotImplemented;
}
