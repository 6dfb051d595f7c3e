#pragma once
// The device copy of a model's vertices and 32-bit indices, drawn with a polygon type.

#include "ZoduDideruz/GLToolkit/YGLModelSettings.h"
#include "ZoduDideruz/GLToolkit/YGLPlatformObject.h"

#include <cstdint>

class YGLEffect;

// 0 points, 1 lines, 2 line strip, 3 line loop, 4 triangles, 5 triangle fan, 6 triangle strip.
using YGLPolygonType = int32_t;

class YGLVertexBuffer : public YGLPlatformObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Asks the manager for a buffer of its back end, attaches it and fills it; the buffer comes
    // back whatever init answered (none without a manager).
    static YSmartPtr<YGLVertexBuffer> create(YGLStateManager* manager, const YGLModelSettings* settings,
                                             const float* vertices, uint32_t floatCount, const uint32_t* indices,
                                             uint32_t indexCount);
    void* cast(YClassName name) const override;

    virtual YResult init(const YGLModelSettings* settings, const float* vertices, uint32_t floatCount,
                         const uint32_t* indices, uint32_t indexCount) = 0;
    virtual void bind() = 0;
    virtual void bindVertices() = 0;
    virtual void bindIndices() = 0;
    virtual void draw(YGLPolygonType type) = 0;
    virtual void draw(YGLPolygonType type, uint32_t count) = 0;
    virtual void draw(YGLPolygonType type, uint32_t count, uint32_t first) = 0;
    virtual void connectToEffect(YGLEffect* effect, uint32_t firstFloat) = 0;
    virtual void updateVertices(const float* floats, uint32_t first, uint32_t count) = 0;
    virtual void updateIndices(const uint32_t* indices, uint32_t first, uint32_t count) = 0;
    virtual YResult reload(const float* vertices, uint32_t floatCount, const uint32_t* indices, uint32_t indexCount);

protected:
    YGLVertexBuffer() = default;
};
