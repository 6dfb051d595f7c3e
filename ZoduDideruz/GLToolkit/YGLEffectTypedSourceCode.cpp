/*
 * Holds the vertex and fragment texts of an effect and makes copies that share them.
 */
#include "ZoduDideruz/GLToolkit/YGLEffectTypedSourceCode.h"

const YClassName YGLEffectTypedSourceCode::kClassName = "YGLEffectTypedSourceCode";

YSmartPtr<YGLEffectTypedSourceCode> YGLEffectTypedSourceCode::create(const YString* vertex, const YString* fragment)
{
    YSmartPtr<YGLEffectTypedSourceCode> code(new YGLEffectTypedSourceCode());
    // The cast only lets the smart pointer hold the string; vertexSource() and fragmentSource()
    // hand it out as const again.
    code->vertex_ = const_cast<YString*>(vertex);
    code->fragment_ = const_cast<YString*>(fragment);
    return code;
}

YSmartPtr<YGLEffectTypedSourceCode> YGLEffectTypedSourceCode::create(const char* vertex, const char* fragment)
{
    // The temporary strings last until the inner create returns, and by then the code holds its
    // own references.
    return create(YString::stringWithUTF8String(vertex).get(), YString::stringWithUTF8String(fragment).get());
}

void* YGLEffectTypedSourceCode::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLEffectStringBasedCode::cast(name);
}

// Shares the strings and both tables with the original. To change the defines of a copy alone,
// give it a new table through setDefines; editing the shared one changes both.
YSmartPtr<YObject> YGLEffectTypedSourceCode::copy() const
{
    YSmartPtr<YGLEffectTypedSourceCode> code = create(vertex_.get(), fragment_.get());
    code->setDefines(defines());
    code->setUniforms(uniforms());
    return code;
}
