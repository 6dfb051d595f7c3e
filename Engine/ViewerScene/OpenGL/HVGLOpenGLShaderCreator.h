#pragma once
// The viewer scene's four effects for OpenGL, in GLSL ES: 9 the remote screen with its alpha
// replaced (opaque, fading), 10 the remote screen with its own alpha, 11 the stretched drop
// shadow, 12 the round user icon with a grey ring at its rim.

#include "ZoduDideruz/GLToolkit/YGLShaderCreator.h"

class HVGLOpenGLShaderCreator : public YGLShaderCreator {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kNormalEffect = 9;
    static constexpr int32_t kAlphaEffect = 10;
    static constexpr int32_t kShadowEffect = 11;
    static constexpr int32_t kFaceEffect = 12;

    static void registerClass();
    static YObject* create();
    void* cast(YClassName name) const override;

    void createShaders(YGLShaderRepo* repo) override;
    int32_t graphicsAPI() const override { return 0; }

private:
    HVGLOpenGLShaderCreator() = default;
};
