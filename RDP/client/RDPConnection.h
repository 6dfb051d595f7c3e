#pragma once
// The RDP session: one thread ("RDPConnection") runs the RDP stack from the entry's settings to
// the end of the session. It connects through the session's connector, asks the user interface
// what only the user can answer (credentials, an unknown certificate, the desktop size), shows
// the software GDI's screen as the framebuffer, and reconnects automatically after a drop once
// the server has given an auto-reconnect cookie.
//
// Each concern keeps its state in a part of its own, guarded by the session mutex: the stack's
// objects of an attempt (RDPConnectionAttempt), the questions to the user interface
// (RDPConnectionQuestions: each has a pending mark of its own, set before its event fires and
// cleared only by its answer, and is waited in a loop, so neither a spurious wake nor another
// question's answer ends it; only acceptCertificate accepts a certificate), the input queue, the
// clipboard exchange, the desktop size, the RemoteApp state and the reconnect cookie. The session
// itself holds the lifecycle, the run state and the screen (RDPConnectionScreen.cpp).
//
// Lock order: the session mutex, then the framebuffer layer's lock, then the video layer's. The
// session thread holds the session mutex except while the stack connects or reads the transport,
// while the channels flush and in every wait; the stack's callbacks take it themselves.

#include "RDP/cache/MRDPPointerCallbacks.h"
#include "Engine/RemoteConnection/MHVDesktopSize.h"
#include "Engine/RemoteConnection/HVServerSilence.h"
#include "Engine/RemoteConnection/HVSessionLifecycle.h"
#include "Engine/RemoteConnection/MHVRemoteConnectionPaints.h"
#include "Engine/RemoteConnection/MHVRemoteConnectionRDP.h"
#include "RDP/core/MRDPOps.h"
#include "RDP/update/RdpSettings.h"

#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/MHVClipboardOperations.h"
#include "RDP/encoding/HrdpEvent.h"
#include "Engine/RemoteConnection/MHVViewResize.h"
#include "Engine/RemoteConnection/Windows/MHVWindowOperations.h"
#include "RDP/client/RDPConnectionAttempt.h"
#include "RDP/client/RDPConnectionClipboardExchange.h"
#include "RDP/client/RDPConnectionDesktopSize.h"
#include "RDP/client/RDPConnectionInputQueue.h"
#include "RDP/client/RDPConnectionQuestions.h"
#include "RDP/client/RDPConnectionReconnectCookie.h"
#include "RDP/client/RDPConnectionRemoteApp.h"
#include "RDP/client/RDPRailWindows.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YResult.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class HVGLFrameBufferLayer;
class HVGLVideoLayer;
class RDPChanMan;
class RDPClipboard;
class RDPWindowList;
class RDPEvent;
class RDPDispPlugin;
class RDPGFXClientContext;
class RDPGFXPlugin;
class RDPSettings;
struct rdpCore;
class RDPSVCPlugin;
class RFBFramebuffer;
class YBitmapRDPGDI;
class YData;
class YSystemDirectories;
class rdpGdi;
class rdpInstance;
class rdpCacheSet;

class RDPConnection : public HVRemoteConnection,
                      public MRDPOps,
                      public MRDPPointerCallbacks,
                      public MHVRemoteConnectionRDP,
                      public MHVRemoteConnectionPaints,
                      public MHVDesktopSize,
                      public MHVClipboardOperations,
                      public MHVViewResize,
                      public MHVWindowOperations {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    enum RunState : int32_t { kPrepared = 0, kRunning = 1, kPauseRequested = 2, kPaused = 3, kCancelled = 7 };
    static constexpr double kConnectTimeout = 30.0;
    static constexpr double kLoopWait = 0.01;
    // The longest the next frame waits for the view to take the last one.
    static constexpr double kFrameShowWait = 1.0 / 60;
    // The automatic reconnects: the first attempt of a series at once, then waits from 2 s that
    // double up to 16 s (1 s first after a series that came up again), at most 20 attempts,
    // waited out on the session thread, whose loop also stops while paused.
    static constexpr double kFirstReconnectWait = 2.0;
    static constexpr double kRestartReconnectWait = 1.0;
    static constexpr double kMaximumReconnectWait = 16.0;
    static constexpr int64_t kMaximumReconnectAttempts = 20;
    static HVSessionLifecycle::Rule lifecycleRule();
    // The codes every protocol's session shares come from the one list (YResult.h).
    static constexpr YResult kResultConnectionError = kYResultRFBClientConnectionError;
    static constexpr YResult kResultAuthFailed = kYResultRFBClientAuthFailed;
    static constexpr YResult kResultTlsError = MHVRemoteConnectionRDP::kResultTlsError;
    static constexpr YResult kResultReconnecting = kYResultRFBClientReconnecting;
    static constexpr YResult kResultNotReady = kYResultNotReady;

    // What the session thread hands to the stack's input module, seen just before each call:
    // the kind ("key", "unicode", "pointer", "extended pointer"), the flags and the code or the
    // position (y 0 for keys).
    using InputObserver = RDPConnectionInputQueue::Observer;

    static void registerClass();
    static YObject* create();
    // The device redirection plugin the entry's folder mode and printers flag ask for, or null.
    static YSmartPtr<RDPSVCPlugin> deviceRedirectionPlugin(RDPSettings* entry, const YSystemDirectories* directories);
    // The graphics pipeline plugin with its switches: no H.264 for init flag 0x10000 or the
    // entry's "rdp.disableEGFXH264".
    static YSmartPtr<RDPGFXPlugin> graphicsPipelinePlugin(RDPSettings* entry, uint32_t initFlags);

    RDPConnection();
    ~RDPConnection() override;
    void* cast(YClassName name) const override;

    // HVRemoteConnection.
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
    YResult sendString(const YString* text) override;
    YResult sendKeyWithCharacters(uint32_t keysym, const YString* characters, bool down,
                                  bool charactersSent) override;
    YSmartPtr<YString> errorMessage() const override;
    // "host:port" of the RD gateway when the last attempt could not reach it; null otherwise.
    YSmartPtr<YString> unreachedGateway() const;
    bool isObserveOnly() const override { return false; }
    bool isInputEncrypted() const override;
    void removeAllCallbacks() override;
    // None until the session runs; then the transport, the encryption and the socket's counters.
    YSmartPtr<YDictionary> connectionInfo() const override;
    // The server announced horizontal wheel input.
    bool supportsHorizontalScroll() const;

    // MHVClipboardOperations. Clipboards of another kind are copied into an RDP one.
    YSmartPtr<HVClipboard> newClipboard() override;
    YResult sendClipboardPromises(HVClipboard* clipboard) override;
    YResult sendClipboardData(HVClipboard* clipboard) override;
    YResult requestClipboardData(HVClipboard* wanted) override;

    // MRDPOps (session thread, entered with the session mutex free).
    int32_t prepareSession(YObject* parameters, double timeoutSeconds) override;
    int32_t sessionReady() override;
    bool askCredentials(YSmartPtr<YString>* username, YSmartPtr<YString>* password,
                        YSmartPtr<YString>* domain) override;
    bool acceptServerCertificate(YObject* endpoint, YObject* certificate, int32_t gateway) override;
    int32_t deliverChannelData(uint16_t channelId, const uint8_t* data, uint64_t length, uint32_t flags,
                               uint64_t totalLength) override;

    // MRDPPointerCallbacks.
    void pointerSet(const rdpPointerShape* shape) override;
    void pointerSetNull() override;
    void pointerSetDefault() override;

    // MHVRemoteConnectionRDP.
    void acceptCertificate() override;
    void setCredentials(const YString* username, const YString* password, const YString* domain,
                        bool save) override;
    void setGatewayCredentials(const YString* username, const YString* password, const YString* domain) override;
    void setPerformanceProfile(const YString* profile) override;

    // MHVDesktopSize.
    void setDesktopSize(int32_t width, int32_t height, double scale, double retinaScale) override;
    void setWorkArea(YIntRect rect) override;

    // MHVWindowOperations (RDPConnectionRail.cpp): no local window per remote window.
    bool supportsMultipleWindows() const override;
    void sendStateCommand(HVWindow* window) override;
    void activateWindow(HVWindow* window, bool enabled) override;
    void clickNotifyIcon(HVNotifyIcon* icon, int32_t button) override;
    void actualizeWindowPosition(HVWindow* window) override;
    // A RemoteApp event of that type with a copy of the record, to the channel of the attempt.
    void sendRailOrder(uint16_t eventType, const void* record);
    // The session's result for a failed RemoteApp launch result.
    static YResult railExecResultCode(uint16_t execResult);
    // For tests: one RemoteApp channel event as the session loop hands it over (the event stays
    // the caller's), and the result a failed launch left (0 without one).
    void processRailEventForTests(RDP_EVENT* event);
    YResult railFailure() const;
    // The window records, made on first use.
    YSmartPtr<RDPRailWindows> railWindows();

    // MHVViewResize: the remote desktop follows the view once display control is ready.
    bool isProvidingResizeHint() const override;
    YIntSize resizeHint(int64_t oldWidth, int64_t oldHeight, int64_t newWidth, int64_t newHeight) const override;
    void setSize(int64_t width, int64_t height) override;
    bool isViewResizeable() const;
    void logProposedSize(int64_t width, int64_t height) const;
    // A new size of the view: with an autofit profile the next pass of the session sends it.
    void setProposedSize(int64_t width, int64_t height);
    // The display control channel has its capabilities (session thread).
    void displayControlReady();

    // The server's auto-reconnect cookie kept across sessions (28 bytes), or none.
    void setReconnectCookie(const YData* cookie);
    YSmartPtr<YData> reconnectCookie() const;


    // The stack's settings record from the entry (the session mutex held).
    void applyEntrySettings(rdpClientSettings* settings);
    void desktopSize(int64_t* width, int64_t* height);
    void desktopScale(uint32_t* desktopScale, uint32_t* deviceScale) const;
    void applyPerformanceProfile(rdpClientSettings* settings) const;

    // For tests and the viewer.
    int32_t runState() const;
    YSmartPtr<RFBFramebuffer> framebuffer() const;
    YSmartPtr<HVGLFrameBufferLayer> frameBufferLayer() const;
    YSmartPtr<HVGLVideoLayer> videoLayer() const;
    YSmartPtr<rdpGdi> gdi() const;
    // The graphics pipeline's plugin and client context of the attempt, or null.
    YSmartPtr<RDPGFXPlugin> graphicsPipeline() const;
    YSmartPtr<RDPGFXClientContext> graphicsPipelineContext() const;
    int64_t reconnectAttempt() const;
    // A resize waits for the session loop to send it.
    bool isResizeRequested() const;
    YSmartPtr<YThread> thread() const;
    double reconnectWait() const;
    // For tests: observes the calls into the stack's input module (session thread).
    void setInputObserver(InputObserver observer);
    // Each rectangle of the screen a paint changed is observed at the paint's end.
    void setPaintObserver(PaintObserver observer) override;
    // For tests: observes each RemoteApp event the session sends (the record before its copy).
    using RailOrderObserver = RDPConnectionRemoteApp::OrderObserver;
    void setRailOrderObserver(RailOrderObserver observer);

private:
    using Lock = std::unique_lock<YMutexInline>;
    using Question = RDPConnectionQuestions::Question;

    RDPSettings* rdpSettings() const;
    bool cancelledLocked() const { return lifecycle_.isCancelled(); }
    // The questions (RDPConnectionOps.cpp): marks the question, fires its event through
    // fireEvent, then waits for its answer; an answer clears its question and wakes the wait.
    YResult askAndWait(Lock& lock, Question question, const std::function<void()>& fireEvent);
    void answer(Question question);
    // A new attempt: no certificate accepted.
    void resetQuestions();
    int32_t runStateLocked() const;
    void setRunState(int32_t state);

    void threadMain();
    // The GDI and the framebuffer's layers (RDPConnectionScreen.cpp): a new attempt forgets the
    // last one's GDI and first frame; cancel takes the layers off the renderer.
    void resetScreen();
    void removeLayers();
    YResult prepareInstance();
    YResult runSession(Lock& lock);
    YResult connectFailure(YResult result);
    YResult sessionLoop(Lock& lock);
    // A pass of the loop that brought nothing: a probe of a server silent for a while, or the
    // connection lost.
    YResult answerSilence(Lock& lock, rdpCore* core);
    void endAttempt(Lock& lock);
    bool shouldReconnect(YResult result) const;
    void saveServerCookie();
    void processChannelEvents(Lock& lock);
    // RemoteApp (RDPConnectionRail.cpp).
    RDPRailWindows::Session railSession();
    // The window side on the new attempt's settings; the attempt starts without a failed launch.
    void attachRail(rdpClientSettings* settings, rdpUpdate* update);
    YSmartPtr<RDPWindowList> railWindowList();
    void releaseRail();
    void processRailEvent(Lock& lock, RDP_EVENT* event);
    void sendClientSysParams(Lock& lock, const RAIL_SYSPARAM_ORDER* request);

    // The event queue (RDPConnectionInput.cpp): refusal while input cannot go, queueing, sending.
    YResult inputRefusal() const;
    void queueEvent(RDPEvent* event);
    // A new attempt: nothing queued, no button down.
    void resetInput();
    YResult queueKey(uint32_t keysym, bool down);
    bool serverTakesUnicode() const;
    bool unicodeKeyboardMode() const;
    YResult processEvents(Lock& lock);
    YResult sendInputEvent(Lock& lock, RDPEvent* event);

    // The clipboard side (RDPConnectionClipboard.cpp).
    YResult queueClipboardSend(HVClipboard* clipboard, const char* logLine);
    YResult processClipboardSend(Lock& lock, RDPClipboard* clipboard);
    YResult processClipboardRequest(Lock& lock, RDPClipboard* clipboard);
    void sendClipboardResponse(Lock& lock);
    // Pushes an event to the clipboard channel with the mutex released; false when refused.
    bool pushClipboardEvent(Lock& lock, RDP_EVENT* event);
    void processClipboardEvent(Lock& lock, RDP_EVENT* event);
    void clipboardMonitorReady(Lock& lock);
    // A new attempt: a clipboard the new server has not seen.
    void resetClipboard();
    template <class... Args, class... Values>
    void fireClipboard(YCallback<MHVClipboardOperations*, Args...>& list, Values... values);

    void setUpScreen();
    void beginPaint();
    void endPaint();
    void desktopResized();
    void fillOrderSupport(rdpClientSettings* settings) const;
    void desktopSizeLocked(Lock& lock, int64_t* width, int64_t* height);
    // The attempt's display control went with it.
    void endDisplayControl();
    // The live settings changed the size or scale: the session loop sends the new size.
    void requestDesktopResize();
    void applyEntrySettingsLocked(Lock& lock, rdpClientSettings* settings);
    // The RD gateway of the session into the stack's settings, with its credentials question.
    void applyGatewaySettingsLocked(Lock& lock, rdpClientSettings* settings);
    // Input modes and clipboard of the live settings, and a resize only for a new size or scale.
    void applyLiveSettingsLocked(const RFBServerSettings* live);
    void copyCredentials(rdpClientSettings* settings) const;
    // The channel plugins of an attempt, registered before the stack connects.
    void loadChannelPlugins(rdpClientSettings* settings);
    bool hasAutofitProfile() const;
    void loadDynamicChannels(rdpClientSettings* settings);
    // The sound side of an attempt (RDPConnectionSound.cpp): the audio output plugin the entry
    // asks for, the audio session for what plays and records, and the audio output that device
    // redirection needs beside it.
    void loadSoundPlugin(rdpClientSettings* settings);
    void setUpAudioSession(const rdpClientSettings* settings) const;
    void loadSoundCompanion(rdpClientSettings* settings);

public:
    // What a value of "rdp.redirectSound" sets in the stack's settings (remote console audio and
    // playback; capture starts off), and the quality mode of the audio output plugin it registers,
    // or -1 for none.
    static int32_t applySoundRule(const YString* value, rdpClientSettings* settings);
    // The audio session mode for playback and capture: 4 both, 2 playback, 3 capture, 0 neither.
    static int32_t audioSessionMode(bool playback, bool capture);

private:
    void sendRequestedResize(Lock& lock);

    HVSessionLifecycle lifecycle_{lifecycleRule()};
    // How long the running connection's server has sent nothing.
    HVServerSilence silence_;
    RDPConnectionAttempt attempt_;
    RDPConnectionQuestions questions_;
    RDPConnectionInputQueue input_;
    RDPConnectionClipboardExchange clipboardExchange_;
    RDPConnectionDesktopSize desktopSize_;
    RDPConnectionRemoteApp remoteApp_;
    RDPConnectionReconnectCookie cookie_;
    YSmartPtr<YString> performanceProfile_;
    YSmartPtr<YString> errorText_;
    YSmartPtr<YString> unreachedGateway_;
    int32_t runState_ = kPrepared;

    // The screen: the software GDI (it outlives its attempt), the framebuffer showing its pixels
    // with its layers, the bitmap that reads the GDI's surface and the test's paint observer.
    YSmartPtr<rdpGdi> gdi_;
    YSmartPtr<RFBFramebuffer> framebuffer_;
    YSmartPtr<HVGLFrameBufferLayer> layer_;
    YSmartPtr<HVGLVideoLayer> videoLayer_;
    YSmartPtr<YBitmapRDPGDI> gdiBitmap_;
    bool layerAdded_ = false;
    bool firstFrameDone_ = false;
    // The last frame went to a view that has not taken it yet (any thread).
    std::atomic<bool> frameBeingShown_{false};
    PaintObserver paintObserver_;
};
