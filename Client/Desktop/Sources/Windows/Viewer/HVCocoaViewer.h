#pragma once
// The viewer of one session in a window: it owns the window controller and the OpenGL renderer
// view over the session's HVGLRenderer, places the window from the entry's stored state, sets
// the initial renderer scale, follows the session's events (size, cursor, settings, reconnects,
// screen lock, drags out of an Apple server's screen) on the main thread and forwards them to
// the renderer view, and completes the zoom, cursor and connection-information actions of its
// base.
//
// Every event handler does nothing once cleanup has let the session go. Main thread only.

#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "RizuDuvadudova/YRect.h"

class HVAppleDrag;
class HVGLRenderer;
class HVPlayerPanel;
class HVViewerPrintJobs;
class YData;
class HVRemoteConnection;
class HVViewerRendererViewOpenGL;
class HVViewerWindowController;

class HVCocoaViewer : public HVViewerWithActions {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<HVCocoaViewer> create(MHVViewerDelegate* delegate);
    ~HVCocoaViewer() override;
    void* cast(YClassName name) const override;

    // For tests: the next OpenGL renderer views report this error as they are made (null: none).
    static void setOpenGLFailureForTesting(const char* error);

    void initViewer(bool observe) override;
    void cleanup() override;
    YSmartPtr<YBitmap> captureScreenshot(YIntSize maximum) override;
    void activate() override;
    void close() override;
    void bringToFront() override;
    void updateCursor(YBitmap* image, YIntPoint hotspot, double scale, YIntPoint position) override;
    void applicationDeactivated() override;
    void windowDidBecomeKey() override;
    void updateWindowTitle() override;
    void updateViewerSettings(bool observe) override;
    void appSettingsChanged() override;
    void setFocused(bool focused) override;
    void showMappedShortcut(const HVShortcutMapping* mapping, bool words) override;
    void setAutofocusEnabled(bool enabled) override;
    void showObservingNotifier() override;
    void updateConnectionInfo() override;
    // The View and Actions menus, installed while the window is key, and the window's toolbar.
    void updateModels() override;
    void showRecordingMark(bool active) override;
    void updateRecControl() override;
    // The player state to the panel (nothing without a playback); forced, the panel shows again.
    void updatePlayer(bool force) override;
    // Asks for the lock message in a sheet of the window.
    void requestLockMessage() override;
    void viewerWindowClosed(YDictionary* windowState) override;
    void autoreconnectStarted(const YString* text) override;
    void autoreconnectFinished() override;
    void performAction(const YString* action, YObject* param) override;
    bool canDownloadDraggedFiles() const override;
    using HVViewerWithActions::performAction;

    void showClipboardSendingNotifier() override;
    void showClipboardSendErrorNotifier() override;
    void showClipboardSentNotifier() override;
    void showClipboardReceivingNotifier() override;
    void showClipboardReceivingErrorNotifier() override;
    void showClipboardReceivedNotifier() override;

    HVViewerWindowController* windowController() const { return windowController_.get(); }
    HVUIWindow* window() const override;
    HVViewerRendererViewOpenGL* rendererView() const { return rendererView_.get(); }
    HVPlayerPanel* playerPanel() const { return playerPanel_.get(); }
    // The session's print jobs; the window's print sheet presents them and answers.
    HVViewerPrintJobs* printJobs() const { return printJobs_.get(); }
    // The content rectangle the window starts with and whether it is centred (from the entry's
    // stored window state and the main screen); stored, when given, whether the state held a
    // size (a frame or a content size) at all.
    static YRect initialContentRect(const RFBServerSettings* settings, bool* centre, bool* stored = nullptr);
    // The cursor rule: is the local pointer to show the remote shape?
    bool shouldShowSystemCursor() const;

private:
    void downloadDraggedFiles();
    explicit HVCocoaViewer(MHVViewerDelegate* delegate);
    HVGLRenderer* sessionRenderer() const;
    // The session's entry, as the dispatcher stores it.
    const RFBServerSettings* entrySettings() const;
    void createRendererView();
    void createPlayerPanel();
    void setInitialRendererScale();
    void applyCursorRule();
    // With the setting on, the window becomes the last tab of the one other viewer window (or
    // group of them) open; with none, or two or more, it stays on its own.
    void mergeWindowIntoTabGroup();
    void showRemoteAppNoticeOnce();
    void bindSession(HVRemoteConnection* session);
    void onFramebufferValidated(HVRemoteConnection* session);
    void onSizeChanged(HVRemoteConnection* session, int64_t width, int64_t height);
    void onCursorPosition(HVRemoteConnection* session, int64_t x, int64_t y);
    void onCursorImage(HVRemoteConnection* session, YBitmap* image, int64_t x, int64_t y, double scale);
    void onCursorVisibility(HVRemoteConnection* session, int32_t visible);
    void onSettingsChanged(HVRemoteConnection* session);
    void onAutoreconnectStarting(HVRemoteConnection* session);
    void onAutoreconnectFinished(HVRemoteConnection* session);
    void onLockStateChanged(bool locked);
    void onPrintJob(YString* name, YData* document);
    void onDragDataReceived(HVRemoteConnection* session, HVAppleDrag* drag);

    YSmartPtr<HVViewerWindowController> windowController_;
    YSmartPtr<HVViewerRendererViewOpenGL> rendererView_;
    YSmartPtr<HVRemoteConnection> boundSession_;
    // Made with every viewer, in the scene only while a recording plays; it holds the viewer, so
    // cleanup lets it go.
    YSmartPtr<HVPlayerPanel> playerPanel_;
    // Whether the panel was made while the renderer had its context: the scene objects made
    // before it have nothing to draw with.
    bool playerPanelDrawable_ = false;
    // The window is placed on the key window's screen when it first shows.
    bool centresWhenShown_ = false;
    bool remoteAppNoticeShown_ = false;
    bool cutShortNoticeShown_ = false;
    YSmartPtr<HVViewerPrintJobs> printJobs_;
    bool systemCursorRequested_ = true;
    bool isLoading_ = false;
};
