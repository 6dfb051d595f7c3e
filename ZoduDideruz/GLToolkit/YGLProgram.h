#pragma once
// A shader program of the back end. An effect builds it from its code and sets uniforms and
// textures through it while drawing. Init operations of a kind the back end does not use answer
// -7.

#include "ZoduDideruz/GLToolkit/YGLPlatformObject.h"
#include "ZoduDideruz/GLToolkit/YGLUniform.h"

#include <cstdint>

class YGLTexture;
class YString;

class YGLProgram : public YGLPlatformObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // 0 when the program compiled and linked; a negative code otherwise (the program then holds
    // nothing usable).
    virtual YResult initWithVertexAndFragmentCode(const YString* vertex, const YString* fragment) = 0;
    virtual YResult reloadWithVertexAndFragmentCode(const YString* vertex, const YString* fragment);

    virtual void activate() = 0;
    virtual void deactivate() = 0;
    // Called by sprites around their drawing.
    virtual YResult willDraw() { return kYResultOK; }
    virtual YResult didDraw() { return kYResultOK; }

    virtual YGLUniform uniformLocation(const char* name) const = 0;
    virtual void setUniformMatrix4fv(const YGLUniform& uniform, const float* matrix) = 0;
    virtual void setUniformMatrix3fv(const YGLUniform& uniform, const float* matrix) = 0;
    virtual void setUniform4fv(const YGLUniform& uniform, const float* vector, int32_t count = 1) = 0;
    virtual void setUniform2fv(const YGLUniform& uniform, const float* vector, int32_t count = 1) = 0;
    virtual void setUniform1i(const YGLUniform& uniform, int32_t value) = 0;
    virtual void setUniform1f(const YGLUniform& uniform, float value) = 0;
    virtual void setUniform1fv(const YGLUniform& uniform, const float* values, int32_t count) = 0;
    // Binds the texture to the unit (0 to 3) and points the sampler at it; -5 for an absent
    // sampler, a unit above 3 or a texture of another back end.
    virtual YResult setTexture(const YGLUniform& uniform, YGLTexture* texture, uint32_t unit) = 0;

protected:
    YGLProgram() = default;
};
