/*
 * Passes the server's desktop size on to the renderer, the framebuffer and the layer, and guards
 * framebuffer changes with the layer's lock. The interfaces are looked up once, at construction,
 * and the retained objects keep those raw pointers valid. An absent interface turns its calls into
 * no-ops, or into an empty rectangle for the shown desktop.
 */
#include "Engine/RFB/Client/RFBClientScreen.h"

#include "Engine/ViewerScene/Framebuffer/MHVPFrameBufferLayer.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/HVPLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"

RFBClientScreen::RFBClientScreen(YObject* layer, YObject* renderer) : layer_(layer), renderer_(renderer)
{
    layerInterface_ = YCastPtr<MHVPFrameBufferLayer>(layer);
    rendererInterface_ = YCastPtr<MHVPRenderer>(renderer);
    if (layerInterface_) framebuffer_ = layerInterface_->framebuffer();
}

RFBClientScreen::~RFBClientScreen() = default;

RFBFramebuffer* RFBClientScreen::framebuffer() const
{
    return framebuffer_.get();
}

void RFBClientScreen::lockLayer()
{
    if (layerInterface_) layerInterface_->lock();
}

void RFBClientScreen::unlockLayer()
{
    if (layerInterface_) layerInterface_->unlock();
}

YIntRect RFBClientScreen::shownDesktop() const
{
    return rendererInterface_ ? rendererInterface_->desktopRect() : YIntRect{};
}

void RFBClientScreen::setServerSize(int64_t width, int64_t height)
{
    width_ = width;
    height_ = height;
}

void RFBClientScreen::applyServerSize(int64_t width, int64_t height)
{
    YIntRect whole = YMakeIntRect(0, 0, width, height);
    if (rendererInterface_) rendererInterface_->setDesktopRect(whole);
    // One lock spans the framebuffer's resize and the layer's rectangles, so nobody holding it
    // sees the new size in one and the old in the other.
    lockLayer();
    if (framebuffer_) framebuffer_->setPhysicalSize(width, height);
    if (HVPLayer* layer = YCastPtr<HVPLayer>(layer_.get())) {
        layer->setContentRect(whole);
        layer->setFrameRect(whole);
    }
    unlockLayer();
}
