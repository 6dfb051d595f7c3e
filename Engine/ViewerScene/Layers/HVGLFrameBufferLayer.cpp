/*
 * Shows a framebuffer, or a smaller picture in its place, through one tiled sprite. Changes gather
 * as dirty rectangles under the layer's mutex; needsUpdate decides whether they call for a frame,
 * and updateForFrame then brings the sprite's frame, source and source rectangle up to date before
 * uploading. Nothing reaches the sprite until createSprite has made it.
 */
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include <mutex>

const YClassName HVGLFrameBufferLayer::kClassName = "HVGLFrameBufferLayer";

YSmartPtr<HVGLFrameBufferLayer> HVGLFrameBufferLayer::create(RFBFramebuffer* framebuffer)
{
    return YMake<HVGLFrameBufferLayer>(framebuffer);
}

HVGLFrameBufferLayer::HVGLFrameBufferLayer(RFBFramebuffer* framebuffer) : framebuffer_(framebuffer) {}

HVGLFrameBufferLayer::~HVGLFrameBufferLayer() = default;

void* HVGLFrameBufferLayer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = HVGLLayer::cast(name)) return found;
    // These names belong to the second base, whose address differs from self(), so the pointer is
    // converted to that base first.
    if (name == MObject::kClassName || name == MHVPFrameBufferLayer::kClassName)
        return const_cast<MHVPFrameBufferLayer*>(static_cast<const MHVPFrameBufferLayer*>(this));
    return nullptr;
}

YSmartPtr<RFBFramebuffer> HVGLFrameBufferLayer::framebuffer() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return framebuffer_;
}

void HVGLFrameBufferLayer::lock() { mutex_.lock(); }

void HVGLFrameBufferLayer::unlock() { mutex_.unlock(); }

YIntSize HVGLFrameBufferLayer::size() const
{
    YSmartPtr<RFBFramebuffer> shown = framebuffer();
    return shown ? shown->size() : YIntSize{};
}

void HVGLFrameBufferLayer::addChangedRect(YIntRect rect)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    // With a picture shown, whoever keeps it takes the change with the framebuffer's own.
    if (picture_ && framebuffer_) framebuffer_->addDirtyRect(rect);
    else if (sprite_) sprite_->addPendingChangedRect(rect);
}

void HVGLFrameBufferLayer::setPicture(RFBFramebuffer* picture)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    picture_ = picture;
    // Set even when the pointer is unchanged, because the same picture may have been resized and
    // the source rectangle follows its size.
    contentRectChanged_ = true;
}

YSmartPtr<RFBFramebuffer> HVGLFrameBufferLayer::picture() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return picture_;
}

YSmartPtr<YGLSprite> HVGLFrameBufferLayer::createSprite(YGLRenderManager* manager)
{
    if (!manager) return nullptr;
    // The scene's mutex comes before the layer's. A thread that took them the other way round
    // could deadlock with this one.
    std::lock_guard<YMutexInline> scene(manager->mutex());
    std::lock_guard<YMutexInline> guard(mutex_);
    // A later call returns the sprite already made, whichever manager is passed.
    if (sprite_) return sprite_;
    renderManager_ = manager;
    sprite_ = HVGLTiledSprite::create(manager);
    YSmartPtr<RFBFramebuffer> shown = framebuffer();
    sprite_->setFramebufferDirect(shown.get());
    // Both flags are raised so that the first update gives the new sprite its rectangles.
    contentRectChanged_ = true;
    frameRectChanged_ = true;
    return sprite_;
}

bool HVGLFrameBufferLayer::hasContent()
{
    YSmartPtr<RFBFramebuffer> shown = framebuffer();
    return shown && shown->isComplete();
}

// The caller holds the mutex, as both the sprite and the content rectangle are read here.
bool HVGLFrameBufferLayer::pendingMeetsContent() const
{
    return sprite_ && YIntRectsIntersect(sprite_->pendingChangedRect(), contentRect_);
}

bool HVGLFrameBufferLayer::needsUpdate()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    // Once true, the answer stays true until updateSprite clears updatePending_, so asking twice
    // in a frame loses nothing.
    if (!updatePending_ && !contentRectChanged_ && !frameRectChanged_) {
        // A change reported through addChangedRect alone must draw as well. A hidden sprite
        // uploads nothing, so its changes wait without asking for frames.
        bool hidden = sprite_ && !sprite_->isShownApplied();
        // With a picture shown, the framebuffer's own dirty rectangle is not looked at, since only
        // the picture is uploaded.
        if (picture_) return updatePending_ = !hidden && picture_->hasDirtyRect();
        YSmartPtr<RFBFramebuffer> shown = framebuffer();
        // Changes outside the visible part ask for no frame: a dirty {0, 0, 10, 10} against a
        // content rectangle of {100, 100, 50, 50} stays in the framebuffer until something else
        // brings an update.
        return updatePending_ = !hidden && (pendingMeetsContent() ||
                                            (shown && YIntRectsIntersect(shown->dirtyRect(), contentRect_)));
    }
    return updatePending_ = true;
}

void HVGLFrameBufferLayer::updateSprite(uint32_t* flags, RFBFramebuffer* shown, bool takesChanges)
{
    HVGLLayer::updateForFrame(flags);
    applyFrameRectTo(sprite_.get());
    RFBFramebuffer* source = picture_ ? picture_.get() : shown;
    // Compared before the source rectangle is applied, so that a switch between picture and
    // framebuffer gets its matching rectangle in the same pass.
    if (sprite_ && sprite_->appliedFramebuffer() != source) {
        sprite_->setFramebufferDirect(source);
        contentRectChanged_ = true;
    }
    if (contentRectChanged_ && sprite_) {
        const YIntSize size = picture_ ? picture_->size() : YIntSize{};
        // A picture is shown whole, for example {0, 0, 320, 200}, because contentRect_ is in the
        // framebuffer's coordinates and would not fit the smaller copy.
        sprite_->setSourceRectDirect(picture_ ? YIntRect{0, 0, size.width, size.height} : contentRect_);
        contentRectChanged_ = false;
    }
    if (!updatePending_ || !sprite_) return;
    // Taken only when the upload runs, so a frame that cannot upload leaves it for a later one.
    if (sprite_->canUpdateFromFramebuffer()) {
        // Taking empties the rectangle. With takesChanges false it is only read, so the layer that
        // owns the framebuffer's changes still finds them.
        YIntRect changed = picture_       ? picture_->takeDirtyRect()
                           : takesChanges ? shown->takeDirtyRect()
                                          : shown->dirtyRect();
        sprite_->updateFromFramebuffer(flags, changed);
    }
    // Cleared even if the upload was skipped; the dirty rectangle left behind lets needsUpdate
    // raise it again.
    updatePending_ = false;
}

void HVGLFrameBufferLayer::updateForFrame(uint32_t* flags)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YSmartPtr<RFBFramebuffer> shown = framebuffer();
    // Returning here leaves the change flags as they are, so the update runs once the framebuffer
    // is complete.
    if (!shown || !shown->isComplete()) return;
    updateSprite(flags, shown.get(), true);
}

void HVGLFrameBufferLayer::setSmoothFiltering(bool smooth)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YGLTextureFilteringMode mode = smooth ? 1 : 0;
    // The mode is applied only when it differs from the sprite's current one.
    if (sprite_ && sprite_->appliedFilteringMode() != mode) sprite_->applyFilteringMode(mode);
}

void HVGLFrameBufferLayer::setAlphaMode(bool alpha)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (sprite_) sprite_->setEffectByKey(HVGLTiledSprite::kFramebufferEffect + (alpha ? 1 : 0));
}
