#pragma once
// An off-screen render target: an OpenGL frame-buffer object with optional depth and stencil
// render buffers (one packed depth-stencil buffer when both are wanted), onto which an OpenGL
// texture is attached. Render buffers are reallocated only when the texture's size changes. A
// frame buffer that OpenGL finds incomplete is refused by the state manager.

#include "ZoduDideruz/GLToolkit/YGLFrameBuffer.h"

#include "RizuDuvadudova/YIntSize.h"

#include <cstdint>

class YGLOpenGLFrameBuffer : public YGLFrameBuffer {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();
    static YObject* create();
    static YSmartPtr<YGLOpenGLFrameBuffer> make();
    ~YGLOpenGLFrameBuffer() override;
    void* cast(YClassName name) const override;

    YResult onLostContext() override;
    YResult onResetContext() override;
    void cleanup() override;
    YResult init(bool wantsDepth, bool wantsStencil) override;
    // -5 for a texture of another back end or without storage, -1 when OpenGL reports the frame
    // buffer incomplete.
    YResult bindTextureWithRenderBuffer(YGLTexture* texture) override;
    YResult unbindTextureFromRenderBuffer(YGLTexture*) override { return kYResultOK; }

    uint32_t name() const { return name_; }
    bool isComplete() const { return complete_; }

private:
    YGLOpenGLFrameBuffer() = default;
    void allocateRenderBuffers(YIntSize size);

    bool wantsDepth_ = false;
    bool wantsStencil_ = false;
    uint32_t name_ = 0;
    uint32_t depthBuffer_ = 0;
    uint32_t stencilBuffer_ = 0;
    YIntSize renderBufferSize_;
    bool complete_ = false;
};
