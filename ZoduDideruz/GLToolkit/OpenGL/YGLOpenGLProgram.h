#pragma once
// A GLSL vertex and fragment shader pair compiled and linked into one OpenGL program, with the
// locations of the toolkit's attribute names in up to three attribute sets found once at link
// time. A shader that does not compile or link is logged at warning level and answers -1; the
// program then holds nothing. Building again first deletes the previous program.

#include "ZoduDideruz/GLToolkit/YGLModelSettings.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"

#include <cstdint>

class YGLOpenGLProgram : public YGLProgram {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int kSetCount = 3;

    static void registerClass();
    static YObject* create();
    static YSmartPtr<YGLOpenGLProgram> make();
    ~YGLOpenGLProgram() override;
    void* cast(YClassName name) const override;

    YResult onLostContext() override { return kYResultOK; }
    YResult onResetContext() override { return kYResultOK; }
    void cleanup() override;
    YResult initWithVertexAndFragmentCode(const YString* vertex, const YString* fragment) override;
    YResult reloadWithVertexAndFragmentCode(const YString* vertex, const YString* fragment) override;
    void activate() override;
    // Disables the attribute arrays 0 to the highest one enabled so far, then no program.
    void deactivate() override;
    YGLUniform uniformLocation(const char* name) const override;
    void setUniformMatrix4fv(const YGLUniform& uniform, const float* matrix) override;
    void setUniformMatrix3fv(const YGLUniform& uniform, const float* matrix) override;
    void setUniform4fv(const YGLUniform& uniform, const float* vector, int32_t count = 1) override;
    void setUniform2fv(const YGLUniform& uniform, const float* vector, int32_t count = 1) override;
    void setUniform1i(const YGLUniform& uniform, int32_t value) override;
    void setUniform1f(const YGLUniform& uniform, float value) override;
    void setUniform1fv(const YGLUniform& uniform, const float* values, int32_t count) override;
    YResult setTexture(const YGLUniform& uniform, YGLTexture* texture, uint32_t unit) override;

    // The location of attribute kind k in set s, -1 when the program has none (or s is past the
    // third set).
    int32_t attributeLocation(int kind, int set) const;
    // Enables and points the attribute of kind k in set s; false when the program lacks it.
    bool bindAttribute(int kind, int set, int32_t components, int32_t strideFloats, uint32_t byteOffset);

    uint32_t name() const { return program_; }
    uint32_t highestAttribute() const { return highestAttribute_; }

private:
    YGLOpenGLProgram();
    uint32_t compile(uint32_t stage, const YString* source, bool* ok);
    void locateAttributes();

    uint32_t program_ = 0;
    uint32_t highestAttribute_ = 0;
    int32_t locations_[YGLModelSettings::kKindCount][kSetCount];
};
