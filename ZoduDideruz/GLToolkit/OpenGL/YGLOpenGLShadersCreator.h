#pragma once
// The toolkit's standard effects for OpenGL: 2 textured with alpha scaled, 3 textured with
// premultiplied alpha, 4 one flat colour, 5 a colour per vertex, 6 wide line segments and 7 wide
// line strips, written in GLSL ES (the effects drop the precision words for desktop OpenGL).

#include "ZoduDideruz/GLToolkit/YGLShaderCreator.h"

class YGLOpenGLShadersCreator : public YGLShaderCreator {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();
    static YObject* create();
    void* cast(YClassName name) const override;

    void createShaders(YGLShaderRepo* repo) override;
    int32_t graphicsAPI() const override { return 0; }

private:
    YGLOpenGLShadersCreator() = default;
};
