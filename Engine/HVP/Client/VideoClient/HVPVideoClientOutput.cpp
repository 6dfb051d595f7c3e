/*
 * Switches the renderer between a video layer and a framebuffer layer, and points the video output
 * at the video layer or at none. Each switch takes the old layer out before adding the new one. A
 * layer joins the renderer only at the moment it is made, so the renderer has to be set before
 * then. The display rectangle may come at any time, as it is stored for later layers and applied
 * to the current one.
 */
#include "Engine/HVP/Client/VideoClient/HVPVideoClientOutput.h"

HVPVideoClientOutput::HVPVideoClientOutput() = default;

HVPVideoClientOutput::~HVPVideoClientOutput() = default;

void HVPVideoClientOutput::setRenderer(MHVPRenderer* renderer)
{
    if (renderer_ || !renderer) return;
    // The owning reference that keeps the renderer alive for the raw pointer renderer_.
    rendererObject_ = renderer->object();
    renderer_ = renderer;
    videoOut_ = YMake<HVPVideoOut>();
}

void HVPVideoClientOutput::setDisplayRect(YIntRect rect)
{
    displayRect_ = rect;
    if (videoLayer_) videoLayer_->setFrameRect(rect);
    if (frameBufferLayer_) frameBufferLayer_->setFrameRect(rect);
}

bool HVPVideoClientOutput::showsType(YMediaType* type)
{
    return videoOut_ && videoOut_->setInputType(type) >= 0;
}

YResult HVPVideoClientOutput::show(YMediaSample* picture)
{
    return videoOut_ ? videoOut_->putSample(picture) : kYResultOK;
}

void HVPVideoClientOutput::setPictureComplete(bool whole)
{
    if (!frameBufferLayer_ || !framebuffer_) return;
    frameBufferLayer_->lock();
    framebuffer_->setComplete(whole);
    frameBufferLayer_->unlock();
}

void HVPVideoClientOutput::useVideoLayer()
{
    if (videoLayer_ && !frameBufferLayer_) return;
    if (frameBufferLayer_ && renderer_) renderer_->removeLayer(frameBufferLayer_.get());
    frameBufferLayer_ = nullptr;
    videoLayer_ = HVGLVideoLayer::create();
    videoLayer_->setFrameRect(displayRect_);
    if (renderer_) renderer_->addLayer(videoLayer_.get());
    if (videoOut_) videoOut_->setVideoLayer(videoLayer_.get());
}

HVGLFrameBufferLayer* HVPVideoClientOutput::useFrameBufferLayer()
{
    if (frameBufferLayer_ && !videoLayer_) return frameBufferLayer_.get();
    if (videoLayer_ && renderer_) renderer_->removeLayer(videoLayer_.get());
    videoLayer_ = nullptr;
    if (videoOut_) videoOut_->setVideoLayer(nullptr);
    if (!framebuffer_) framebuffer_ = YMake<RFBFramebuffer>(0);
    frameBufferLayer_ = HVGLFrameBufferLayer::create(framebuffer_.get());
    const YIntSize size = framebuffer_->size();
    // The content takes the framebuffer's size at this moment: 16 by 8 gives {0, 0, 16, 8}, and a
    // new framebuffer gives 0 by 0.
    frameBufferLayer_->setContentRect(YIntRect{0, 0, size.width, size.height});
    frameBufferLayer_->setFrameRect(displayRect_);
    if (renderer_) renderer_->addLayer(frameBufferLayer_.get());
    return frameBufferLayer_.get();
}

YIntSize HVPVideoClientOutput::contentSize() const
{
    YIntRect content;
    if (videoLayer_)
        content = videoLayer_->contentRect();
    else if (frameBufferLayer_)
        content = frameBufferLayer_->contentRect();
    return YIntSize{content.width, content.height};
}

YSmartPtr<HVPLayer> HVPVideoClientOutput::takeLayer()
{
    // Referenced here before the member is cleared, so the layer outlives being forgotten.
    YSmartPtr<HVPLayer> layer =
        videoLayer_ ? YSmartPtr<HVPLayer>(videoLayer_.get()) : YSmartPtr<HVPLayer>(frameBufferLayer_.get());
    if (videoLayer_) {
        videoLayer_ = nullptr;
        if (videoOut_) videoOut_->setVideoLayer(nullptr);
    } else {
        frameBufferLayer_ = nullptr;
    }
    return layer;
}

void HVPVideoClientOutput::removeLayers()
{
    // Without a renderer the layers are kept, and the next useFrameBufferLayer() returns the same
    // one.
    if (!renderer_) return;
    if (videoLayer_) renderer_->removeLayer(videoLayer_.get());
    if (videoOut_) videoOut_->setVideoLayer(nullptr);
    videoLayer_ = nullptr;
    if (frameBufferLayer_) renderer_->removeLayer(frameBufferLayer_.get());
    frameBufferLayer_ = nullptr;
}
