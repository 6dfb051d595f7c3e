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
#include "Engine/RFB/Session/MHVRemoteConnectionRFB.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YOutputStream.h"

#include <cstdint>
#include <mutex>

class HVGLFrameBufferLayer;
class RFBClient;
class RFBFramebuffer;
class RFBNetworkDest;
class RFBSettings;
class YMutableArray;

class RFBConnection : public HVRemoteConnection, public MHVRemoteConnectionRFB, public MRFBClientDelegate {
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
    static constexpr YResult kResultConnectionError = -1502;
    static constexpr YResult kResultAuthAuthFailed = -2050;
    static constexpr YResult kResultAuthChoiceAbandoned = -2052;
    static constexpr YResult kResultNeedsUserDuringReconnect = -2070;
    // Loop timing: one wait for server data, and the age after which a request is made anew.
    static constexpr double kServerDataWait = 0.01;
    static constexpr double kRequestRepeat = 0.2;
    static constexpr double kMaximumReconnectDelay = 16.0;
    // A series stops once its count passes this.
    static constexpr int64_t kMaximumReconnectCount = 19;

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
    void rfbClientDidMoveCursor(RFBClient*, int64_t x, int64_t y) override;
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

private:
    using Lock = std::unique_lock<YMutexInline>;
    // One wait for the user interface: armed before its event fires, answered by its operation.
    struct UserWait {
        bool armed = false;
        bool answered = false;
    };

    void sessionBody();
    YResult connect(Lock& lock);
    YResult handshake(Lock& lock, YInputStream* input, YOutputStream* output);
    YResult versionAndSecurity(Lock& lock, RFBClient* client);
    YResult chooseSecurity(Lock& lock, YMutableArray* offered, int32_t* chosen);
    bool needsToAsk(const YArray* offered) const;
    YResult authenticate(Lock& lock, RFBClient* client, int32_t type);
    YResult startDrawing(Lock& lock, RFBClient* client);
    YResult messageLoop(Lock& lock);
    YResult runningPass(Lock& lock, RFBClient* client);
    YResult pausedPass(Lock& lock);
    // Waits until the wait is answered or the session cancelled: 0, or -3.
    YResult waitForUser(Lock& lock, UserWait& wait);
    // Releases the mutex around a call into the reader or the network; -3 when cancelled meanwhile.
    template <class Call> YResult unlocked(Lock& lock, Call&& call);
    RFBSettings* rfbSettings() const;
    bool cancelledLocked() const { return state_ == kStateCancelling || state_ == kStateCancelled; }
    void resetForConnect();
    // The session body's retries of a dropped session: the result that ends the session.
    YResult retryDropped(Lock& lock, YResult result);
    // Waits the delay on the monotonic clock (a test's clock included); -3 when cancelled.
    YResult waitReconnectDelay(Lock& lock, double seconds);

    // Statistics: the text for what encrypts the running connection (session mutex held).
    const char* encryptionText() const;

    int32_t state_ = kStateCreated;
    YConditionInline continueCondition_;
    YConditionInline pauseCondition_;
    UserWait credentialsWait_;
    UserWait authContinueWait_;
    UserWait frameContinueWait_;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
    YSmartPtr<YOutputStream> bufferedOutput_;
    YSmartPtr<RFBFramebuffer> framebuffer_;
    YSmartPtr<HVGLFrameBufferLayer> layer_;
    bool layerAdded_ = false;
    YSmartPtr<RFBClient> client_;
    YSmartPtr<RFBNetworkDest> dest_;
    YSmartPtr<YObject> clientSettings_;
    bool skipHandshake_ = false;
    bool hadBeenUp_ = false;
    bool firstFrame_ = false;
    bool awaitingReply_ = false;
    bool fullUpdateNeeded_ = false;
    double lastRequestTime_ = 0;
    int32_t chosenSecurityType_ = -1;
    bool veNCrypt_ = false;
    bool reconnecting_ = false;
    bool reconnectFinished_ = false;
    bool waitingToReconnect_ = false;
    int64_t reconnectCount_ = 0;
    double reconnectDelay_ = 2.0;
};
