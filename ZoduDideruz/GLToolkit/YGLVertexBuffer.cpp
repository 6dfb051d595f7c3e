/*
 * Gets an unfilled buffer from the manager, then attaches and fills it, and supplies the defaults
 * a back end may leave as they are.
 */
#include "ZoduDideruz/GLToolkit/YGLVertexBuffer.h"

#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

const YClassName YGLVertexBuffer::kClassName = "YGLVertexBuffer";

YSmartPtr<YGLVertexBuffer> YGLVertexBuffer::create(YGLStateManager* manager, const YGLModelSettings* settings,
                                                   const float* vertices, uint32_t floatCount,
                                                   const uint32_t* indices, uint32_t indexCount)
{
    if (!manager) return nullptr;
    YSmartPtr<YGLVertexBuffer> buffer = manager->createVertexBuffer();
    if (!buffer) return nullptr;
    buffer->attach(manager);
    buffer->init(settings, vertices, floatCount, indices, indexCount);
    return buffer;
}

void* YGLVertexBuffer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // Names other than this class's go up the chain, so a cast to a base type still succeeds.
    return YGLPlatformObject::cast(name);
}

// A back end that does not override this refuses the reload, and the buffer keeps its contents.
YResult YGLVertexBuffer::reload(const float*, uint32_t, const uint32_t*, uint32_t) { return kYResultNotImplemented; }
