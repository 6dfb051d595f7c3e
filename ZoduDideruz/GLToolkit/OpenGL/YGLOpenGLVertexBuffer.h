#pragma once
// A model's vertices and 32-bit indices in OpenGL buffer objects: binds its layout to a
// program's attributes (at most three attribute sets) and issues the draw calls.

#include "ZoduDideruz/GLToolkit/YGLVertexBuffer.h"

#include <cstdint>

class YGLOpenGLVertexBuffer : public YGLVertexBuffer {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();
    static YObject* create();
    static YSmartPtr<YGLOpenGLVertexBuffer> make();
    ~YGLOpenGLVertexBuffer() override;
    void* cast(YClassName name) const override;

    void cleanup() override;
    YResult init(const YGLModelSettings* settings, const float* vertices, uint32_t floatCount,
                 const uint32_t* indices, uint32_t indexCount) override;
    void bind() override;
    void bindVertices() override;
    void bindIndices() override;
    void draw(YGLPolygonType type) override;
    void draw(YGLPolygonType type, uint32_t count) override;
    void draw(YGLPolygonType type, uint32_t count, uint32_t first) override;
    // Binds every present attribute of every set (up to three) to the effect's OpenGL program.
    void connectToEffect(YGLEffect* effect, uint32_t firstFloat) override;
    void updateVertices(const float* floats, uint32_t first, uint32_t count) override;
    void updateIndices(const uint32_t* indices, uint32_t first, uint32_t count) override;
    YResult reload(const float* vertices, uint32_t floatCount, const uint32_t* indices, uint32_t indexCount) override;

private:
    YGLOpenGLVertexBuffer() = default;

    const YGLModelSettings* settings_ = nullptr;
    uint32_t floatCount_ = 0;
    uint32_t indexCount_ = 0;
    uint32_t vertexBuffer_ = 0;
    uint32_t indexBuffer_ = 0;
};
