/*
 * Runs the multi-window mode: it turns the session's window and notification icon events into
 * local window controllers and tray icons, and sends their input back through the delegate or the
 * window operations. activate binds the events, windowCreated and windowDestroyed maintain
 * controllers_, and a timer drives renderWindows over that list. mutex_ guards controllers_ where
 * it is looked up, changed or drawn from. The event handlers do nothing without a delegate.
 * cleanup and the destructor both stop the timer and unbind the events, so that neither calls into
 * a viewer that is going away.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowViewer.h"

#include "Client/Desktop/Sources/Models/UI/HVProductName.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVCursor.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowController.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowNotifyIcon.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowRendererView.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/RemoteConnection/Windows/HVNotifyIcon.h"
#include "Engine/RemoteConnection/Windows/HVWindow.h"
#include "Engine/RemoteConnection/Windows/MHVWindowOperations.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTimer.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr const char* kHVCocoaMultiWindowViewerTag = "CocoaMultiWindowViewer";

} // namespace

const YClassName HVCocoaMultiWindowViewer::kClassName = "HVCocoaMultiWindowViewer";

YSmartPtr<HVCocoaMultiWindowViewer> HVCocoaMultiWindowViewer::create(MHVViewerDelegate* delegate)
{
    YSmartPtr<HVCocoaMultiWindowViewer> viewer(new HVCocoaMultiWindowViewer(delegate));
    // A null delegate is allowed: the viewer is then made without a connection type and attached
    // to nothing. With one, the connection type is set before the delegate gets to see the viewer.
    if (HVCommonSettings* settings = delegate ? delegate->settings() : nullptr)
        viewer->setConnectionType(settings->connectionType().get());
    if (delegate) {
        delegate->setViewerFocused(true);
        delegate->attachViewer(viewer.get());
    }
    return viewer;
}

HVCocoaMultiWindowViewer::HVCocoaMultiWindowViewer(MHVViewerDelegate* delegate) : HVViewerWithActions(delegate)
{
    // Frame steps do nothing until windows exist.
    frameTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVCocoaMultiWindowViewer::frameTimerFired).get(),
                                         true, nullptr, kFrameInterval);
}

// Repeats the stopping and unbinding of cleanup() for a viewer that was released without it; both
// steps do nothing the second time.
HVCocoaMultiWindowViewer::~HVCocoaMultiWindowViewer()
{
    YLog(kHVCocoaMultiWindowViewerTag, this, kYLogLevelDebug, "~HVCocoaMultiWindowViewer");
    stopFrames();
    unbindWindowEvents();
    // Another holder may keep an icon alive, and its viewer pointer is not retained, so it has to
    // be cut here.
    for (auto& [id, icon] : notifyIcons_) icon->detachViewer();
}

void* HVCocoaMultiWindowViewer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVViewerWithActions::cast(name);
}

// --- The viewer interface.

void HVCocoaMultiWindowViewer::initViewer(bool)
{
    // The local windows appear as the session creates remote windows.
}

void HVCocoaMultiWindowViewer::cleanup()
{
    // The controllers and the delegate may drop their references during the teardown; this one
    // keeps the object valid to the end.
    YSmartPtr<HVCocoaMultiWindowViewer> keep(this);
    stopFrames();
    unbindWindowEvents();
    std::vector<YSmartPtr<HVCocoaMultiWindowController>> controllers;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // The list is emptied under the lock and the controllers are cleaned up after it is
        // released. Lookups made meanwhile, such as those of syncZOrder, find no controller that
        // is half torn down.
        controllers.swap(controllers_);
    }
    for (const YSmartPtr<HVCocoaMultiWindowController>& controller : controllers) controller->cleanup();
    // Detached before the map lets go, because an icon retained elsewhere would keep a pointer to
    // this viewer.
    for (auto& [id, icon] : notifyIcons_) icon->detachViewer();
    notifyIcons_.clear();
    if (delegate()) HVViewerWithActions::cleanup();
}

YSmartPtr<YBitmap> HVCocoaMultiWindowViewer::captureScreenshot(YIntSize) { return nullptr; }

void HVCocoaMultiWindowViewer::activate()
{
    // Once window operations are bound, a further activation changes nothing, so the handlers are
    // not added twice.
    if (!delegate() || windowOperations_) return;
    HVRemoteConnection* session = delegate()->remoteConnection();
    if (!session) return;
    session_ = session;
    session->onCursorImage.add(this, &HVCocoaMultiWindowViewer::cursorImageChanged);
    // A session without window operations gives null here. bindWindowEvents then returns at once,
    // and the senders further down skip their calls.
    windowOperations_ = YCastPtr<MHVWindowOperations>(session);
    operationsObject_ = windowOperations_ ? windowOperations_->object() : nullptr;
    bindWindowEvents();
}

// Each handler added here needs its counterpart in unbindWindowEvents; one left behind would be
// called on a destroyed viewer.
void HVCocoaMultiWindowViewer::bindWindowEvents()
{
    MHVWindowOperations* operations = windowOperations_;
    if (!operations) return;
    operations->onWindowCreated.add(this, &HVCocoaMultiWindowViewer::windowCreated);
    operations->onWindowFrameChanged.add(this, &HVCocoaMultiWindowViewer::windowMoved);
    operations->onWindowStateChanged.add(this, &HVCocoaMultiWindowViewer::windowShowStateChanged);
    operations->onWindowTitleChanged.add(this, &HVCocoaMultiWindowViewer::windowTitleChanged);
    operations->onWindowIconChanged.add(this, &HVCocoaMultiWindowViewer::windowIconChanged);
    operations->onNotifyIconAdded.add(this, &HVCocoaMultiWindowViewer::notifyIconAdded);
    operations->onNotifyIconChanged.add(this, &HVCocoaMultiWindowViewer::notifyIconChanged);
    operations->onNotifyIconRemoved.add(this, &HVCocoaMultiWindowViewer::notifyIconRemoved);
    operations->onMonitoredWindows.add(this, &HVCocoaMultiWindowViewer::zOrderChanged);
    operations->onWindowDestroyed.add(this, &HVCocoaMultiWindowViewer::windowDestroyed);
    operations->onMonitoringEnded.add(this, &HVCocoaMultiWindowViewer::monitoringEnded);
}

// Can be called repeatedly: the members are set to null as they are used, so a second call finds
// nothing to remove. From the moment windowOperations_ is null, sendShowState,
// activateRemoteWindow and sendNotifyIconAction send nothing.
void HVCocoaMultiWindowViewer::unbindWindowEvents()
{
    if (session_) session_->onCursorImage.removeTarget(this);
    session_ = nullptr;
    MHVWindowOperations* operations = windowOperations_;
    windowOperations_ = nullptr;
    if (!operations) return;
    operations->onWindowCreated.removeTarget(this);
    operations->onWindowFrameChanged.removeTarget(this);
    operations->onWindowStateChanged.removeTarget(this);
    operations->onWindowTitleChanged.removeTarget(this);
    operations->onWindowIconChanged.removeTarget(this);
    operations->onNotifyIconAdded.removeTarget(this);
    operations->onNotifyIconChanged.removeTarget(this);
    operations->onNotifyIconRemoved.removeTarget(this);
    operations->onMonitoredWindows.removeTarget(this);
    operations->onWindowDestroyed.removeTarget(this);
    operations->onMonitoringEnded.removeTarget(this);
    // Let go last, because the targets above are removed through the interface this object belongs
    // to.
    operationsObject_ = nullptr;
}

void HVCocoaMultiWindowViewer::close()
{
    // Comes before the check, so the frame steps end even when the closing has already been
    // reported or there is no delegate.
    stopFrames();
    if (closed_ || !delegate()) return;
    // Set before the delegate is told, so that a close() made from within viewerClosed returns
    // early and the delegate hears of it once.
    closed_ = true;
    YSmartPtr<HVCocoaMultiWindowViewer> keep(this);
    delegate()->viewerClosed(nullptr);
}

void HVCocoaMultiWindowViewer::bringToFront()
{
    // The local windows keep their order; the program comes forward with its key window.
    if (HVUIWindow* key = HVApplication::shared()->keyWindow()) key->orderFront();
}

void HVCocoaMultiWindowViewer::updateCursor(YBitmap* image, YIntPoint hotspot, double, YIntPoint)
{
    if (image) updateCursorImage(image, hotspot.x, hotspot.y);
}

void HVCocoaMultiWindowViewer::applicationDeactivated() { clickedOverWindow_ = false; }

void HVCocoaMultiWindowViewer::windowDidBecomeKey()
{
    if (delegate()) delegate()->viewerActivated();
}

void HVCocoaMultiWindowViewer::windowDidResignKey()
{
    if (delegate()) delegate()->viewerDeactivated();
}

// --- Forwarding.

void HVCocoaMultiWindowViewer::sendPointer(uint8_t mask, int64_t x, int64_t y)
{
    // Remembered even without a delegate. The renderer views read it back through buttonMask() for
    // their moves, so a drag carries the buttons of the last message sent.
    buttonMask_ = mask;
    if (delegate()) delegate()->sendPointerEvent(mask, x, y, true);
}

void HVCocoaMultiWindowViewer::sendScroll(int64_t x, int64_t y, float deltaX, float deltaY)
{
    if (delegate()) delegate()->sendScroll(float(x), float(y), deltaX, deltaY);
}

void HVCocoaMultiWindowViewer::sendShowState(HVWindow* window)
{
    if (delegate() && windowOperations_) windowOperations_->sendStateCommand(window);
}

void HVCocoaMultiWindowViewer::activateRemoteWindow(HVWindow* window, bool active)
{
    if (delegate() && windowOperations_) windowOperations_->activateWindow(window, active);
}

void HVCocoaMultiWindowViewer::sendNotifyIconAction(HVNotifyIcon* icon, int32_t action)
{
    if (delegate() && windowOperations_) windowOperations_->clickNotifyIcon(icon, action);
}

void HVCocoaMultiWindowViewer::windowLoaded()
{
    // Only the first loaded window is reported; later ones find the flag set.
    if (firstWindowLoaded_ || !delegate()) return;
    firstWindowLoaded_ = true;
    delegate()->viewerWindowLoaded();
}

void HVCocoaMultiWindowViewer::rendererViewFailed(const char* message)
{
    YLog(kHVCocoaMultiWindowViewerTag, this, kYLogLevelWarn, "renderer view error: %s.", message);
    HVAlert::runAlertPanel(YString::stringWithFormat("%s Viewer Error", kHVProductName).get(), YStr(message).get(),
                           YStr("Close").get(), YStr("").get(), YStr("").get());
    // Follows the alert, so the message is put up before the viewer is reported closed.
    close();
}

// --- Stacking order.

void HVCocoaMultiWindowViewer::syncZOrder()
{
    // Raising a window can lead back here; the nested call returns and leaves the pass under way
    // to finish.
    if (syncingZOrder_) return;
    syncingZOrder_ = true;
    YSmartPtr<HVCocoaMultiWindowViewer> keep(this);
    // A reference of its own: zOrderChanged may replace zOrder_ while the loop runs.
    if (YSmartPtr<YArray> order = zOrder_) {
        // The array runs from front to back, so the windows are raised from its end. For the ids
        // 7, 4, 9 the calls go 9, 4, 7, which leaves 7 on top. An empty array gives no pass, and
        // the test before the decrement keeps the unsigned index from wrapping into the loop.
        for (uint64_t i = order->count(); i-- > 0;) {
            const YNumber* id = YCastPtr<YNumber>(order->objectAtIndex(i));
            if (!id) continue;
            // An id without a local window, for example one already destroyed, is skipped.
            YSmartPtr<HVCocoaMultiWindowController> controller(controllerForWindowId(int32_t(id->unsignedIntValue())));
            if (controller) controller->bringWindowToFront(id->unsignedIntValue() == activeWindowId_);
        }
    }
    syncingZOrder_ = false;
}

// The lock covers the search only, and the result is not retained. Callers that go on to use the
// controller put it into a smart pointer, so it survives being removed from the list during the
// call.
HVCocoaMultiWindowController* HVCocoaMultiWindowViewer::controllerForWindowId(int32_t windowID) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    for (const YSmartPtr<HVCocoaMultiWindowController>& controller : controllers_)
        if (controller->windowID() == windowID) return controller.get();
    return nullptr;
}

// The common gate of the four window change handlers: a missing delegate, a null window or an
// unknown id gives null, and the event is dropped.
HVCocoaMultiWindowController* HVCocoaMultiWindowViewer::liveController(HVWindow* window) const
{
    return delegate() && window ? controllerForWindowId(window->windowID()) : nullptr;
}

HVCocoaMultiWindowNotifyIcon* HVCocoaMultiWindowViewer::notifyIcon(int32_t iconID) const
{
    auto found = notifyIcons_.find(iconID);
    return found == notifyIcons_.end() ? nullptr : found->second.get();
}

// --- Frame pacing.

void HVCocoaMultiWindowViewer::frameTimerFired(YTimer*) { renderWindows(); }

void HVCocoaMultiWindowViewer::stopFrames()
{
    // Invalidated before it is released, since dropping this reference alone need not stop a
    // scheduled timer.
    if (frameTimer_) frameTimer_->invalidate();
    frameTimer_ = nullptr;
}

bool HVCocoaMultiWindowViewer::isFrameTimerRunning() const { return frameTimer_ && frameTimer_->isValid(); }

// One frame step for the local windows. With a shared framebuffer the changed rectangle is first
// given to each remote window, then the views draw; windows with surfaces of their own skip the
// first part. Until the shared framebuffer exists, the step ends without drawing.
void HVCocoaMultiWindowViewer::renderWindows()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!delegate() || controllers_.empty()) return;
    if (!ownSurfaces_) {
        // One shared desktop framebuffer: its changed rectangle is read once for all windows.
        HVWindow* first = controllers_.front()->hvWindow();
        YSmartPtr<HVPLayer> layer = first->layer();
        HVGLFrameBufferLayer* shown = YCastPtr<HVGLFrameBufferLayer>(layer.get());
        YSmartPtr<RFBFramebuffer> framebuffer = shown ? shown->framebuffer() : nullptr;
        if (!framebuffer) return;
        // An incomplete framebuffer leaves this empty and its own dirty rectangle untouched, so
        // the change is picked up by a later step.
        YIntRect changed{0, 0, 0, 0};
        first->beginSharedDraw();
        if (framebuffer->isComplete()) {
            // Read and cleared between beginSharedDraw and endSharedDraw. If the windows each did
            // this for themselves, the first would clear the rectangle and the rest would miss the
            // change.
            changed = framebuffer->dirtyRect();
            framebuffer->clearDirtyRect();
        }
        first->endSharedDraw();
        for (const YSmartPtr<HVCocoaMultiWindowController>& controller : controllers_)
            controller->hvWindow()->setDirtyRect(changed);
    }
    // Drawing can lead to a change of controllers_, for instance when a renderer fails and the
    // viewer closes. The copy keeps the iteration valid and the controllers alive.
    std::vector<YSmartPtr<HVCocoaMultiWindowController>> controllers = controllers_;
    for (const YSmartPtr<HVCocoaMultiWindowController>& controller : controllers)
        if (HVCocoaMultiWindowRendererView* view = controller->rendererView()) view->renderFrame();
}

// --- Cursor.

YSmartPtr<YBitmap> HVCocoaMultiWindowViewer::scaledBitmap(YBitmap* bitmap, YIntSize size)
{
    // Gives null when the source or the target has a side below 1 or the new bitmap cannot be
    // sized; callers treat that as having no picture. The result has the source's pixel format,
    // and the source itself is not changed.
    if (!bitmap || size.width < 1 || size.height < 1) return nullptr;
    const YIntSize source = bitmap->size();
    if (source.width < 1 || source.height < 1) return nullptr;
    YSmartPtr<YBitmapGeneric> scaled = YBitmapGeneric::bitmapWithFormat(bitmap->pixelFormat());
    if (!scaled || scaled->setSize(size.width, size.height) != 0) return nullptr;
    YSmartPtr<YBitmapCanvas> canvas = YMake<YBitmapCanvas>(scaled.get());
    canvas->drawBitmapRect(bitmap, YIntRect{0, 0, source.width, source.height}, YIntRect{0, 0, size.width, size.height});
    return YSmartPtr<YBitmap>(scaled.get());
}

YSmartPtr<YBitmap> HVCocoaMultiWindowViewer::scaleCursorBitmap(YBitmap* bitmap, float scale)
{
    // At scale 1 the same bitmap is returned, not a copy.
    if (!bitmap || scale == 1.0f) return YSmartPtr<YBitmap>(bitmap);
    const YIntSize size = bitmap->size();
    // Fractions are cut off: 33 by 32 pixels at scale 2 become 16 by 16. A side that falls below
    // 1, such as 1 pixel at scale 2, makes scaledBitmap return null.
    return scaledBitmap(bitmap, YIntSize{int64_t(float(size.width) / scale), int64_t(float(size.height) / scale)});
}

void HVCocoaMultiWindowViewer::cursorImageChanged(HVRemoteConnection*, YBitmap* bitmap, int64_t x, int64_t y, double)
{
    if (delegate() && bitmap) updateCursorImage(bitmap, x, y);
}

void HVCocoaMultiWindowViewer::updateCursorImage(YBitmap* bitmap, int64_t hotspotX, int64_t hotspotY)
{
    YSmartPtr<YBitmap> scaled = scaleCursorBitmap(bitmap, windowScale_);
    // A bitmap that cannot be scaled leaves the previous cursor in place.
    if (!scaled) return;
    const YIntSize size = scaled->size();
    // Divided by the same scale as the picture, but the fraction is kept: a hotspot at 5 with
    // scale 2 lies at 2.5.
    const YPoint hotSpot{double(float(hotspotX) / windowScale_), double(float(hotspotY) / windowScale_)};
    cursor_ = HVCursor::cursorWithImage(HVViewerRendererViewOpenGL::cursorPixels(scaled.get()), int32_t(size.width),
                                        int32_t(size.height), YSize{double(size.width), double(size.height)}, hotSpot);
    std::lock_guard<YMutexInline> lock(mutex_);
    // The windows share one cursor object; a view shows it at once only if the pointer is inside
    // its window.
    for (const YSmartPtr<HVCocoaMultiWindowController>& controller : controllers_)
        if (HVCocoaMultiWindowRendererView* view = controller->rendererView()) view->setCursor(cursor_.get());
}

// Needed when windows appear or vanish under a pointer that does not move. The first matching
// window ends the search, since the same cursor serves them all.
void HVCocoaMultiWindowViewer::applyCursorIfMouseOverWindow()
{
    if (!cursor_) return;
    const YPoint pointer = HVUIBackend::shared()->mouseLocation();
    for (HVUIWindow* window : HVApplication::shared()->windows()) {
        // Other windows of the program are passed over; the delegate's type tells the multi-window
        // ones apart.
        if (!dynamic_cast<HVCocoaMultiWindowController*>(window->delegate())) continue;
        const YRect frame = window->frame();
        if (pointer.x >= frame.x && pointer.x < frame.x + frame.width && pointer.y >= frame.y &&
            pointer.y < frame.y + frame.height) {
            cursor_->set();
            return;
        }
    }
}

// --- The session's window events.

void HVCocoaMultiWindowViewer::windowCreated(MHVWindowOperations*, HVWindow* window)
{
    if (!delegate() || !window) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    // The scale of the newest window becomes the one used for cursors that arrive later.
    windowScale_ = HVCocoaMultiWindowController::usableScale(window->scale());
    // Stays true once a window with its own framebuffer has appeared, and renderWindows then
    // leaves out the shared dirty rectangle.
    ownSurfaces_ = ownSurfaces_ || window->hasOwnFramebuffer();
    YSmartPtr<HVCocoaMultiWindowController> controller = YMake<HVCocoaMultiWindowController>(window, this);
    // The returned window is not used here, but the call has to come before rendererView() is
    // asked for.
    controller->window();
    // A cursor received before this window existed would otherwise be missing until the next
    // cursor change.
    if (cursor_ && controller->rendererView()) controller->rendererView()->setCursor(cursor_.get());
    controllers_.push_back(controller);
}

void HVCocoaMultiWindowViewer::windowMoved(MHVWindowOperations*, HVWindow* window)
{
    if (YSmartPtr<HVCocoaMultiWindowController> controller{liveController(window)}) controller->move();
}

void HVCocoaMultiWindowViewer::windowShowStateChanged(MHVWindowOperations*, HVWindow* window)
{
    if (YSmartPtr<HVCocoaMultiWindowController> controller{liveController(window)}) controller->changeShowState();
}

void HVCocoaMultiWindowViewer::windowTitleChanged(MHVWindowOperations*, HVWindow* window)
{
    if (YSmartPtr<HVCocoaMultiWindowController> controller{liveController(window)}) controller->changeTitle();
}

void HVCocoaMultiWindowViewer::windowIconChanged(MHVWindowOperations*, HVWindow* window)
{
    if (YSmartPtr<HVCocoaMultiWindowController> controller{liveController(window)}) controller->changeIcon();
}

void HVCocoaMultiWindowViewer::notifyIconAdded(MHVWindowOperations*, HVNotifyIcon* icon)
{
    if (!delegate() || !icon) return;
    // The same id again: the newer icon replaces the older one and its tray icon.
    notifyIcons_.erase(icon->iconID());
    // Because of the erase above, the old tray icon normally leaves the status bar before the new
    // one is added; assignment alone would build the new one first.
    notifyIcons_[icon->iconID()] = YMake<HVCocoaMultiWindowNotifyIcon>(icon, this);
}

void HVCocoaMultiWindowViewer::notifyIconChanged(MHVWindowOperations*, HVNotifyIcon* icon)
{
    if (!delegate() || !icon) return;
    // Retained for the length of the update, in case the map entry is erased meanwhile.
    if (YSmartPtr<HVCocoaMultiWindowNotifyIcon> held{notifyIcon(icon->iconID())}) held->updateNotifyIcon();
}

void HVCocoaMultiWindowViewer::notifyIconRemoved(MHVWindowOperations*, HVNotifyIcon* icon)
{
    if (delegate() && icon) notifyIcons_.erase(icon->iconID());
}

void HVCocoaMultiWindowViewer::zOrderChanged(MHVWindowOperations*, YArray* windowIDs, uint32_t activeID)
{
    if (!delegate()) return;
    zOrder_ = windowIDs;
    // The order and the active id are stored, not just applied: a window first shown later calls
    // syncZOrder and takes its place from them.
    activeWindowId_ = activeID;
    syncZOrder();
}

// Takes no lock itself; windowDestroyed calls it while holding mutex_.
bool HVCocoaMultiWindowViewer::anyWindowVisible() const
{
    for (const YSmartPtr<HVCocoaMultiWindowController>& controller : controllers_)
        if (HVUIWindow* window = controller->window(); window && window->isVisible()) return true;
    return false;
}

void HVCocoaMultiWindowViewer::windowDestroyed(MHVWindowOperations*, HVWindow* window)
{
    if (!delegate() || !window) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    auto found = std::find_if(controllers_.begin(), controllers_.end(),
                              [&](const YSmartPtr<HVCocoaMultiWindowController>& held) {
                                  // Matched by id and not by pointer, the same key that
                                  // controllerForWindowId uses.
                                  return held->windowID() == window->windowID();
                              });
    if (found == controllers_.end()) return;
    // Holds the controller beyond the erase, which may drop the last other reference, so that
    // cleanup() can still run on it. By then it is out of the list and no longer found by id.
    YSmartPtr<HVCocoaMultiWindowController> controller = *found;
    controllers_.erase(found);
    controller->cleanup();
    // The pointer may now be over a window that lay beneath the closed one, without any move to
    // report it.
    if (anyWindowVisible()) applyCursorIfMouseOverWindow();
}

void HVCocoaMultiWindowViewer::monitoringEnded(MHVWindowOperations*)
{
    // With monitoring over, no more window events are expected, so the whole viewer closes rather
    // than keeping windows that would go stale.
    if (delegate()) close();
}
