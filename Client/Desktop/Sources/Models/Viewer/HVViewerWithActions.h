#pragma once
// The platform-neutral viewer of one session: its state flags, the application settings that
// govern it, three timers (statistics 1.0 s, player 0.2 s, recording 1.0 s), pause while its
// window is hidden, automatic reconnects, the remote screen lock, the connection information on
// the pasteboard, the initial window size, and the named actions ("zoomFit", "recordingStart",
// ...) that the toolbar, the menus, the player and the renderer view send.
//
// The window and its renderer view come with the concrete viewer, which supplies the operations
// that do nothing here. The viewer reaches its session only through its delegate, the server
// connection that made it; after cleanup the delegate is gone and every timer tick and
// delegate-dependent operation does nothing. Main thread only.

#include "Client/Desktop/Sources/Models/Viewer/MHVViewerDelegate.h"
#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <functional>
#include <string_view>

class MHVPlaybackControl;
class MHVScreenLocking;
class MHVViewResize;
class HVShortcutMapping;
class HVUIWindow;
class RFBServerSettings;
class YBitmap;
class YDictionary;
class YTimer;

class HVViewerWithActions : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kStatisticsInterval = 1.0;
    static constexpr double kPlayerInterval = 0.2;
    static constexpr double kRecordingInterval = 1.0;
    // Reasons of closeDenialReason.
    static constexpr int32_t kCloseDenialNone = 0;
    static constexpr int32_t kCloseDenialFileTransfer = 1;

    ~HVViewerWithActions() override;
    void* cast(YClassName name) const override;

    // --- Life cycle.
    // updateViewerSettings, attached to the delegate, the three timers started.
    virtual void initViewer(bool observe);
    // Detached from the delegate (which is cleared), the timers stopped.
    virtual void cleanup();
    // An image of the remote screen of at most the size (0 x 0 the full picture), or null.
    virtual YSmartPtr<YBitmap> captureScreenshot(YIntSize maximum) = 0;
    // The first complete framebuffer arrived.
    virtual void activate() = 0;
    // Closes the viewer window; the close reaches the dispatcher as a closed viewer window.
    virtual void close() = 0;
    // Activates the application and makes the viewer window key and front.
    virtual void bringToFront() = 0;
    // The position is (-1, -1) while the session has none.
    virtual void updateCursor(YBitmap* image, YIntPoint hotspot, double scale, YIntPoint position) = 0;
    virtual void applicationDeactivated() {}
    virtual void windowDidBecomeKey();
    virtual void windowDidResignKey();
    virtual void updateWindowTitle() {}
    virtual void updateViewerSettings(bool) {}
    virtual void readAppSettings();
    virtual void appSettingsChanged() = 0;

    // --- State.
    YString* connectionType() const { return connectionType_.get(); }
    void setConnectionType(const YString* type);
    YString* rendererError() const { return rendererError_.get(); }
    // The entry settings of the running session (its own copy), or null.
    YSmartPtr<RFBServerSettings> settings() const;
    bool isObserveMode() const;
    bool isObserveOnly() const;
    bool isScreenLockSupported() const;
    bool canChangeScreenLock() const;
    bool isScreenLocked() const;
    bool isConnectionInfoShown() const { return isConnectionInfoShown_; }
    bool isReconnecting() const { return isReconnecting_; }
    bool isPlayingRecording() const;
    bool isRecordingActive() const { return isRecordingActive_; }
    bool isZoomActualEnabled() const { return isZoomActualEnabled_; }
    bool isZoomFitEnabled() const { return isZoomFitEnabled_; }
    bool isScreenLockPending() const { return isScreenLockPending_; }
    int32_t keyboardMode() const;
    bool isAutofocusEnabled() const { return isAutofocusEnabled_; }
    bool isInputLockIndicatorEnabled() const { return isInputLockIndicatorEnabled_; }
    bool isDefaultSyncClipboard() const { return isDefaultSyncClipboard_; }
    bool pauseViewerOnHide() const { return pauseViewerOnHide_; }
    bool isRemoteCursorVisible() const { return isRemoteCursorVisible_; }
    // Seconds since the recording started; 0 without a delegate.
    double recordingDuration() const;
    bool isTimerRunning() const;

    // --- Remote desktop following the window.
    bool isProvidingResizeHint() const;
    YIntSize resizeHint(int64_t oldWidth, int64_t oldHeight, int64_t newWidth, int64_t newHeight) const;
    void setSize(int64_t width, int64_t height);

    // --- Operations of the concrete viewer, called by the base and the window.
    // The window that shows the session; none before the concrete viewer makes one.
    virtual HVUIWindow* window() const { return nullptr; }
    virtual void setFocused(bool) {}
    virtual void setAutofocusEnabled(bool enabled) { isAutofocusEnabled_ = enabled; }
    void setZoomControlStates(bool zoomActualEnabled, bool zoomFitEnabled);
    virtual void showObservingNotifier() {}
    // A shortcut mapping was sent: its target combination in the notice, with modifier words
    // (Ctrl, Alt, Win) rather than symbols when the flag is set.
    virtual void showMappedShortcut(const HVShortcutMapping* mapping, bool words) { (void)mapping, (void)words; }
    virtual void updateConnectionInfo() = 0;
    virtual void updatePlayer(bool) {}
    virtual void updateRecControl() {}
    void windowShown();
    void windowHidden();
    virtual void viewerWindowClosed(YDictionary* windowState);
    virtual void requestLockMessage() {}
    // Rebuilds the menu and toolbar models and hands them to the window.
    virtual void updateModels() {}
    // The session started or finished a recording: the menus offer the other action, and the
    // window shows whether it records.
    void recordingChanged(bool active)
    {
        isRecordingActive_ = active;
        showRecordingMark(active);
        updateModels();
    }
    virtual void showRecordingMark(bool) {}
    // Remote files of the last drag out of the screen are there to be downloaded into a folder
    // the user picks (the action "draggedFilesDownload").
    virtual bool canDownloadDraggedFiles() const { return false; }
    virtual void setRendererError(const YString* text);

    // --- Clipboard hooks of the delegate, in the order it calls them.
    virtual void showClipboardSendingNotifier() {}
    virtual void showClipboardSendErrorNotifier() {}
    virtual void showClipboardSentNotifier() {}
    virtual void clipboardRequested() {}
    virtual void showClipboardReceivingNotifier() {}
    virtual void showClipboardReceivingErrorNotifier() {}
    virtual void showClipboardReceivedNotifier() {}

    // --- Reconnects, screen lock, connection information, closing.
    virtual void autoreconnectStarted(const YString* text);
    virtual void autoreconnectFinished();
    // The user's answer to the lock-message request; an empty message locks without one.
    void lockScreenWithMessage(const YString* message);
    void cancelScreenLock();
    // The session reported its lock state.
    void screenLockStateReported() { isScreenLockPending_ = false; }
    // The entry's name, address and statistics, one to a line.
    YSmartPtr<YString> connectionInfoText() const;
    // Puts connectionInfoText on the general pasteboard as plain text.
    void copyConnectionInfo();
    int32_t closeDenialReason() const;

    // Carries out a named action; see the tables of the .cpp.
    virtual void performAction(const YString* action, YObject* param);
    void performAction(const char* action, YObject* param = nullptr);

    // The window content size to start with for the entry: its stored window state's content
    // size, at least 420 by 300; 1024 by 768 without a usable stored state. stored, when given,
    // tells which of the two it is.
    static YIntSize initialSize(const RFBServerSettings* settings, bool* stored = nullptr);

    MHVViewerDelegate* delegate() const { return delegate_; }

    // What opens the file manager of a VESK computer (the dispatcher's file-transfer-only
    // session), set by its owner, which clears it with the same owner before it goes. The
    // "fileTransfer" action hands it the viewer's VESK settings.
    using FileTransferConnector = std::function<void(HVCommonSettings*)>;
    static void setFileTransferConnector(const void* owner, FileTransferConnector connector);
    static void clearFileTransferConnector(const void* owner);
    // The VESK settings the action opens: the viewer's own, or a cloud entry's first VESK one.
    static HVCommonSettings* fileTransferSettings(HVCommonSettings* settings);

protected:
    // The delegate is not retained: it outlives its viewer.
    explicit HVViewerWithActions(MHVViewerDelegate* delegate);

    void setRecordingActive(bool active) { isRecordingActive_ = active; }
    void setRemoteCursorVisible(bool visible) { isRemoteCursorVisible_ = visible; }
    void setConnectionInfoShown(bool shown) { isConnectionInfoShown_ = shown; }
    // The session's optional interfaces, null when it offers none (or has gone).
    MHVScreenLocking* screenLocking() const;
    MHVPlaybackControl* playbackControl() const;
    MHVViewResize* viewResize() const;

private:
    void statisticsTimerFired(YTimer* timer);
    void playerTimerFired(YTimer* timer);
    void recordingTimerFired(YTimer* timer);
    void stopTimers();
    bool performModeAction(std::string_view name);
    bool performSessionAction(std::string_view name, YObject* param);
    bool performPlaybackAction(std::string_view name, YObject* param);
    void openFileTransfer();
    void requestScreenLock();
    void unlockScreen();

    MHVViewerDelegate* delegate_ = nullptr;
    YSmartPtr<YString> connectionType_;
    YSmartPtr<YString> rendererError_;
    bool isAutofocusEnabled_ = false;
    bool isInputLockIndicatorEnabled_ = false;
    bool isDefaultSyncClipboard_ = true;
    bool pauseViewerOnHide_ = false;
    bool isRemoteCursorVisible_ = true;
    bool isConnectionInfoShown_ = false;
    bool isReconnecting_ = false;
    bool isRecordingActive_ = false;
    bool isZoomActualEnabled_ = false;
    bool isZoomFitEnabled_ = false;
    bool isScreenLockPending_ = false;
    YSmartPtr<YTimer> statisticsTimer_;
    YSmartPtr<YTimer> playerTimer_;
    YSmartPtr<YTimer> recordingTimer_;
};
