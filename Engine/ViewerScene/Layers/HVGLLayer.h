#pragma once
// A layer of the drawn scene: the session's protocol thread sets its rectangles and feeds its
// source; the drawing side makes its sprite once, asks before every frame whether it needs an
// update and lets it update in the prepare pass. Every field is guarded by the layer's recursive
// mutex. Paths that touch the scene as well take the render manager's mutex first, then this one.
//
// The drop shadow is made on first request and follows the layer's frame.

#include "Engine/ViewerScene/HVPLayer.h"
#include "Engine/ViewerScene/Layers/HVGLShadowSprite.h"

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YRect.h"

#include <cstdint>

class HVGLLayerHolder;
class YBitmap;
class YGLRenderManager;
class YGLSprite;

class HVGLLayer : public HVPLayer {
    Y_DECLARE_CLASS_NAME()
public:
    ~HVGLLayer() override;
    void* cast(YClassName name) const override;

    YIntRect contentRect() const override;
    void setContentRect(YIntRect rect) override;
    YIntRect frameRect() const override;
    void setFrameRect(YIntRect rect) override;
    // Nothing here; the framebuffer layers hand it to their sprite.
    void addChangedRect(YIntRect rect) override;

    // Made once, for the first manager; later calls answer the same sprite.
    virtual YSmartPtr<YGLSprite> createSprite(YGLRenderManager* manager) = 0;
    virtual bool hasContent() = 0;
    // Asked of every layer before every frame: cheap, flags and one rectangle test.
    virtual bool needsUpdate() = 0;
    // Whether everything an update changes shows through tiles that report the area they
    // changed, so that a frame drawn for this layer alone may draw only that area.
    virtual bool reportsChangedArea() const { return false; }
    // The prepare pass's work, with the scroll renderer's invalidation word. This one moves only
    // the drop shadow.
    virtual void updateForFrame(uint32_t* flags);
    virtual void setSmoothFiltering(bool smooth) = 0;
    virtual void setAlphaMode(bool alpha) = 0;
    virtual void reloadResources() {}

    void setHolder(HVGLLayerHolder* holder);
    HVGLLayerHolder* holder() const;
    // Made on first call for the sprite's manager, taking no events; null before the sprite.
    YSmartPtr<HVGLShadowSprite> shadowSprite();
    void setShadowBitmap(YBitmap* bitmap);
    void setShadowVisible(bool visible);
    // The frame rectangle (desktop pixels, y down) in the holder's coordinates (y up, origin at
    // the desktop's bottom-left).
    YRect sceneFrame() const;

    void lockLayer() { mutex_.lock(); }
    void unlockLayer() { mutex_.unlock(); }

protected:
    HVGLLayer() = default;
    // Under the mutex: the frame rectangle to the sprite when it changed.
    void applyFrameRectTo(YGLSprite* sprite);

    mutable YMutexInline mutex_;
    // Not retained: the sprite keeps its manager alive.
    YGLRenderManager* renderManager_ = nullptr;
    YIntRect contentRect_;
    YIntRect frameRect_;
    bool contentRectChanged_ = false;
    bool frameRectChanged_ = false;

private:
    HVGLLayerHolder* holder_ = nullptr;
    YSmartPtr<HVGLShadowSprite> shadow_;
};
