/*
 * Joins a toolkit's OpenGL view to a scene host: the toolkit's reports come in through the user
 * functions, and drawing, refreshes and pointer events go on to host_. Drawing and makeContext
 * depend on context_, which is null before userContextReady succeeds and again after
 * userContextLost. Ticks come from the timer, a frame swap or a requested frame. All three end in
 * tick and are measured from the shared lastTick_, so a tick from one source puts off the others.
 */
#include "Client/Desktop/Sources/Models/UI/HVOpenGLView.h"

#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLView.h"

#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YTime.h"

#include <mutex>

const YClassName HVOpenGLView::kClassName = "HVOpenGLView";

namespace {

// The conversion cuts the fraction off: a sixtieth of a second becomes 16666 microseconds.
constexpr uint64_t kRefreshMicroseconds = uint64_t(HVOpenGLView::kRefreshInterval * 1e6);
// A swap this close to a refresh after the last tick is that refresh's (swaps jitter around it).
constexpr uint64_t kSwapSlackMicroseconds = 2000;

} // namespace

HVOpenGLView::HVOpenGLView(YRect frame, YGLHostPixelFormat pixelFormat) : HVView(frame), pixelFormat_(pixelFormat) {}

HVOpenGLView::~HVOpenGLView()
{
    stopFrames();
    frameTimer_ = nullptr;
    // The host draws through this view: it goes first, with the context still there.
    if (host_) host_->close();
}

void* HVOpenGLView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The host surface is a second base class, so its address can differ from the view's own and
    // needs its own cast.
    if (void* interface = YInterfaceCast<MGLHostSurface>(this, name)) return interface;
    return HVView::cast(name);
}

std::unique_ptr<HVViewPeer> HVOpenGLView::makePeer() { return HVUIBackend::shared()->makeOpenGLViewPeer(this); }

HVOpenGLViewPeer* HVOpenGLView::glPeer() { return dynamic_cast<HVOpenGLViewPeer*>(peer()); }

// --- Context.

void HVOpenGLView::userContextReady()
{
    if (context_) return;
    std::string error;
    // Stored before prepareOpenGL runs, because makeContext answers a host set up there from this
    // field. After a failure it stays null, so a later report tries again.
    context_ = glPeer()->openGLContext(&error);
    if (!context_) return;
    // Overridden set-up code may drop the last other reference to the view. Declared before the
    // lock, this one is released after it, so the context is unlocked before the view can go.
    YSmartPtr<HVOpenGLView> keep(this);
    std::lock_guard<YGLPlatformGLContext> lock(*context_);
    prepareOpenGL();
}

void HVOpenGLView::userContextLost()
{
    if (!context_) return;
    YSmartPtr<HVOpenGLView> keep(this);
    if (host_) host_->close();
    context_ = nullptr;
}

YSmartPtr<YGLPlatformGLContext> HVOpenGLView::makeContext(const YGLHostPixelFormat& format, std::string* error)
{
    auto fail = [error](const char* reason) {
        if (error) *error = reason;
        return nullptr;
    };
    if (!context_) return fail("the view's OpenGL context is made when its window first shows");
    // The view hands out its one context, so it can meet a request only up to its own format: with
    // a 24-bit depth buffer, a request for 16 bits passes and one for 32 fails.
    if (format.depthSize > pixelFormat_.depthSize) return fail("the view's pixel format has no depth buffer");
    if (format.alphaSize > pixelFormat_.alphaSize) return fail("the view's pixel format has no alpha channel");
    return context_;
}

float HVOpenGLView::backingScale() const
{
    if (HVUIWindow* owner = window()) return float(owner->backingScaleFactor());
    return float(HVUIBackend::shared()->screens().mainScreenScale());
}

void HVOpenGLView::setSwapInterval(int32_t interval) { glPeer()->setSwapInterval(interval); }

void HVOpenGLView::flushBuffer(const YIntRect* area) { glPeer()->flushBuffer(area); }

bool HVOpenGLView::keepsTarget()
{
    HVOpenGLViewPeer* peer = glPeer();
    return peer && peer->keepsTarget();
}

bool HVOpenGLView::targetIsOpaque()
{
    HVOpenGLViewPeer* peer = glPeer();
    return peer && peer->targetIsOpaque();
}

void HVOpenGLView::userDraw()
{
    if (!context_) return;
    YSmartPtr<HVOpenGLView> keep(this);
    std::lock_guard<YGLPlatformGLContext> lock(*context_);
    drawOpenGL();
}

void HVOpenGLView::drawOpenGL()
{
    if (host_) host_->drawRect();
}

void HVOpenGLView::viewDidChangeBackingProperties()
{
    if (host_) host_->viewDidChangeBackingProperties();
}

// --- Frame ticks.

void HVOpenGLView::startFrames()
{
    if (framesRunning_) return;
    framesRunning_ = true;
    // Starting counts as a tick, so the timer's first tick comes a full interval later.
    lastTick_ = YMonotonicMicroseconds();
    armTimer();
}

void HVOpenGLView::stopFrames()
{
    framesRunning_ = false;
    if (frameTimer_) frameTimer_->invalidate();
}

void HVOpenGLView::armTimer()
{
    // The timer fires once and each tick arms a new one. Dropping the old one keeps a tick from a
    // swap or a request from being followed too soon by the timer's.
    if (frameTimer_) frameTimer_->invalidate();
    frameTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVOpenGLView::frameTimerFired).get(), false,
                                         nullptr, kRefreshInterval);
}

void HVOpenGLView::frameTimerFired(YTimer*)
{
    if (framesRunning_) tick();
}

void HVOpenGLView::userFrameSwapped()
{
    if (!framesRunning_) return;
    // A swap 14666 microseconds or more after the last tick counts as the next refresh; one after
    // 10000 is passed over, and the timer still covers that refresh.
    if (YMonotonicMicroseconds() - lastTick_ + kSwapSlackMicroseconds >= kRefreshMicroseconds) tick();
}

void HVOpenGLView::requestFrame()
{
    // exchange returns the earlier value, so only the first of several requests posts to the main
    // thread.
    if (frameRequested_.exchange(true)) return;
    YPerformOnMainThread(YMakeSelector(this, &HVOpenGLView::frameRequestArrived).get(), false);
}

void HVOpenGLView::frameRequestArrived()
{
    // Cleared before the tick, so a request made while the frame is drawn posts again instead of
    // being lost. With the quarter at 4166 microseconds, a request arriving 3000 after the last
    // tick does nothing and one at 5000 ticks.
    frameRequested_ = false;
    if (framesRunning_ && YMonotonicMicroseconds() - lastTick_ >= kRefreshMicroseconds / 4) tick();
}

void HVOpenGLView::tick()
{
    YSmartPtr<HVOpenGLView> keep(this);
    // The time and the timer are set before the host and the callback run. If either calls
    // stopFrames, it invalidates the new timer and nothing arms it again.
    lastTick_ = YMonotonicMicroseconds();
    armTimer();
    if (host_) host_->displayRefresh();
    if (frameCallback_) frameCallback_();
}

// --- Pointer input.

YPoint HVOpenGLView::surfacePoint(const HVEvent& event) const
{
    YPoint point = convertPointFromWindow(event.locationInWindow);
    // Flips the vertical axis: in a view 300 points high, a point 20 above the bottom becomes 280
    // below the top.
    return {point.x, frame().height - point.y};
}

void HVOpenGLView::mouseDown(const HVEvent& event)
{
    if (!host_) return HVView::mouseDown(event);
    host_->mouseDown(surfacePoint(event));
}

void HVOpenGLView::mouseUp(const HVEvent& event)
{
    if (!host_) return HVView::mouseUp(event);
    host_->mouseUp(surfacePoint(event));
}

void HVOpenGLView::mouseDragged(const HVEvent& event)
{
    if (!host_) return HVView::mouseDragged(event);
    host_->mouseDragged(surfacePoint(event));
}

void HVOpenGLView::mouseMoved(const HVEvent& event)
{
    if (host_) host_->mouseMoved(surfacePoint(event));
}

void HVOpenGLView::mouseEntered(const HVEvent&)
{
    if (host_) host_->mouseEntered();
}

void HVOpenGLView::mouseExited(const HVEvent&)
{
    if (host_) host_->mouseExited();
}
