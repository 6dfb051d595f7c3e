#pragma once
// The picture of one framebuffer layer at its tile's size: a framebuffer of the size the tile
// draws it at, scaled from the session's framebuffer by the nearest pixel (the low quality a
// tile shows) on the wall's scaling thread, so that the drawing thread uploads and draws only
// tile-sized pixels. The layer stays the session's own and keeps its sprite; it shows the picture
// in place of its framebuffer (HVGLFrameBufferLayer::setPicture) while the tile draws the
// framebuffer at kLargestFactor or less, and the framebuffer itself above.
//
// Threads: the drawing thread sets the factor and asks whether a pass is due; the scaling thread
// runs the passes, each under the layer's mutex (which the session's decoders hold while they
// write), the framebuffer's lock, then the picture's. Once detached, passes do nothing.

#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YIntSize.h"

#include <mutex>
#include <vector>

class HVGLMultiViewerThumbnail : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Above this factor (drawn pixels per framebuffer pixel) the framebuffer itself is shown.
    static constexpr double kLargestFactor = 0.75;
    // A picture is kept while the factor stays within these shares of the one it was made for
    // (drawn a little enlarged or reduced, by the nearest pixel again); a tile that changes its
    // size further gets a picture of its new size.
    static constexpr double kGrowthKept = 1.03;
    static constexpr double kShrinkKept = 0.97;

    explicit HVGLMultiViewerThumbnail(HVGLFrameBufferLayer* layer);
    HVGLFrameBufferLayer* layer() const { return layer_.get(); }

    // --- Drawing thread.
    void setFactor(double factor);
    // Whether a pass is due (the framebuffer changed, the factor left the kept range, or the
    // picture is to go); a pass found due counts as queued until it has run.
    bool takePassDue();
    // The layer shows its framebuffer again, for good.
    void detach();

    // --- Scaling thread.
    void runPass();

    // The picture the layer shows, or null.
    YSmartPtr<RFBFramebuffer> picture() const;

    // Nearest-pixel scaling of what lies under the framebuffer's rectangle `changed` (framebuffer
    // pixels) from the framebuffer's rectangle `content` into the whole of `picture` (same pixel
    // format); answers the picture's rectangle written. Both locks are the caller's.
    static YIntRect scale(RFBFramebuffer* framebuffer, YIntRect content, YIntRect changed,
                          RFBFramebuffer* picture);

private:
    bool keepsLocked(double factor) const;
    void passUnderLayer(double factor);
    void showFramebuffer();
    void makePicture(RFBFramebuffer* framebuffer, YIntRect content, double factor);

    YSmartPtr<HVGLFrameBufferLayer> layer_;
    // The layer's, which never changes.
    YSmartPtr<RFBFramebuffer> framebuffer_;
    // Guards the fields the two threads share.
    mutable std::mutex mutex_;
    double factor_ = 1.0;
    double builtFactor_ = 0.0;
    bool queued_ = false;
    bool detached_ = false;
    // The scaling thread's, under the layer's mutex.
    YSmartPtr<RFBFramebuffer> picture_;
    YIntRect builtContent_;
    YIntSize builtSize_;
    int32_t builtFormat_ = -1;
};
