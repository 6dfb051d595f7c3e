#pragma once
// Where a VNC reader draws: the session's framebuffer layer (an MHVPFrameBufferLayer, whose
// lock guards the framebuffer's changes) with its framebuffer, the renderer that shows the
// desktop (an MHVPRenderer), and the desktop size ServerInit gave.

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>

class MHVPFrameBufferLayer;
class MHVPRenderer;
class RFBFramebuffer;

class RFBClientScreen {
public:
    // Retains both (either may be null or lack its interface).
    RFBClientScreen(YObject* layer, YObject* renderer);
    ~RFBClientScreen();
    RFBClientScreen(const RFBClientScreen&) = delete;
    RFBClientScreen& operator=(const RFBClientScreen&) = delete;

    YObject* layer() const { return layer_.get(); }
    RFBFramebuffer* framebuffer() const;
    void lockLayer();
    void unlockLayer();
    // The desktop rectangle the renderer shows; empty without a renderer.
    YIntRect shownDesktop() const;

    // ServerInit's size, as given.
    void setServerSize(int64_t width, int64_t height);
    int64_t serverWidth() const { return width_; }
    int64_t serverHeight() const { return height_; }
    // The renderer shows, the framebuffer takes and the layer spans a desktop of that size.
    void applyServerSize(int64_t width, int64_t height);

private:
    YSmartPtr<YObject> layer_;
    YSmartPtr<YObject> renderer_;
    MHVPFrameBufferLayer* layerInterface_ = nullptr;
    MHVPRenderer* rendererInterface_ = nullptr;
    YSmartPtr<RFBFramebuffer> framebuffer_;
    int64_t width_ = 0;
    int64_t height_ = 0;
};
