#pragma once
// The viewer of a RemoteApp session in multi-window mode: every remote application window gets
// a borderless local window of its own (an HVCocoaMultiWindowController) that draws only its part
// of the remote screen, and every remote notification icon a tray icon. The viewer keeps the
// local windows in step with the remote ones and their stacking with the remote z-order, carries
// pointer input and window activation back to the session, paces drawing with one frame step per
// display refresh for all windows, and turns the remote cursor image into a local cursor.
//
// Frame steps come from a repeating timer whose next interval starts when a step has returned,
// so at most one step waits at any time however busy the main thread is.
//
// Main thread only. After cleanup every event, frame step and forwarding call does nothing.

#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutexInline.h"

#include <cstdint>
#include <map>
#include <vector>

class HVCocoaMultiWindowController;
class HVCocoaMultiWindowNotifyIcon;
class HVCursor;
class HVNotifyIcon;
class HVWindow;
class MHVWindowOperations;
class YBitmap;

class HVCocoaMultiWindowViewer : public HVViewerWithActions {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;
    // Button bits of sendPointer.
    static constexpr uint8_t kButtonLeft = 1;
    static constexpr uint8_t kButtonOther = 2;
    static constexpr uint8_t kButtonRight = 4;

    static YSmartPtr<HVCocoaMultiWindowViewer> create(MHVViewerDelegate* delegate);
    ~HVCocoaMultiWindowViewer() override;
    void* cast(YClassName name) const override;

    // --- The viewer interface.
    void initViewer(bool observe) override;
    void cleanup() override;
    // None: dropping the session saves no thumbnail.
    YSmartPtr<YBitmap> captureScreenshot(YIntSize maximum) override;
    void activate() override;
    void close() override;
    void bringToFront() override;
    void updateCursor(YBitmap* image, YIntPoint hotspot, double scale, YIntPoint position) override;
    void applicationDeactivated() override;
    void windowDidBecomeKey() override;
    void windowDidResignKey() override;
    void appSettingsChanged() override {}
    void updateConnectionInfo() override {}

    // --- What the controllers, views and tray icons call.
    void sendPointer(uint8_t mask, int64_t x, int64_t y);
    void sendScroll(int64_t x, int64_t y, float deltaX, float deltaY);
    void sendShowState(HVWindow* window);
    void activateRemoteWindow(HVWindow* window, bool active);
    void sendNotifyIconAction(HVNotifyIcon* icon, int32_t action);
    void windowLoaded();
    void syncZOrder();
    void applyCursorIfMouseOverWindow();
    // One frame step for every window.
    void renderWindows();
    void rendererViewFailed(const char* message);

    uint8_t buttonMask() const { return buttonMask_; }
    bool clickedOverWindow() const { return clickedOverWindow_; }
    void setClickedOverWindow(bool clicked) { clickedOverWindow_ = clicked; }
    bool isSyncingZOrder() const { return syncingZOrder_; }
    HVCursor* cursor() const { return cursor_.get(); }
    float windowScale() const { return windowScale_; }
    // The controllers in order of creation; the one of a remote window, or null.
    const std::vector<YSmartPtr<HVCocoaMultiWindowController>>& controllers() const { return controllers_; }
    HVCocoaMultiWindowController* controllerForWindowId(int32_t windowID) const;
    HVCocoaMultiWindowNotifyIcon* notifyIcon(int32_t iconID) const;
    size_t notifyIconCount() const { return notifyIcons_.size(); }
    bool isFrameTimerRunning() const;

    // The cursor image scaled down by the window scale (the image itself at 1).
    static YSmartPtr<YBitmap> scaleCursorBitmap(YBitmap* bitmap, float scale);
    // The whole bitmap drawn scaled into a new one of the size, in its pixel format; null for an
    // empty bitmap or size.
    static YSmartPtr<YBitmap> scaledBitmap(YBitmap* bitmap, YIntSize size);

private:
    explicit HVCocoaMultiWindowViewer(MHVViewerDelegate* delegate);
    void frameTimerFired(YTimer* timer);
    void stopFrames();
    void bindWindowEvents();
    void unbindWindowEvents();
    void updateCursorImage(YBitmap* bitmap, int64_t hotspotX, int64_t hotspotY);
    void cursorImageChanged(HVRemoteConnection* session, YBitmap* bitmap, int64_t x, int64_t y, double scale);
    void windowCreated(MHVWindowOperations* operations, HVWindow* window);
    void windowMoved(MHVWindowOperations* operations, HVWindow* window);
    void windowShowStateChanged(MHVWindowOperations* operations, HVWindow* window);
    void windowTitleChanged(MHVWindowOperations* operations, HVWindow* window);
    void windowIconChanged(MHVWindowOperations* operations, HVWindow* window);
    void notifyIconAdded(MHVWindowOperations* operations, HVNotifyIcon* icon);
    void notifyIconChanged(MHVWindowOperations* operations, HVNotifyIcon* icon);
    void notifyIconRemoved(MHVWindowOperations* operations, HVNotifyIcon* icon);
    void zOrderChanged(MHVWindowOperations* operations, YArray* windowIDs, uint32_t activeID);
    void windowDestroyed(MHVWindowOperations* operations, HVWindow* window);
    void monitoringEnded(MHVWindowOperations* operations);
    // The controller of the event's window while the viewer has its session.
    HVCocoaMultiWindowController* liveController(HVWindow* window) const;
    bool anyWindowVisible() const;

    mutable YMutexInline mutex_;
    YSmartPtr<YObject> operationsObject_;
    MHVWindowOperations* windowOperations_ = nullptr;
    YSmartPtr<HVRemoteConnection> session_;
    std::vector<YSmartPtr<HVCocoaMultiWindowController>> controllers_;
    std::map<int32_t, YSmartPtr<HVCocoaMultiWindowNotifyIcon>> notifyIcons_;
    YSmartPtr<YTimer> frameTimer_;
    bool clickedOverWindow_ = false;
    YSmartPtr<HVCursor> cursor_;
    float windowScale_ = 1.0f;
    bool ownSurfaces_ = false;
    YSmartPtr<YArray> zOrder_;
    uint32_t activeWindowId_ = 0;
    bool firstWindowLoaded_ = false;
    bool syncingZOrder_ = false;
    uint8_t buttonMask_ = 0;
    bool closed_ = false;
};
