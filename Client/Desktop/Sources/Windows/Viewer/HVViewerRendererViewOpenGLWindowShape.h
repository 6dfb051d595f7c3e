#pragma once
// What the renderer view remembers of its window's shape and zoom: whether the window keeps the
// framebuffer's aspect (the aspect-resize mode, left by a one-to-one zoom the window could not
// follow; never in full screen, in an autofitted or in a tabbed window), whether the fit lies
// above one, a live resize under way, a one-to-one zoom just made, the framebuffer size last seen
// and what the geometry was last worked out from.

#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YSize.h"

class HVViewerRendererViewOpenGLWindowShape {
public:
    // What the view's geometry is worked out from: a drawn frame works it out again only when
    // one of them changed since the last time (the window's shape, the renderer's frame and zoom
    // limits, the toolbar's zoom controls follow from them alone).
    struct Inputs {
        YSize viewSize{0, 0};
        YIntSize framebuffer{0, 0};
        float backingScale = 0;
        bool attached = false, activated = false, aspectResizing = false, aspectResizeMode = false,
             followsView = false;
        bool operator==(const Inputs&) const = default;
    };
    // The toolbar's zoom buttons: one to one and fit, each enabled or not.
    struct ZoomControls {
        bool actual = false, fit = false;
    };

    bool isFullscreen() const { return fullscreen_; }
    void setFullscreen(bool fullscreen) { fullscreen_ = fullscreen; }
    bool isAutofitted() const { return autofitted_; }
    void setAutofitted() { autofitted_ = true; }
    void setTabbed(bool tabbed) { tabbed_ = tabbed; }
    bool isAspectResizeMode() const { return aspectResizeMode_; }
    void setAspectResizeMode(bool mode) { aspectResizeMode_ = mode; }
    bool isSuperZoom() const { return superZoom_; }
    void setSuperZoom(bool superZoom) { superZoom_ = superZoom; }
    void setLiveResize(bool live) { liveResize_ = live; }
    void setJustZoomedActual() { justZoomedActual_ = true; }
    void clearJustZoomedActual() { justZoomedActual_ = false; }

    // The window follows the framebuffer's aspect.
    bool isAspectResizing() const;
    // True when the framebuffer's size differs from the last one seen, which it becomes.
    bool logicalSizeChanged(YIntSize framebuffer);
    // The zoom buttons at the current zoom and the fitting one; oneToOneFrame says that the
    // view's frame is the framebuffer's size. Nothing is enabled during a live resize, and one to
    // one not right after it was chosen.
    ZoomControls zoomControls(float current, float optimal, bool oneToOneFrame) const;

    bool inputsChanged(const Inputs& inputs) const { return !(inputs == inputs_); }
    void setInputs(const Inputs& inputs) { inputs_ = inputs; }

private:
    bool fullscreen_ = false;
    bool autofitted_ = false;
    bool tabbed_ = false;
    bool aspectResizeMode_ = true;
    bool superZoom_ = false;
    bool liveResize_ = false;
    bool justZoomedActual_ = false;
    YIntSize lastLogicalSize_{0, 0};
    Inputs inputs_;
};
