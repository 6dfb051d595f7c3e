/*
 * Draws one remote window's pixels into a local window's GL view and passes pointer moves and
 * scrolls back as remote desktop pixels. The toolkit first reports its context through
 * prepareOpenGL; a following renderFrame or drawOpenGL builds the scene on it, and from then on a
 * frame step either waits for a new host frame to be adopted or draws. The frame step posts its
 * changes to the local window to the main thread, so the posted methods check uiWindow_ again when
 * they run. cleanup clears the viewer and window pointers and releases the scene for good.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowRendererView.h"

#include "Client/Desktop/Sources/Models/UI/HVCursor.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowController.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowViewer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLContext.h"
#include "ZoduDideruz/GLToolkit/YGLContextParams.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include <cmath>
#include <mutex>

namespace {

constexpr const char* kHVMultiWindowRendererViewTag = "MultiWindowRendererViewOpenGL";
// The scene draws the desktop rectangle unscaled from the view's top-left corner.
constexpr int32_t kHVMultiWindowZoomMode = 3;
// Below this a scroll delta is no scroll.
constexpr float kHVMultiWindowScrollThreshold = 0.00001f;
// A wheel that turns in steps: one line is this many points.
constexpr float kHVMultiWindowLineScroll = 10.0f;

} // namespace

const YClassName HVCocoaMultiWindowRendererView::kClassName = "HVCocoaMultiWindowRendererView";

HVCocoaMultiWindowRendererView::HVCocoaMultiWindowRendererView(YRect frame, YIntRect rendererFrame, YIntRect windowRect,
                                                               HVCocoaMultiWindowViewer* viewer, HVWindow* window,
                                                               HVUIWindow* uiWindow)
    : HVOpenGLView(frame), viewer_(viewer), window_(window), uiWindow_(uiWindow), renderer_(YMake<HVGLRenderer>())
{
    uiWindow_->setContentView(this);
    viewOpaque_ = !window_->hasInsets() && !window_->hasOwnFramebuffer();
    rendererFrame_ = rendererFrame;
    windowRect_ = windowRect;
    // The geometry below divides by scale_, so the window's raw value goes through usableScale
    // first.
    scale_ = HVCocoaMultiWindowController::usableScale(window_->scale());
    window_->setContentRect(windowRect);
}

HVCocoaMultiWindowRendererView::~HVCocoaMultiWindowRendererView() { releaseScene(); }

// Does its work once, from cleanup() or else from the destructor; sceneReleased_ also stops
// ensureRenderer from building another scene afterwards. The renderer gives up its resources under
// the context's lock and before the context is dropped. Without a context there is nothing to
// lock.
void HVCocoaMultiWindowRendererView::releaseScene()
{
    if (sceneReleased_) return;
    sceneReleased_ = true;
    contextReady_ = false;
    if (!context_) {
        renderer_->cleanup();
        return;
    }
    context_->lock();
    renderer_->cleanup();
    context_->unlock();
    context_ = nullptr;
}

void* HVCocoaMultiWindowRendererView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVOpenGLView::cast(name);
}

void HVCocoaMultiWindowRendererView::prepareOpenGL()
{
    // The toolkit's target may not exist yet while it prepares the context (Qt makes its frame
    // buffer afterwards): the scene is built on the first frame step.
    contextMade_ = true;
}

// While createRenderer runs, context_ is set but contextReady_ is not, so a nested call gets false
// instead of starting a second scene.
bool HVCocoaMultiWindowRendererView::ensureRenderer()
{
    if (contextReady_) return true;
    // The scene's textures live in the first context; a later one cannot take them over.
    if (!contextMade_ || context_ || sceneReleased_ || !openGLContext()) return false;
    std::lock_guard<YGLPlatformGLContext> lock(*openGLContext());
    createRenderer();
    return contextReady_;
}

void HVCocoaMultiWindowRendererView::createRenderer()
{
    YGLContextParams params;
    params.initDefaults();
    params.contentsScale = backingScale();
    context_ = YGLOSXOpenGLContext::create(params, openGLContext());
    if (!context_ || !renderer_->attach(context_.get())) {
        // Back to null, so that releaseScene takes its path without a context.
        context_ = nullptr;
        YLog(kHVMultiWindowRendererViewTag, this, kYLogLevelWarn, "OpenGL PF init error.");
        if (viewer_) viewer_->rendererViewFailed("Required OpenGL PF not found");
        return;
    }
    context_->lock();
    setSwapInterval(1);
    renderer_->setConnectionInfoCopyTitle(YStr("Copy to pasteboard").get());
    renderer_->setObserveMode(false);
    renderer_->setZoomMode(kHVMultiWindowZoomMode);
    // The margins around the remote window's own pixels show what lies behind the window.
    if (window_->hasInsets()) renderer_->setBackground(YColor::clearColor().get());
    // Frames set before the renderer was attached were only stored; this hands the latest one
    // over.
    applyRendererFrame();
    renderer_->renderManager()->processPendingTransactions();
    context_->unlock();
    contextReady_ = true;
}

void HVCocoaMultiWindowRendererView::setRendererFrame(YIntRect rendererFrame, YIntRect windowRect, float scale)
{
    rendererFrame_ = rendererFrame;
    windowRect_ = windowRect;
    scale_ = HVCocoaMultiWindowController::usableScale(scale);
    applyRendererFrame();
    window_->setContentRect(windowRect);
}

void HVCocoaMultiWindowRendererView::applyRendererFrame()
{
    if (!renderer_->isAttached()) return;
    // Screen pixels per remote pixel: a point holds backingScale() pixels and scale_ remote
    // pixels. A backing scale of 2 with a window scale of 2 gives 1, one screen pixel for each
    // remote pixel.
    const float contents = backingScale() / scale_;
    // The scene counts from the view's top-left corner; the renderer frame from its bottom-left.
    const double top = frame().height - double(rendererFrame_.y) / scale_ - double(rendererFrame_.height) / scale_;
    // Example at scale 1: a view 115 points high with the renderer frame (5, 7, 200, 100) has 7
    // points of margin below the pixels, so top = 115 - 7 - 100 = 8 and the scene gets (5, 8, 200,
    // 100).
    renderer_->setFrame(contents, contents, contents,
                        YRect{double(rendererFrame_.x) / scale_, top, double(rendererFrame_.width) / scale_,
                              double(rendererFrame_.height) / scale_});
}

void HVCocoaMultiWindowRendererView::updateContentScale()
{
    if (renderer_->isAttached()) renderer_->setContentsScale(backingScale() / scale_);
}

void HVCocoaMultiWindowRendererView::renderFrame()
{
    if (!ensureRenderer() || !context_) return;
    bool hostFrameWaits = false;
    if (!window_->needsOrderSync(&hostFrameWaits)) return;
    if (hostFrameWaits) {
        // Nothing is drawn in this step, since the local window still has its old frame. Further
        // steps can come before the posted call runs; the flag keeps them from posting it again.
        if (!hostChangePosted_) {
            hostChangePosted_ = true;
            YPerformOnMainThread(YMakeSelector(this, &HVCocoaMultiWindowRendererView::changeHostWindow).get(), false);
        }
        return;
    }
    if (!renderer_->needsFrame()) return;
    context_->lock();
    // The scene draws in the toolkit's context, where GL state may have changed since the last
    // frame, so remembered state is not relied on.
    renderer_->invalidateGLState();
    const bool drawn = renderer_->render();
    if (drawn) {
        flushBuffer();
        ++flushedFrames_;
    }
    context_->unlock();
    if (drawn && !windowShown_) {
        // Set before posting, so that later drawn frames do not ask for the window again.
        windowShown_ = true;
        YPerformOnMainThread(YMakeSelector(this, &HVCocoaMultiWindowRendererView::showWindow).get(), false);
    }
}

void HVCocoaMultiWindowRendererView::drawOpenGL()
{
    if (!ensureRenderer()) return;
    // The toolkit asks for the whole picture (shown, resized): the scene draws again though idle.
    applyRendererFrame();
    renderer_->renderManager()->commitTransactions();
    renderer_->renderManager()->setNeedsRedraw();
    // The checks in renderFrame still apply: while a host frame waits, even a requested redraw is
    // put off.
    renderFrame();
}

void HVCocoaMultiWindowRendererView::changeHostWindow()
{
    // Cleared first, so that a host frame arriving from here on can be posted again.
    hostChangePosted_ = false;
    window_->lock();
    // The pending mark and the frame are read under one lock, so they belong together. The local
    // window is resized only after the unlock.
    const bool apply = window_->takePendingHostFrame();
    const YIntRect local = window_->hostFrame();
    window_->unlock();
    if (apply && uiWindow_)
        uiWindow_->setFrame(YRect{double(local.x), double(local.y), double(local.width), double(local.height)});
}

void HVCocoaMultiWindowRendererView::showWindow()
{
    // cleanup() may have run between the posting and this call; both pointers are null then.
    if (!uiWindow_ || !viewer_) return;
    YSmartPtr<HVCocoaMultiWindowViewer> viewer(viewer_);
    uiWindow_->makeKeyAndOrderFront();
    // The line above puts the window on top of the others; this restores the remote stacking
    // order.
    viewer->syncZOrder();
    YPerformOnMainThread(YMakeSelector(viewer.get(), &HVCocoaMultiWindowViewer::applyCursorIfMouseOverWindow).get(),
                         false);
}

void HVCocoaMultiWindowRendererView::cleanup()
{
    viewer_ = nullptr;
    uiWindow_ = nullptr;
    // The scene's textures go while the window, and with it the context, is still there.
    releaseScene();
}

bool HVCocoaMultiWindowRendererView::isMouseInsideWindow() const
{
    if (!uiWindow_) return false;
    const YPoint pointer = HVUIBackend::shared()->mouseLocation();
    const YRect frame = uiWindow_->frame();
    // The right and upper edges do not count: with x = 100 and width = 50, 149.5 is inside and 150
    // is not. Windows that touch therefore do not both claim the pointer on their common edge.
    return pointer.x >= frame.x && pointer.x < frame.x + frame.width && pointer.y >= frame.y &&
           pointer.y < frame.y + frame.height;
}

void HVCocoaMultiWindowRendererView::setCursor(HVCursor* cursor)
{
    cursor_ = cursor;
    // With the pointer elsewhere the cursor is only kept, and mouseEntered shows it later.
    if (cursor && isMouseInsideWindow()) cursor->set();
}

YIntPoint HVCocoaMultiWindowRendererView::convertEventLocation(const HVEvent& event) const
{
    const YRect frame = uiWindow_ ? uiWindow_->frame() : YRect{};
    // Example with a menu bar height of 0, a 900 point screen and scale 2: an event at (10, 20) in
    // a window at (50, 575) is global (60, 595), which becomes the remote pixel (60 * 2, (900 -
    // 595) * 2) = (120, 610).
    const YPoint global{frame.x + event.locationInWindow.x, frame.y + event.locationInWindow.y};
    return HVCocoaMultiWindowController::remotePoint(global, HVUIBackend::shared()->screens().mainScreenHeight(),
                                                     HVCocoaMultiWindowController::kMenuBarHeight, window_->scale());
}

void HVCocoaMultiWindowRendererView::mouseMoved(const HVEvent& event)
{
    if (!viewer_) return;
    const YIntPoint point = convertEventLocation(event);
    // Drags arrive here too; sending the viewer's current mask keeps the held buttons pressed on
    // the remote side.
    viewer_->sendPointer(viewer_->buttonMask(), point.x, point.y);
}

void HVCocoaMultiWindowRendererView::scrollWheel(const HVEvent& event)
{
    float dx = float(event.scrollingDeltaX);
    float dy = float(event.scrollingDeltaY);
    // Coarse wheels report lines: a lineDeltaY of 3 becomes 30 points.
    if (!event.hasPreciseScrollingDeltas) {
        dx = float(event.lineDeltaX) * kHVMultiWindowLineScroll;
        dy = float(event.lineDeltaY) * kHVMultiWindowLineScroll;
    }
    // The scroll is dropped only when both axes are negligible, so a purely vertical one still
    // goes out.
    if (!viewer_ || (std::fabs(dx) <= kHVMultiWindowScrollThreshold && std::fabs(dy) <= kHVMultiWindowScrollThreshold))
        return;
    const YIntPoint point = convertEventLocation(event);
    viewer_->sendScroll(point.x, point.y, dx, dy);
}

void HVCocoaMultiWindowRendererView::mouseEntered(const HVEvent&)
{
    if (cursor_) cursor_->set();
}

void HVCocoaMultiWindowRendererView::mouseExited(const HVEvent&)
{
    // cursor_ is kept, so the remote cursor returns with the next mouseEntered.
    HVCursor::arrowCursor()->set();
}
