#pragma once
// One shader program of the current back end with the locations of the uniforms the toolkit
// knows by name. The program is built from the effect's code the first time the effect is
// attached to a state manager; from then on the effect follows that manager's cleanup, context
// loss, reset and reload. A program that does not compile or link leaves the effect without one
// (attach answers false, and the effect does not try again until the context is reset or the
// program reloaded, so the compiler's log is written once).

#include "ZoduDideruz/GLToolkit/YGLUniform.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class YGLEffectCode;
class YGLProgram;
class YGLStateManager;
class YGLTexture;
class YString;

class YGLEffect : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The known uniforms, in table order.
    enum Uniform { kMVPMatrix, kMVMatrix, kMMatrix, kPMatrix, kNMatrix, kMNMatrix, kColor, kBorderColor,
                   kBorderThickness, kColorTransition, kHighlightColor, kShiftTransition, kShift, kAlpha,
                   kPixelSize, kTime, kIndex, kWidth, kPolygonOffset, kUniformCount };
    static constexpr int kMapCount = 4;

    static YSmartPtr<YGLEffect> create(int32_t key, YGLEffectCode* code);
    static YSmartPtr<YGLEffect> createWithKey(int32_t key);
    ~YGLEffect() override;
    void* cast(YClassName name) const override;

    virtual void setKey(int32_t key) { key_ = key; }
    virtual void locateUniforms();
    // A new effect of the same key whose code (copied) has the given defines added.
    virtual YSmartPtr<YGLEffect> effectWithDefines(YDictionary* defines) const;

    // Ensures a program: builds it, registers the effect with the manager and locates the
    // uniforms, once. True at once when the program exists; false without one (also without a
    // manager).
    bool attach(YGLStateManager* manager);

    // Each answers whether the uniform is present (nothing is sent when it is not).
    bool setMVPMatrix(const float* m) { return setMatrix4(kMVPMatrix, m); }
    bool setMVMatrix(const float* m) { return setMatrix4(kMVMatrix, m); }
    bool setMMatrix(const float* m) { return setMatrix4(kMMatrix, m); }
    bool setPMatrix(const float* m) { return setMatrix4(kPMatrix, m); }
    bool setNMatrix(const float* m) { return setMatrix3(kNMatrix, m); }
    bool setMNMatrix(const float* m) { return setMatrix3(kMNMatrix, m); }
    bool setColor(const float* c) { return setVector4(kColor, c); }
    bool setBorderColor(const float* c) { return setVector4(kBorderColor, c); }
    bool setBorderThickness(float v) { return setFloat(kBorderThickness, v); }
    bool setColorTransition(float v) { return setFloat(kColorTransition, v); }
    bool setHighlightColor(const float* c) { return setVector4(kHighlightColor, c); }
    bool setShiftTransition(float v) { return setFloat(kShiftTransition, v); }
    bool setShift(const float* v) { return setVector4(kShift, v); }
    bool setAlpha(float v) { return setFloat(kAlpha, v); }
    bool setPixelSize(const float* v);
    bool setTime(float v) { return setFloat(kTime, v); }
    bool setIndex(float v) { return setFloat(kIndex, v); }
    bool setWidth(const float* v) { return setVector4(kWidth, v); }
    bool setPolygonOffset(const float* v) { return setVector4(kPolygonOffset, v); }
    // The matrix and its normal matrix (inverse transpose of the upper 3 x 3; zeros when singular).
    bool setMVMatrixAndNormal(const float* m) { return setMatrixAndNormal(kMVMatrix, kNMatrix, m); }
    bool setMMatrixAndNormal(const float* m) { return setMatrixAndNormal(kMMatrix, kMNMatrix, m); }
    // Binds the texture to unit `index` for u_map_<index>; true only when the program took it.
    bool setMapTexture(YGLTexture* texture, uint32_t index);
    void setFloatUniform(const YGLUniform& uniform, float value);

    // Context events, from the state manager.
    void cleanup();
    int32_t onLostContext();
    int32_t onResetContext();
    int32_t reloadProgram();

    int32_t key() const { return key_; }
    YGLProgram* program() const { return program_.get(); }
    YGLEffectCode* code() const { return code_.get(); }
    const YGLUniform& uniform(Uniform which) const { return uniforms_[which]; }
    const YGLUniform& mapUniform(int index) const { return maps_[index]; }

    // For OpenGL: the text with the defines first and the GLSL ES precision words dropped.
    static YSmartPtr<YString> desktopSource(const YGLEffectCode* code, const YString* text);

protected:
    YGLEffect() = default;

private:
    bool buildProgram(YGLStateManager* manager);
    void replaceProgram(YGLProgram* program);
    bool setMatrix4(Uniform which, const float* m);
    bool setMatrix3(Uniform which, const float* m);
    bool setVector4(Uniform which, const float* v);
    bool setFloat(Uniform which, float v);
    bool setMatrixAndNormal(Uniform matrix, Uniform normal, const float* m);

    YSmartPtr<YGLProgram> program_;
    int32_t key_ = 0;
    YGLUniform uniforms_[kUniformCount];
    YGLUniform maps_[kMapCount];
    YSmartPtr<YGLEffectCode> code_;
    // The manager the effect registered with, kept until the effect unregisters in its destructor.
    YSmartPtr<YGLStateManager> registeredWith_;
    bool buildFailed_ = false;
};
