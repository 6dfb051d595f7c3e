/*
 * Passes the framebuffer, the content check and the public lock on to a source layer it keeps a
 * reference to, while the pending-update flags stay its own. needsUpdate() and updateForFrame()
 * both run under this layer's mutex.
 */
#include "Engine/ViewerScene/Layers/HVGLSharedFrameBufferLayer.h"

#include <mutex>

const YClassName HVGLSharedFrameBufferLayer::kClassName = "HVGLSharedFrameBufferLayer";

YSmartPtr<HVGLSharedFrameBufferLayer> HVGLSharedFrameBufferLayer::create(HVPLayer* source)
{
    HVGLFrameBufferLayer* layer = YCastPtr<HVGLFrameBufferLayer>(source);
    return layer ? YMake<HVGLSharedFrameBufferLayer>(layer) : nullptr;
}

HVGLSharedFrameBufferLayer::HVGLSharedFrameBufferLayer(HVGLFrameBufferLayer* source)
    : HVGLFrameBufferLayer(nullptr), source_(source)
{
}

void* HVGLSharedFrameBufferLayer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = HVGLFrameBufferLayer::cast(name)) return found;
    // MHVPSharedLayer is a second base, so its part may lie at another address than the object;
    // the static_cast adjusts the pointer before it becomes void*.
    if (name == MHVPSharedLayer::kClassName)
        return const_cast<MHVPSharedLayer*>(static_cast<const MHVPSharedLayer*>(this));
    return nullptr;
}

YSmartPtr<RFBFramebuffer> HVGLSharedFrameBufferLayer::framebuffer() const { return source_->framebuffer(); }

void HVGLSharedFrameBufferLayer::lock() { source_->lockLayer(); }

void HVGLSharedFrameBufferLayer::unlock() { source_->unlockLayer(); }

bool HVGLSharedFrameBufferLayer::hasContent() { return source_->hasContent(); }

bool HVGLSharedFrameBufferLayer::needsUpdate()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (!updatePending_ && !contentRectChanged_ && !frameRectChanged_) return updatePending_ = pendingMeetsContent();
    return updatePending_ = true;
}

void HVGLSharedFrameBufferLayer::updateForFrame(uint32_t* flags)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YSmartPtr<RFBFramebuffer> shown = framebuffer();
    if (!shown || !shown->isComplete()) return;
    // Taken after this layer's own mutex; code that needs both must keep that order, or two
    // threads could deadlock.
    std::lock_guard<HVGLFrameBufferLayer> sourceGuard(*source_);
    updateSprite(flags, shown.get(), false);
}
