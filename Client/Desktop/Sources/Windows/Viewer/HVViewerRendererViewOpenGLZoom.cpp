// The renderer view's geometry and zoom: the window's shape and the renderer's frame and zoom
// limits worked out from the view's size and the framebuffer's, the fit and one-to-one zooms and
// the toolbar's zoom controls that follow from them.

#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"

#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Models/Viewer/MHVViewerDelegate.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindowController.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kHVViewerRendererViewOpenGLZoomTag = "ViewerOpenGLView";

} // namespace

// --- Geometry.

float HVViewerRendererViewOpenGL::optimalScale() const
{
    const YIntSize fb = framebufferSize();
    const YRect view = bounds();
    // Until the framebuffer has a size, one serves as a neutral scale and the divisions below are
    // avoided.
    if (fb.width <= 0 || fb.height <= 0) return 1.0f;
    // The tighter direction wins, so the whole framebuffer fits. A 1280 x 800 view of a 2560 x
    // 1440 framebuffer gives min(0.5, 0.556) = 0.5.
    const float scale = float(std::min(view.width / double(fb.width), view.height / double(fb.height)));
    YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "optimal scale: view %.1f x %.1f, fb %d x %d, opt: %.3f",
         view.width, view.height, int(fb.width), int(fb.height), double(scale));
    return scale;
}

HVViewerRendererViewOpenGLWindowShape::Inputs HVViewerRendererViewOpenGL::geometryInputs() const
{
    const YRect view = bounds();
    // The values are matched to the members of Inputs by position. The last five are all bools, so
    // a changed order would still compile and quietly compare the wrong things.
    return {YSize{view.width, view.height},
            framebufferSize(),
            backingScale(),
            renderer_ && renderer_->isAttached(),
            isActivated(),
            isAspectResizingActive(),
            shape_.isAspectResizeMode(),
            viewer_ && viewer_->isProvidingResizeHint()};
}

// Answers true until updateRendererFrame runs, because that is where the current inputs are
// stored.
bool HVViewerRendererViewOpenGL::geometryChanged() const
{
    return shape_.inputsChanged(geometryInputs());
}

void HVViewerRendererViewOpenGL::updateRendererFrame()
{
    // Stored before the early returns, so a view still waiting for its framebuffer or renderer
    // isn't worked out again for each frame. Both are inputs themselves, so their arrival counts
    // as a change and brings the work back.
    shape_.setInputs(geometryInputs());
    const YIntSize fb = framebufferSize();
    if (fb.width == 0 || fb.height == 0) {
        YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "RESHAPE: fb size not ready yet.");
        return;
    }
    if (!renderer_->isAttached()) return;
    updateWindowAspectRatio();
    const int64_t w = int64_t(bounds().width), h = int64_t(bounds().height);
    // The zoom is read before the frame and limits are changed below, so z is the one in force
    // before this reshape.
    const float z = renderer_->zoomScale(), o = optimalScale();
    // zoomFit reads this flag later to decide whether the upper limit must be raised above one.
    shape_.setSuperZoom(o > 1.0f);
    YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "RESHAPE: %d x %d, optimal scale: %.3f.", int(w), int(h),
         double(o));
    renderer_->setFrame(backingScale(), 1, 1, {0, 0, double(w), double(h)});
    // Before activation the picture simply starts out fitted; the branch below that preserves an
    // existing zoom requires an activated view.
    if (!isActivated()) {
        YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "ZOOM: initial fit, optimal scale: %.3f.", double(o));
        renderer_->zoomToFit(false, false, o);
    }
    // The two scales agree when the view has the framebuffer's shape. A 1000 x 640 view of a 2000
    // x 1000 framebuffer gives 0.5 and 0.64; the difference of 0.14 is over the 0.01 tolerance,
    // which leaves room for sizes rounded to whole units.
    const float hScale = float(w) / float(fb.width), vScale = float(h) / float(fb.height);
    // A session that follows the view's size takes the window's shape: its framebuffer lags a
    // resize by the server's answer (and the server may make the width even), so fitting the
    // window to it would undo the user's size and send the session another.
    const bool followsView = viewer_ && viewer_->isProvidingResizeHint();
    if (isAspectResizingActive() && !followsView && std::fabs(hScale - vScale) > 0.01f) {
        YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "hscale/vscale delta: %f, invoking resize crutch.",
             double(std::fabs(hScale - vScale)));
        resizeCrutch();
    } else if (o <= 1.0f && isActivated() && !shape_.isAspectResizeMode()) {
        // In this branch the fit is at most one, so the limits run from the fit up to one to one:
        // a fit of 0.5 allows 0.5 to 1.
        const float upper = std::max(1.0f, o), lower = std::min(1.0f, o);
        renderer_->setMaximumZoomScale(upper);
        renderer_->setMinimumZoomScale(lower);
        YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "RESHAPE: min %f, max %f, current %f, hScale %f, vScale %f.",
             double(lower), double(upper), double(z), double(hScale), double(vScale));
        // Keeps the earlier zoom unless it has fallen below the fit. With a lower limit of 0.5, a
        // zoom of 0.8 stays and 0.3 is raised to 0.5.
        const float zoom = std::max(lower, z);
        YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "RESHAPE: resulting zoom %f.", double(zoom));
        renderer_->zoomToFit(false, false, zoom);
    }
    if (renderer_->renderManager()) renderer_->renderManager()->commitTransactions();
    // Comes last because the button states are worked out from the limits and zoom set above.
    updateToolbarZoomControlStates();
}

void HVViewerRendererViewOpenGL::resizeCrutch()
{
    YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "view aspect doesn't match fb aspect, applying resize crutch.");
    if (HVViewerWindowController* controller = windowController()) controller->resizeWindowWithAspect();
}

void HVViewerRendererViewOpenGL::updateFramebufferParameters()
{
    YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "updating fb params.");
    if (!isDrawingEnabled() || !renderer_) return;
    // Never above one, so one to one stays within reach from below: a fit of 0.5 gives 0.5, a fit
    // of 1.25 gives 1.
    const float lower = std::min(optimalScale(), 1.0f);
    YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "updating minZoom to %f", double(lower));
    renderer_->setMinimumZoomScale(lower);
    const YIntSize fb = framebufferSize();
    // The lower limit is refreshed on each call, but the window is resized and fitted again only
    // for a new framebuffer size. The size counts as seen from here on, even if the next check
    // returns.
    if (!shape_.logicalSizeChanged(fb)) return;
    YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "logical size changed.");
    // Here the framebuffer follows the view, so resizing the window after it would turn the
    // dependency round.
    if (viewer_ && viewer_->isProvidingResizeHint()) return;
    YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "view is not providing resize hints, resizing ourselves.");
    updateWindowAspectRatio();
    if (isAspectResizingActive()) {
        YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "should keep aspect.");
        if (HVViewerWindowController* controller = windowController()) controller->resizeWindowWithAspect();
    } else {
        YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "should not keep aspect.");
    }
    // Also turns aspect-resize mode back on, so a new framebuffer size ends the state that a
    // refused one-to-one resize left behind.
    zoomFit();
}

void HVViewerRendererViewOpenGL::updateWindowAspectRatio()
{
    if (shape_.isAutofitted()) return;
    const YIntSize fb = framebufferSize();
    if (fb.width <= 0 || fb.height <= 0) return;
    const float a = float(fb.width) / float(fb.height);
    YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "updating window content aspect: %f, isAspectResizing: %d.",
         double(a), int(isAspectResizingActive()));
    // A 1280 x 800 framebuffer gives 1.6; zero is passed when the window isn't to keep the aspect,
    // so this must be called again after any change to the shape's flags.
    if (HVViewerWindowController* controller = windowController())
        controller->setContentAspectRatio(isAspectResizingActive() ? a : 0.0f);
}

bool HVViewerRendererViewOpenGL::isAspectResizingActive() const
{
    return shape_.isAspectResizing();
}

// Shrinks the proposal to the framebuffer's shape; the second size is ignored. For 1280 x 800 and
// a proposed 1000 x 700, the scale is min(0.78125, 0.875), giving 1000 x 625.
YSize HVViewerRendererViewOpenGL::contentSizeWithAspect(YSize proposed, YSize) const
{
    const YIntSize fb = framebufferSize();
    if (fb.width <= 0 || fb.height <= 0) return proposed;
    const float s = float(std::min(proposed.width / double(fb.width), proposed.height / double(fb.height)));
    return {std::ceil(double(fb.width) * double(s)), std::ceil(double(fb.height) * double(s))};
}

void HVViewerRendererViewOpenGL::setWindowTabbed(bool tabbed)
{
    shape_.setTabbed(tabbed);
    updateWindowAspectRatio();
}

void HVViewerRendererViewOpenGL::windowWillStartResize()
{
    // While this is set zoomControls reports both buttons as disabled.
    shape_.setLiveResize(true);
    if (renderer_) renderer_->setLiveResize(false, false);
}

void HVViewerRendererViewOpenGL::windowDidEndResize()
{
    shape_.setLiveResize(false);
    if (renderer_) renderer_->setLiveResize(true, true);
}

// --- Zoom.

void HVViewerRendererViewOpenGL::zoomFit()
{
    if (!isDrawingEnabled() || !renderer_) return;
    const float o = optimalScale();
    YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "ZOOM: fit, optimal scale: %.3f.", double(o));
    // The fit may be above one (the view larger than the framebuffer): let the zoom go there.
    if (shape_.isSuperZoom()) renderer_->setMaximumZoomScale(std::max(1.0f, o));
    renderer_->zoomToFit(false, false, o);
    // Set before the aspect ratio is updated, because that call reads the mode: the other way
    // round, a fit after a refused one-to-one resize would still send zero.
    shape_.setAspectResizeMode(true);
    updateWindowAspectRatio();
    if (HVViewerWindowController* controller = windowController()) controller->resizeWindowWithAspectForceFit();
    updateToolbarZoomControlStates();
}

void HVViewerRendererViewOpenGL::zoomOneToOne()
{
    if (!isDrawingEnabled() || !renderer_) return;
    YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "ZOOM: one to one.");
    // In full screen the window isn't resized, so one to one is reached by zoom alone. If the fit
    // lies above one, both limits are pinned to one first.
    if (shape_.isFullscreen()) {
        if (shape_.isSuperZoom()) {
            renderer_->setMinimumZoomScale(1.0f);
            renderer_->setMaximumZoomScale(1.0f);
        }
    } else {
        const YIntSize fb = framebufferSize();
        HVViewerWindowController* controller = windowController();
        // Aspect-resize mode is left only when the controller refuses the framebuffer's size; a
        // window that takes it has the right shape and may go on keeping it.
        if (controller && !controller->resizeWindowWithContentSize({double(fb.width), double(fb.height)}, false)) {
            shape_.setAspectResizeMode(false);
            updateWindowAspectRatio();
        }
        // Keeps the one-to-one button off for the next toolbar update even if the view's frame
        // doesn't match the framebuffer.
        shape_.setJustZoomedActual();
    }
    // One to one may lie outside the limits the fit left.
    renderer_->setMinimumZoomScale(std::min(1.0f, renderer_->minimumZoomScale()));
    renderer_->setMaximumZoomScale(std::max(1.0f, renderer_->maximumZoomScale()));
    renderer_->zoomOneToOne(false);
    updateToolbarZoomControlStates();
}

void HVViewerRendererViewOpenGL::updateToolbarZoomControlStates()
{
    if (!renderer_) return;
    const float lower = renderer_->minimumZoomScale(), upper = renderer_->maximumZoomScale();
    // With the lower bound above the upper, the upper wins.
    const float current = std::min(std::max(renderer_->zoomScale(), lower), upper);
    const float opt = optimalScale();
    YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug,
         "updating zoom controls: %.3f, min %.3f, max %.3f, opt %.3f; view size: %.1f x %.1f", double(current),
         double(lower), double(upper), double(opt), frame().width, frame().height);
    const YIntSize fb = framebufferSize();
    // An exact match in both directions, used by zoomControls only outside full screen.
    const bool oneToOneFrame = double(fb.width) == frame().width && double(fb.height) == frame().height;
    const HVViewerRendererViewOpenGLWindowShape::ZoomControls controls = shape_.zoomControls(current, opt, oneToOneFrame);
    if (viewer_) viewer_->setZoomControlStates(controls.actual, controls.fit);
    // Cleared after one use, so later updates judge the one-to-one button by the frame or zoom
    // again.
    shape_.clearJustZoomedActual();
}

// The renderer reports its own scale changes here, so the delegate and the toolbar also learn of
// zooms that didn't start in zoomFit or zoomOneToOne.
void HVViewerRendererViewOpenGL::rendererScaleChanged(double scale)
{
    YLog(kHVViewerRendererViewOpenGLZoomTag, this, kYLogLevelDebug, "CALLBACK: scale changed to: %f.", scale);
    if (delegate_) delegate_->setRendererScale(float(scale));
    updateToolbarZoomControlStates();
}
