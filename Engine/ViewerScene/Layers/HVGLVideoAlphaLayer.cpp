/*
 * Decides for each frame whether a framebuffer's alpha has to go to the video sprite, and sends
 * it. needsUpdate gathers the reasons under the layer's mutex and keeps the answer in
 * alphaUpdatePending_; updateForFrame does the video layer's own work first and then uses up that
 * answer. The upload takes the framebuffer's lock while the layer's mutex is held, so code that
 * needs both must keep that order.
 */
#include "Engine/ViewerScene/Layers/HVGLVideoAlphaLayer.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <mutex>

const YClassName HVGLVideoAlphaLayer::kClassName = "HVGLVideoAlphaLayer";

YSmartPtr<HVGLVideoAlphaLayer> HVGLVideoAlphaLayer::create(RFBFramebuffer* framebuffer)
{
    return YMake<HVGLVideoAlphaLayer>(framebuffer);
}

HVGLVideoAlphaLayer::HVGLVideoAlphaLayer(RFBFramebuffer* framebuffer) : alphaFramebuffer_(framebuffer) {}

void* HVGLVideoAlphaLayer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = HVGLVideoLayer::cast(name)) return found;
    // The interface is a second base whose address can differ from the object's, so the pointer is
    // converted to it before it becomes a void*.
    if (name == MHVPVideoAlphaLayer::kClassName)
        return const_cast<MHVPVideoAlphaLayer*>(static_cast<const MHVPVideoAlphaLayer*>(this));
    return nullptr;
}

YSmartPtr<RFBFramebuffer> HVGLVideoAlphaLayer::framebuffer() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return alphaFramebuffer_;
}

bool HVGLVideoAlphaLayer::needsUpdate()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    // updateVideo clears contentRectChanged_ before the alpha work starts, so the reason has to
    // survive in alphaUpdatePending_.
    if (alphaUpdatePending_ || contentRectChanged_ || frameRectChanged_) return alphaUpdatePending_ = true;
    // Without the plane in use the framebuffer's changes wait rather than ask for frames.
    return alphaUpdatePending_ = sprite_ && sprite_->appliedAlphaPlane() && alphaFramebuffer_ &&
                                 YIntRectsIntersect(alphaFramebuffer_->dirtyRect(), contentRect_);
}

void HVGLVideoAlphaLayer::updateForFrame(uint32_t* flags)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YIntRect content = contentRect_;
    updateVideo(flags);
    if (!alphaUpdatePending_ || !sprite_ || !alphaFramebuffer_) return;
    // Kept for the first complete frame.
    if (!alphaFramebuffer_->isComplete()) return;
    // With the plane off the dirty rectangle stays in the framebuffer and counts again once the
    // plane is on.
    if (sprite_->appliedAlphaPlane()) updateAlphaPlane(content);
    alphaUpdatePending_ = false;
}

void HVGLVideoAlphaLayer::updateAlphaPlane(YIntRect content)
{
    std::lock_guard<YMutexInline> pixels(alphaFramebuffer_->lock());
    YSmartPtr<YBitmap> bitmap = alphaFramebuffer_->bitmap();
    // Taking the rectangle empties it, so the same change does not ask for another update.
    YIntRect changed = alphaFramebuffer_->takeDirtyRect();
    if (!bitmap) return;
    // The content cut to the framebuffer's pixels; a rectangle outside them sends nothing.
    YIntRect plane = YIntRectIntersection(content, {0, 0, bitmap->size().width, bitmap->size().height});
    if (plane.width <= 0 || plane.height <= 0) return;
    const int64_t pixel = bitmap->bytesPerPixel();
    YIntSize size = sprite_->alphaPlaneSizeNonatomic();
    bitmap->beginDrawing();
    if (size == plane.size()) {
        YIntRect region = YIntRectIntersection(changed, plane);
        if (region.width > 0 && region.height > 0) {
            // The pointer counts from the framebuffer's corner, the region from the plane's: with
            // the plane at 8, 8 a change {10, 12, 4, 4} becomes the region {2, 4, 4, 4}.
            const uint8_t* first = bitmap->pixelsOfRow(region.y) + region.x * pixel;
            sprite_->updateAlphaPlaneNonatomic(first, {region.x - plane.x, region.y - plane.y, region.width, region.height},
                                               bitmap->pixelFormat(), bitmap->bytesPerRow(), bitmap->isFlipped());
        }
    } else {
        const uint8_t* first = bitmap->pixelsOfRow(plane.y) + plane.x * pixel;
        sprite_->setAlphaPlaneNonatomic(first, plane.size(), bitmap->pixelFormat(), bitmap->bytesPerRow(),
                                        bitmap->isFlipped());
    }
    bitmap->endDrawing();
}
