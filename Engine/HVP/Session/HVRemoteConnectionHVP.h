#pragma once
// The HVP session that the user interface drives like any other remote session. Its thread "HVP"
// only connects (directly or through the cloud) and starts the client core, or opens a recording
// for playback; everything after that runs on the main thread as events of the client, the
// channel clients and the playback source, each posted there in firing order. The state machine:
//
//   1 idle -> 2 client started (channels being opened) -> 5 channels ready -> [6 waiting for a
//   desktop size] -> 7 authenticated, waiting for continueWithInit -> 8 video started, waiting for
//   the first frame -> 9 first frame shown, waiting for continueWithInit -> 12 running
//   (11: a new layout while running, waiting for its frame).
//
// A failure after the first frame reconnects by itself when the entry asks for it: with the same
// client when the agent closes channels (fast), else with a new connection after 2 s, 4 s, ...
// (full), at most 20 times in a row. A session that only transfers files starts its file client
// alone. Every handler returns at once once cancel has run.
//
// Lock order: the session mutex, then the mutex of a client or channel client.

#include "Engine/HVP/MHVRemoteConnectionHVP.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPClipboardExchange.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPConnectedTime.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPDesktopLayout.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPDesktopSize.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPDisplaySet.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPErrorDetail.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPFileChannel.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPInputChannel.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPLink.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPPlaybackState.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPScreenLock.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVSessionLifecycle.h"
#include "Engine/RemoteConnection/MHVClipboardOperations.h"
#include "Engine/RemoteConnection/MHVDesktopSize.h"
#include "Engine/RemoteConnection/MHVPlaybackControl.h"
#include "Engine/RemoteConnection/MHVPrinting.h"
#include "Engine/RemoteConnection/MHVRecordingControl.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "Engine/RemoteConnection/MHVViewResize.h"

#include "RizuDuvadudova/YIntRect.h"

#include <cstdint>

class HVClipboard;
class HVPClient;
class HVPClientModule;
class HVPClipboardClient;
class HVPInputClient;
class HVPRecording;
class HVPSettings;
class HVPSoundClient;
class HVPTransportSrc;
class HVPVideoClient;
class HVPVideoDisplaySetup;
struct HVPVideoFrameStatistics;
class HVDisplayInfo;
class HVRemoteDisplay;
class MHVPClipboardClient;
class MHVPFileClient;
class YArray;
class YHostEndpoint;
class YData;
class YDictionary;
class YInputStream;
class YMediaType;
class YMutableArray;
class YOutputStream;
class YTimer;

// The agent ended the session in an orderly way.
inline constexpr YResult kYResultHVPGracefulClose = -10128;
inline constexpr YResult kYResultHVPServerClosed = -10108;
// A reconnect marker of a recording.
inline constexpr YResult kYResultHVPReconnectMarker = -10126;
// The agent moved the client to another session.
inline constexpr YResult kYResultHVPSessionChange = -10118;
inline constexpr YResult kYResultHVPInvalidDecoderSession = -10112;
// The remote user ended the session.
inline constexpr YResult kYResultHVPEndedByRemoteUser = -10135;
// The session token was refused: it has expired.
inline constexpr YResult kYResultHVPWrongSession = -10134;

class HVRemoteConnectionHVP : public HVRemoteConnection,
                              public MHVRemoteConnectionHVP,
                              public MHVClipboardOperations,
                              public MHVViewResize,
                              public MHVDesktopSize,
                              public MHVScreenLocking,
                              public MHVPrinting,
                              public MHVRecordingControl {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    enum State : int32_t {
        kHVPStateIdle = 1,
        kHVPStateClientStarted = 2,
        kHVPStateChannelsReady = 5,
        kHVPStateWaitDesktopSize = 6,
        kHVPStateWaitAuth = 7,
        kHVPStateWaitFirstFrame = 8,
        kHVPStateValidate = 9,
        kHVPStateWaitNextFrame = 11,
        kHVPStatePlaying = 12,
    };
    static constexpr int64_t kMaximumReconnects = 20;
    // The product's own protocol keeps a reconnect rule of its own rather than the doubling wait
    // that VNC and RDP share: the n-th reconnect of a series waits n times this step (2, 4, 6 ...
    // 40 seconds).
    static constexpr double kReconnectStep = 2.0;
    // That rule, waited out by a main-loop timer (every event of the session runs on the main
    // thread), and a pause that holds a failure until resume.
    static HVSessionLifecycle::Rule lifecycleRule();
    static constexpr double kReportInterval = 30.0;
    static constexpr int32_t kSessionKindFull = 101;
    static constexpr int32_t kSessionKindFiles = 102;

    static void registerClass();
    static YObject* create();

    HVRemoteConnectionHVP();
    ~HVRemoteConnectionHVP() override;
    void* cast(YClassName name) const override;

    // HVRemoteConnection.
    int32_t keyboardKind() const override;
    YResult sendKeyEvent(uint32_t keysym, bool down, uint16_t appleKeyboardType, uint16_t macKeyCode) override;
    bool isCancelled() const override;
    bool acceptsSettings(const YObject* settings) const override;
    void cancel() override;
    YResult start() override;
    void continueWithInit() override;
    void pause() override;
    YResult resume() override;
    void applyLiveSettings(RFBServerSettings* settings) override;
    YSmartPtr<RFBServerSettings> settingsCopy() const override;
    YResult sendPointerEvent(int32_t buttonMask, int64_t x, int64_t y, bool flag) override;
    using HVRemoteConnection::sendPointerEvent;
    YResult sendScroll(int64_t x, int64_t y, float deltaX, float deltaY) override;
    // The text as Unicode, without layout and not as keys.
    YResult sendString(const YString* text) override;
    // To a macOS agent while a modifier is held and asKeys is set, the text goes as the key
    // strokes of the layout; otherwise as Unicode.
    YResult sendString(const YString* text, const YString* layout, bool asKeys);
    // A shortcut the agent lists goes as its name, any other as key strokes.
    YResult sendShortcut(const YString* name, const YString* layout) override;
    YResult sendKeyWithCharacters(uint32_t keysym, const YString* characters, bool down, bool charactersSent) override;
    YSmartPtr<YString> errorMessage() const override;
    bool isObserveOnly() const override { return false; }
    bool isInputEncrypted() const override { return false; }
    YResult setServerScale(double scale) override;
    void removeAllCallbacks() override;
    bool isFileTransferReady() const override;
    int32_t closeDenialReason() const override;
    // Null until the first frame was shown; then the values whose sources exist.
    YSmartPtr<YDictionary> connectionInfo() const override;
    // The server's feature list holds 0 (sound).
    bool remoteFeatureFlag() const;
    bool protocolQuery() const { return true; }

    // MHVRemoteConnectionHVP.
    void authenticate(HVPClientAuthCredentials* credentials) override;
    void selectSession(const YString* sessionID) override;

    // MHVClipboardOperations.
    YSmartPtr<HVClipboard> newClipboard() override;
    YResult sendClipboardPromises(HVClipboard* clipboard) override;
    YResult sendClipboardData(HVClipboard* clipboard) override;
    YResult requestClipboardData(HVClipboard* wanted) override;

    // MHVViewResize: the remote screen takes the view's size when the agent allows it; no hint.
    bool isProvidingResizeHint() const override { return false; }
    YIntSize resizeHint(int64_t oldWidth, int64_t oldHeight, int64_t newWidth, int64_t newHeight) const override;
    void setSize(int64_t width, int64_t height) override;
    bool isViewResizeable() const;
    YIntSize sizeForProposedSize(int64_t proposedWidth, int64_t proposedHeight, YIntSize size) const;

    // MHVDesktopSize: the answer to onCurrentSizeRequest.
    void setDesktopSize(int32_t width, int32_t height, double scale, double retinaScale) override;
    void setWorkArea(YIntRect) override {}

    // MHVScreenLocking.
    bool isScreenLockingSupported() const override;
    bool isScreenLockStateKnown() const override;
    void setScreenLocked(bool locked, const YString* message) override;
    bool isScreenLocked() const override;
    // setScreenLocked with its result: the video client's, or -1 when the request waits for the
    // next frame of the main display.
    YResult requestScreenLock(bool locked, const YString* message);

    // MHVPlaybackControl, through a part of its own (its pause is not the session's).
    YResult setPlaybackStream(YInputStream* stream);
    YResult setPlaybackSpeed(int64_t numerator, int64_t denominator);
    double playbackPosition() const;
    double playbackDuration() const;
    bool isPlaying() const;
    bool isPlaybackCutShort() const;
    void onCutShortWithoutPicture(YTimer* timer);
    static constexpr double kCutShortPictureWait = 2.0;
    void pausePlayback();
    void resumePlayback();
    double playbackVolume() const;
    void setPlaybackVolume(double volume);
    MHVPlaybackControl* playbackControl() { return &playbackControl_; }

    // MHVRecordingControl.
    void startRecording(YOutputStream* stream) override;
    void finishRecording() override;

    // The file client of a session that only transfers files, or null.
    YSmartPtr<YObject> fileClient() const;
    bool isFileTransferBusy() const;

    // The statistics of one display's video: delays in ms (truncated toward zero), quality and
    // rate when the record marks them valid, names when there are.
    static YSmartPtr<YDictionary> videoStatistics(const HVPVideoFrameStatistics& record, YString* decoderName, YIntSize contentSize);
    static YSmartPtr<YDictionary> videoStatistics(HVPVideoClient* video);
    // "kRemoteConnectionHVPVideoDisplay0" to "...9" for 0 to 9, else null.
    static YSmartPtr<YString> videoDisplayKey(int64_t index);

    // A connect result that means no agent answered at the address (refused, unreachable, silent);
    // the session's error message then names the computer and the address.
    static bool nothingAnswered(YResult result);

    // For tests and the viewer.
    int32_t state() const;
    int64_t reconnectCount() const;
    bool isReconnecting() const;
    YSmartPtr<HVRemoteDisplay> mainDisplay() const;
    YSmartPtr<YArray> otherDisplays() const;
    YSmartPtr<HVPClient> client() const;
    YSmartPtr<HVPTransportSrc> transportSource() const;
    YSmartPtr<HVPInputClient> inputClient() const;
    YSmartPtr<HVPSoundClient> soundClient() const;
    YSmartPtr<HVPClipboardClient> clipboardClient() const;
    double serverScale() const;
    bool isClipboardActive() const;
    // The logical size of the whole remote desktop in the agent's last layout.
    YIntSize desktopLayoutSize() const;

private:
    class PlaybackControl : public MHVPlaybackControl {
    public:
        explicit PlaybackControl(HVRemoteConnectionHVP* owner) : owner_(owner) {}
        YObject* object() const override { return owner_; }
        double position() const override { return owner_->playbackPosition(); }
        double duration() const override { return owner_->playbackDuration(); }
        bool isPlaying() const override { return owner_->isPlaying(); }
        void pause() override { owner_->pausePlayback(); }
        void play() override { owner_->resumePlayback(); }
        double volume() const override { return owner_->playbackVolume(); }
        void setVolume(double volume) override { owner_->setPlaybackVolume(volume); }
        YResult setPlaybackStream(YInputStream* stream) override { return owner_->setPlaybackStream(stream); }
        YResult setPlaybackSpeed(int64_t numerator, int64_t denominator) override
        {
            return owner_->setPlaybackSpeed(numerator, denominator);
        }
        bool isCutShort() const override { return owner_->isPlaybackCutShort(); }

    private:
        HVRemoteConnectionHVP* owner_;
    };

    // The state, the lifecycle, the link to the agent, the displays and the last failure's text
    // are the whole session's; every other part is reached only from its concern's file below,
    // and the other files ask that concern through the functions declared under it.

    // Session thread and state (HVRemoteConnectionHVP.cpp).
    void resetSessionState();
    void setState(int32_t state);
    void threadMain();
    YResult runSession();
    YResult runLive();
    YResult connectTransport(YSmartPtr<HVPClient>* client);
    YSmartPtr<YString> unansweredText(const YHostEndpoint* endpoint) const;
    void bindClient(HVPClient* client);
    void checkChannelsReady();
    void preAuthNotify();
    void setDefaultCursor(bool macOS);
    bool isPlayback() const { return playback_.isPlayback(); }
    bool isFileTransferOnly() const;
    bool soundWanted() const;

    // Authentication and sessions (HVRemoteConnectionHVPAuth.cpp).
    void onAuthTypes(YArray* offered);
    void onSessionList(YArray* sessions);
    void onAuthFailed(int32_t status, YString* message);
    YSmartPtr<HVPClientAuthCredentials> storedCredentials(YArray* offered);
    static YResult authResultForStatus(int32_t status, bool fileTransferOnly);

    // Channels, failures, reconnects, the recording and the file channel
    // (HVRemoteConnectionHVPChannels.cpp).
    void onClientStarted();
    void startInputAndClipboard();
    void startMainVideo(int64_t channel);
    void startAdditionalVideo(HVDisplayInfo* info, int64_t channel);
    void startFileClient();
    void onClientError(int32_t code);
    void onVideoFailed(HVPClientModule* module, int32_t code, YString* detail);
    void onFileClientStarted(MHVPFileClient* client);
    void fileDidFail(HVPClientModule* module, int32_t code, YString* detail);
    void handleErrorOrDefer(YResult code);
    void handleError(YResult code);
    void failCompletely(YResult code);
    void reconnect(bool forced, bool notify, const char* message);
    void onReconnectTimer();
    void finishReconnect();
    void stopChannelClients();
    void stopClient();
    void onReportTimer(YTimer* timer);
    void finishRecordingLocked();
    bool isRecording() const;
    void recordPointer(int64_t x, int64_t y);

    // Displays, the desktop's layout and size, and the screen lock (HVRemoteConnectionHVPDisplays.cpp).
    void resetDisplays();
    void onChannelsReady();
    void bindVideoClient(HVPVideoClient* video, bool main);
    void onMainDisplayInfo(HVPVideoClient* video, HVPVideoDisplaySetup* setup);
    void onOtherDisplayInfo(HVPVideoClient* video, HVPVideoDisplaySetup* setup);
    void onVideoStateChange(bool resizable);
    void onMediaType(HVPVideoClient* video, YMediaType* type);
    void onMainNewFrame(HVPVideoClient* video);
    void onOtherNewFrame(HVPVideoClient* video);
    void onVideoCursorImage(HVPVideoClient* video, YBitmap* image, int64_t hotX, int64_t hotY, double scale);
    void onVideoCursorLocation(HVPVideoClient* video, double x, double y);
    void onVideoCursorVisibility(HVPVideoClient* video, bool visible);
    void onLockScreenStatus(HVPVideoClient* video, bool locked, bool available);
    void startVideo();
    void updateDisplaySizes();
    void publishDisplayList();
    void reconfigureDisplays(bool playback);
    void reconfigureLive();
    void reconfigurePlayback();
    void reportSize(int64_t width, int64_t height);
    void applyDisplayModes(HVPSettings* current, HVPSettings* changed);
    void saveLayers();
    void dropSavedLayers();
    YIntSize scaledPhysicalSize(const HVDisplayInfo* info) const;
    HVRemoteDisplay* displayForVideoClient(HVPVideoClient* video) const;
    HVRemoteDisplay* displayForID(int32_t displayID) const;
    HVDisplayInfo* displayInfoForID(int32_t displayID) const;
    int32_t activeDisplayID() const;
    int64_t qualityLevelIndex() const;

    // Playback and sound (HVRemoteConnectionHVPPlayback.cpp).
    YResult runPlayback();
    void onRecordedChannelOpen(uint64_t channel, YData* description);
    void onRecordedChannelClose(uint64_t channel);
    void onRecordedReconnect();
    void onRecordedEOF();
    void onPlaybackError(YResult code);
    void onRecordedStartVideo(HVPVideoClient* video, uint32_t displayID);
    void startSound(int64_t channel);
    void stopSound();
    void stopSoundChannel();
    void onSoundFailed(HVPClientModule* module, int32_t code, YString* detail);

    // Input (HVRemoteConnectionHVPInput.cpp).
    void startInput();
    void onInputStarted(HVPInputClient* client);
    void onInputFailed(HVPClientModule* module, int32_t code, YString* detail);
    void stopInputChannel();
    void resetInput();
    bool isInputChannelReady() const;
    void pointInputAt(int32_t displayID);
    bool acceptsInput() const;
    bool isUnicodeKeyboardMode() const;
    YResult sendKeysym(uint32_t keysym, bool down, bool wasPressed);

    // Live settings (HVRemoteConnectionHVPLiveSettings.cpp).
    void applySound(HVPSettings* current, HVPSettings* changed);

    // Clipboard (HVRemoteConnectionHVPClipboard.cpp).
    void startClipboard();
    void stopClipboardChannel();
    void resetClipboard();
    bool isClipboardChannelReady() const;
    bool applyClipboardSettings(HVPSettings* current, HVPSettings* changed);
    void clipboardStarted(MHVPClipboardClient* client);
    void clipboardFailed(HVPClientModule* module, int32_t code, YString* text);
    void clipboardServerCaps(MHVPClipboardClient* client, YDictionary* caps);
    void clipboardDataRequested(MHVPClipboardClient* client, HVClipboard* clipboard);
    void clipboardDataSent(MHVPClipboardClient* client, int32_t result);
    void clipboardPromisesReceived(MHVPClipboardClient* client, HVClipboard* clipboard);
    void clipboardWaitingForData(MHVPClipboardClient* client);
    void clipboardDataReceived(MHVPClipboardClient* client, HVClipboard* clipboard);

    HVPSettings* hvp() const { return hvpSettings_.get(); }

    int32_t state_ = 0;
    HVRemoteConnectionHVPPlaybackState playback_;
    HVSessionLifecycle lifecycle_{lifecycleRule()};
    HVRemoteConnectionHVPErrorDetail errorDetail_;
    HVRemoteConnectionHVPDesktopLayout layout_;
    HVRemoteConnectionHVPDesktopSize desktopSize_;
    YSmartPtr<HVPRecording> recording_;
    HVRemoteConnectionHVPLink link_;
    HVRemoteConnectionHVPDisplaySet displays_;
    HVRemoteConnectionHVPInputChannel input_;
    YSmartPtr<YObject> printerClient_;
    YSmartPtr<HVPSoundClient> soundClient_;
    HVRemoteConnectionHVPClipboardExchange clipboard_{this};
    bool authNotified_ = false;
    HVRemoteConnectionHVPFileChannel files_;
    YSmartPtr<YMutableArray> savedLayers_;
    YSmartPtr<HVPSettings> hvpSettings_;
    HVRemoteConnectionHVPScreenLock screenLock_;
    HVRemoteConnectionHVPConnectedTime connectedTime_;
    YSmartPtr<YTimer> reportTimer_;
    // Armed when a recording cut short ends before its first picture.
    YSmartPtr<YTimer> cutShortTimer_;
    PlaybackControl playbackControl_{this};
};
