#pragma once
// The VNC session: one RFB connection from start to end on its own thread ("RFBConnection").
// It opens the transport through the session's connector, agrees on the protocol version and the
// security type with the server (asking the user through needsAuthentication when the entry does
// not settle it), creates the framebuffer and its layer, and runs the message loop that keeps one
// update request outstanding, firing the base's events on the way.
//
// The session thread waits for the user interface three times: for credentials, after
// onAuthResult(0) and after onFramebufferValidated. Each wait has its own flag, armed before the
// event fires and set only by its answer (setSecurityChoice, continueWithInit), and is waited in
// a loop, so a spurious or late wake never ends the wrong wait; cancel ends every wait.
//
// Lock order: the reader's mutex, then the session mutex, then the layer's mutex, then the
// framebuffer's lock; the session mutex before the writer's mutex, which is always taken last.
// Nothing takes the reader's mutex while holding the session mutex: the session thread releases
// the session mutex around every call into the reader, and cancel wakes the reader only after
// letting go of it.

#include "Engine/RFB/Client/MRFBClientDelegate.h"
#include "Engine/RFB/Session/MHVAppleGestures.h"
#include "Engine/RFB/Session/MHVAppleRFBFeatures.h"
#include "Engine/RFB/Session/MHVRemoteConnectionRFB.h"
#include "Engine/RFB/Session/RFBClipboard.h"
#include "Engine/RFB/Session/RFBConnectionAppleState.h"
#include "Engine/RFB/Session/RFBConnectionClipboardState.h"
#include "Engine/RFB/Session/RFBConnectionExtendedClipboard.h"
#include "Engine/RFB/Session/RFBConnectionInputState.h"
#include "Engine/RFB/Session/RFBConnectionLiveSettingsState.h"
#include "Engine/RFB/Session/RFBConnectionReconnects.h"
#include "Engine/RFB/Session/RFBConnectionRichClipboard.h"
#include "Engine/RFB/Session/RFBConnectionScreenLock.h"
#include "Engine/RFB/Session/RFBConnectionSecurityState.h"
#include "Engine/RFB/Session/RFBConnectionServerApproval.h"
#include "Engine/RFB/Session/RFBConnectionStreams.h"
#include "Engine/RFB/Session/RFBConnectionUpdates.h"
#include "Engine/RFB/Session/RFBConnectionUserWaits.h"
#include "Engine/RFB/Session/RFBConnectionVeNCrypt.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVServerSilence.h"
#include "Engine/RemoteConnection/MHVClipboardOperations.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YTime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <vector>

class HVAppleDrag;
class HVGLFrameBufferLayer;
class RFBAppleFileTransferManager;
class RFBClient;
class RFBDecoderAppleCursor;
class RFBFramebuffer;
class RFBNetworkDest;
class RFBNetworkSource;
class RFBSettings;
class YMutableArray;
class YSSLCertificate;
class YSSLStream;

class RFBConnection : public HVRemoteConnection,
                      public MHVRemoteConnectionRFB,
                      public MRFBClientDelegate,
                      public MHVAppleGestures,
                      public MHVAppleRFBFeatures,
                      public MHVClipboardOperations,
                      public MHVScreenLocking {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    enum State : int32_t {
        kStateCreated = 0,
        kStateRunning = 1,
        kStatePauseRequested = 2,
        kStatePaused = 3,
        kStateCancelling = 6,
        kStateCancelled = 7,
    };
    // Results of this session beyond the reader's.
    static constexpr YResult kResultConnectionError = kYResultRFBClientConnectionError;
    static constexpr YResult kResultAuthAuthFailed = kYResultRFBClientAuthFailed;
    static constexpr YResult kResultAuthChoiceAbandoned = -2052;
    static constexpr YResult kResultNeedsUserDuringReconnect = -2070;
    // Loop timing: one wait for server data, and the age after which the loop stops awaiting a
    // reply (a new request goes out only when none is unanswered).
    static constexpr double kServerDataWait = 0.01;
    static constexpr double kRequestRepeat = 0.2;
    static constexpr double kMaximumReconnectDelay = RFBConnectionReconnects::kMaximumDelay;
    // A series stops once its count passes this.
    static constexpr int64_t kMaximumReconnectCount = RFBConnectionReconnects::kMaximumCount;

    static void registerClass();
    static YObject* create();

    RFBConnection();
    ~RFBConnection() override;
    void* cast(YClassName name) const override;

    // HVRemoteConnection.
    int32_t keyboardKind() const override;
    YResult sendKeyEvent(uint32_t keysym, bool down, uint16_t appleKeyboardType,
                         uint16_t macKeyCode) override;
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
    YResult sendString(const YString* text) override;
    YResult sendKeyWithCharacters(uint32_t keysym, const YString* characters, bool down,
                                  bool charactersSent) override;
    YSmartPtr<YString> errorMessage() const override;
    bool isObserveOnly() const override;
    bool isInputEncrypted() const override;
    void removeAllCallbacks() override;
    YSmartPtr<YDictionary> connectionInfo() const override;

    // MHVRemoteConnectionRFB.
    void setSecurityChoice(int32_t securityType, const YString* userName, const YString* password,
                           bool save) override;
    YResult selectSession(int32_t command) override;

    // MRFBClientDelegate.
    void rfbClientDidUpdateFramebuffer(RFBClient*, bool complete, YIntRect changed) override;
    void rfbClientWillReadFramebufferUpdate(RFBClient*) override;
    void rfbClientDidMoveCursor(RFBClient*, int64_t x, int64_t y) override;
    // The shape becomes the base's cursor (a copy: the reader draws the next shape into its own
    // bitmap) and is fired with onCursorImage.
    void rfbClientDidChangeCursorShape(RFBClient*, YBitmapGeneric* bitmap, int64_t hotspotX, int64_t hotspotY,
                                       bool scaled) override;
    void rfbClientDidChangeCursorVisibility(RFBClient*, bool visible) override;
    void rfbClientDidReceiveBell(RFBClient*) override;
    void rfbClientDidReceiveTickle(RFBClient*) override;

    int32_t state() const;
    // Reconnect bookkeeping, for the user interface's status and for tests: the count of the
    // current series, the next wait, and whether the thread is waiting to reconnect now.
    int64_t reconnectCount() const;
    double reconnectDelay() const;
    bool isWaitingToReconnect() const;
    // The framebuffer layer (null before the first handshake).
    YSmartPtr<HVGLFrameBufferLayer> frameBufferLayer() const;

    // Live settings, picture quality and input --------------------------------------------------
    static constexpr YResult kResultReconnecting = kYResultRFBClientReconnecting;
    // What the entry asks of the server: the encodings list (clipboard: init flag 0x1), the pixel
    // depth sent in SetPixelFormat and the depth the reader decodes into.
    static std::vector<int32_t> encodingsFor(const RFBSettings* entry, bool clipboard);
    static int32_t serverPixelDepthFor(const RFBSettings* entry);
    static int32_t framebufferDepthFor(const RFBSettings* entry);
    // The text typed in the layout (null: the entry's serverKeyboardLayout).
    YResult sendString(const YString* text, const YString* layout);
    YResult changeCapsLockState(bool down, bool active, bool willSendUp) override;
    // Whether the entry's keyboard is an ANSI one ("vnc.keyboardType", ANSI when unset).
    bool isKeyboardANSI() const;
    // The wheel movement not yet sent as a click, for the user interface's status and for tests.
    float wheelAccumulator() const;
    // MHVAppleGestures.
    bool appleGesturesSupported() const override;
    YResult sendAppleGestureStart(uint32_t subtype, int64_t x, int64_t y) override;
    YResult sendAppleGestureLookup(int64_t x, int64_t y) override;
    YResult sendAppleGestureMagnify(int64_t x, int64_t y, double zoom) override;
    YResult sendAppleGesturePageSwipe(const AppleSwipe& swipe) override;
    YResult sendAppleGestureRotation(int64_t x, int64_t y, double rotation) override;
    YResult sendAppleGesture8(const AppleGesture8& values) override;
    YResult sendAppleGesture11(const std::array<uint32_t, 15>& values) override;
    YResult sendAppleGestureSmartMagnify(int64_t x, int64_t y) override;
    YResult sendAppleGestureEnd(uint32_t subtype, int64_t x, int64_t y) override;

private:
    using Lock = std::unique_lock<YMutexInline>;
    using Wait = RFBConnectionUserWaits::Wait;

    void sessionBody();
    YResult connect(Lock& lock);
    // One connect with its handshake and message loop; connect adds the finished report.
    YResult connectAttempt(Lock& lock);
    // The cloud road: the connector's cloud connect, the HVP client's hello and an in-place relay
    // to the entry's port, which gives the streams.
    YResult connectThroughCloud(Lock& lock, HVRemoteConnector* connector, YSmartPtr<YInputStream>* input,
                                YSmartPtr<YOutputStream>* output);
    YResult handshake(Lock& lock, YInputStream* input, YOutputStream* output);
    YResult versionAndSecurity(Lock& lock, RFBClient* client);
    YResult chooseSecurity(Lock& lock, YMutableArray* offered, int32_t* chosen);
    bool needsToAsk(const YArray* offered) const;
    YResult authenticate(Lock& lock, RFBClient* client, int32_t type);
    YResult startDrawing(Lock& lock, RFBClient* client);
    YResult messageLoop(Lock& lock);
    YResult runningPass(Lock& lock, RFBClient* client);
    YResult pausedPass(Lock& lock);
    // The loop's wait for server data and the one message it reads when data came.
    YResult awaitReply(Lock& lock, RFBClient* client);
    // A wait that brought nothing: a probe of a server silent for a while, or the connection lost.
    YResult answerSilence(Lock& lock, RFBClient* client);
    // The file copy sends its next piece once the writer's output has drained.
    void drainFileTransfer();
    // Waits until the wait is answered or the session cancelled: 0, or -3.
    YResult waitForUser(Lock& lock, Wait wait);
    // Arms the wait, fires its question through `ask` and waits for the answer: 0, or -3.
    YResult askUser(Lock& lock, Wait wait, const std::function<void()>& ask);
    // The user interface's answer (the caller holds the session mutex), which wakes the session
    // thread. With `take`, the answer is recorded (by `take`) and given only while its question
    // is open.
    void answerUser(Wait wait, const std::function<void()>& take = nullptr);
    // Releases the mutex around a call into the reader or the network; -3 when cancelled meanwhile.
    template <class Call> YResult unlocked(Lock& lock, Call&& call)
    {
        lock.unlock();
        YResult result = call();
        lock.lock();
        return cancelledLocked() ? kYResultCancelled : result;
    }
    RFBSettings* rfbSettings() const;
    // The running connection's reader and its writer (null between connections).
    const YSmartPtr<RFBClient>& reader() const { return streams_.client(); }
    const YSmartPtr<RFBNetworkDest>& writer() const { return streams_.dest(); }
    bool cancelledLocked() const { return state_ == kStateCancelling || state_ == kStateCancelled; }
    // The state with a pause of the running connection; setting one ends a pause.
    int32_t stateLocked() const;
    void setState(int32_t state);
    void resetForConnect(Lock& lock);
    // The session body's retries of a dropped session: the result that ends the session.
    YResult retryDropped(Lock& lock, YResult result);
    // Waits the delay on the monotonic clock (a test's clock included); -3 when cancelled.
    YResult waitReconnectDelay(Lock& lock, double seconds);

    // The framebuffer's physical size against the logical one (1 before there is one).
    double framebufferScale() const;

    int32_t state_ = kStateCreated;
    // The session's own Apple cursor decoder, for the built-in cursors.
    YSmartPtr<RFBDecoderAppleCursor> appleCursors_;
    HVSessionLifecycle lifecycle_{RFBConnectionReconnects::lifecycleRule()};
    RFBConnectionUserWaits waits_;
    RFBConnectionStreams streams_;
    YSmartPtr<YObject> clientSettings_;
    bool skipHandshake_ = false;
    RFBConnectionUpdates updates_;
    // How long the running connection's server has sent nothing.
    HVServerSilence silence_;
    bool canRequestAhead() const;
    RFBConnectionReconnects reconnects_;

    // Security over TLS (Vino's and VeNCrypt's), the server's identity checks and their pins.
public:
    static constexpr YResult kResultVeNCryptVersion = -2059;
    static constexpr YResult kResultVeNCryptNoScheme = -2060;
    // A server whose pinned identity (certificate, or anonymous TLS) is not what it shows now.
    static constexpr YResult kResultPinnedIdentityChanged = -2071;
    // The user did not accept the server's identity (reported with onAuthResult).
    static constexpr YResult kResultIdentityRefused = -2072;
    // A reconnect that found the server offering weaker security than it had used before: the
    // user must be asked, which only a new connection does.
    static constexpr YResult kResultSecurityLowered = -2073;
    void setServerApproval(bool accepted, bool remember) override;
    // The SHA-256 fingerprint as lower-case hex pairs joined by ":".
    static YSmartPtr<YString> sha256Fingerprint(const YSSLCertificate* certificate);
    // The question about a server whose security is lower now than the strongest it used: the
    // entry's host and port, both levels in the user's words, and that nothing was sent yet.
    static YSmartPtr<YString> securityLoweringQuestion(const RFBSettings* entry, int32_t strongest, int32_t now);

private:
    // What the server must show after the TLS handshake.
    enum class Identity { Anonymous, AnonymousBeforeCredentials, Certificate };
    using VeNCryptMap = RFBConnectionVeNCrypt::Groups;
    YResult offeredTypes(Lock& lock, RFBClient* client, YMutableArray* offered, bool* vino);
    YResult startTLS(Lock& lock, RFBClient* client, Identity identity);
    YResult checkIdentity(Lock& lock, YSSLStream* tls, Identity identity);
    YResult askApproval(Lock& lock, const YString* fingerprint, YResult reason, const YString* pinKey,
                        const YSSLCertificate* certificate);
    // The level that protects what follows the chosen type: TLS with a certificate, anonymous
    // TLS (Vino's, VeNCrypt's TLS sub-types), or none.
    int32_t securityLevelFor(int32_t chosen, bool vino) const;
    // Before anything of the authentication leaves: a level below the strongest one the server
    // used before is asked about (a reconnect fails with kResultSecurityLowered instead).
    YResult checkSecurityLevel(Lock& lock, int32_t level);
    // The strongest protection any of the offered types would give.
    int32_t bestOfferedLevel(const YArray* offered, bool vino) const;
    // After a successful authentication: a stronger level than the kept one is kept.
    void keepSecurityLevel(int32_t level);
    // Fires the question through `ask` and waits for setServerApproval: 0 when accepted; refused,
    // or with nobody listening, `refusal` goes out with onAuthResult and the result is -3.
    YResult awaitApproval(Lock& lock, bool listened, YResult refusal, const std::function<void()>& ask);
    YResult veNCryptNegotiation(Lock& lock, RFBClient* client, VeNCryptMap* map);
    YResult veNCryptAuthentication(Lock& lock, RFBClient* client, int32_t generic);
    // The call with the session mutex released; -3 when the session was cancelled meanwhile.
    YResult releasedCall(Lock& lock, const std::function<YResult()>& call);

    RFBConnectionSecurityState security_;

private:
    // Live settings and input: the loop's step, its messages, and the checks of the input calls.
    // The handshake's step: the pixel format the entry asks for and the framebuffer's depth.
    YResult startPixelFormat(Lock& lock, RFBClient* client);
    // The settings handed over (none: nothing to do).
    YResult applyPendingSettings(Lock& lock);
    // Settings or a depth change wait for the loop's next pass: no request goes ahead meanwhile.
    bool isSettingsChangeWaiting() const;
    void resetLiveSettings();
    // The pixel format and the framebuffer's depth that the active settings ask for, once no
    // update request is unanswered (or at once with continuous updates, which are turned off
    // first); nothing while they are the ones in effect.
    YResult applyPendingPictureFormat(Lock& lock);
    YResult sendEncodings(Lock& lock);
    YResult sendPixelFormat(Lock& lock);
    void copyLiveKeys(RFBSettings* active, RFBSettings* next);
    // -1504 while reconnecting, -120 without a writer; 0 when input may go out.
    YResult inputAllowed() const;
    YResult sendGesture(const std::function<YResult(RFBNetworkDest*)>& send);
    uint32_t takeInputTimeDelta();
    YResult sendEncryptedKey(uint32_t keysym, bool down, uint16_t keyboardType, uint16_t macKeyCode);
    YResult sendKeyDownUp(uint32_t keysym);
    YResult typeKeysyms(const YString* text, bool shiftAware, int64_t* sent);
    YResult typeWithLayout(const YString* text, const YString* layout, int32_t kind);
    bool isShiftHeld() const;
    bool isServerTypeOneOf(std::initializer_list<const char*> types) const;
    // A new connection's input starts afresh.
    void resetInputState();
    RFBConnectionLiveSettingsState liveSettings_;
    RFBConnectionInputState inputState_{static_cast<double>(YMonotonicMicroseconds()) / 1e6};

    // Clipboard exchange with plain, Apple, rich-clipboard and extended-clipboard servers.
public:
    YSmartPtr<HVClipboard> newClipboard() override;
    YResult sendClipboardPromises(HVClipboard* clipboard) override;
    YResult sendClipboardData(HVClipboard* clipboard) override;
    YResult requestClipboardData(HVClipboard* wanted) override;
    void rfbClientDidReceiveCutText(RFBClient*, YString* text) override;
    void rfbClientWillReceiveClipboardResponse(RFBClient*) override;
    void rfbClientDidReceiveClipboardResponse(RFBClient*, uint32_t requestId, YData* scrap) override;
    void rfbClientWillReceiveRichClipboardData(RFBClient*) override;
    void rfbClientDidReceiveRichClipboardAvailable(RFBClient*, uint32_t sequence, YString* pasteboardName,
                                                   YArray* types) override;
    void rfbClientDidReceiveRichClipboardRequest(RFBClient*, uint32_t requestId, YObject* request,
                                                 YArray* types) override;
    void rfbClientDidReceiveRichClipboardData(RFBClient*, YString* pasteboardName, YString* type,
                                              YData* data) override;
    YResult rfbClientDidReceiveUltraClipboard(RFBClient*, uint32_t flags, RFBNetworkSource* source,
                                              int64_t length) override;
    void rfbClientDidReceivePasteboardChanged(RFBClient*) override;
    void rfbClientDidReceivePasteboardDataNeeded(RFBClient*) override;
    // Typing by pasting: an Apple entry set to send text as clipboard, with no key held.
    bool pastesThroughClipboard() const;
    // The text as an Apple ClipboardSend, then the "paste" shortcut in the layout.
    YResult pasteThroughClipboard(const YString* text, const YString* layout);
    // The Apple promise request id kept now (0: none), for tests.
    uint32_t applePromiseRequestId() const;

private:
    enum class ClipboardKind { Plain, Apple, Rich, Extended };
    ClipboardKind clipboardKind() const;
    // The settings keys and the server's announcement of the clipboard mode; onSettingsChanged
    // when `notify`. Called at the end of the handshake and when live settings or the server
    // change the mode.
    YResult announceClipboardMode(bool notify);
    // The live-settings step for a changed auto-sync or typing-by-pasting choice.
    YResult applyClipboardMode(bool autoSync, bool typingByPasting, RFBSettings* next);
    // The handshake's clipboard step (init flag 0x1).
    YResult startClipboard();
    // The loop's step: sends the pending clipboard outside the mutex; failures are only logged.
    void sendPendingClipboard(Lock& lock);
    YResult writePendingClipboard(Lock& lock, RFBClipboard* clipboard);
    // Withdraws the local clipboard from an Apple server (auto-sync off, or pausing with it on).
    void withdrawLocalClipboard();
    void resetClipboardState();
    YResult keepPendingClipboard(HVClipboard* clipboard, bool automatic);
    // A fresh request id from the system's random bytes; their failure is the request's.
    YResult freshAppleRequestId(uint32_t* outId) const;
    template <class... Args, class... Values>
    void fireClipboard(YCallback<MHVClipboardOperations*, Args...>& list, Values... values);

    RFBConnectionClipboardState clipboardState_;
    YResult provideOffered(uint32_t wanted);

    // Apple features: session selection, the displays and their geometry, server scaling,
    // continuous updates, screen locking, drag and drop, the file copy and the server's notices.
public:
    static constexpr YResult kResultSessionSelectFailedInReconnect = -2053;
    // Display information whose width is at least this, with a height 4 more, is a placeholder.
    static constexpr int64_t kPlaceholderDisplayWidth = 5001;
    YResult setServerScale(double scale) override;
    bool isFileTransferReady() const override;
    // MHVAppleRFBFeatures.
    HVAppleDrag* dragObject() const override;
    YResult startDrag() override;
    YResult drop() override;
    YResult dropWithoutData() override;
    YResult retrieveFiles(YObject* serverItems, YObject* localFolder) override;
    // As the interface's, and -120 when the session has no file transfer or no dragging (the
    // files would never come).
    YResult downloadDraggedFiles(const YArray* remotePaths, const YString* localFolder) override;
    // MHVScreenLocking; setScreenLocked answers through lockScreen.
    bool isScreenLockingSupported() const override;
    bool isScreenLockStateKnown() const override;
    void setScreenLocked(bool locked, const YString* message) override;
    bool isScreenLocked() const override;
    // -1 on a server without the lock command; 0 otherwise (sent now, or when the session runs).
    YResult lockScreen(bool locked, const YString* message);
    // The server's scale of the session now (at most 1.0), for the user interface and tests.
    double serverScale() const;
    // The file-copy manager of the connection (null when none was negotiated), for tests.
    YSmartPtr<RFBAppleFileTransferManager> fileTransferManager() const;

    void rfbClientDidResizeFramebuffer(RFBClient*, int64_t logicalWidth, int64_t logicalHeight, int64_t physicalWidth,
                                       int64_t physicalHeight) override;
    void rfbClientDidReceiveDisplayInfo(RFBClient*, int64_t logicalWidth, int64_t logicalHeight, YArray* displays,
                                        bool secondForm, int64_t physicalWidth, int64_t physicalHeight,
                                        uint32_t displayId) override;
    void rfbClientDidReceiveLocalUserClosedConnection(RFBClient*) override;
    void rfbClientDidChangeDisplaySleep(RFBClient*, bool sleeping) override;
    void rfbClientDidReceiveUserInfo(RFBClient*, YString* name, YBitmapGeneric* image) override;
    void rfbClientDidReceiveDragEvent(RFBClient*, uint32_t pasteboardSessionId, YData* scrap) override;
    void rfbClientDidReceiveLockState(RFBClient*, bool locked) override;
    void rfbClientDidReceiveFileRequest(RFBClient*, YObject* request) override;
    void rfbClientDidReceiveFileTransferMessage(RFBClient*, int32_t sessionId, int32_t command, YData* payload) override;

private:
    // Handshake steps.
    YResult selectAppleSession(Lock& lock, RFBClient* client, YString* consoleUser, bool virtualNotAllowed);
    YResult appleHandshakeSteps(Lock& lock, RFBClient* client);
    void makeFileTransferManager(RFBClient* client);
    // Reads server messages until one brought display information (an Apple server that is not
    // an old one, after SetEncodings).
    YResult awaitDisplayInfo(Lock& lock, RFBClient* client);
    // Geometry, shared by the resize and the display information.
    YResult applyGeometry(int64_t logicalWidth, int64_t logicalHeight, int64_t physicalWidth, int64_t physicalHeight);
    YResult resizeFramebuffer(int64_t width, int64_t height);
    bool applyScale(int64_t physicalWidth, int64_t logicalWidth);
    void checkDisplayId(YArray* displays, uint32_t displayId);
    YResult selectDisplay(int32_t displayId);
    void applyTallFramebufferRule();
    bool supportsServerScaling() const;
    // The loop's step for a scheduled scale, and the scale change itself.
    YResult applyPendingScale(Lock& lock);
    YResult applyServerScale(Lock& lock, double scale);
    YResult turnContinuousUpdates(Lock& lock, bool on, YIntRect rect);
    // (0, 0) and the shown desktop's size.
    YIntRect wholeFramebuffer() const;
    YResult sendLockState(bool locked);
    YResult dragAllowed() const;
    // The session-choice wait and the reconnect reset of the Apple state.
    void resetAppleState();
    template <class... Args, class... Values>
    void fireApple(YCallback<HVRemoteConnection*, Args...>& list, Values... values);

    RFBConnectionAppleState apple_;
};
