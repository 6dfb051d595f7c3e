#pragma once
// The VNC session's picture of the remote screen: the framebuffer the reader draws into, the
// layer that shows it (made with the first handshake and kept for the session's reconnects),
// whether the layer was handed to the renderer, and whether the running connection completed its
// first frame. The framebuffer is read and changed under the layer's lock, which this takes; the
// session's mutex guards the rest.

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"

#include <cstdint>

class MHVPRenderer;

class RFBConnectionPicture {
public:
    // Both made, once: a framebuffer of this internal format and its layer.
    void make(YBitmapPixelFormat format);
    bool exists() const { return framebuffer_ && layer_; }
    const YSmartPtr<RFBFramebuffer>& framebuffer() const { return framebuffer_; }
    const YSmartPtr<HVGLFrameBufferLayer>& layer() const { return layer_; }
    // The layer's size (none before there is one).
    YIntSize size() const;
    // The same, read under the layer's lock.
    YIntSize lockedSize() const;

    // The framebuffer's physical size against the logical one (1 before there is one).
    double scale() const;
    void setScale(double scale);
    // The new physical size, the framebuffer black and incomplete, all of it the layer's content.
    YResult resize(int64_t width, int64_t height);
    // The logical rectangle the layer shows.
    void setFrameRect(YIntRect rect);
    // The picture of a dropped connection stays as it was, unscaled, until the new one is complete.
    void showAsDropped();

    // The layer goes to the renderer (and counts as handed over without a renderer too), and is
    // taken back from it.
    bool isShown() const { return shown_; }
    void show(MHVPRenderer* renderer);
    void hide(MHVPRenderer* renderer);

    bool isFirstFrameDone() const { return firstFrame_; }
    void setFirstFrameDone(bool done) { firstFrame_ = done; }

private:
    YSmartPtr<RFBFramebuffer> framebuffer_;
    YSmartPtr<HVGLFrameBufferLayer> layer_;
    bool shown_ = false;
    bool firstFrame_ = false;
};
