// The session thread: its start, connect, the handshake with the security choice, the message
// loop, and its waits for the user interface with the answers that end them.
// The thread holds the session mutex exactly once (so that a condition wait releases it) and lets
// go of it around every call into the reader, the network and the connector.

#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/Connectors/MHVCloudTunnelClient.h"
#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/RFB/RFBAppleFileTransferManager.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RFB/Session/RFBSessionClientSettings.h"
#include "Engine/RemoteConnection/HVConnInfoGS.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/Sockets/YDestStreamingBuffer.h"

#include <algorithm>
#include <vector>

namespace {
constexpr const char* kRFBConnectionSessionTag = "RFBConnection";
constexpr int64_t kOutputBufferSize = 0x8000;
constexpr int64_t kDefaultVNCPort = 5900;

double now()
{
    return static_cast<double>(YMonotonicMicroseconds()) / 1e6;
}

} // namespace

YResult RFBConnection::waitForUser(Lock& lock, Wait wait)
{
    lifecycle_.waitForAnswer(*lock.mutex(), [&] { return waits_.isAnswered(wait); });
    waits_.clear(wait);
    return cancelledLocked() ? kYResultCancelled : kYResultOK;
}

YResult RFBConnection::askUser(Lock& lock, Wait wait, const std::function<void()>& ask)
{
    // Armed before the question goes out: an answer that comes at once is not lost.
    waits_.arm(wait);
    ask();
    return waitForUser(lock, wait);
}

void RFBConnection::answerUser(Wait wait, const std::function<void()>& take)
{
    if (take) {
        if (!waits_.isArmed(wait)) return;
        take();
    }
    waits_.answer(wait);
    lifecycle_.answered();
}

void RFBConnection::continueWithInit()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Only the wait that is armed now takes the answer; an answer with none armed is dropped.
    waits_.answerContinue();
    lifecycle_.answered();
}

YResult RFBConnection::start()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (sessionThread() || !rfbSettings()) return kYResultFail;
    setState(kStateCreated);
    skipHandshake_ = (flags() & 0x10) != 0;
    return HVSessionLifecycle::startThread(YMakeSelector(this, &RFBConnection::sessionBody).get(),
                                           "RFBConnection",
                                           [this](YThread* thread) { setSessionThread(thread); });
}

void RFBConnection::sessionBody()
{
    Lock lock(sessionMutex());
    YResult result = retryDropped(lock, connect(lock));
    if (result < 0 && result != kYResultCancelled && !cancelledLocked()) {
        setState(kStateCancelled);
        fire(onError, static_cast<int32_t>(result));
    }
    // However it ended (refused authentication, cancel, failure), the session is over.
    setState(kStateCancelled);
    resetForConnect(lock);
}

YResult RFBConnection::waitReconnectDelay(Lock& lock, double seconds)
{
    lifecycle_.waitBeforeAttempt(*lock.mutex(), seconds, nullptr);
    return cancelledLocked() ? kYResultCancelled : kYResultOK;
}

YResult RFBConnection::retryDropped(Lock& lock, YResult result)
{
    while (result < 0 && result != kYResultCancelled && !cancelledLocked()) {
        // Asking the user during a reconnect is never retried.
        if (result == kResultNeedsUserDuringReconnect) return kResultConnectionError;
        // Another server identity than the pinned one does not go away by trying again.
        if (result == kResultPinnedIdentityChanged) return result;
        // Nor does a server's weaker security; only the user may accept it, on a new connection.
        if (result == kResultSecurityLowered) return result;
        if ((flags() & 0x8) == 0 || !lifecycle_.mayReconnect()) return result;
        YLog(kRFBConnectionSessionTag, this, kYLogLevelDebug, "************** RECONNECTING %lld **********",
             static_cast<long long>(RFBConnectionReconnects::countOf(lifecycle_)));
        // The first retry of a series does not count.
        if (lifecycle_.beginAttempt()) fire(onAutoreconnectStarting);
        // The picture of the dropped connection is shown as it was, unscaled, until the new one
        // is complete.
        updates_.picture().showAsDropped();
        YLog(kRFBConnectionSessionTag, this, kYLogLevelDebug, "*** WAITING %2.2f SEC BEFORE RECONNECT ***",
             lifecycle_.nextDelay());
        const double delay = lifecycle_.takeDelay();
        if (waitReconnectDelay(lock, delay) < 0) return kYResultCancelled;
        // Every attempt gets a connector of its own, made as the session's first one was; the old
        // one is cancelled so that nothing it still holds outlives the dropped connection.
        setState(kStateCreated);
        if (YResult r = renewConnector(); r < 0) return r;
        result = connect(lock);
    }
    return result;
}

void RFBConnection::resetForConnect(Lock& lock)
{
    // The server's last text (an authentication refusal) outlives the connection, for the user
    // interface that asks after the event. The client's lock is taken with the session's let go:
    // everywhere else the client's lock comes first.
    if (YSmartPtr<RFBClient> client = streams_.client()) {
        lock.unlock();
        YSmartPtr<YString> message = client->serverMessage();
        lock.lock();
        if (message) streams_.keepServerMessage(message);
    }
    // The streams of a dropped connection end here; the reader never blocks on them again. The
    // output side goes first: its cancel waits for a send in flight, so the socket is not closed
    // under it.
    streams_.endStreams();
    resetClipboardState();
    resetAppleState();
    // A new connection after a drop gets the scale the old one had; the first connect keeps a
    // scale the user asked for before it.
    const bool reconnecting = lifecycle_.isReconnecting();
    updates_.resetForConnect(reconnecting, reconnecting && supportsServerScaling() &&
                                               rfbSettings()->isAppleServerScalingEnabled());
    resetLiveSettings();
    resetInputState();
    streams_.drop();
}

YResult RFBConnection::connect(Lock& lock)
{
    YResult result = connectAttempt(lock);
    if (HVConnInfoGS* reporter = connectionReporter()) reporter->connectionFinished();
    return result;
}

YResult RFBConnection::connectAttempt(Lock& lock)
{
    YSmartPtr<HVRemoteConnector> connector(this->connector());
    if (!connector) return kYResultFail;
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
    YResult result = rfbSettings()->useCloud()
                         ? connectThroughCloud(lock, connector.get(), &input, &output)
                         : unlocked(lock, [&] { return connector->connect(&input, &output, false); });
    if (result < 0) {
        if (input) input->cancel();
        if (output) output->cancel();
        return result;
    }
    resetForConnect(lock);
    streams_.attach(input, output);
    // A server that stops answering during the handshake (a stalled connection) ends the attempt
    // once the silence counts as lost, as it does later on.
    streams_.setReadTimeout(HVServerSilence::kLostAfter);
    result = handshake(lock, input.get(), output.get());
    if (result >= 0) result = messageLoop(lock);
    return result;
}

YResult RFBConnection::connectThroughCloud(Lock& lock, HVRemoteConnector* connector,
                                           YSmartPtr<YInputStream>* input, YSmartPtr<YOutputStream>* output)
{
    if (YResult r = unlocked(lock, [&] { return connector->connectViaCloud(); }); r < 0) return r;
    YSmartPtr<YObject> client = connector->cloudTunnelClient();
    MHVCloudTunnelClient* tunnel = client ? YCastPtr<MHVCloudTunnelClient>(client.get()) : nullptr;
    if (!tunnel) return kYResultFail;
    RFBSettings* entry = rfbSettings();
    YSmartPtr<YString> mode = entry->appleEncryptionMode();
    // Apple's all-data mode encrypts the session itself.
    const bool encrypt = !(entry->isAppleServer() && mode &&
                           mode->compareCString("apple.encryptionMode.allData", kYStringEncodingUTF8) == 0);
    if (YResult r = unlocked(lock, [&] { return tunnel->handshake(encrypt); }); r < 0) return r;
    const int64_t port = entry->port() > 0 ? entry->port() : kDefaultVNCPort;
    return unlocked(lock,
                    [&] { return tunnel->startRelay(static_cast<uint16_t>(port), true, input, output); });
}

YResult RFBConnection::handshake(Lock& lock, YInputStream* input, YOutputStream* output)
{
    RFBSettings* entry = rfbSettings();
    YSmartPtr<YDestStreamingBuffer> buffered = YMake<YDestStreamingBuffer>(output, kOutputBufferSize);
    streams_.setBuffered(buffered);
    RFBConnectionPicture& picture = updates_.picture();
    if (!picture.framebuffer())
        picture.make(framebufferDepthFor(entry) == 32 ? trueColorPixelFormat() : pixelFormat16());
    if (!clientSettings_) clientSettings_ = YMake<RFBSessionClientSettings>(entry);
    YSmartPtr<RFBClient> client =
        YMake<RFBClient>(pixelFormat16(), trueColorPixelFormat(), picture.layer().get(),
                         rendererObject().get(), YCastPtr<MRFBClientSettings>(clientSettings_.get()));
    // The reader's mutex is taken before the session mutex (its reports take the session's), so
    // these run with the session mutex let go.
    if (YResult r = unlocked(lock, [&] {
            client->attachStreams(input, buffered.get());
            client->setDelegate(this);
            return kYResultOK;
        });
        r < 0)
        return r;
    streams_.setClient(client);

    if (!skipHandshake_) {
        if (YResult r = versionAndSecurity(lock, client.get()); r < 0) {
            YLog(kRFBConnectionSessionTag, this, kYLogLevelDebug, "Fail %s:%d with %d", __FILE__, __LINE__, r);
            return r;
        }
        const uint8_t shared = entry->isAppleServer() ? 0xC1 : 1;
        if (YResult r = unlocked(lock, [&] { return client->dest()->sendClientInitMessage(shared); });
            r < 0) {
            YLog(kRFBConnectionSessionTag, this, kYLogLevelDebug, "exception in sendClientInitMessage()");
            return r;
        }
        YLog(kRFBConnectionSessionTag, this, kYLogLevelDebug, "\n******** client init done. ********\n");
        bool select = false, inUse = false;
        YSmartPtr<YString> user;
        if (YResult r = unlocked(lock, [&] { return client->serverInitMessage(&select, &user, &inUse); });
            r < 0)
            return r;
        if (select)
            if (YResult r = selectAppleSession(lock, client.get(), user.get(), inUse); r < 0) return r;
        YLog(kRFBConnectionSessionTag, this, kYLogLevelDebug, "\n******** server init done. ********\n");
        if (entry->isAppleServer())
            if (YResult r = appleHandshakeSteps(lock, client.get()); r < 0) return r;
        if (startClipboard() == kYResultCancelled) return kYResultCancelled;
        makeFileTransferManager(client.get());
    }
    return startDrawing(lock, client.get());
}

YResult RFBConnection::startDrawing(Lock& lock, RFBClient* client)
{
    RFBSettings* entry = rfbSettings();
    const std::vector<int32_t> encodings = encodingsFor(entry, initFlagBit0());
    const bool apple = entry->isAppleServer();
    if (YResult r = unlocked(lock, [&] { return client->sendSetEncodingsMessage(encodings, apple); });
        r < 0) {
        YLog(kRFBConnectionSessionTag, this, kYLogLevelDebug, "exception in sendSetEncodingsMessage()");
        return r;
    }
    if (apple && !entry->isAppleServer10_4())
        if (YResult r = awaitDisplayInfo(lock, client); r < 0) return r;
    YResult result = startPixelFormat(lock, client);
    if (result < 0) return result;
    applyTallFramebufferRule();
    silence_.heard(now());
    setState(kStateRunning);
    if (HVConnInfoGS* reporter = connectionReporter(); reporter && connector())
        reporter->connectionStarted(settings(), flags(), connector()->cloudTransportInfo().get());
    if (!skipHandshake_ && !lifecycle_.isReconnecting() && !onAuthResult.isEmpty())
        if (YResult r = askUser(lock, Wait::AuthContinue, [&] { fire(onAuthResult, 0); }); r < 0) return r;
    if (!updates_.picture().isShown()) updates_.picture().show(renderer());
    YLog(kRFBConnectionSessionTag, this, kYLogLevelDebug, "\n******** initialization done. ********\n");
    return result;
}

YResult RFBConnection::messageLoop(Lock& lock)
{
    for (;;) {
        YResult result = kYResultOK;
        switch (stateLocked()) {
        case kStateRunning:
            result = runningPass(lock, streams_.client().get());
            if (HVConnInfoGS* reporter = connectionReporter(); reporter && result >= 0)
                reporter->connectionOngoing();
            break;
        case kStatePauseRequested:
        case kStatePaused:
            result = pausedPass(lock);
            break;
        case kStateCancelling:
            YLog(kRFBConnectionSessionTag, this, kYLogLevelDebug, "cancelling->cancelled");
            setState(kStateCancelled);
            return kYResultCancelled;
        default:
            return kYResultCancelled;
        }
        if (result < 0) {
            YLog(kRFBConnectionSessionTag, this, kYLogLevelDebug, "exception in processServerMessage (%d).", result);
            return result;
        }
    }
}

YResult RFBConnection::runningPass(Lock& lock, RFBClient* client)
{
    YSmartPtr<RFBClient> hold(client);
    if (YResult r = applyPendingScale(lock); r < 0) return r;
    if (YResult r = applyPendingSettings(lock); r < 0) return r;
    if (YResult r = applyPendingPictureFormat(lock); r < 0) return r;
    sendPendingClipboard(lock);
    if (cancelledLocked()) return kYResultCancelled;
    // A full update waits for the answer to the request still unanswered; the server goes on
    // tracking its changes meanwhile.
    RFBConnectionUpdateRequests& requests = updates_.requests();
    if (updates_.isFullUpdateDue()) {
        requests.startFullUpdate(now());
        YLog(kRFBConnectionSessionTag, this, kYLogLevelDebug, "full update requested");
        YResult r = unlocked(lock, [&] {
            client->resetIncrementalState(false);
            return client->sendFramebufferUpdateRequest(false, YIntRect{});
        });
        if (r < 0) return r;
    }
    if (RFBSettings* entry = rfbSettings();
        entry && entry->isAppleServer() && entry->autoUpdateFramebuffer() && updates_.mayTurnContinuousOn()) {
        if (YResult r = turnContinuousUpdates(lock, true, wholeFramebuffer()); r < 0) return r;
    }
    YResult result = kYResultOK;
    if (requests.isAwaitingReply()) {
        result = awaitReply(lock, client);
    } else {
        // With continuous updates the server sends by itself; while it scales it is not asked.
        // A reply awaited in vain for a while (a server answers an incremental request only once
        // something changed) does not make a second request.
        if (updates_.mayRequest()) {
            const bool incremental = updates_.picture().isFirstFrameDone();
            requests.sent(now());
            result = unlocked(lock, [&] { return client->sendFramebufferUpdateRequest(incremental, YIntRect{}); });
        }
        requests.awaitReply();
    }
    if (result < 0) return result;
    drainFileTransfer();
    return result;
}

YResult RFBConnection::awaitReply(Lock& lock, RFBClient* client)
{
    YResult waited = unlocked(lock, [&] { return client->waitForServerData(kServerDataWait); });
    if (waited == kYResultSocketEmpty || waited == kYResultTimeout) {
        updates_.noDataAfter(now(), kRequestRepeat);
        return answerSilence(lock, client);
    }
    if (waited < 0) return waited;
    bool update = false, displayInfo = false;
    updates_.requests().beginMessage();
    YResult result = unlocked(lock, [&] { return client->processServerMessage(&update, &displayInfo); });
    updates_.requests().endMessage(update);
    silence_.heard(now());
    return result;
}

// A server answers an incremental request only once something changed, so a still screen is
// silent too: after a while of silence the loop asks for one pixel, which every server sends at
// once. A connection that carries not even that answer back is lost, as if it had closed.
YResult RFBConnection::answerSilence(Lock& lock, RFBClient* client)
{
    switch (silence_.check(now())) {
    case HVServerSilence::Step::Wait:
        return kYResultOK;
    case HVServerSilence::Step::Probe:
        YLog(kRFBConnectionSessionTag, this, kYLogLevelDebug, "nothing from the server for %.0f s: asking for one pixel",
             silence_.silentFor(now()));
        updates_.requests().probeSent();
        return unlocked(lock, [&] { return client->sendProbeRequest(); });
    case HVServerSilence::Step::Lost:
        break;
    }
    YLog(kRFBConnectionSessionTag, this, kYLogLevelInfo, "nothing came from the server for %.0f s: connection lost",
         silence_.silentFor(now()));
    return kYResultTimeout;
}

// The next incremental request goes out as soon as an update's header is read, before its
// rectangles are decoded: the server then encodes the next update while this one is decoded,
// instead of only after the session has finished with it, which bounded the session at about
// half the updates a reader that only reads gets. One request stays the most unanswered: the
// update answers the last one before the next goes out. Nothing goes ahead while anything waits
// for no request to be unanswered (a pixel format, settings, a full update, a server scale).
void RFBConnection::rfbClientWillReadFramebufferUpdate(RFBClient* client)
{
    Lock lock(sessionMutex());
    if (!updates_.requests().takeUpdateHeader()) return;
    if (!canRequestAhead()) return;
    updates_.requests().sent(now());
    // A failed send shows as the stream's failure at the next read.
    unlocked(lock, [&] { return client->sendFramebufferUpdateRequest(true, YIntRect{}); });
}

bool RFBConnection::canRequestAhead() const
{
    return stateLocked() == kStateRunning && !lifecycle_.isReconnecting() && updates_.mayRequestAhead() &&
           !isSettingsChangeWaiting();
}

YResult RFBConnection::pausedPass(Lock& lock)
{
    if (lifecycle_.pauseState() == HVSessionLifecycle::PauseState::Requested) {
        YLog(kRFBConnectionSessionTag, this, kYLogLevelDebug, "PAUSING");
        if (updates_.requests().isContinuous())
            if (YResult r = turnContinuousUpdates(lock, false, YIntRect{}); r < 0) return r;
        if (RFBServerSettings* entry = settings(); entry && entry->isClipboardAutoSyncEnabled())
            withdrawLocalClipboard();
        lifecycle_.takePauseRequest();
    }
    while (lifecycle_.isPaused()) {
        YLog(kRFBConnectionSessionTag, this, kYLogLevelDebug, "Pause ping");
        lifecycle_.waitWhilePaused(*lock.mutex(), 1.0);
    }
    // Nothing was read while paused: the silence counts from the resume.
    silence_.heard(now());
    return cancelledLocked() ? kYResultCancelled : kYResultOK;
}
