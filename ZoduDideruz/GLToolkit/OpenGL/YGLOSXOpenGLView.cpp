/*
 * Runs a surface's frames from refresh to presentation. A refresh, from the surface or the timer,
 * passes through displayRefresh to renderFrame on the main thread, while drawRect calls
 * renderFrame directly after bringing viewport, scale and root up to date. renderManager_ doubles
 * as the open flag: setUp fills it, close clears it, and frames, input and screenshots arriving
 * later are dropped.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLView.h"

#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLContext.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseOverWindowEvent.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YTimer.h"

#include <mutex>

const YClassName YGLOSXOpenGLView::kClassName = "YGLOSXOpenGLView";

YSmartPtr<YGLOSXOpenGLView> YGLOSXOpenGLView::createWithParams(MGLHostSurface* surface,
                                                               const YGLContextParams& params, std::string* error)
{
    YSmartPtr<YGLOSXOpenGLView> view(new YGLOSXOpenGLView());
    if (!view->setUp(surface, params, params.depthBuffer, error)) return nullptr;
    return view;
}

YSmartPtr<YGLOSXOpenGLView> YGLOSXOpenGLView::createWithDepthBuffer(MGLHostSurface* surface, bool depthBuffer,
                                                                    std::string* error)
{
    YGLContextParams params;
    params.initDefaults();
    params.depthBuffer = depthBuffer;
    return createWithParams(surface, params, error);
}

YSmartPtr<YGLOSXOpenGLView> YGLOSXOpenGLView::create(MGLHostSurface* surface, std::string* error)
{
    return createWithDepthBuffer(surface, true, error);
}

// depthBuffer decides the pixel format alone; params reach the context with their own depth
// setting, so the two may differ. A failure returns before renderManager_ is set and before the
// surface learns of the host, so the destructor's close then has nothing to undo.
bool YGLOSXOpenGLView::setUp(MGLHostSurface* surface, const YGLContextParams& params, bool depthBuffer,
                             std::string* error)
{
    auto fail = [error](const std::string& reason) {
        if (error) *error = reason;
        return false;
    };
    if (params.graphicsAPI == kYGLGraphicsAPIMetal) {
        // Only the error: the program's output is the user's, not a renderer's diagnostics.
        return fail("Metal is not supported");
    }
    if (!surface) return fail("no surface to host");
    YGLHostPixelFormat format;
    format.depthSize = depthBuffer ? 24 : 0;
    std::string reason;
    YSmartPtr<YGLPlatformGLContext> platform = surface->makeContext(format, &reason);
    if (!platform) {
        if (reason.empty()) reason = "no reason given";
        return fail("the surface makes no OpenGL context: " + reason);
    }
    surface->setSwapInterval(1);
    YGLContextParams own = params;
    own.contentsScale = surface->backingScale();
    context_ = YGLOSXOpenGLContext::create(own, platform.get());
    renderManager_ = YGLRenderManager::create();
    {
        // Binding makes the back end's objects, so the context is current.
        std::lock_guard<YGLContext> lock(*context_);
        renderManager_->bindContext(context_.get());
    }
    surface_ = surface;
    // The surface gets its host before prepareOpenGL starts the pacing, so a surface with its own
    // refresh signal knows whom to call.
    surface_->setHost(this);
    // The constructor has finished by now, so a subclass's prepareOpenGL and setupGLState are
    // reached. The lock above is released, so an override that makes OpenGL calls must take it.
    prepareOpenGL();
    return true;
}

YGLOSXOpenGLView::~YGLOSXOpenGLView() { close(); }

void* YGLOSXOpenGLView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YGLOSXOpenGLView::isOpen() const { return renderManager_ != nullptr; }

// The order matters: stopPacing still needs surface_, and the manager must stop before the surface
// lets go. context_ is kept, so the lock guard can still unlock it after the manager is gone.
void YGLOSXOpenGLView::close()
{
    if (!isOpen()) return;
    stopRendering();
    refreshTimer_ = nullptr;
    {
        // The back end deletes its OpenGL objects in the stop.
        std::lock_guard<YGLContext> lock(*context_);
        renderManager_->stop();
        renderManager_ = nullptr;
    }
    if (surface_) surface_->setHost(nullptr);
    surface_ = nullptr;
}

void YGLOSXOpenGLView::prepareOpenGL()
{
    if (!isOpen()) return;
    surface_->setSwapInterval(1);
    startPacing();
    enabled_ = true;
    setupGLState();
}

// --- Pacing.

void YGLOSXOpenGLView::startPacing()
{
    // A surface with its own signal gets no timer. startRendering without a stop before it calls
    // the surface's startPacing again, so that has to bear repeats.
    if (surface_->pacesFrames()) {
        surface_->startPacing();
        return;
    }
    // A running timer is kept, so repeated starts don't double the rate; one invalidated by
    // stopPacing is replaced.
    if (refreshTimer_ && refreshTimer_->isValid()) return;
    refreshTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &YGLOSXOpenGLView::refreshTimerFired).get(),
                                           true, nullptr, kRefreshInterval);
}

void YGLOSXOpenGLView::stopPacing()
{
    if (surface_ && surface_->pacesFrames()) surface_->stopPacing();
    if (refreshTimer_) refreshTimer_->invalidate();
}

void YGLOSXOpenGLView::refreshTimerFired(YTimer*) { displayRefresh(); }

void YGLOSXOpenGLView::displayRefresh()
{
    // exchange sets the flag and returns its old value in one step, so of ten refreshes during a
    // stall the first posts a frame and the other nine return here.
    if (framePending_.exchange(true)) return;
    YSmartPtr<YSelector> frame = YMakeSelector(this, &YGLOSXOpenGLView::renderFrame);
    YPerformOnMainThread(frame.get(), false);
}

void YGLOSXOpenGLView::startRendering()
{
    if (!isOpen()) return;
    enabled_ = true;
    startPacing();
}

void YGLOSXOpenGLView::stopRendering()
{
    enabled_ = false;
    stopPacing();
}

// --- Frames.

bool YGLOSXOpenGLView::hasViewport() const
{
    // The zeros stand when there is no state manager, which then counts as no viewport. Callers
    // check isOpen first, as renderManager_ is used unchecked.
    int32_t width = 0, height = 0;
    YGLStateManager* states = renderManager_->stateManager();
    if (states) states->getViewPort(nullptr, nullptr, &width, &height);
    return width > 0 && height > 0;
}

// An override must call this method, because framePending_ is cleared nowhere else and
// displayRefresh posts nothing while it is set.
void YGLOSXOpenGLView::renderFrame()
{
    // Cleared ahead of the early returns, which would otherwise block later refreshes, and ahead
    // of the drawing, so a refresh during it can post the next frame.
    framePending_ = false;
    if (!isOpen()) return;
    std::lock_guard<YGLContext> lock(*context_);
    // Without a viewport (a surface of no size, or none set yet) there is nothing to draw into.
    if (!hasViewport()) return;
    if (!renderManager_->renderFrame()) return;
    if (renderManager_->lastFrameWasPartial())
        surface_->presentArea(renderManager_->lastFrameClip());
    else
        surface_->present();
    ++presentedFrames_;
}

void YGLOSXOpenGLView::drawRect()
{
    if (!enabled_ || !isOpen()) return;
    YRect frame = surface_->hostFrame();
    // Frames are compared in points, so a change of scale alone comes through
    // viewDidChangeBackingProperties instead.
    if (!YEqualRects(frame, oldFrame_)) {
        updateRendererFrame();
        oldFrame_ = frame;
    }
    renderFrame();
}

void YGLOSXOpenGLView::viewDidChangeBackingProperties()
{
    if (enabled_ && isOpen()) updateRendererFrame();
}

void YGLOSXOpenGLView::updateRendererFrame()
{
    if (!isOpen()) return;
    YRect frame = surface_->hostFrame();
    float scale = surface_->backingScale();
    renderManager_->setContentsScale(scale);
    {
        // The viewport is in pixels: 120 × 80.75 points at scale 2 give 240 × 161. The root below
        // takes the same frame in points.
        std::lock_guard<YGLContext> lock(*context_);
        if (YGLStateManager* states = renderManager_->stateManager())
            states->setViewPort(0, 0, int32_t(frame.width * scale), int32_t(frame.height * scale), false);
    }
    updateFrame(frame);
    // Commits the root's new frame, so the frame drawn next applies it.
    renderManager_->processPendingTransactions();
}

void YGLOSXOpenGLView::updateFrame(YRect frame)
{
    if (!isOpen()) return;
    YGLNotifierRenderer* root = YCastPtr<YGLNotifierRenderer>(renderManager_->root());
    if (!root) return;
    root->setAreaRect(frame);
    root->setFrame(frame);
}

YSize YGLOSXOpenGLView::screenAreaSize() const
{
    if (!surface_) return {0, 0};
    YRect frame = surface_->hostFrame();
    return {frame.width, frame.height};
}

// --- Pointer input.

YPoint YGLOSXOpenGLView::transformCoords(YPoint surfacePoint) const
{
    double height = surface_ ? surface_->hostFrame().height : 0;
    // Turns top-left points into bottom-left scene points: on a surface 100 high, (20, 90) becomes
    // (20, 10).
    return {surfacePoint.x, height - surfacePoint.y};
}

void YGLOSXOpenGLView::dispatch(YGLEvent* event)
{
    if (isOpen()) renderManager_->dispatchEvent(event);
}

void YGLOSXOpenGLView::mouseDown(YPoint surfacePoint)
{
    YPoint p = transformCoords(surfacePoint);
    dispatch(YGLMouseEvent::createLeftDown(p.x, p.y).get());
}

void YGLOSXOpenGLView::mouseUp(YPoint surfacePoint)
{
    YPoint p = transformCoords(surfacePoint);
    dispatch(YGLMouseEvent::createLeftUp(p.x, p.y).get());
}

void YGLOSXOpenGLView::mouseMoved(YPoint surfacePoint)
{
    YPoint p = transformCoords(surfacePoint);
    dispatch(YGLMouseEvent::createMove(p.x, p.y).get());
}

// The event is a plain move, so a renderer that follows a drag must remember the press itself.
void YGLOSXOpenGLView::mouseDragged(YPoint surfacePoint) { mouseMoved(surfacePoint); }

void YGLOSXOpenGLView::mouseEntered() { dispatch(YGLMouseOverWindowEvent::createEntered(0, 0).get()); }

void YGLOSXOpenGLView::mouseExited() { dispatch(YGLMouseOverWindowEvent::createExited(0, 0).get()); }

// --- Screenshots.

YSmartPtr<YBitmap> YGLOSXOpenGLView::captureScreenshotToContext()
{
    if (!isOpen()) return nullptr;
    std::lock_guard<YGLContext> lock(*context_);
    YGLStateManager* states = renderManager_->stateManager();
    if (!states || !hasViewport()) return nullptr;
    // Commits waiting changes so that the picture includes them; the redraw request then makes
    // even an idle manager draw.
    renderManager_->processPendingTransactions();
    renderManager_->setNeedsRedraw();
    // This is the manager's frame, not the host's, so nothing is presented and presentedFrames_
    // stays as it is.
    renderManager_->renderFrame();
    int32_t width = 0, height = 0;
    states->getViewPort(nullptr, nullptr, &width, &height);
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    // Rows are packed without padding, 512 bytes for a width of 128. The width is widened before
    // multiplying, so the product can't overflow 32 bits.
    if (bitmap->setSizeWithBytesPerRow(width, height, int64_t(width) * 4) < 0) return nullptr;
    states->readPixels(0, 0, width, height, bitmap->pixels(), 0);
    // The rows arrive bottom row first.
    bitmap->setFlipped(true);
    return bitmap;
}
