/*
 * Keeps a layer's rectangles, its link to the holder and its drop shadow, and turns desktop pixels
 * into scene coordinates. The setters store a rectangle and raise a flag; the update in the
 * prepare pass later reads the flag and moves the sprites. Locked methods call one another, such
 * as updateForFrame and sceneFrame, which works because the mutex is recursive.
 */
#include "Engine/ViewerScene/Layers/HVGLLayer.h"

#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"
#include "Engine/ViewerScene/Layers/HVGLShadowSprite.h"

#include <mutex>

const YClassName HVGLLayer::kClassName = "HVGLLayer";

HVGLLayer::~HVGLLayer() = default;

void* HVGLLayer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVPLayer::cast(name);
}

YIntRect HVGLLayer::contentRect() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return contentRect_;
}

void HVGLLayer::setContentRect(YIntRect rect)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    contentRect_ = rect;
    contentRectChanged_ = true;
}

YIntRect HVGLLayer::frameRect() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return frameRect_;
}

void HVGLLayer::setFrameRect(YIntRect rect)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    frameRect_ = rect;
    frameRectChanged_ = true;
}

void HVGLLayer::addChangedRect(YIntRect) {}

void HVGLLayer::setHolder(HVGLLayerHolder* holder)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    // Not retained; the holder's destructor clears this pointer in its layers.
    holder_ = holder;
}

HVGLLayerHolder* HVGLLayer::holder() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return holder_;
}

YSmartPtr<HVGLShadowSprite> HVGLLayer::shadowSprite()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (!shadow_ && renderManager_) {
        shadow_ = HVGLShadowSprite::create(renderManager_);
        shadow_->setAcceptsEvents(false);
    }
    return shadow_;
}

void HVGLLayer::setShadowBitmap(YBitmap* bitmap)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (shadow_) shadow_->applyBitmap(bitmap);
}

void HVGLLayer::setShadowVisible(bool visible)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (shadow_) shadow_->applyVisible(visible);
}

YRect HVGLLayer::sceneFrame() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YIntRect desktop = holder_ ? holder_->desktopRect() : YIntRect{};
    const YIntRect& f = frameRect_;
    // A frame (110, 70, 20, 10) on a desktop (10, 20, 200, 100) gives x = 110 - 10 = 100 and y =
    // 20 + 100 - 70 - 10 = 40.
    return {double(f.x - desktop.x), double(desktop.y + desktop.height - f.y - f.height), double(f.width),
            double(f.height)};
}

void HVGLLayer::updateForFrame(uint32_t*)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    // The flag stays set here because applyFrameRectTo clears it. A subclass has to run this
    // first, or the shadow misses the move.
    if (frameRectChanged_ && shadow_) shadow_->applyFrame(sceneFrame());
}

void HVGLLayer::applyFrameRectTo(YGLSprite* sprite)
{
    if (!frameRectChanged_ || !sprite) return;
    sprite->applyFrame(sceneFrame());
    frameRectChanged_ = false;
}
