/*
 * Creates one framebuffer with its layer on the first make and changes both in place afterwards,
 * so a reconnect or resize works on the same objects. Once the layer exists, changes to the
 * framebuffer happen between its lock and unlock. setScale, resize and setFrameRect use the layer
 * unchecked, so make has to come first, while the size and scale getters and showAsDropped also
 * work before it.
 */
#include "Engine/RFB/Session/RFBConnectionPicture.h"

#include "Engine/ViewerScene/HVPLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"

void RFBConnectionPicture::make(YBitmapPixelFormat format)
{
    // The first format stays: a later call with another one changes nothing.
    if (framebuffer_) return;
    framebuffer_ = YMake<RFBFramebuffer>(0);
    framebuffer_->setInternalFormat(format);
    layer_ = HVGLFrameBufferLayer::create(framebuffer_.get());
}

YIntSize RFBConnectionPicture::size() const
{
    return layer_ ? layer_->size() : YIntSize{};
}

YIntSize RFBConnectionPicture::lockedSize() const
{
    if (!layer_) return YIntSize{};
    layer_->lock();
    const YIntSize size = layer_->size();
    layer_->unlock();
    return size;
}

double RFBConnectionPicture::scale() const
{
    if (!framebuffer_ || !layer_) return 1.0;
    layer_->lock();
    const double scale = framebuffer_->scale();
    layer_->unlock();
    return scale;
}

void RFBConnectionPicture::setScale(double scale)
{
    layer_->lock();
    framebuffer_->setScale(scale);
    layer_->unlock();
}

YResult RFBConnectionPicture::resize(int64_t width, int64_t height)
{
    layer_->lock();
    YResult result = framebuffer_->setPhysicalSize(width, height);
    // A negative result skips the fill and the content rectangle, and goes back to the caller as
    // it is.
    if (result >= 0) {
        const YIntRect whole = YMakeIntRect(0, 0, width, height);
        framebuffer_->fillRectRGBA(0xff000000, whole);
        framebuffer_->setComplete(false);
        static_cast<HVPLayer*>(layer_.get())->setContentRect(whole);
    }
    layer_->unlock();
    return result;
}

void RFBConnectionPicture::setFrameRect(YIntRect rect)
{
    layer_->lock();
    static_cast<HVPLayer*>(layer_.get())->setFrameRect(rect);
    layer_->unlock();
}

void RFBConnectionPicture::showAsDropped()
{
    if (!exists()) return;
    layer_->lock();
    framebuffer_->setComplete(false);
    framebuffer_->setScale(1.0);
    layer_->unlock();
}

void RFBConnectionPicture::show(MHVPRenderer* renderer)
{
    if (renderer) renderer->addLayer(layer_.get());
    shown_ = true;
}

void RFBConnectionPicture::hide(MHVPRenderer* renderer)
{
    if (shown_ && layer_ && renderer) renderer->removeLayer(layer_.get());
    // Cleared even without a renderer, so a second hide removes nothing.
    shown_ = false;
}
