/*
 * Takes a session from start() to its running state. start() runs threadMain on a new thread,
 * which connects or opens a recording and passes a failure on to the main thread. After a live
 * connect the client's callbacks carry the session on: checkChannelsReady notes that the channels
 * are up, preAuthNotify stops to wait for the user interface, and continueWithInit releases it,
 * first towards the video and later into the playing state. The state, link, displays and
 * lifecycle are shared between threads under the session mutex, which connectTransport lets go
 * during the blocking connect.
 */
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"

#include "Engine/HVP/Client/Clipboard/HVPClipboardClient.h"
#include "Engine/HVP/Client/HVPClient.h"
#include "Engine/HVP/Client/HVPInputClient.h"
#include "Engine/HVP/Client/SoundClient/HVPSoundClient.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "Engine/HVP/HVPRecording.h"
#include "Engine/HVP/HVPTransportSrc.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPCursors.h"
#include "Engine/HVP/Session/HVRemoteDisplay.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/ServerList/HVPSettings.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"
#include "RizuDuvadudova/YTimer.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Image/YImageDecoder.h"
#include "ZoduDideruz/ProxyClients/YSocketConnector.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr const char* kHVPSessionTag = "HVRemoteConnHVP";

} // namespace

const YClassName HVRemoteConnectionHVP::kClassName = "HVRemoteConnectionHVP";

void HVRemoteConnectionHVP::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVRemoteConnection::kClassName,
                                                           &HVRemoteConnectionHVP::create, 1);
}

YObject* HVRemoteConnectionHVP::create()
{
    return new HVRemoteConnectionHVP();
}

// Static because the member initializer of lifecycle_ calls it, before the constructor's body has
// run.
HVSessionLifecycle::Rule HVRemoteConnectionHVP::lifecycleRule()
{
    HVSessionLifecycle::Rule rule;
    rule.delayRule = HVSessionLifecycle::DelayRule::Linear;
    rule.firstDelay = kReconnectStep;
    rule.maximumAttempts = kMaximumReconnects;
    rule.needsFirstFrame = true;
    rule.waitPlace = HVSessionLifecycle::WaitPlace::MainLoopTimer;
    rule.pauseMode = HVSessionLifecycle::PauseMode::HoldsFailure;
    return rule;
}

HVRemoteConnectionHVP::HVRemoteConnectionHVP()
    : displays_(trueColorPixelFormat())
{
    resetSessionState();
}

HVRemoteConnectionHVP::~HVRemoteConnectionHVP()
{
    // In a destructor this virtual call runs this class's cancel, not an override in a subclass.
    // threadMain cannot be running here, since its thread holds a reference to the connection.
    cancel();
    YLog(kHVPSessionTag, this, kYLogLevelDebug, "~HVRemoteConnectionHVP");
}

// Each interface is a separate base at its own address within the object, so each branch must
// convert to exactly the type asked for before the pointer becomes a void pointer. A new interface
// needs its own line here.
void* HVRemoteConnectionHVP::cast(YClassName name) const
{
    auto* self = const_cast<HVRemoteConnectionHVP*>(this);
    if (name == kClassName) return self->YObject::self();
    if (void* base = HVRemoteConnection::cast(name)) return base;
    if (name == MHVRemoteConnectionHVP::kClassName) return static_cast<MHVRemoteConnectionHVP*>(self);
    if (name == MHVClipboardOperations::kClassName) return static_cast<MHVClipboardOperations*>(self);
    if (name == MHVViewResize::kClassName) return static_cast<MHVViewResize*>(self);
    if (name == MHVDesktopSize::kClassName) return static_cast<MHVDesktopSize*>(self);
    if (name == MHVScreenLocking::kClassName) return static_cast<MHVScreenLocking*>(self);
    if (name == MHVPrinting::kClassName) return static_cast<MHVPrinting*>(self);
    // This one is a member, not a base, because its pause is that of the recording and would clash
    // with the session's pause. Its object() leads back to the connection.
    if (name == MHVPlaybackControl::kClassName) return static_cast<MHVPlaybackControl*>(self->playbackControl());
    if (name == MHVRecordingControl::kClassName) return static_cast<MHVRecordingControl*>(self);
    return nullptr;
}

// Logs and stores the number, no more: it fires no callback and does not check that the step is
// allowed, so callers test the present state themselves.
void HVRemoteConnectionHVP::setState(int32_t state)
{
    YLog(kHVPSessionTag, this, kYLogLevelDebug, "state change %d -> %d", state_, state);
    state_ = state;
}

// Also run by the constructor, where the log shows 0 -> 1. It leaves authNotified_ alone;
// preAuthNotify depends on that flag to tell a later pass from the first.
void HVRemoteConnectionHVP::resetSessionState()
{
    setState(kHVPStateIdle);
    resetDisplays();
    resetClipboard();
    link_.forgetFeatures();
    lifecycle_.resetErrorReport();
    resetInput();
}

bool HVRemoteConnectionHVP::acceptsSettings(const YObject* settings) const
{
    return YCastPtr<HVPSettings>(settings) != nullptr;
}

bool HVRemoteConnectionHVP::isCancelled() const
{
    // Code that already holds this mutex, such as start, threadMain and connectTransport, asks
    // lifecycle_ directly instead of calling this method.
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return lifecycle_.isCancelled();
}

YResult HVRemoteConnectionHVP::start()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return kYResultCancelled;
    // Settings of another kind give null here and fail the start. Until this line has run hvp() is
    // null, which is why soundWanted checks it.
    hvpSettings_ = YCast<HVPSettings>(static_cast<YObject*>(settings()));
    if (!hvpSettings_) return kYResultFail;
    // The thread keeps this connection alive until its body ends.
    return HVSessionLifecycle::startThread(YMakeSelector(this, &HVRemoteConnectionHVP::threadMain).get(), "HVP",
                                           [this](YThread* thread) {
                                               setSessionThread(thread);
                                               YLog(kHVPSessionTag, this, kYLogLevelDebug, "thread %p created",
                                                    static_cast<void*>(thread));
                                           });
}

void HVRemoteConnectionHVP::threadMain()
{
    // start() holds this mutex until it returns, so the session's work cannot begin before start()
    // has finished its own.
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // A cancel may have come between the start of the thread and this point.
    if (lifecycle_.isCancelled()) return;
    const YResult result = runSession();
    // The failure is handled on the main thread, where every other event of the session runs.
    if (result < 0 && result != kYResultCancelled)
        YPerformOnMainThread(YMakeSelector(this, &HVRemoteConnectionHVP::handleErrorOrDefer, result).get(), false);
    YLog(kHVPSessionTag, this, kYLogLevelDebug, "thread %p finished", static_cast<void*>(YThread::currentThread().get()));
}

YResult HVRemoteConnectionHVP::runSession()
{
    return isPlayback() ? runPlayback() : runLive();
}

// Success means only that the transport stands and the client was told to connect. Later failures,
// such as a refused login, arrive through the callbacks set in bindClient.
YResult HVRemoteConnectionHVP::runLive()
{
    YSmartPtr<HVPClient> client;
    YResult result = connectTransport(&client);
    if (result < 0) {
        YLog(kHVPSessionTag, this, kYLogLevelWarn, "hvpclient connect fail %d", result);
        return result;
    }
    link_.setClient(client.get());
    // Bound before connectAsync, so that no event of the login is fired without a listener.
    bindClient(client.get());
    // Feature 0 is sound. The list is empty when the settings turn sound off or the session is a
    // thumbnail.
    client->setFeatures(soundWanted() ? std::vector<int64_t>{0} : std::vector<int64_t>{});
    YSmartPtr<YString> configURL = hvp()->stringForKey(YStr("hvp.configURL").get());
    client->connectAsync(isFileTransferOnly() ? kSessionKindFiles : kSessionKindFull, configURL.get());
    return result;
}

// A refused, unreachable or silent address: no agent answered there, which usually means it is
// not running (or a firewall stands in the way).
bool HVRemoteConnectionHVP::nothingAnswered(YResult result)
{
    return result == kYResultSocketConnectionRefused || result == kYResultSocketHostUnreachable ||
           result == kYResultSocketHostDown || result == kYResultNetworkUnreachable || result == kYResultTimeout;
}

// "'Agent D' did not answer on 127.0.0.1:34001": the computer by its name (its address when it
// has none) and the address and port that were tried.
YSmartPtr<YString> HVRemoteConnectionHVP::unansweredText(const YHostEndpoint* endpoint) const
{
    // With null the caller's errorDetail_.set stores no text, just as after the clearing at the
    // top of connectTransport.
    if (!endpoint || !endpoint->host()) return nullptr;
    YSmartPtr<YString> name = settings()->name();
    if (!name || name->length() == 0) name = endpoint->host();
    return YString::stringWithFormat("'%s' did not answer on %s:%lld", YUTF8OrEmpty(name.get()),
                                     YUTF8OrEmpty(endpoint->host().get()), static_cast<long long>(endpoint->port()));
}

// Must be called with the session mutex held, and returns with it held. On success *client is set,
// with its streams in place, but has no callbacks yet.
YResult HVRemoteConnectionHVP::connectTransport(YSmartPtr<HVPClient>* client)
{
    YSmartPtr<HVRemoteConnector> connector(this->connector());
    if (!connector) return kYResultFail;
    // A text left from an earlier attempt would speak for a failure it did not see.
    errorDetail_.set(nullptr);
    YSmartPtr<YString> kind = settings()->agentKind();
    // An entry with no kind, or with any other kind, takes the direct road.
    const bool cloud = kind && YUTF8OrEmpty(kind.get()) == std::string("agent.useCloud");
    YResult result;
    {
        // The blocking connect runs without the session mutex, so that cancel gets through.
        YMutexInline& mutex = sessionMutex();
        // The lock_guard in threadMain still counts on owning this mutex, so every way out of this
        // block must lock it again. Other threads can change the session meanwhile; the connector
        // itself stays alive through the local reference.
        mutex.unlock();
        result = cloud ? connector->connectViaCloud() : connector->connectDirect();
        mutex.lock();
    }
    // Asked before the result is looked at: a connect broken off by cancel usually fails too, and
    // threadMain reports every failure except kYResultCancelled.
    if (lifecycle_.isCancelled()) return kYResultCancelled;
    if (result < 0) {
        YLog(kHVPSessionTag, this, kYLogLevelWarn,
             cloud ? "connector failed to connectHVP with %d result" : "connector failed to connect with %d result", result);
        // Only the direct road tries an address that the text could name, so a cloud failure goes
        // without one.
        if (!cloud && nothingAnswered(result)) errorDetail_.set(unansweredText(connector->endpoint().get()).get());
        return result;
    }
    if (cloud) {
        // The cloud road leaves its logged-in client behind; without one there is nothing to drive.
        *client = YCast<HVPClient>(connector->cloudTunnelClient().get());
        if (!*client) return kYResultFail;
        YSmartPtr<YSocketInputStream> hubStream = YSocketInputStream::fromStreamChain((*client)->inputStream().get());
        link_.setNetworkEndpoint(hubStream.get());
        // The hub's TCP streams carry the same small writes as the agent's socket below.
        if (YSmartPtr<YSocket> hubSocket = hubStream ? hubStream->socket() : nullptr) hubSocket->setNoDelay();
        return result;
    }
    YSmartPtr<YSocket> socket = connector->socketConnector() ? connector->socketConnector()->socket() : nullptr;
    if (!socket) return kYResultFail;
    link_.setNetworkEndpoint(socket.get());
    // Frame acknowledgements, which the agent paces its frames by, and input events are small
    // writes: with Nagle's algorithm each would wait for the agent's delayed TCP acknowledgement
    // of the one before. A socket that has no such option changes nothing.
    socket->setNoDelay();
    *client = YCast<HVPClient>(YClassFactory::sharedFactory()->createInstance(true, HVPClient::kClassName).get());
    if (!*client) return kYResultFail;
    (*client)->setStreams(YSocketInputStream::streamWithSocket(socket.get()).get(),
                          YSocketOutputStream::streamWithSocket(socket.get()).get(), nullptr);
    return result;
}

void HVRemoteConnectionHVP::bindClient(HVPClient* client)
{
    client->authTypesCallback.add(this, &HVRemoteConnectionHVP::onAuthTypes);
    client->authErrorCallback.add(this, &HVRemoteConnectionHVP::onAuthFailed);
    client->sessionsCallback.add(this, &HVRemoteConnectionHVP::onSessionList);
    client->readyCallback.add(this, &HVRemoteConnectionHVP::onClientStarted);
    client->errorCallback.add(this, &HVRemoteConnectionHVP::onClientError);
}

bool HVRemoteConnectionHVP::isFileTransferOnly() const
{
    return (flags() & kHVInitFlagFileTransferOnly) != 0;
}

// A thumbnail session gets no sound, whatever the settings say.
bool HVRemoteConnectionHVP::soundWanted() const
{
    return hvp() && hvp()->boolForKey(YStr("hvp.enableSound").get()) && !(flags() & kHVInitFlagThumbnail);
}

void HVRemoteConnectionHVP::pause()
{
    YLog(kHVPSessionTag, this, kYLogLevelDebug, "pausing...");
    // Nothing is closed here. Under the HoldsFailure rule a failure that comes during the pause is
    // kept for resume.
    lifecycle_.requestPause();
}

YResult HVRemoteConnectionHVP::resume()
{
    YLog(kHVPSessionTag, this, kYLogLevelDebug, "resuming...");
    bool hasPending = false;
    YResult pending = 0;
    lifecycle_.resume(&hasPending, &pending);
    // pending has a meaning only when hasPending was set; its initial 0 is not a result.
    if (!hasPending) return 0;
    YLog(kHVPSessionTag, this, kYLogLevelDebug, "has pending error, handling");
    // Calls handleError and not handleErrorOrDefer, since the held failure is now due. resume
    // still returns 0: the failure is dealt with there, not passed to the caller.
    handleError(pending);
    return 0;
}

YSmartPtr<RFBServerSettings> HVRemoteConnectionHVP::settingsCopy() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return settings() ? RFBServerSettings::copyOf(settings()) : nullptr;
}

bool HVRemoteConnectionHVP::remoteFeatureFlag() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return link_.offersSound();
}

void HVRemoteConnectionHVP::checkChannelsReady()
{
    // Passes at most once per client start: the step to channels ready below makes later calls
    // return here, so the order in which the layout, input and clipboard become ready does not
    // matter.
    if (state_ != kHVPStateClientStarted || !displays_.isLayoutSeenAtStart()) return;
    // A playback does not wait for input and clipboard channels.
    if (!isPlayback() && !(isInputChannelReady() && isClipboardChannelReady())) return;
    setState(kHVPStateChannelsReady);
    onChannelsReady();
}

void HVRemoteConnectionHVP::preAuthNotify()
{
    YLog(kHVPSessionTag, this, kYLogLevelDebug, "preAuthNotify");
    // The user interface has already been told once, so a later pass, as after a reconnect, skips
    // state 7 and goes straight to 8 and the video.
    if (authNotified_) {
        setState(kHVPStateWaitFirstFrame);
        startVideo();
        return;
    }
    authNotified_ = true;
    // Set before the callback fires, so that a handler calling continueWithInit at once finds the
    // state it needs; in the state before, that call would do nothing.
    setState(kHVPStateWaitAuth);
    fire(onAuthResult, 0);
}

// Called twice on the way to a running session: in state 7 it starts the video and moves to 8, and
// in state 9, after the first frame, it moves to 12. In any other state it does nothing, so an
// extra call is harmless.
void HVRemoteConnectionHVP::continueWithInit()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (state_ == kHVPStateValidate) {
        YLog(kHVPSessionTag, this, kYLogLevelDebug, "continueWithInit in validate");
        if (isFileTransferOnly())
            YLog(kHVPSessionTag, this, kYLogLevelDebug, "FT is now ready");
        else if (displays_.main()->videoClient)
            displays_.main()->videoClient->resume();
        // Reached with or without a video client, since a session that only transfers files has no
        // video to resume.
        setState(kHVPStatePlaying);
    } else if (state_ == kHVPStateWaitAuth) {
        YLog(kHVPSessionTag, this, kYLogLevelDebug, "continueWithInit in waitauth");
        setState(kHVPStateWaitFirstFrame);
        startVideo();
    }
}

void HVRemoteConnectionHVP::setDefaultCursor(bool macOS)
{
    YSmartPtr<YBitmapGeneric> image = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    // If the picture cannot be decoded the present cursor stays.
    if (YImageDecoder::decodeImage(HVRemoteConnectionHVPCursors::arrowPNG(macOS).get(), image.get()) < 0) return;
    // The point belongs to the picture, (3, 5) for the macOS arrow and (3, 6) for the other, so it
    // must change together with the image.
    setCursor(image.get(), YIntPoint{3, macOS ? 5 : 6}, 2.0);
}

int32_t HVRemoteConnectionHVP::state() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return state_;
}

int64_t HVRemoteConnectionHVP::reconnectCount() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return lifecycle_.attempts();
}

bool HVRemoteConnectionHVP::isReconnecting() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return lifecycle_.isReconnecting();
}

// The reference is taken under the mutex and keeps the display alive for the caller, even if the
// session drops it right after.
YSmartPtr<HVRemoteDisplay> HVRemoteConnectionHVP::mainDisplay() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return displays_.mainReference();
}

YSmartPtr<YArray> HVRemoteConnectionHVP::otherDisplays() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return displays_.othersCopy();
}

YSmartPtr<HVPClient> HVRemoteConnectionHVP::client() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return link_.clientReference();
}

YSmartPtr<HVPTransportSrc> HVRemoteConnectionHVP::transportSource() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return link_.sourceReference();
}
