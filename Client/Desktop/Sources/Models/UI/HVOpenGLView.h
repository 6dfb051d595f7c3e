#pragma once
// The OpenGL view role (AppKit's OpenGL view with its display link): a view whose toolkit half
// holds an OpenGL context of the view's pixel format. It is a host surface of the scene toolkit,
// so a YGLOSXOpenGLView can drive a render manager on it; other renderers draw in drawOpenGL and
// take the frame callback.
//
// The context: the toolkit makes it when the view's window first shows (Qt makes its widget's
// context then); prepareOpenGL runs once at that moment, the place to set up a host. Until then
// makeContext answers none. When the toolkit gives the context up (the widget moved to another
// window), the host is closed first, with the context still current.
//
// Frames: between startFrames and stopFrames the view ticks once per display refresh: after a
// frame swap of the toolkit once a refresh interval has nearly passed since the last tick, else
// by a timer a refresh interval after it (the monotonic clock's, so a test clock drives it). A
// tick asks the host for a frame (displayRefresh) and calls the frame callback. A frame asked
// for from any thread (new content arrived) ticks on the main loop's next turn when a quarter
// of a refresh interval has passed since the last tick; requests merge while one is on its
// way, and one that comes sooner is left to the next tick, so a session whose frames come
// unevenly, two close together now and then, has each shown, at most four a refresh interval.
// The toolkit calls
// drawOpenGL when the view's picture is needed (shown, resized, setNeedsDisplay), with the
// context current; the default lets the host draw.
//
// Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "ZoduDideruz/GLToolkit/OpenGL/MGLHostSurface.h"

#include "RizuDuvadudova/YTimer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class HVOpenGLView : public HVView, public MGLHostSurface {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr double kRefreshInterval = 1.0 / 60.0;

    // 24 bits of colour, 8 of alpha and a 24-bit depth buffer, double-buffered.
    static YGLHostPixelFormat defaultPixelFormat()
    {
        YGLHostPixelFormat format;
        format.depthSize = 24;
        return format;
    }

    explicit HVOpenGLView(YRect frame, YGLHostPixelFormat pixelFormat = defaultPixelFormat());
    ~HVOpenGLView() override;
    void* cast(YClassName name) const override;

    const YGLHostPixelFormat& pixelFormat() const { return pixelFormat_; }
    // The toolkit's context, null until it is made.
    YGLPlatformGLContext* openGLContext() const { return context_.get(); }
    // Once, when the context has been made (it is current then).
    virtual void prepareOpenGL() {}
    // The view's picture, with the context current.
    virtual void drawOpenGL();
    // The window's backing scale changed (another screen); the default updates the host.
    virtual void viewDidChangeBackingProperties();
    // Shows what was drawn since the last flush: the area drawn, in pixels from the view's
    // bottom-left corner, or all of it.
    void flushBuffer(const YIntRect* area = nullptr);
    // Whether the target keeps its pixels between frames (see HVOpenGLViewPeer).
    bool keepsTarget();
    // Whether the target shows no alpha (see HVOpenGLViewPeer).
    bool targetIsOpaque();
    // The target's pixels are not those last drawn, or the toolkit shows them for reasons of
    // its own (a target made again, an expose): the next frame must draw all of it.
    virtual void targetInvalidated() {}

    // --- Frame ticks.
    void setFrameCallback(std::function<void()> callback) { frameCallback_ = std::move(callback); }
    void startFrames();
    void stopFrames();
    // Any thread.
    void requestFrame();
    bool framesRunning() const { return framesRunning_; }

    // --- The host surface.
    YRect hostFrame() const override { return frame(); }
    float backingScale() const override;
    YSmartPtr<YGLPlatformGLContext> makeContext(const YGLHostPixelFormat& format, std::string* error) override;
    void setSwapInterval(int32_t interval) override;
    void present() override { flushBuffer(); }
    void presentArea(const YIntRect& area) override { flushBuffer(&area); }
    bool pacesFrames() const override { return true; }
    void startPacing() override { startFrames(); }
    void stopPacing() override { stopFrames(); }
    void setHost(YGLOSXOpenGLView* host) override { host_ = host; }
    YGLOSXOpenGLView* host() const { return host_; }

    // --- Pointer input goes to the host, at the points of the view's top-left corner it takes.
    void mouseDown(const HVEvent& event) override;
    void mouseUp(const HVEvent& event) override;
    void mouseDragged(const HVEvent& event) override;
    void mouseMoved(const HVEvent& event) override;
    bool tracksMouseMoved() const override { return true; }
    void mouseEntered(const HVEvent& event) override;
    void mouseExited(const HVEvent& event) override;

    // --- What the toolkit reports.
    void userContextReady();
    // Nothing before the context is ready.
    void userDraw();
    void userFrameSwapped();
    void userBackingChanged() { viewDidChangeBackingProperties(); }
    void userContextLost();
    void userTargetInvalidated() { targetInvalidated(); }

protected:
    std::unique_ptr<HVViewPeer> makePeer() override;

private:
    HVOpenGLViewPeer* glPeer();
    // The event's place in the view, from its top-left corner.
    YPoint surfacePoint(const HVEvent& event) const;
    void tick();
    void frameRequestArrived();
    void armTimer();
    void frameTimerFired(YTimer* timer);

    YGLHostPixelFormat pixelFormat_;
    YSmartPtr<YGLPlatformGLContext> context_;
    YGLOSXOpenGLView* host_ = nullptr;
    std::function<void()> frameCallback_;
    bool framesRunning_ = false;
    uint64_t lastTick_ = 0; // microseconds of the monotonic clock
    std::atomic<bool> frameRequested_{false};
    YSmartPtr<YTimer> frameTimer_;
};
