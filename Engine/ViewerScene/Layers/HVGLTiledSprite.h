#pragma once
// The sprite of a framebuffer layer: the framebuffer's own bitmap cut into tiles over the
// layer's content rectangle (the source rectangle), and once a frame only the tiles under what
// changed uploaded again. Everything is rebuilt when the source rectangle, the bitmap (the
// framebuffer was resized) or the contents scale changes.
//
// Keys: 22 accepted and ignored, 27 the framebuffer (an RFBFramebuffer, null releases it).

#include "ZoduDideruz/GLToolkit/YGLUpdatableTiledSprite2.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"

#include <cstdint>

class HVGLTiledSprite : public YGLUpdatableTiledSprite2 {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kFramebufferKey = 27;
    static constexpr int32_t kFramebufferEffect = 9;
    // Bits of the scroll renderer's invalidation word.
    static constexpr uint32_t kLayoutFlags = 0x01FF;
    static constexpr uint32_t kRefitFlag = 0x1000;
    static constexpr uint32_t kResourcesReloaded = 0x4000;

    static YSmartPtr<HVGLTiledSprite> create(YGLRenderManager* manager);
    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    // Attached, the viewer's framebuffer effect, no events.
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    // Drawn opaque (the framebuffer effect at alpha 1) with blending off, else as it is set; on
    // a main target that shows no alpha, drawn opaque with the plain copying effect.
    void render(YGLRenderInfo* info) override;
    // Whether this frame draws it opaque over the whole of the target (prepared, shown, drawn
    // with the blending mode given), so that nothing drawn under it before shows.
    bool hidesTarget(const YGLMatrix4& contextTransform, int32_t blendMode) const;

    YSmartPtr<RFBFramebuffer> framebuffer() const;
    void setFramebuffer(RFBFramebuffer* framebuffer);
    void setFramebufferDirect(RFBFramebuffer* framebuffer) { framebuffer_ = framebuffer; }
    RFBFramebuffer* appliedFramebuffer() const { return framebuffer_.get(); }

    // Whether this frame can upload: a framebuffer with its first complete frame, the sprite
    // shown.
    bool canUpdateFromFramebuffer() const;
    // One frame's upload with the framebuffer's changed rectangle C (framebuffer pixels) and the
    // scroll renderer's invalidation word; true when a region was uploaded. C and the pending
    // changed rectangle are united, so a frame with both loses neither.
    bool updateFromFramebuffer(uint32_t* flags, YIntRect changed);

    // A region of the source changed outside the framebuffer's own rectangle (the layer's
    // addChangedRect, under the layer's mutex).
    void addPendingChangedRect(YIntRect rect);
    YIntRect pendingChangedRect() const { return pendingChangedRect_; }

private:
    bool drawsOpaque(int32_t blendMode) const;
    // The plain copying effect, where the target shows no alpha; null elsewhere.
    YGLEffect* opaqueTargetEffect(YGLRenderManager* manager, YGLStateManager* states);
    YIntRect updateRectangle(uint32_t* flags, YIntRect changed);

    float lastContentsScale_ = 0;
    YSmartPtr<RFBFramebuffer> framebuffer_;
    YIntRect pendingChangedRect_;
    YIntSize bitmapSize_;
};
