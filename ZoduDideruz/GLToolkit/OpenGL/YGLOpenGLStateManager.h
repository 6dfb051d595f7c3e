#pragma once
// The OpenGL back end's state manager: a thin layer over OpenGL (desktop, compatibility
// profile) that caches the state it sets so that repeated settings cost no call, maps the
// toolkit's enumerations to OpenGL's, binds off-screen frame buffers and makes the OpenGL
// resources. Every call comes from the drawing thread with the context current and locked.
//
// After invalidateState every cached value is unknown, so the next setter always reaches
// OpenGL: the context may come from a host that changed its state behind the cache.

#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

#include <cstdint>
#include <optional>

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
    bool depthTest() const override { return depthTest_.value_or(false); }
    void setDepthTest(bool on) override;
    bool depthMask() const override { return depthMask_.value_or(true); }
    void setDepthMask(bool on) override;
    void getViewPort(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const override;
    void setViewPort(int32_t x, int32_t y, int32_t width, int32_t height, bool flag) override;
    void readPixels(int32_t x, int32_t y, int32_t width, int32_t height, void* destination, int32_t format) override;
    void setLineWidth(float width) override;
    YGLBlendingMode blend() const override { return blendMode_.value_or(0); }
    void setBlend(YGLBlendingMode mode) override;
    void blendFunc(YGLBlendingScaleFactor* srcColor, YGLBlendingScaleFactor* dstColor,
                   YGLBlendingScaleFactor* srcAlpha, YGLBlendingScaleFactor* dstAlpha) const override;
    void setBlendFunc(YGLBlendingScaleFactor srcColor, YGLBlendingScaleFactor dstColor,
                      YGLBlendingScaleFactor srcAlpha, YGLBlendingScaleFactor dstAlpha) override;
    bool cullFace() const override { return cullFace_.value_or(false); }
    void setCullFace(bool on) override;
    bool frontFaceCCW() const override { return frontFaceCCW_.value_or(true); }
    void setFrontFaceCCW(bool on) override;
    int32_t getMaxVertexUniformComponents() override;
    int32_t getMaxFragmentUniformComponents() override;
    YIntSize getMaxTextureSize() const override;
    YIntSize getMaxViewportSize() const override;
    bool isExtensionSupported(int32_t extension) override;
    void setPolygonOffset(bool on) override;
    void setScissorTest(bool on) override;
    void setScissor(YRect rect) override;
    void setStencilTest(bool on) override;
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
    void enable(uint32_t capability, bool on, std::optional<bool>& cached);
    bool uniformQuirk();

    int32_t savedFrameBuffer_ = -1;
    int32_t savedRenderBuffer_ = -1;
    std::optional<bool> depthTest_;
    std::optional<bool> depthMask_;
    int32_t viewport_[4] = {0, 0, 0, 0};
    bool viewportKnown_ = false;
    std::optional<float> lineWidth_;
    std::optional<YGLBlendingMode> blendMode_;
    YGLBlendingScaleFactor blendFactors_[4] = {0, 0, 0, 0};
    std::optional<bool> cullFace_;
    std::optional<bool> polygonOffset_;
    std::optional<bool> scissorTest_;
    std::optional<bool> stencilTest_;
    std::optional<bool> frontFaceCCW_;
    int8_t derivatives_ = 0;
    bool vendorQuirk_ = false;
    bool vendorTested_ = false;
};
