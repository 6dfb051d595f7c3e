#pragma once
// The OpenGL back end's state manager: a thin layer over OpenGL (desktop, compatibility
// profile) whose base caches the state it sets so that repeated settings cost no call; it maps the
// toolkit's enumerations to OpenGL's, binds off-screen frame buffers and makes the OpenGL
// resources. Every call comes from the drawing thread with the context current and locked.
//
// After invalidateState every cached value is unknown, so the next setter always reaches
// OpenGL: the context may come from a host that changed its state behind the cache.

#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

#include <cstdint>

class YGLOpenGLStateManager : public YGLStateManager {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();
    static YObject* create();
    void* cast(YClassName name) const override;

    void setContext(YGLContext* context) override;
    // -5 for a frame buffer of another back end, -1 for an incomplete one; nothing bound then.
    YResult bindFrameBuffer(YGLFrameBuffer* frameBuffer) override;
    YResult bindMainFrameBuffer() override;
    void invalidateState() override;
    int32_t beginRendering() override { return 0; }
    int32_t endRendering(bool) override { return 0; }
    bool isFrameBufferSupported() const override { return true; }
    void setClearColor(float r, float g, float b, float a) override;
    void clearBuffer(uint32_t mask) override;
    void readPixels(int32_t x, int32_t y, int32_t width, int32_t height, void* destination, int32_t format) override;
    void blendFunc(YGLBlendingScaleFactor* srcColor, YGLBlendingScaleFactor* dstColor,
                   YGLBlendingScaleFactor* srcAlpha, YGLBlendingScaleFactor* dstAlpha) const override;
    void setBlendFunc(YGLBlendingScaleFactor srcColor, YGLBlendingScaleFactor dstColor,
                      YGLBlendingScaleFactor srcAlpha, YGLBlendingScaleFactor dstAlpha) override;
    int32_t getMaxVertexUniformComponents() override;
    int32_t getMaxFragmentUniformComponents() override;
    YIntSize getMaxTextureSize() const override;
    YIntSize getMaxViewportSize() const override;
    bool isExtensionSupported(int32_t extension) override;
    void setStencilCompareFunc(int32_t function, int32_t reference, uint32_t mask) override;
    void setStencilChangeFunc(int32_t stencilFail, int32_t depthFail, int32_t pass) override;
    void setStencilMask(uint32_t mask) override;
    void setStencilClearValue(int32_t value) override;
    int32_t graphicsAPI() const override { return 0; }
    YSmartPtr<YGLFrameBuffer> createFrameBuffer() override;
    YSmartPtr<YGLProgram> createProgram() override;
    YSmartPtr<YGLTexture> createTexture() override;
    YSmartPtr<YGLVertexBuffer> createVertexBuffer() override;

    // Whether a vendor string names ATI or AMD as a word (their drivers count uniform
    // components four to a vector).
    static bool vendorNeedsUniformQuirk(const char* vendor);

private:
    YGLOpenGLStateManager() = default;
    void applyDepthTest(bool on) override;
    void applyDepthMask(bool on) override;
    void applyViewPort(int32_t x, int32_t y, int32_t width, int32_t height, bool flag) override;
    void applyLineWidth(float width) override;
    void applyBlend(YGLBlendingMode mode) override;
    void applyCullFace(bool on) override;
    void applyFrontFaceCCW(bool on) override;
    void applyPolygonOffset(bool on) override;
    void applyScissorTest(bool on) override;
    void applyScissor(YRect rect) override;
    void applyStencilTest(bool on) override;
    bool uniformQuirk();

    int32_t savedFrameBuffer_ = -1;
    int32_t savedRenderBuffer_ = -1;
    YGLBlendingScaleFactor blendFactors_[4] = {0, 0, 0, 0};
    int8_t derivatives_ = 0;
    bool vendorQuirk_ = false;
    bool vendorTested_ = false;
};
