// The session thread: attempts, the session loop and the automatic reconnect.

#include "RDP/cache/RdpCacheSet.h"
#include "RDP/channels/RDPDispPlugin.h"
#include "RDP/channels/RDPGFXClientContext.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/channels/RDPChanMan.h"
#include "RDP/client/RDPClipboard.h"
#include "RDP/client/RDPEvent.h"
#include "RDP/client/RDPConnection.h"
#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/core/RdpTransport.h"
#include "RDP/core/RdpUpdateSends.h"
#include "RDP/gdi/RdpGdi.h"

#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/ServerList/RDPSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/SSLStream/YSSLStream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kRDPConnectionSessionTag = "RDPConnection";
// The stack's context with room for the session's own fields.
constexpr uint64_t kRDPConnectionSessionContextBytes = 128;

// Seconds of the monotonic clock, which tests replace.
double now()
{
    return static_cast<double>(YMonotonicMicroseconds()) / 1e6;
}

} // namespace

void RDPConnection::threadMain()
{
    Lock lock(sessionMutex());
    for (;;) {
        YResult r = prepareInstance();
        rdpClientSettings* s = r == 0 ? attempt_.settings() : nullptr;
        if (s && lifecycle_.isReconnecting() && cookie_.hasCookie())
            std::memcpy(s->serverReconnectCookie, &cookie_.cookie(), sizeof(rdpReconnectCookie));
        if (r == 0) r = runSession(lock);
        if (r == -3010 || r == -3009) r = 0;
        // A normal end, a session taken over by another connection or the user's log-off: over.
        if (r == 0 || r == -3005 || r == -3100 || r == -3102 || r == -3103 || r == -3104) {
            if (!lifecycle_.isCancelled()) fire(onError, int32_t(r));
            break;
        }
        saveServerCookie();
        if (lifecycle_.isCancelled()) break;
        if (!shouldReconnect(r)) {
            if (r != kYResultCancelled) fire(onError, int32_t(r));
            break;
        }
        YLog(kRDPConnectionSessionTag, this, kYLogLevelDebug, "************** RECONNECTING %d **********", int(lifecycle_.attempts()));
        // The first attempt of a series goes at once, every later one after its delay.
        const bool firstOfSeries = lifecycle_.beginAttempt();
        if (firstOfSeries) fire(onAutoreconnectStarting);
        if (!firstOfSeries) {
            YLog(kRDPConnectionSessionTag, this, kYLogLevelDebug, "*** WAITING %2.2f SEC BEFORE RECONNECT ***",
                 lifecycle_.nextDelay());
            const double wait = lifecycle_.takeDelay();
            if (lifecycle_.waitBeforeAttempt(*lock.mutex(), wait, nullptr) < 0) break;
        }
        // The new connector is made from what init kept, the hosts table included.
        if (renewConnector() < 0) {
            fire(onError, int32_t(kResultConnectionError));
            break;
        }
    }
    endAttempt(lock);
}

bool RDPConnection::shouldReconnect(YResult r) const
{
    return cookie_.mayReconnectAfter(r, (flags() & 0x8) != 0) && lifecycle_.mayReconnect();
}

void RDPConnection::saveServerCookie()
{
    const rdpClientSettings* s = attempt_.settings();
    if (!s || !s->serverReconnectCookie || s->serverReconnectCookie->cbLen == 0) return;
    YLog(kRDPConnectionSessionTag, this, kYLogLevelDebug, "updating reconnect cookie");
    cookie_.keepServerCookie(s->serverReconnectCookie);
}

void RDPConnection::endAttempt(Lock&)
{
    attempt_.end(gdi().get());
    endDisplayControl();
}

YResult RDPConnection::prepareInstance()
{
    Lock none;
    endAttempt(none);
    // A new attempt forgets the last one's GDI and first frame.
    resetScreen();
    if (!attempt_.begin(this, kRDPConnectionSessionContextBytes)) return kYResultFail;
    rdpClientSettings* s = attempt_.settings();
    // The window side on the new settings; a launch that failed ended its own attempt, and a
    // reconnect starts without the mark.
    attachRail(s, attempt_.instance()->context->core->update);
    s->gdiInSoftware = true;
    RDPSettings* entry = rdpSettings();
    s->ignoreCert = entry && entry->boolForKey(YStr("rdp.ignoreCert").get());
    if (flags() & 0x400) s->frameMarkerSupport = true;
    setRunState(kPrepared);
    // Each attempt starts with an empty queue and a clipboard the new server has not seen.
    resetInput();
    resetClipboard();
    resetQuestions();
    return kYResultOK;
}

YResult RDPConnection::connectFailure(YResult r)
{
    rdpCore* core = attempt_.instance()->context->core;
    // A plain failure of the library (a stream's, the TLS layer's) is read from the stack's record;
    // a socket that could not reach the server keeps its own reason.
    const bool unreached = r == kYResultSocketConnectionRefused || r == kYResultSocketHostUnreachable ||
                           r == kYResultNetworkUnreachable;
    // Through a gateway, the socket that could not connect is the gateway's: the user is told so.
    const rdpClientSettings* s = attempt_.settings();
    const bool nowhere = unreached || r == kYResultRFBClientAddressResolveError || r == kYResultTimeout ||
                         r == kYResultRFBClientConnectionTimeout;
    unreachedGateway_ = nullptr;
    if (nowhere && s && s->tsgEnabled && s->tsgHost)
        unreachedGateway_ = YString::stringWithFormat("%s:%u", s->tsgHost, unsigned(s->tsgPort));
    // A server that stopped answering is told as the time-out it is, whichever step it stalled.
    const bool silent = r == kYResultTimeout || core->result.serverSilent;
    if (silent) r = kYResultTimeout;
    if (!unreached && !silent && (r == -1 || r > -1000 || (r <= kYSSLErrorNegotiation && r >= kYSSLErrorAltName))) {
        switch (core->result.connectFailureCode) {
        case 10001: case 10002: case 10003: r = kResultConnectionError; break;
        case 10008: r = kResultTlsError; break;
        case 10010: r = -3030; break;
        case 10011: r = -3011; break;
        default: r = -1; break;
        }
    }
    YLog(kRDPConnectionSessionTag, this, kYLogLevelDebug, "connect failed with %d", int(r));
    if (core->result.lastResultText) errorText_ = core->result.lastResultText;
    if (r == kResultAuthFailed) {
        fire(onAuthResult, int32_t(kResultAuthFailed));
        return kYResultCancelled;
    }
    const int32_t last = rdp_instance_get_last_error(attempt_.instance().get());
    if (last < 0 && r != kResultTlsError && r != kResultConnectionError && !unreached && !silent) r = last;
    return r;
}

YResult RDPConnection::runSession(Lock& lock)
{
    YSmartPtr<rdpInstance> instance = attempt_.instance();
    YSmartPtr<HVRemoteConnector> connector(this->connector());
    lock.unlock();
    YResult r = rdp_instance_connect(instance.get(), connector.get(), kConnectTimeout);
    lock.lock();
    if (lifecycle_.isCancelled()) r = kYResultCancelled;
    else if (r < 0) return connectFailure(r);
    if (r == 0) {
        setRunState(kRunning);
        r = sessionLoop(lock);
    }
    // The channels end with the attempt; the stack is told when the connection asked for it.
    YSmartPtr<RDPChanMan> chanMan = attempt_.channels();
    lock.unlock();
    if (chanMan) chanMan->close(instance.get());
    rdp_instance_disconnect(instance.get(), (flags() & 0x800) != 0);
    lock.lock();
    if (runState_ != kCancelled) setRunState(kPrepared);
    return r;
}

// A server on a still screen sends nothing, so after a while of silence the loop asks it to send
// one pixel again (a Refresh Rect, which every server that offers it answers with that area). A
// connection that carries not even that back is lost, as if it had closed. A server that offers
// no Refresh Rect cannot be asked: its silence is left to the socket's keep-alive.
YResult RDPConnection::answerSilence(Lock& lock, rdpCore* core)
{
    switch (silence_.check(now())) {
    case HVServerSilence::Step::Wait:
        return kYResultOK;
    case HVServerSilence::Step::Probe: {
        YLog(kRDPConnectionSessionTag, this, kYLogLevelDebug, "nothing from the server for %.0f s: asking for one pixel",
             silence_.silentFor(now()));
        const rdpRefreshArea pixel{0, 0, 0, 0};
        lock.unlock();
        update_send_refresh_rect_pdu(core, 1, &pixel);
        lock.lock();
        return kYResultOK;
    }
    case HVServerSilence::Step::Lost:
        break;
    }
    if (!core->settings->refreshRectOn) {
        silence_.heard(now());
        return kYResultOK;
    }
    YLog(kRDPConnectionSessionTag, this, kYLogLevelInfo, "nothing came from the server for %.0f s: connection lost",
         silence_.silentFor(now()));
    return kResultConnectionError;
}

YResult RDPConnection::sessionLoop(Lock& lock)
{
    rdpInstance* instance = attempt_.instance().get();
    rdpCore* core = instance->context->core;
    bool pending = true;
    silence_.heard(now());
    while (!lifecycle_.isCancelled()) {
        // A RemoteApp program that could not be launched ends the session with its result.
        if (const YResult failed = railFailure(); failed != 0) return failed;
        if (rdp_instance_should_disconnect(instance)) {
            YLog(kRDPConnectionSessionTag, this, kYLogLevelDebug, "shall disconnect");
            if (core->result.lastResultText) errorText_ = core->result.lastResultText;
            if (core->logon.refused) return kResultAuthFailed;
            return rdp_instance_get_last_error(instance);
        }
        if (lifecycle_.isPaused()) {
            lifecycle_.waitWhilePaused(*lock.mutex(), 1.0);
            // Nothing was read while paused: the silence counts from the resume.
            silence_.heard(now());
            continue;
        }
        if (lifecycle_.takePauseRequest()) continue;
        if (processEvents(lock) < 0) return kYResultFail;
        if (!pending) {
            lock.unlock();
            rdp_transport_wait(core->transport, kLoopWait);
            lock.lock();
            if (lifecycle_.isCancelled()) break;
        }
        const int32_t last = rdp_instance_get_last_error(instance);
        if (last < 0) {
            YLog(kRDPConnectionSessionTag, this, kYLogLevelDebug, "Error reported externally %d", int(last));
            return last;
        }
        bool arrived = false;
        lock.unlock();
        const int32_t checked = rdp_instance_check_fds(core, &arrived);
        lock.lock();
        if (checked < 0) {
            const int32_t error = rdp_instance_get_last_error(instance);
            YLog(kRDPConnectionSessionTag, this, kYLogLevelDebug, "Failed to check fd %d ret\n", int(error));
            if (core->result.lastResultText) errorText_ = core->result.lastResultText;
            return lifecycle_.isCancelled() ? kYResultCancelled : error < 0 ? error : kResultConnectionError;
        }
        pending = arrived;
        if (arrived) {
            silence_.heard(now());
        } else if (const YResult silent = answerSilence(lock, core); silent < 0) {
            return silent;
        }
        sendRequestedResize(lock);
        YSmartPtr<RDPChanMan> chanMan = attempt_.channels();
        lock.unlock();
        const bool events = chanMan && chanMan->checkFileDescriptor(instance);
        lock.lock();
        if (events) {
            processChannelEvents(lock);
            pending = true;
        }
    }
    return kYResultCancelled;
}

void RDPConnection::processChannelEvents(Lock& lock)
{
    while (RDP_EVENT* event = attempt_.channels() ? attempt_.channels()->nextEvent() : nullptr) {
        if (event->eventClass == RDP_EVENT_CLASS_CLIPRDR) processClipboardEvent(lock, event);
        else if (event->eventClass == RDP_EVENT_CLASS_RAIL) processRailEvent(lock, event);
        hrdp_event_free(event);
    }
}

int32_t RDPConnection::deliverChannelData(uint16_t channelId, const uint8_t* data, uint64_t length, uint32_t flags,
                                          uint64_t totalLength)
{
    YSmartPtr<RDPChanMan> chanMan;
    YSmartPtr<rdpInstance> instance;
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        chanMan = attempt_.channels();
        instance = attempt_.instance();
    }
    return chanMan ? chanMan->receiveData(instance.get(), channelId, data, length, flags, totalLength) : 1;
}

YSmartPtr<YString> RDPConnection::errorMessage() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return errorText_;
}

YSmartPtr<YString> RDPConnection::unreachedGateway() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return unreachedGateway_;
}

void RDPConnection::setReconnectCookie(const YData* cookie)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    cookie_.setCookie(cookie);
}

YSmartPtr<YData> RDPConnection::reconnectCookie() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    const rdpClientSettings* s = attempt_.settings();
    if (!s || !s->serverReconnectCookie || s->serverReconnectCookie->cbLen == 0) return nullptr;
    return YData::dataWithBytes(s->serverReconnectCookie, sizeof(rdpReconnectCookie));
}

void RDPConnection::pause()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (runState_ == kRunning) lifecycle_.requestPause();
}

int32_t RDPConnection::runState() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return runStateLocked();
}

int32_t RDPConnection::runStateLocked() const
{
    if (runState_ != kRunning) return runState_;
    switch (lifecycle_.pauseState()) {
    case HVSessionLifecycle::PauseState::Requested:
        return kPauseRequested;
    case HVSessionLifecycle::PauseState::Paused:
        return kPaused;
    case HVSessionLifecycle::PauseState::None:
        break;
    }
    return runState_;
}

void RDPConnection::setRunState(int32_t state)
{
    // A pause holds only the running connection it was asked of.
    runState_ = state;
    lifecycle_.clearPause();
}
