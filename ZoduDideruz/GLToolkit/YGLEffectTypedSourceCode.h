#pragma once
// Effect code as a vertex and a fragment shader text (GLSL ES; the effect drops the precision
// words for desktop OpenGL).

#include "ZoduDideruz/GLToolkit/YGLEffectStringBasedCode.h"

#include "RizuDuvadudova/YString.h"

class YGLEffectTypedSourceCode : public YGLEffectStringBasedCode {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YGLEffectTypedSourceCode> create(const YString* vertex, const YString* fragment);
    static YSmartPtr<YGLEffectTypedSourceCode> create(const char* vertex, const char* fragment);
    void* cast(YClassName name) const override;
    // A new code of this kind over the same texts and tables.
    YSmartPtr<YObject> copy() const override;

    bool isComplete() const override { return vertex_ && fragment_; }

    const YString* vertexSource() const { return vertex_.get(); }
    const YString* fragmentSource() const { return fragment_.get(); }

private:
    YGLEffectTypedSourceCode() = default;

    YSmartPtr<YString> vertex_;
    YSmartPtr<YString> fragment_;
};
