#pragma once
// The host that drives one render manager over one surface (MGLHostSurface): it makes the
// context and the render manager, keeps the viewport, contents scale and root frame in step
// with the surface's frame, paces and presents frames, turns pointer input into events and
// takes screenshots. It knows no window system: a window's GL host view and the off-screen
// surface of tests and headless runs both put it to work.
//
// Pacing: once per display refresh (the surface's own signal, or the host's 60 Hz timer on the
// main loop) displayRefresh posts one renderFrame to the main thread, unless one is still
// pending, so a stalled main loop finds at most one frame waiting. A frame presents only when the
// render manager drew; an idle one costs a lock and a check.
//
// Flags: "enabled" is set by prepareOpenGL and startRendering and cleared by stopRendering,
// which also stops the pacing. While it is clear drawRect and viewDidChangeBackingProperties do
// nothing; a frame already pending still renders. The paused and updating setters write the
// same flag and leave the pacing running.
//
// Main thread only, except displayRefresh. Every frame, screenshot and the stop at teardown
// holds the context's lock with the context current. The surface must outlive the host or
// close it first.

#include "ZoduDideruz/GLToolkit/OpenGL/MGLHostSurface.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLContext.h"
#include "ZoduDideruz/GLToolkit/YGLContextParams.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YRect.h"
#include "RizuDuvadudova/YSize.h"
#include "RizuDuvadudova/YTimer.h"

#include <atomic>
#include <cstdint>
#include <string>

class YGLEvent;

class YGLOSXOpenGLView : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kRefreshInterval = 1.0 / 60.0;

    // The full set-up with these parameters: the context from the surface (its contents scale
    // replaced by the surface's backing scale), the render manager bound to it, then
    // prepareOpenGL. None, with the reason in *error, without a surface, when the surface makes no
    // context, or for graphics interface 3 ("Metal is not supported", printed nowhere).
    static YSmartPtr<YGLOSXOpenGLView> createWithParams(MGLHostSurface* surface, const YGLContextParams& params,
                                                        std::string* error = nullptr);
    // Default parameters with the depth wish.
    static YSmartPtr<YGLOSXOpenGLView> createWithDepthBuffer(MGLHostSurface* surface, bool depthBuffer,
                                                             std::string* error = nullptr);
    // With a depth buffer.
    static YSmartPtr<YGLOSXOpenGLView> create(MGLHostSurface* surface, std::string* error = nullptr);

    ~YGLOSXOpenGLView() override;
    void* cast(YClassName name) const override;

    // Swap interval 1, the pacing started, enabled set, then setupGLState.
    virtual void prepareOpenGL();
    // Empty; for subclasses to set up their own OpenGL state once the context is ready.
    virtual void setupGLState() {}

    // --- Frames (main thread).
    // One frame: the render manager's frame under the context's lock, presented only when it drew.
    virtual void renderFrame();
    // Unless disabled: the viewport update when the surface's frame moved or changed size, then
    // a frame.
    void drawRect();
    void viewDidChangeBackingProperties();
    // The contents scale, the viewport in pixels (each side truncated), the root's frame and the
    // frame step.
    void updateRendererFrame();
    // The root's area rectangle and frame.
    void updateFrame(YRect frame);
    // Any thread: asks for one frame on the main thread, merged with one already pending.
    void displayRefresh();
    bool isFramePending() const { return framePending_.load(); }

    // --- Pointer input (main thread), at points from the surface's top-left corner.
    YPoint transformCoords(YPoint surfacePoint) const;
    void mouseDown(YPoint surfacePoint);
    void mouseUp(YPoint surfacePoint);
    void mouseMoved(YPoint surfacePoint);
    void mouseDragged(YPoint surfacePoint);
    // At (0, 0) wherever the pointer is.
    void mouseEntered();
    void mouseExited();

    // --- Rendering control.
    void startRendering();
    void stopRendering();
    bool isRenderingPaused() const { return !enabled_; }
    void setIsRenderingPaused(bool paused) { enabled_ = !paused; }
    bool isRenderingPausedNonatomic() const { return !enabled_; }
    void setIsRenderingPausedNonatomic(bool paused) { enabled_ = !paused; }
    bool isUpdatingEnabled() const { return enabled_; }
    void setIsUpdatingEnabled(bool enabled) { enabled_ = enabled; }
    bool isTransparencyDisabled() const { return true; }
    void setIsTransparencyDisabled(bool) {}
    YSize screenAreaSize() const;
    void waitForRendering() {}
    void setupChart() {}

    // The frame step, a forced frame and its read-back: RGBA pixels of the viewport's size,
    // stored bottom row first and marked flipped, so the picture is upright. None without a
    // viewport or once closed.
    YSmartPtr<YBitmap> captureScreenshotToContext();

    YGLRenderManager* renderManager() const { return renderManager_.get(); }
    YGLOSXOpenGLContext* context() const { return context_.get(); }
    MGLHostSurface* surface() const { return surface_; }
    // Frames presented since the set-up.
    int64_t presentedFrames() const { return presentedFrames_; }

    // Teardown: the pacing stopped, then the render manager stopped with the context current and
    // released; the surface lets go of the host. Also run by the destructor; a second call does
    // nothing.
    void close();

protected:
    YGLOSXOpenGLView() = default;
    bool setUp(MGLHostSurface* surface, const YGLContextParams& params, bool depthBuffer, std::string* error);
    // Whether this host was set up and not closed.
    bool isOpen() const;
    bool enabled_ = false;

private:
    void dispatch(YGLEvent* event);
    void startPacing();
    void stopPacing();
    void refreshTimerFired(YTimer* timer);
    bool hasViewport() const;

    MGLHostSurface* surface_ = nullptr;
    YSmartPtr<YGLOSXOpenGLContext> context_;
    YSmartPtr<YGLRenderManager> renderManager_;
    YSmartPtr<YTimer> refreshTimer_;
    std::atomic<bool> framePending_{false};
    YRect oldFrame_ = {0, 0, 0, 0};
    int64_t presentedFrames_ = 0;
};
