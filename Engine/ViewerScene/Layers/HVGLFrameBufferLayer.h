#pragma once
// The layer that shows a framebuffer the session's decoders write on the protocol thread. The
// decoders hold the layer's mutex around their writes (lock and unlock); once a frame the layer
// takes the framebuffer's changed rectangle and its tiled sprite uploads the tiles it touches,
// under the same mutex.

#include "Engine/ViewerScene/Layers/HVGLLayer.h"
#include "Engine/ViewerScene/Layers/HVGLTiledSprite.h"
#include "Engine/ViewerScene/Framebuffer/MHVPFrameBufferLayer.h"
#include "RizuDuvadudova/YIntSize.h"

class HVGLFrameBufferLayer : public HVGLLayer, public MHVPFrameBufferLayer {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // A layer over the framebuffer (retained), retained once for the caller.
    static YSmartPtr<HVGLFrameBufferLayer> create(RFBFramebuffer* framebuffer);

    explicit HVGLFrameBufferLayer(RFBFramebuffer* framebuffer);
    ~HVGLFrameBufferLayer() override;
    void* cast(YClassName name) const override;

    YSmartPtr<RFBFramebuffer> framebuffer() const override;
    void lock() override;
    void unlock() override;
    // The framebuffer's size.
    YIntSize size() const;

    // Unites the rectangle with the sprite's pending one; nothing before the sprite exists.
    void addChangedRect(YIntRect rect) override;
    YSmartPtr<YGLSprite> createSprite(YGLRenderManager* manager) override;
    bool hasContent() override;
    bool needsUpdate() override;
    // Its sprite's uploads report the tiles they changed, and what else an update does (the
    // frame, the source rectangle, a rebuild) moves the sprite or makes it all new.
    bool reportsChangedArea() const override { return true; }
    void updateForFrame(uint32_t* flags) override;
    void setSmoothFiltering(bool smooth) override;
    void setAlphaMode(bool alpha) override;

    HVGLTiledSprite* tiledSprite() const { return sprite_.get(); }

    // A smaller copy of the framebuffer's content rectangle, shown in its place: its owner keeps
    // it up to date under this layer's mutex and takes the framebuffer's changed rectangle
    // itself, while the sprite uploads only the copy's own changed rectangle (a multi-viewer
    // tile's picture, scaled off the drawing thread). Null shows the framebuffer again, uploaded
    // anew. Each call, also with the same copy resized, sets the sprite's source again.
    void setPicture(RFBFramebuffer* picture);
    YSmartPtr<RFBFramebuffer> picture() const;

protected:
    // The framebuffer pixels and the upload when the framebuffer's changed rectangle is this
    // layer's to empty (false for a layer that shows another layer's framebuffer).
    void updateSprite(uint32_t* flags, RFBFramebuffer* shown, bool takesChanges);
    bool pendingMeetsContent() const;
    bool updatePending_ = false;

private:
    YSmartPtr<RFBFramebuffer> framebuffer_;
    YSmartPtr<HVGLTiledSprite> sprite_;
    YSmartPtr<RFBFramebuffer> picture_;
};
