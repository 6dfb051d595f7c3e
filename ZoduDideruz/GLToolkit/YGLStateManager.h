#pragma once
// The toolkit's one door to a graphics back end. A render manager owns one, made for the
// graphics interface its context names (create); the back ends implement the abstract state,
// capability and resource operations. The base keeps the current render target (repeated binds
// of one target cost nothing), a stack of blend states, and registries of every resource made
// through it (textures, models, effects, frame buffers), so that all of them can be cleaned up,
// dropped when the context is lost, rebuilt when it comes back and reloaded.
//
// The registries are guarded by a recursive mutex (resources come and go on any thread, also
// from inside a pass); the current target and the blend stack are used only while a frame is
// drawn, with the context current.

#include "ZoduDideruz/GLToolkit/YGLContext.h"
#include "ZoduDideruz/GLToolkit/YGLMatrix4.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRect.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <limits>
#include <vector>

class YBitmap;
class YGLEffect;
class YGLFrameBuffer;
class YGLModel;
class YGLProgram;
class YGLVertexBuffer;
class YString;

// 0 off, 1 source alpha over one minus source alpha, 2 premultiplied (one, one minus source
// alpha), 3 copy (one, zero), 4 the factors of setBlendFunc.
using YGLBlendingMode = int32_t;
// 0 zero, 1 one, 2 source alpha, 3 one minus source alpha, 4 destination alpha, 5 one minus
// destination alpha.
using YGLBlendingScaleFactor = int32_t;

class YGLStateManager : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Bits of clearBuffer.
    static constexpr uint32_t kClearColor = 1, kClearDepth = 2, kClearStencil = 4;
    // Bits of reloadResources.
    static constexpr uint32_t kReloadTextures = 1, kReloadModels = 2, kReloadEffects = 4;

    // A new manager of the back end of the context's graphics interface, given the context and
    // invalidated; none when no back end of that interface is registered.
    static YSmartPtr<YGLStateManager> create(YGLContext* context);

    ~YGLStateManager() override;
    void* cast(YClassName name) const override;

    // --- Back-end operations (slot order).
    virtual void setContext(YGLContext* context);
    virtual YResult bindFrameBuffer(YGLFrameBuffer* frameBuffer) = 0;
    virtual YResult bindMainFrameBuffer() = 0;
    // Every registered texture, model, effect and frame buffer cleans up; then invalidateState.
    virtual int32_t cleanup();
    // Forgets the current frame buffer and every cached state (back ends also forget theirs).
    virtual void invalidateState();
    virtual int32_t beginRendering(bool clear);
    virtual int32_t beginRendering() = 0;
    virtual int32_t endRendering(bool waitUntilDone) = 0;
    // Makes the frame buffer (none: the main one) the render target; an equal one costs nothing.
    virtual YResult setFrameBuffer(YGLFrameBuffer* frameBuffer);
    virtual bool isFrameBufferSupported() const = 0;
    virtual void setClearColor(float r, float g, float b, float a) = 0;
    virtual void clearBuffer(uint32_t mask) = 0;
    // RGBA bytes, rows from the bottom of the target.
    virtual void readPixels(int32_t x, int32_t y, int32_t width, int32_t height, void* destination,
                            int32_t format) = 0;
    virtual void blendFunc(YGLBlendingScaleFactor* srcColor, YGLBlendingScaleFactor* dstColor,
                           YGLBlendingScaleFactor* srcAlpha, YGLBlendingScaleFactor* dstAlpha) const = 0;
    virtual void setBlendFunc(YGLBlendingScaleFactor srcColor, YGLBlendingScaleFactor dstColor,
                              YGLBlendingScaleFactor srcAlpha, YGLBlendingScaleFactor dstAlpha) = 0;
    virtual int32_t getMaxVertexUniformComponents() = 0;
    virtual int32_t getMaxFragmentUniformComponents() = 0;
    virtual YIntSize getMaxTextureSize() const = 0;
    virtual YIntSize getMaxViewportSize() const = 0;
    virtual bool isExtensionSupported(int32_t extension) = 0;
    // The scene's scissor rectangle (pixels of the target, from its bottom-left corner).
    void setScissor(YRect rect);
    virtual void setStencilCompareFunc(int32_t function, int32_t reference, uint32_t mask) = 0;
    virtual void setStencilChangeFunc(int32_t stencilFail, int32_t depthFail, int32_t pass) = 0;
    virtual void setStencilMask(uint32_t mask) = 0;
    virtual void setStencilClearValue(int32_t value) = 0;
    virtual YGLMatrix4 makeOrtho(YRect rect) const;
    virtual YGLMatrix4 makeOrtho(float left, float right, float bottom, float top, float zFront, float zBack) const;
    virtual YGLMatrix4 contextTransform() const { return YGLMatrix4::identity(); }
    virtual int32_t graphicsAPI() const = 0;
    virtual YSmartPtr<YGLFrameBuffer> createFrameBuffer() = 0;
    virtual YSmartPtr<YGLProgram> createProgram() = 0;
    virtual YSmartPtr<YGLTexture> createTexture() = 0;
    virtual YSmartPtr<YGLVertexBuffer> createVertexBuffer() = 0;
    // Bits kReload*: textures, then models, then effects; the first nonzero answer stops.
    virtual YResult reloadResources(uint32_t flags);
    virtual void onLostContext();
    virtual void onResetContext();

    // --- Registries (a resource adds itself when attached and goes in its destructor).
    void registerTexture(YGLTexture* texture);
    void unregisterTexture(YGLTexture* texture);
    void registerModel(YGLModel* model);
    void unregisterModel(YGLModel* model);
    void registerEffect(YGLEffect* effect);
    void unregisterEffect(YGLEffect* effect);
    void registerFrameBuffer(YGLFrameBuffer* frameBuffer);
    void unregisterFrameBuffer(YGLFrameBuffer* frameBuffer);
    size_t textureCount() const;
    size_t modelCount() const;
    size_t effectCount() const;
    size_t frameBufferCount() const;

    YSmartPtr<YGLFrameBuffer> currentFrameBuffer() const;
    // Back to the main target when an off-screen one is current; 0 without a call otherwise.
    YResult unbindFrameBuffer();
    YGLContext* context() const { return context_.get(); }

    void pushBlendState();
    void popBlendState();

    // --- Factories (each attaches what it makes).
    YSmartPtr<YGLProgram> newProgramWithCode(const YString* vertex, const YString* fragment);
    YSmartPtr<YGLTexture> newTextureEmpty();
    YSmartPtr<YGLTexture> newTexture(YGLTextureFilteringMode mode);
    YSmartPtr<YGLTexture> newTextureWithBitmap(YBitmap* bitmap);
    YSmartPtr<YGLTexture> newTextureWithBitmapAndFiltering(YBitmap* bitmap, YGLTextureFilteringMode mode);
    // None when the target cannot be allocated.
    YSmartPtr<YGLTexture> newRenderTarget(YIntSize size);
    YSmartPtr<YGLTexture> newRenderTargetWithFiltering(YIntSize size, YGLTextureFilteringMode mode);
    YSmartPtr<YGLTexture> newTextureWithFormat(YGLTextureFormat format);
    YSmartPtr<YGLTexture> newTextureWithFormatAndFiltering(YGLTextureFormat format, YGLTextureFilteringMode mode);

    // --- Cached state. A drawing pass sets the same state over and over; the comparison with
    // the value in force stays here, inline, and only a change reaches the back end (apply*),
    // after which the new value is in force. After invalidateState nothing is known, so the
    // next setter always reaches the back end.
    bool depthTest() const { return state_.depthTest == 1; }
    void setDepthTest(bool on) { setFlag(state_.depthTest, on, &YGLStateManager::applyDepthTest); }
    bool depthMask() const { return state_.depthMask != 0; }
    void setDepthMask(bool on) { setFlag(state_.depthMask, on, &YGLStateManager::applyDepthMask); }
    void getViewPort(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const
    {
        if (x) *x = int32_t(uint32_t(state_.viewportOrigin));
        if (y) *y = int32_t(uint32_t(state_.viewportOrigin >> 32));
        if (width) *width = int32_t(uint32_t(state_.viewportSize));
        if (height) *height = int32_t(uint32_t(state_.viewportSize >> 32));
    }
    void setViewPort(int32_t x, int32_t y, int32_t width, int32_t height, bool flag)
    {
        // Two words of two values each: one comparison instead of a branch for each value.
        uint64_t origin = pair(x, y), size = pair(width, height);
        if (state_.viewportKnown && ((state_.viewportOrigin ^ origin) | (state_.viewportSize ^ size)) == 0) return;
        applyViewPort(x, y, width, height, flag);
        state_.viewportOrigin = origin;
        state_.viewportSize = size;
        state_.viewportKnown = true;
    }
    void setLineWidth(float width)
    {
        // Unknown is NaN, which equals nothing.
        if (state_.lineWidth == width) return;
        applyLineWidth(width);
        state_.lineWidth = width;
    }
    YGLBlendingMode blend() const
    {
        return state_.blendMode == CachedState::kUnknownMode ? 0 : YGLBlendingMode(state_.blendMode);
    }
    void setBlend(YGLBlendingMode mode)
    {
        if (state_.blendMode == mode) return;
        applyBlend(mode);
        state_.blendMode = mode;
    }
    bool cullFace() const { return state_.cullFace == 1; }
    void setCullFace(bool on) { setFlag(state_.cullFace, on, &YGLStateManager::applyCullFace); }
    bool frontFaceCCW() const { return state_.frontFaceCCW != 0; }
    void setFrontFaceCCW(bool on) { setFlag(state_.frontFaceCCW, on, &YGLStateManager::applyFrontFaceCCW); }
    void setPolygonOffset(bool on) { setFlag(state_.polygonOffset, on, &YGLStateManager::applyPolygonOffset); }
    void setScissorTest(bool on)
    {
        if (frameClipOn_) return setClippedScissorTest(on);
        setFlag(state_.scissorTest, on, &YGLStateManager::applyScissorTest);
    }
    // Whether the viewport in force is known (set through setViewPort since the last
    // invalidateState).
    bool viewPortKnown() const { return state_.viewportKnown; }

    // --- A frame drawn only where it changed. While a clip is set, whatever is drawn into the
    // main target (clears too) stays inside it, within the scene's own scissor where one is on,
    // so the rest of the main target keeps the pixels it holds; off-screen targets are drawn
    // whole. Pixels of the main target, from its bottom-left corner.
    void setFrameClip(YIntRect clip);
    void clearFrameClip();
    bool hasFrameClip() const { return frameClipOn_; }
    // Whether a frame clip holds for what is drawn now (into the main target) and leaves out all
    // of the rectangle's area as the transform (to clip space) and the viewport put it there: a
    // drawing of it would change no pixel.
    bool frameClipExcludes(const YGLMatrix4& transform, YRect rect) const;
    // The rectangle's area on the target as the transform (to clip space) and the viewport in
    // force put it there, a pixel wider on each side and clamped to twice the viewport's size;
    // false when the viewport is not known or a corner lies behind the eye.
    bool targetBoundsOfRect(const YGLMatrix4& transform, YRect rect, YIntRect* bounds) const;
    void setStencilTest(bool on) { setFlag(state_.stencilTest, on, &YGLStateManager::applyStencilTest); }

protected:
    YGLStateManager();

    // The state last set through the cached setters, each unknown until set: a switch is -1
    // (unknown), 0 or 1; the line width NaN; the blending mode wider than any mode.
    struct CachedState {
        static constexpr int64_t kUnknownMode = INT64_MIN;
        int8_t depthTest = -1;
        int8_t depthMask = -1;
        int8_t cullFace = -1;
        int8_t frontFaceCCW = -1;
        int8_t polygonOffset = -1;
        int8_t scissorTest = -1;
        int8_t stencilTest = -1;
        bool viewportKnown = false;
        float lineWidth = std::numeric_limits<float>::quiet_NaN();
        // x and y, width and height: the first of each in the low half (pair).
        uint64_t viewportOrigin = 0;
        uint64_t viewportSize = 0;
        int64_t blendMode = kUnknownMode;
    };
    // What is in force before an apply* call (the new value is stored after it).
    const CachedState& cachedState() const { return state_; }

    // The back end's part of the cached setters: called only with a value that differs from
    // the one in force (or when that is unknown).
    virtual void applyDepthTest(bool on) = 0;
    virtual void applyDepthMask(bool on) = 0;
    virtual void applyViewPort(int32_t x, int32_t y, int32_t width, int32_t height, bool flag) = 0;
    virtual void applyLineWidth(float width) = 0;
    virtual void applyBlend(YGLBlendingMode mode) = 0;
    virtual void applyCullFace(bool on) = 0;
    virtual void applyFrontFaceCCW(bool on) = 0;
    virtual void applyPolygonOffset(bool on) = 0;
    virtual void applyScissorTest(bool on) = 0;
    virtual void applyScissor(YRect rect) = 0;
    virtual void applyStencilTest(bool on) = 0;

private:
    static uint64_t pair(int32_t low, int32_t high) { return uint64_t(uint32_t(low)) | uint64_t(uint32_t(high)) << 32; }
    void setFlag(int8_t& cached, bool on, void (YGLStateManager::*apply)(bool))
    {
        if (cached == int8_t(on)) return;
        (this->*apply)(on);
        cached = int8_t(on);
    }

    struct BlendState {
        YGLBlendingMode mode;
        YGLBlendingScaleFactor factors[4];
    };
    template <class T> static void removeFirst(std::vector<T*>& list, T* item);
    void setClippedScissorTest(bool on);
    // The scissor the clip and the scene's own scissor leave for the current target.
    void applyClippedScissor();
    YSmartPtr<YGLTexture> attachedTexture();

    mutable YMutexInline mutex_;
    YSmartPtr<YGLFrameBuffer> currentFrameBuffer_;
    std::vector<YGLTexture*> textures_;
    std::vector<YGLModel*> models_;
    std::vector<YGLEffect*> effects_;
    std::vector<YGLFrameBuffer*> frameBuffers_;
    YSmartPtr<YGLContext> context_;
    std::vector<BlendState> blendStack_;
    CachedState state_;
    // What the scene asked for while a frame clip is on (-1 unknown), and the clip.
    bool frameClipOn_ = false;
    YIntRect frameClip_;
    int8_t sceneScissorTest_ = -1;
    bool sceneScissorKnown_ = false;
    YRect sceneScissor_;
};
