#pragma once
// The user-interface side of one remote session. The dispatcher makes one per opened entry and
// tells it to establish; it owns the session, binds its handlers to the session's event lists,
// follows the session through its states and reports to its two delegates (both the dispatcher):
// session events to the connection delegate, questions asked while setting up to the init
// delegate. Everything runs on the main thread; the session's events arrive there in the order
// the session fired them.

#include "Client/Desktop/Sources/Shell/HVServerConnectionClipboardEcho.h"
#include "Client/Desktop/Sources/Shell/HVServerConnectionDelegates.h"
#include "Client/Desktop/Sources/Shell/HVServerConnectionEntry.h"
#include "Client/Desktop/Sources/Shell/HVServerConnectionInputState.h"
#include "Client/Desktop/Sources/Shell/HVServerConnectionKeyboardProfile.h"
#include "Client/Desktop/Sources/Shell/HVServerConnectionPlayback.h"
#include "Client/Desktop/Sources/Shell/HVServerConnectionSession.h"
#include "Client/Desktop/Sources/Shell/MHVServerConnectionDelegate.h"
#include "Client/Desktop/Sources/Shell/MHVServerConnectionInitDelegate.h"
#include "Client/Desktop/Sources/Models/Viewer/MHVViewerDelegate.h"
#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <string>
#include <vector>

class HVCommonSettings;
class HVClipboard;
class HVConnectorSSH;
class HVRemoteConnection;
class HVRemoteConnectionInfo;
class HVRemoteConnectionInitArgs;
class HVServerList;
class HVShortcutMapping;
class HVViewerWithActions;
class MHVAppleGestures;
class MHVAppleRFBFeatures;
class MHVClipboardOperations;
class MHVDesktopSize;
class MHVPlaybackControl;
class MHVRemoteConnectionHVP;
class MHVRemoteConnectionMSRDP;
class MHVRemoteConnectionRDP;
class MHVRemoteConnectionRFB;
class RDGServerSettings;
class SSHServerSettings;
class YArray;
class RFBServerSettings;
class YBitmap;
class YDictionary;
class YNotification;

class HVServerConnection : public YObject, public MHVViewerDelegate {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // The states; the values the list leaves out are not used.
    static constexpr int32_t kHVServerConnectionCreated = 0;
    static constexpr int32_t kHVServerConnectionEstablishing = 1;
    static constexpr int32_t kHVServerConnectionEstablishingSSH = 2;
    static constexpr int32_t kHVServerConnectionSecurityTypeRequested = 3;
    static constexpr int32_t kHVServerConnectionSSHPasswordRequested = 4;
    static constexpr int32_t kHVServerConnectionSSHPassphraseRequested = 5;
    static constexpr int32_t kHVServerConnectionSessionSelectRequested = 7;
    static constexpr int32_t kHVServerConnectionSessionSelectConfirmed = 8;
    static constexpr int32_t kHVServerConnectionSessionSelectFailed = 9;
    static constexpr int32_t kHVServerConnectionAuthFailed = 10;
    static constexpr int32_t kHVServerConnectionAuthenticated = 11;
    static constexpr int32_t kHVServerConnectionFramebufferFetched = 13;
    static constexpr int32_t kHVServerConnectionError = 15;
    static constexpr int32_t kHVServerConnectionDeactivated = 16;
    static constexpr int32_t kHVServerConnectionFileClientReady = 17;

    // Keyboard modes of a profile.
    static constexpr int32_t kKeyboardModeSmart = 0;
    static constexpr int32_t kKeyboardModeRaw = 1;
    static constexpr int32_t kKeyboardModeRawAllShortcuts = 2;

    HVServerConnection(MHVServerConnectionDelegate* delegate, MHVServerConnectionInitDelegate* initDelegate,
                       HVCommonSettings* settings, HVServerList* serverList);
    ~HVServerConnection() override;
    void* cast(YClassName name) const override;

    // Starts the session; with the file-transfer-only request it only transfers files.
    void establish(bool shouldCurtain, bool fileTransferOnly);
    // Plays the recording file instead of connecting.
    void playRecording(const YString* path);
    // Ends the session; safe to call again.
    void drop();
    void setDeactivated();
    // The dispatcher's framebuffer-fetched work, before hasFetchedFramebuffer is set.
    void framebufferFetched();
    void setFocused(bool focused);
    // The file manager's window; null until there is a file-transfer controller.
    YObject* fileManagerWindow() const;
    // The file manager of a ready file client, or null (none made, or none registered).
    YObject* fileTransferController() const { return session_.fileTransfer().controller(); }

    // The record a new session is created from: engine flags, SSH host and RD gateway (also kept
    // here), the entry and the server list's settings store.
    YSmartPtr<HVRemoteConnectionInitArgs> makeInitArgs(bool fileTransferOnly);
    // The record of a playback: the entry the recording opens with, nothing else.
    YSmartPtr<HVRemoteConnectionInitArgs> makePlaybackInitArgs() const;
    // The engine flags of a full session, or of a file-transfer-only one, from the policy and
    // the application settings.
    uint32_t engineFlags(bool fileTransferOnly) const;

    // Operations the viewer calls.
    void attachViewer(HVViewerWithActions* viewer) override;
    void detachViewer() override;
    void viewerActivated() override;
    void viewerDeactivated() override;
    void viewerClosed(YDictionary* windowState) override;
    void relinquishFocus() override;
    void setObserveMode(bool observe) override;
    void notifyFirstWindowLoaded();
    void viewerWindowLoaded() override { notifyFirstWindowLoaded(); }
    void setViewerFocused(bool focused) override { setFocused(focused); }
    void setRendererScale(float scale) override;

    // Input of the viewer and of the dispatcher's keyboard routing. Each is filtered by the
    // session's state (framebuffer fetched), the focus and the observe flags before it reaches
    // the session; repeated identical pointer events are sent once.
    void sendPointerEvent(uint8_t buttons, int64_t x, int64_t y, bool force) override;
    void sendScroll(float x, float y, float deltaX, float deltaY) override;
    void requestFocus(int64_t x, int64_t y) override;
    void dragStarted() override;
    void sendXKeysym(uint16_t keysym, const YString* text, bool deadKey, bool down) override;
    void sendUnicodeString(const YString* text) override;
    void changeModifierState(const YString* name, bool down);
    void changeCapsLockState(bool down, bool active, bool willSendUp);
    // True when a shortcut mapping of the profile took the keysym and was sent.
    bool handleMappedKey(uint16_t keysym);
    bool hasMappedModifierPressed() const;
    bool isModifierSuppressed(const YString* name) const;
    YSmartPtr<YString> keyboardModeName() const override;
    YSmartPtr<YString> focusedKeyboardModeName() const override;

    // Trackpad gestures for sessions with the Apple gestures interface: true when the event
    // counts as handled (always while input is blocked), false sends the view back to its own
    // handling.
    bool beginGesture(int16_t kind, uint16_t x, uint16_t y) override;
    bool endGesture(int16_t kind, uint16_t x, uint16_t y) override;
    bool sendLookup(uint16_t x, uint16_t y) override;
    bool sendMagnification(uint16_t x, uint16_t y, float magnification) override;
    bool sendRotation(uint16_t x, uint16_t y, float rotation) override;
    bool sendSwipe(const HVSwipeFields& swipe) override;
    bool sendScrollGesture(const HVScrollGestureFields& scroll) override;
    bool sendSmartMagnify(uint16_t x, uint16_t y) override;

    // Keyboard profile: chosen after authentication from the server's system and protocol,
    // re-applied when the application settings change.
    void setUpKeyboardProfile();
    void updateKeyboardProfile();
    // "macVESK", "macSS", "winVESK", "winRDP" or "other" for an entry.
    static YSmartPtr<YString> keyboardProfileForSettings(const HVCommonSettings* settings);

    // Handlers of the session's events (bound by bindConnection; public so that the events of
    // protocols without their own session yet can be delivered the same way).
    void onSSHTunnelEstablishing(HVConnectorSSH* connector);
    void onSSHPassphraseRequest(HVConnectorSSH* connector);
    void onSSHPasswordRequest(HVConnectorSSH* connector);
    void onSSHHostKeyRequest(HVConnectorSSH* connector, YString* host, int32_t port, YString* keyType,
                             YString* fingerprint);
    void onError(HVRemoteConnection* session, int32_t code);
    void onAuthResult(HVRemoteConnection* session, int32_t code);
    void onFramebufferProgress(HVRemoteConnection* session, int32_t percent);
    void onFramebufferValidated(HVRemoteConnection* session);
    void onSettingsChanged(HVRemoteConnection* session);
    void onServerIdentityLearned(HVRemoteConnection* session);
    void onBell(HVRemoteConnection* session);
    void onFileClientReady(HVRemoteConnection* session);
    void onSecurityTypeRequest(HVRemoteConnection* session, YArray* types);
    void onSessionSelectRequest(HVRemoteConnection* session, YString* consoleUser, bool wouldAsk,
                                bool wouldLogin);
    void onSessionSelectFailed(HVRemoteConnection* session);
    void onSessionSelectConfirmed(HVRemoteConnection* session);
    YResult onRDPAuthRequest(YString* userName, YString* password, YString* domain);
    // The RDP session's questions (its own interface) and its desktop-size questions.
    void onRDPCredentialsRequest(HVRemoteConnection* session, YString* userName, YString* password, YString* domain);
    void onRDPCertificateRequest(HVRemoteConnection* session, YString* host, YObject* certificate, bool changed);
    void onVNCServerApprovalRequest(HVRemoteConnection* session, YString* fingerprint, int32_t reason, YData* certificate);
    void onVNCSecurityLoweringRequest(HVRemoteConnection* session, int32_t strongest, int32_t now);
    void onRDPGatewayCredentialsRequest(HVRemoteConnection* session, YString* userName, YString* password,
                                        YString* domain);
    void onDesktopSizeRequest(HVRemoteConnection* session);
    void onFullscreenSizeRequest(HVRemoteConnection* session, bool isLandscape);
    void onWorkAreaRequest(HVRemoteConnection* session);
    YResult onRDPGatewayAuthRequest(YString* userName, YString* password, YString* domain);
    YResult onMSRDPDialogVisibility(bool visible);
    YResult onHVPAuthTypeRequest(YObject* offer);
    YResult onHVPSessionSelectRequest(YArray* sessions);
    // The MSRDP and HVP sessions' questions, as their interfaces fire them.
    void onMSRDPDialogVisibilityChanged(HVRemoteConnection* session, bool visible);
    void onHVPAuthTypesRequested(HVRemoteConnection* session, YArray* offer);
    void onHVPSessionsAvailable(HVRemoteConnection* session, YArray* sessions);
    // The Apple server's word on who is at its console: kept for the connection information.
    void onAppleUserInfo(HVRemoteConnection* session, YString* userName, YBitmap* picture);
    void appSettingsChanged(YNotification* notification);

    // --- Clipboard. Local copies reach the session while its entry synchronises automatically;
    // the copy that writing the server's clipboard makes is not sent back.
    void localPasteboardModified(YNotification* notification);
    void sendClipboard() override;
    void getClipboard() override;
    void setClipboardAutoSync(bool enabled) override;
    void toggleClipboardAutoSync() override;
    void onClipboardDataRequested(MHVClipboardOperations* operations, HVClipboard* wanted);
    void onClipboardDataSent(MHVClipboardOperations* operations, int32_t code);
    void onClipboardPromisesReceived(MHVClipboardOperations* operations, HVClipboard* promises);
    void onClipboardDataReceiving(MHVClipboardOperations* operations);
    void onClipboardDataReceived(MHVClipboardOperations* operations, HVClipboard* clipboard);
    bool clipboardJustReceived() const { return clipboardEcho_.isExpected(); }

    // --- Live settings: each written on a copy of the session's settings and applied to it; one
    // meant for another kind of entry does nothing.
    void setServerOS(YString* name) override;
    void setDisplay(int64_t display) override;
    void setBPP(int32_t bitsPerPixel) override;
    void toggleAppleServerScaling() override;
    void setAppleQuality(YString* level) override;
    void setRDPScale(YString* profile) override;
    void setVESKQuality(YString* level) override;
    void setDisplayMode(int64_t display, int64_t modeID) override;
    void toggleHideLocalCursor() override;
    void toggleAlwaysShowCursor() override;
    void toggleSound() override;

    // --- Screenshots and recordings, through a save panel; the completions take the chosen path
    // (null: cancelled).
    void takeScreenshot() override;
    void saveScreenshot(const YString* path);
    void startRecording() override;
    void recordToPath(const YString* path);
    void stopRecording() override;
    // Wall-clock seconds since 1970 at which the last recording started (the viewer counts from it).
    double recordingStartTime() const override { return recordingStartTime_; }
    // For tests: the seconds since 1970 the file names take as now (0: the system's clock).
    static void setCurrentTimeForTesting(double secondsSince1970);

    // --- Playback.
    void onEndOfRecording(MHVPlaybackControl* player);
    void onRecordingChanged(bool recording);
    void restartPlayback() override;
    void playbackSpeedDown() override;
    void playbackSpeedUp() override;
    void applyPlaybackSpeed();
    // The name of the current speed ("1x" to start with), "N/A" without one.
    YSmartPtr<YString> playbackSpeedName() const override;
    int64_t playbackSpeedIndex() const { return playback_.speedIndex(); }
    bool recordingEnded() const override { return playback_.recordingEnded(); }
    YString* recordingPath() const { return playback_.recordingPath(); }

    int32_t state() const { return state_; }
    // The code of the last failed authentication (0 before any).
    int32_t authFailure() const { return authFailure_; }
    HVCommonSettings* settings() const override { return entry_.settings(); }
    HVServerList* serverList() const { return entry_.serverList(); }
    HVRemoteConnection* remoteConnection() const override { return session_.connection(); }
    SSHServerSettings* sshServer() const { return entry_.sshServer(); }
    RDGServerSettings* rdGateway() const { return entry_.rdGateway(); }
    MHVRemoteConnectionRFB* rfbConnection() const { return session_.interfaces().rfbConnection(); }
    MHVRemoteConnectionRDP* rdpConnection() const { return session_.interfaces().rdpConnection(); }
    MHVRemoteConnectionMSRDP* msrdpConnection() const { return session_.interfaces().msrdpConnection(); }
    MHVRemoteConnectionHVP* hvpConnection() const { return session_.interfaces().hvpConnection(); }
    MHVDesktopSize* desktopSize() const { return session_.interfaces().desktopSize(); }
    MHVAppleGestures* appleGestures() const { return session_.interfaces().appleGestures(); }
    MHVAppleRFBFeatures* appleRFBFeatures() const { return session_.interfaces().appleRFBFeatures(); }
    HVRemoteConnectionInfo* connectionInfo() const override { return session_.info(); }
    HVViewerWithActions* viewer() const { return viewer_; }
    YString* keyboardProfile() const override { return keyboardProfile_.profile(); }
    int32_t keyboardMode() const override { return keyboardProfile_.mode(); }
    bool isPlayback() const override { return playback_.isPlayback(); }
    bool isFocused() const { return input_.isFocused(); }
    bool isObserving() const override { return isObserving_; }
    bool isObserveOnly() const override { return isObserveOnly_; }
    bool hasFetchedFramebuffer() const { return hasFetchedFramebuffer_; }
    bool isDragging() const { return input_.isDragging(); }
    void setDragging(bool dragging) { input_.setDragging(dragging); }
    YIntPoint lastPointer() const { return input_.lastPointer(); }

private:
    // Creates, binds and starts the session of the record; false (in the error state) when no
    // protocol takes the entry.
    bool startSession(HVRemoteConnectionInitArgs* args);
    // Gives a player the recording at the path; false when it can be neither opened nor taken.
    bool handOverRecording();
    void bindConnection();
    void bindSSHConnector();
    void updateDesktopFlags();
    void lockScreenForCurtain();
    void setState(int32_t state) { state_ = state; }
    bool isLive() const { return session_.connection() && state_ == kHVServerConnectionFramebufferFetched; }
    bool isInputBlocked() const { return isObserving_ || isObserveOnly_; }
    // The gestures interface when input may go to it; sets *handled for a blocked session.
    MHVAppleGestures* gesturesFor(bool* handled) const;
    void sendMappedSequence(const HVShortcutMapping* mapping, YArray* held);
    // The first type of the wanted ones the pasteboard holds, or all of it for none: 0 or -1.
    int32_t readRequestedTypes(const HVClipboard* wanted, HVClipboard* clipboard) const;
    // The session's settings copy when it is of the class (any for null), else null.
    YSmartPtr<RFBServerSettings> liveSettingsCopy(YClassName required) const;
    void applyLiveSettings(RFBServerSettings* copy);
    void setLiveString(YClassName required, const char* format, const char* key, YString* value);
    void toggleLiveFlag(YClassName required, const char* format, const char* key);
    // The entry's name from the session's copy, else the localised fallback.
    std::string entryNameOr(const char* fallback, const char* comment) const;
    void runSavePanel(const char* title, const char* titleComment, const YString* directory, const YString* fileName,
                      const char* extension, void (HVServerConnection::*completion)(YObject*));
    void screenshotPanelCompleted(YObject* path);
    void recordingPanelCompleted(YObject* path);
    MHVPlaybackControl* playbackControl() const;

    HVServerConnectionDelegates delegates_;
    int32_t state_ = kHVServerConnectionCreated;
    int32_t authFailure_ = 0;
    HVServerConnectionEntry entry_;
    HVServerConnectionSession session_;
    HVViewerWithActions* viewer_ = nullptr;
    HVServerConnectionInputState input_;
    bool isObserving_ = false;
    bool isObserveOnly_ = false;
    bool hasFetchedFramebuffer_ = false;
    // The curtain request of the establish under way.
    bool shouldCurtain_ = false;
    HVServerConnectionKeyboardProfile keyboardProfile_;
    HVServerConnectionPlayback playback_;
    double recordingStartTime_ = 0;
    HVServerConnectionClipboardEcho clipboardEcho_;
};
