/*
 * Keeps one local borderless window in step with a remote one. Geometry runs one way: the remote
 * frame is clamped to the desktop, widened by its margins, divided by the scale and flipped to
 * bottom-up points; remotePoint takes the pointer back the other way. The local window is built
 * lazily by window(), so session events such as a title or state change may be what creates it.
 * User input goes out through the viewer, which is not owned and becomes null in cleanup(), hence
 * the tests around its uses. Frame changes are made under the locks of the window record and its
 * layer, and keyBySync_ tells activations caused by stacking from the user's.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowController.h"

#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowRendererView.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowViewer.h"
#include "Engine/ViewerScene/Layers/HVGLLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <cmath>
#include <mutex>

namespace {

constexpr double kHVMultiWindowSyncDelay = 0.01;
constexpr int32_t kHVWindowStateMinimized = 2;

// Clamping can leave a zero or negative size for a window wholly off the desktop; both callers
// stop on such a frame.
bool hasArea(YIntRect rect)
{
    return rect.width >= 1 && rect.height >= 1;
}

int64_t scaledValue(int64_t value, float scale)
{
    return int64_t(std::round(float(value) / scale));
}

double mainScreenHeight()
{
    return HVUIBackend::shared()->screens().mainScreenHeight();
}

// The record's mutex, then its layer's, as the render side takes them.
class HVWindowAndLayerLock {
public:
    explicit HVWindowAndLayerLock(HVWindow* window) : window_(window)
    {
        window_->lock();
        // Read only once the record is locked. The reference held here ensures the destructor
        // unlocks the same layer that was locked, and that it still exists then.
        layer_ = YCastPtr<HVGLLayer>(window->layer().get());
        if (layer_) layer_->lockLayer();
    }
    ~HVWindowAndLayerLock()
    {
        // Released in the reverse order of locking.
        if (layer_) layer_->unlockLayer();
        window_->unlock();
    }
    HVWindowAndLayerLock(const HVWindowAndLayerLock&) = delete;
    HVWindowAndLayerLock& operator=(const HVWindowAndLayerLock&) = delete;

private:
    HVWindow* window_;
    YSmartPtr<HVGLLayer> layer_;
};

} // namespace

const YClassName HVCocoaMultiWindowController::kClassName = "HVCocoaMultiWindowController";

YIntRect HVCocoaMultiWindowController::clampedMultiWindowFrame(YIntRect r, YIntSize desktop, bool ownSurface)
{
    // An unknown desktop size must not clamp, or every window would shrink to nothing.
    if (ownSurface || (desktop.width == 0 && desktop.height == 0)) return r;
    // Moving the left edge to 0 takes the hidden part off the width: x -10 with width 100 becomes
    // x 0 with width 90. With x -50 and width 30 the width becomes -20, which hasArea rejects.
    if (r.x < 0) {
        r.width += r.x;
        r.x = 0;
    }
    if (r.y < 0) {
        r.height += r.y;
        r.y = 0;
    }
    // Runs after the left and top cuts, so it measures the already corrected origin. On a 1920
    // wide desktop, x 1900 with width 100 keeps width 20.
    if (r.x + r.width > desktop.width) r.width = desktop.width - r.x;
    if (r.y + r.height > desktop.height) r.height = desktop.height - r.y;
    return r;
}

YIntRect HVCocoaMultiWindowController::marginMultiWindowFrame(YIntRect r, HVWindowInsets m)
{
    // With margins of left 4, top 2, right 4 and bottom 6, the frame (100, 50, 200, 100) becomes
    // (96, 48, 208, 108).
    return YIntRect{r.x - m.left, r.y - m.top, r.width + m.left + m.right, r.height + m.bottom + m.top};
}

float HVCocoaMultiWindowController::usableScale(float scale)
{
    return scale >= 1.0f ? scale : 1.0f;
}

YIntRect HVCocoaMultiWindowController::scaleMultiWindowFrame(YIntRect r, float scale)
{
    const float s = usableScale(scale);
    return YIntRect{scaledValue(r.x, s), scaledValue(r.y, s), scaledValue(r.width, s), scaledValue(r.height, s)};
}

YIntRect HVCocoaMultiWindowController::flipMultiWindowFrame(YIntRect r, double screenHeight, double menuBarHeight)
{
    // The height is subtracted too, because a bottom-up rectangle starts at its lower edge: on a
    // screen 1080 high with no menu bar, y 100 and height 200 give 780.
    r.y = int64_t(screenHeight - menuBarHeight - double(r.y) - double(r.height));
    return r;
}

YIntRect HVCocoaMultiWindowController::shiftMultiWindowFrame(YIntRect r, HVWindowInsets m)
{
    // The bottom margin becomes y because the result counts upwards; the frame's own position is
    // dropped.
    return YIntRect{m.left, m.bottom, r.width, r.height};
}

YIntPoint HVCocoaMultiWindowController::remotePoint(YPoint global, double screenHeight, double menuBarHeight, float scale)
{
    // Whole points are taken before scaling. On a screen 1080 high at scale 2, the point (10.7,
    // 1000.2) becomes (10, 79) and then the pixel (20, 158).
    const double x = std::trunc(global.x);
    const double y = std::trunc(screenHeight - menuBarHeight - global.y);
    const float s = usableScale(scale);
    return YIntPoint{int64_t(float(x) * s), int64_t(float(y) * s)};
}

HVCocoaMultiWindowController::HVCocoaMultiWindowController(HVWindow* window, HVCocoaMultiWindowViewer* viewer)
    : window_(window), viewer_(viewer)
{
}

HVCocoaMultiWindowController::~HVCocoaMultiWindowController()
{
    if (uiWindow_) uiWindow_->setDelegate(nullptr);
}

void* HVCocoaMultiWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YIntRect HVCocoaMultiWindowController::localFrame(YIntRect remote) const
{
    // Margins are in remote pixels, so they are added before the division; the flip comes last
    // since it needs the height in points.
    const YIntRect points = scaleMultiWindowFrame(marginMultiWindowFrame(remote, window_->insets()), window_->scale());
    return flipMultiWindowFrame(points, mainScreenHeight(), kMenuBarHeight);
}

YIntRect HVCocoaMultiWindowController::rendererFrame(YIntRect remote) const
{
    return shiftMultiWindowFrame(remote, window_->insets());
}

YIntRect HVCocoaMultiWindowController::windowRect(YIntRect remote) const
{
    // A window with its own framebuffer is addressed from that buffer's origin, others by their
    // place on the shared desktop.
    return window_->hasOwnFramebuffer() ? YIntRect{0, 0, remote.width, remote.height} : remote;
}

HVUIWindow* HVCocoaMultiWindowController::window()
{
    if (!loaded_) loadWindow();
    return uiWindow_.get();
}

void HVCocoaMultiWindowController::loadWindow()
{
    const YIntRect remote = clampedMultiWindowFrame(window_->frame(), window_->desktopSize(), window_->hasOwnFramebuffer());
    // Leaves loaded_ false, so a later call of window() tries again once the frame has an area.
    if (!hasArea(remote)) return;
    // Set before the building starts, so that a call of window() made from the steps below does
    // not build a second one.
    loaded_ = true;
    const YIntRect local = localFrame(remote);
    uiWindow_ = YMake<HVUIWindow>(YRect{double(local.x), double(local.y), double(local.width), double(local.height)});
    uiWindow_->setBorderless(true);
    uiWindow_->setDelegate(this);
    uiWindow_->setTitle(window_->title().get());
    if (window_->hasOwnFramebuffer() || window_->hasInsets()) uiWindow_->setOpaque(false);
    const YIntRect points = scaleMultiWindowFrame(marginMultiWindowFrame(remote, window_->insets()), window_->scale());
    // The view's own frame is in points and fills the window, while the two rectangles after it
    // stay in remote pixels.
    rendererView_ = YMake<HVCocoaMultiWindowRendererView>(
        YRect{0, 0, double(points.width), double(points.height)}, rendererFrame(remote), windowRect(remote), viewer_,
        window_.get(), uiWindow_.get());
    if (HVGLRenderer* renderer = rendererView_->renderer()) window_->attachHostWindow(renderer);
    // Off the screen until the renderer view has drawn its first frame.
    uiWindow_->prepareOffscreen();
    if (viewer_) viewer_->windowLoaded();
}

bool HVCocoaMultiWindowController::clickedOverWindow() const
{
    return viewer_ && viewer_->clickedOverWindow();
}

YIntPoint HVCocoaMultiWindowController::mouseLocation() const
{
    return remotePoint(HVUIBackend::shared()->mouseLocation(), mainScreenHeight(), kMenuBarHeight, window_->scale());
}

void HVCocoaMultiWindowController::move()
{
    const YIntRect remote = clampedMultiWindowFrame(window_->frame(), window_->desktopSize(), window_->hasOwnFramebuffer());
    if (!hasArea(remote)) return;
    // The window is obtained before the locks are taken, so a first load does not run under them.
    if (!window() || !rendererView_) return;
    HVWindowAndLayerLock lock(window_.get());
    const YIntRect local = localFrame(remote);
    rendererView_->setRendererFrame(rendererFrame(remote), windowRect(remote), window_->scale());
    // The local window is moved only when setHostFrame answers true.
    if (window_->setHostFrame(local))
        uiWindow_->setFrame(YRect{double(local.x), double(local.y), double(local.width), double(local.height)});
}

void HVCocoaMultiWindowController::changeShowState()
{
    HVUIWindow* shown = window();
    if (!shown) return;
    switch (window_->state()) {
    case kHVWindowStateHidden:
        shown->orderOut();
        break;
    case kHVWindowStateMinimized:
        shown->miniaturize();
        break;
    case kHVWindowStateMaximized:
    case kHVWindowStateShown:
        shown->makeKeyAndOrderFront();
        break;
    default:
        break;
    }
}

void HVCocoaMultiWindowController::changeTitle()
{
    if (HVUIWindow* shown = window()) shown->setTitle(window_->title().get());
}

void HVCocoaMultiWindowController::changeIcon()
{
    // Minimised windows show no picture of their own on this desktop: the title stands for it.
}

void HVCocoaMultiWindowController::bringWindowToFront(bool makeKey)
{
    const int32_t state = window_->state();
    // Tested before window() is called, so a hidden or minimised window is not built just to be
    // raised.
    if (state != kHVWindowStateShown && state != kHVWindowStateMaximized) return;
    HVUIWindow* shown = window();
    if (!shown || !shown->isVisible() || shown->isMiniaturized()) return;
    if (!makeKey) {
        shown->orderFront();
        return;
    }
    // Set before the call below, as windowDidBecomeMain reads it to tell a sync from the user's
    // own activation.
    keyBySync_ = viewer_ && viewer_->isSyncingZOrder();
    shown->makeKeyAndOrderFront();
}

void HVCocoaMultiWindowController::syncZOrder()
{
    if (viewer_) viewer_->syncZOrder();
}

void HVCocoaMultiWindowController::delayedSyncZOrder()
{
    // takeOrderSync is asked only when there is a viewer and no sync is running; if it answers
    // true, nothing is scheduled.
    if (!viewer_ || viewer_->isSyncingZOrder() || window_->takeOrderSync()) return;
    YPerformOnMainThreadAfterDelay(YMakeSelector(this, &HVCocoaMultiWindowController::syncZOrder).get(),
                                   kHVMultiWindowSyncDelay);
}

void HVCocoaMultiWindowController::cleanup()
{
    // Holds the object until the end, in case closing the window drops the last other reference.
    YSmartPtr<HVCocoaMultiWindowController> keep(this);
    if (rendererView_) rendererView_->cleanup();
    if (uiWindow_) uiWindow_->close();
    // Cleared last, so delegate calls made while the window closes still find the viewer.
    viewer_ = nullptr;
}

int64_t HVCocoaMultiWindowController::handleMouseEvent(int32_t eventType)
{
    if (!viewer_) return -1;
    // Starts from the buttons already held, so each event changes one bit and leaves the others as
    // they were.
    uint8_t mask = viewer_->buttonMask();
    switch (eventType) {
    case kHVEventLeftMouseDown:
        mask |= HVCocoaMultiWindowViewer::kButtonLeft;
        // Marked before the sync, so that if this window becomes main meanwhile,
        // windowDidBecomeMain does not also ask for a remote activation.
        viewer_->setClickedOverWindow(true);
        viewer_->syncZOrder();
        break;
    case kHVEventLeftMouseUp:
        mask &= uint8_t(~HVCocoaMultiWindowViewer::kButtonLeft);
        viewer_->setClickedOverWindow(false);
        break;
    case kHVEventRightMouseDown:
    case kHVEventRightMouseDragged:
        mask |= HVCocoaMultiWindowViewer::kButtonRight;
        break;
    case kHVEventRightMouseUp:
        mask &= uint8_t(~HVCocoaMultiWindowViewer::kButtonRight);
        break;
    case kHVEventLeftMouseDragged:
        // Dragging sets the bit again, so the button is reported even if its press was not handled
        // here.
        mask |= HVCocoaMultiWindowViewer::kButtonLeft;
        break;
    case kHVEventOtherMouseDown:
    case kHVEventOtherMouseDragged:
        mask |= HVCocoaMultiWindowViewer::kButtonOther;
        break;
    case kHVEventOtherMouseUp:
        mask &= uint8_t(~HVCocoaMultiWindowViewer::kButtonOther);
        break;
    default:
        return -1;
    }
    // The viewer may have let go of the window in the z-order sync.
    if (!viewer_) return -1;
    const YIntPoint point = mouseLocation();
    viewer_->sendPointer(mask, point.x, point.y);
    // The window number is returned only while the viewer reports a click over a window; otherwise
    // the answer is -1, as for events not handled.
    return viewer_->clickedOverWindow() && uiWindow_ ? uiWindow_->windowNumber() : -1;
}

void HVCocoaMultiWindowController::windowDidDeminiaturize(HVUIWindow*)
{
    // The record is updated first, so the viewer is handed one that already says shown.
    window_->setState(kHVWindowStateShown);
    if (viewer_) viewer_->sendShowState(window_.get());
}

void HVCocoaMultiWindowController::windowDidBecomeKey(HVUIWindow*)
{
    YSmartPtr<HVCocoaMultiWindowController> keep(this);
    if (viewer_) viewer_->windowDidBecomeKey();
    windowDidBecomeMain();
    delayedSyncZOrder();
}

void HVCocoaMultiWindowController::windowDidResignKey(HVUIWindow*)
{
    keyBySync_ = false;
    if (viewer_) viewer_->windowDidResignKey();
}

void HVCocoaMultiWindowController::windowDidBecomeMain()
{
    const bool bySync = keyBySync_;
    // Consumed even when there is no viewer, so one sync excuses one activation at most.
    keyBySync_ = false;
    if (!viewer_) return;
    if (!viewer_->clickedOverWindow() && !isTopmost() && !viewer_->isSyncingZOrder() && !bySync)
        viewer_->activateRemoteWindow(window_.get(), true);
    const YPoint pointer = HVUIBackend::shared()->mouseLocation();
    const YRect frame = uiWindow_ ? uiWindow_->frame() : YRect{};
    // The right and top edges are excluded, so a pointer on the border shared by two adjoining
    // windows counts for one of them.
    if (pointer.x >= frame.x && pointer.x < frame.x + frame.width && pointer.y >= frame.y &&
        pointer.y < frame.y + frame.height)
        viewer_->applyCursorIfMouseOverWindow();
}
