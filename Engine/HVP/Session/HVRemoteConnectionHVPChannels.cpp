// The HVP session's channel clients: started once the client core is ready, stopped in a fixed
// order, and every failure of the client or a channel classified into an end, a fast reconnect
// on the same client or a full reconnect with a new connection after a delay; cancel. Also the
// recording of a live session with its connected time, and the file channel of a session that
// only transfers files.

#include "Engine/HVP/Client/Clipboard/HVPClipboardClient.h"
#include "Engine/HVP/Client/HVPClient.h"
#include "Engine/HVP/Client/HVPInputClient.h"
#include "Engine/HVP/Client/SoundClient/HVPSoundClient.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "Engine/HVP/HVPRecording.h"
#include "Engine/HVP/HVPTransportDest.h"
#include "Engine/HVP/HVPTransportSrc.h"
#include "Engine/HVP/MHVPFileClient.h"
#include "Engine/HVP/Protocol/Video/HVDisplayInfo.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/HVP/Session/HVRemoteDisplay.h"
#include "Engine/RemoteConnection/HVConnInfoGS.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/ServerList/HVPSettings.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"
#include "RizuDuvadudova/YTimer.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr const char* kHVPChannelsTag = "HVRemoteConnHVP";
constexpr int64_t kMessageTypeChannelClose = 52;

} // namespace

void HVRemoteConnectionHVP::onClientStarted()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || !link_.client()) return;
    if (HVConnInfoGS* reporter = connectionReporter(); reporter && connector()) {
        reporter->connectionStarted(settings(), flags(), connector()->cloudTransportInfo().get());
        if (!reportTimer_)
            reportTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVRemoteConnectionHVP::onReportTimer).get(),
                                                  true, nullptr, kReportInterval);
    }
    connectedTime_.start();
    link_.setSource(link_.client()->transportSource().get());
    setState(kHVPStateClientStarted);
    const std::string system = YUTF8OrEmpty(link_.client()->serverSystemName().get());
    if (system == "macOS") {
        hvp()->setHostOS(YStr("macosx").get());
        setDefaultCursor(true);
    } else if (system == "windows") {
        hvp()->setHostOS(YStr("windows").get());
        setDefaultCursor(false);
    }
    link_.takeAgentDetails(link_.client()->serverFeatures(), link_.client()->authToken().get(),
                           link_.client()->transportDestination().get());
    if (isFileTransferOnly()) {
        startFileClient();
        return;
    }
    link_.source()->setRecording(recording_.get());
    if (recording_) {
        if (!onRecordingChanged.isEmpty()) onRecordingChanged.call(true);
        const HVPVersion version = link_.client()->serverVersion();
        recording_->writeHeader(version.major, version.minor, version.patch);
    }
    startInputAndClipboard();
}

void HVRemoteConnectionHVP::startFileClient()
{
    YLog(kHVPChannelsTag, this, kYLogLevelDebug, "Starting files");
    HVPClientModule* module = files_.makeClient(YClassFactory::sharedFactory().get());
    if (!module) {
        // Nothing here transfers files: the session cannot do what it was opened for.
        failCompletely(kYResultNotImplemented);
        return;
    }
    files_.client()->onStarted.add(this, &HVRemoteConnectionHVP::onFileClientStarted);
    module->errorCallback.add(this, &HVRemoteConnectionHVP::fileDidFail);
    files_.client()->start(link_.source(), link_.destination());
}

void HVRemoteConnectionHVP::onFileClientStarted(MHVPFileClient*)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || state_ != kHVPStateClientStarted) return;
    YLog(kHVPChannelsTag, this, kYLogLevelDebug, "fileDidStart");
    setState(kHVPStatePlaying);
    fire(onFileClientReady);
}

void HVRemoteConnectionHVP::fileDidFail(HVPClientModule*, int32_t code, YString* detail)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    YLog(kHVPChannelsTag, this, kYLogLevelWarn, "fileDidFail %d %s", code, detail ? YUTF8OrEmpty(detail) : "(null)");
    errorDetail_.set(detail);
    failCompletely(code);
}

void HVRemoteConnectionHVP::startInputAndClipboard()
{
    startMainVideo(-1);
    startInput();
    startClipboard();
}

void HVRemoteConnectionHVP::startMainVideo(int64_t channel)
{
    YLog(kHVPChannelsTag, this, kYLogLevelDebug, "Starting video");
    YSmartPtr<HVPVideoClient> video = YMake<HVPVideoClient>((flags() & kHVInitFlagNoHardwareDecoding) != 0, false);
    YLog(kHVPChannelsTag, this, kYLogLevelDebug, "created video client %p", static_cast<void*>(video.get()));
    displays_.main()->videoClient = video;
    bindVideoClient(video.get(), true);
    if (channel < 0)
        video->start(link_.source(), link_.destination(), hvp());
    else
        video->startRecorded(link_.source(), channel);
}

void HVRemoteConnectionHVP::startAdditionalVideo(HVDisplayInfo* info, int64_t channel)
{
    YSmartPtr<HVPVideoClient> video = YMake<HVPVideoClient>((flags() & kHVInitFlagNoHardwareDecoding) != 0, true);
    YLog(kHVPChannelsTag, this, kYLogLevelDebug, "created video client %p", static_cast<void*>(video.get()));
    bindVideoClient(video.get(), false);
    if (channel < 1)
        video->start(link_.source(), link_.destination(), hvp());
    else
        video->startRecorded(link_.source(), channel);
    YSmartPtr<HVRemoteDisplay> display = YMake<HVRemoteDisplay>(false, trueColorPixelFormat());
    display->videoClient = video;
    if (info) {
        display->displayID = info->displayID();
        video->setDisplayRect(info->logicalRect());
    }
    displays_.others()->addObject(display.get());
}

void HVRemoteConnectionHVP::onVideoFailed(HVPClientModule* module, int32_t code, YString* detail)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // A stream already stopped (a reconnect or a reconfiguration) reports nothing that matters.
    if (lifecycle_.isCancelled() || !displayForVideoClient(YCastPtr<HVPVideoClient>(static_cast<YObject*>(module)))) return;
    YLog(kHVPChannelsTag, this, kYLogLevelWarn, "video failed");
    if (detail) errorDetail_.set(detail);
    handleErrorOrDefer(code);
}

void HVRemoteConnectionHVP::onClientError(int32_t code)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    if (!link_.client()) {
        YLog(kHVPChannelsTag, this, kYLogLevelWarn, "hvpClientError without hvpClient");
        return;
    }
    errorDetail_.set(link_.client()->lastErrorText().get());
    handleErrorOrDefer(code);
}

void HVRemoteConnectionHVP::handleErrorOrDefer(YResult code)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    if (lifecycle_.holdWhilePaused(code)) return;
    handleError(code);
}

void HVRemoteConnectionHVP::handleError(YResult code)
{
    if (lifecycle_.isCancelled()) return;
    YLog(kHVPChannelsTag, this, kYLogLevelWarn, "fail with error %d", code);
    bool mustReconnect = false;
    bool sessionChange = false;
    const char* message = nullptr;
    if (code == kYResultHVPGracefulClose || code == kYResultHVPServerClosed) {
        YLog(kHVPChannelsTag, this, kYLogLevelInfo, "this is graceful close");
        code = 0;
    } else if (code == kYResultHVPReconnectMarker) {
        YLog(kHVPChannelsTag, this, kYLogLevelInfo, "Reconnect marker in playback file");
        mustReconnect = true;
    } else if (code == kYResultHVPSessionChange && !isFileTransferOnly()) {
        YLog(kHVPChannelsTag, this, kYLogLevelInfo, "Session change, forcing reconnect");
        mustReconnect = true;
        sessionChange = true;
        message = "Changing session...";
    } else if (code == kYResultHVPInvalidDecoderSession) {
        YLog(kHVPChannelsTag, this, kYLogLevelInfo, "this is video decoder invalid session");
        code = -109;
    }
    connectedTime_.stop();
    const bool automatic = code < 0 && code != kYResultHVPEndedByRemoteUser && code != HVPVideoClient::kNoDecoder &&
                           (flags() & kHVInitFlagAutoreconnect) && !isFileTransferOnly() &&
                           lifecycle_.mayReconnect();
    if (!mustReconnect && !automatic) {
        failCompletely(code);
        return;
    }
    YLog(kHVPChannelsTag, this, kYLogLevelInfo, "reconnecting: force %d", mustReconnect ? 1 : 0);
    if (HVConnInfoGS* reporter = connectionReporter()) reporter->connectionFinished();
    if (recording_) {
        recording_->pauseClock();
        recording_->writeReconnectMarker();
    }
    lifecycle_.beginAttempt();
    reconnect(!isPlayback() && !sessionChange, true, message);
}

void HVRemoteConnectionHVP::failCompletely(YResult code)
{
    if (!lifecycle_.takeErrorReport()) {
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "error was already reported %d", code);
    } else {
        YLog(kHVPChannelsTag, this, kYLogLevelInfo, "completely failing with error %d", code);
        fire(onError, code);
    }
    cancel();
}

void HVRemoteConnectionHVP::reconnect(bool forced, bool notify, const char* message)
{
    YLog(kHVPChannelsTag, this, kYLogLevelInfo, "reconnect forced %d, notify %d", forced ? 1 : 0, notify ? 1 : 0);
    saveLayers();
    bool fast = false;
    if (!forced) {
        if (isPlayback()) {
            fast = true;
        } else if (link_.client()) {
            const std::vector<int64_t> types = link_.client()->serverMessageTypes();
            fast = std::find(types.begin(), types.end(), kMessageTypeChannelClose) != types.end();
        }
    }
    if (fast) {
        YLog(kHVPChannelsTag, this, kYLogLevelInfo, "server supports channel closing, fast reconnect");
        stopChannelClients();
    } else {
        YLog(kHVPChannelsTag, this, kYLogLevelInfo, "forced reconnect");
        stopClient();
    }
    resetSessionState();
    if (notify) {
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "will start reconnect CB");
        (void)message; // the user interface shows its own text for the reconnect
        fire(onAutoreconnectStarting);
    }
    if (fast && isPlayback()) {
        YLog(kHVPChannelsTag, this, kYLogLevelInfo, "continuing playback stream");
        setState(kHVPStateClientStarted);
        // The reader does not stop at a marker: it already goes on with the records after it,
        // and one more resume would let it past the next channel opening (which holds it)
        // before that opening's handler has bound a client, losing the channel's first data.
    } else if (fast) {
        onClientStarted();
    } else {
        const double delay = lifecycle_.takeDelay();
        YLog(kHVPChannelsTag, this, kYLogLevelInfo, "reconnecting after %f", delay);
        lifecycle_.waitBeforeAttempt(sessionMutex(), delay, YMakeSelector(this, &HVRemoteConnectionHVP::onReconnectTimer).get());
    }
}

void HVRemoteConnectionHVP::onReconnectTimer()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    if (renewConnector() < 0 && !isPlayback()) {
        failCompletely(kYResultFail);
        return;
    }
    if (YResult result = start(); result < 0) failCompletely(result);
}

void HVRemoteConnectionHVP::stopChannelClients()
{
    stopInputChannel();
    if (displays_.main()->videoClient) {
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "stopping main display client %p",
             static_cast<void*>(displays_.main()->videoClient.get()));
        displays_.main()->videoClient->stop();
        displays_.main()->videoClient = nullptr;
    }
    for (uint64_t i = 0; i < displays_.others()->count(); ++i) {
        HVRemoteDisplay* display = YCastPtr<HVRemoteDisplay>(displays_.others()->objectAtIndex(i));
        if (!display || !display->videoClient) continue;
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "stopping additional display client %p",
             static_cast<void*>(display->videoClient.get()));
        display->videoClient->stop();
        display->videoClient = nullptr;
    }
    displays_.others()->removeAllObjects();
    stopSoundChannel();
    stopClipboardChannel();
    if (printerClient_) {
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "stopping printer client");
        printerClient_ = nullptr;
    }
    if (files_.client()) {
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "stopping file client");
        files_.stop();
    }
}

void HVRemoteConnectionHVP::stopClient()
{
    if (link_.client()) YLog(kHVPChannelsTag, this, kYLogLevelDebug, "stopping HVP client");
    link_.stopClientOrSource();
    stopChannelClients();
    link_.dropTransport(isPlayback());
    if (connector()) connector()->cancel();
}

void HVRemoteConnectionHVP::finishRecordingLocked()
{
    connectedTime_.stop();
    if (!recording_ || !link_.source()) return;
    YLog(kHVPChannelsTag, this, kYLogLevelInfo, "finishing recording with duration %f", connectedTime_.seconds());
    link_.source()->setRecording(nullptr);
    YSmartPtr<YMutableDictionary> info;
    if (YSmartPtr<YString> machine = settings()->agentMachineUID(); machine && machine->length() > 0) {
        info = YMutableDictionary::dictionary();
        info->setObjectForKey(machine.get(), YStr("machineuid").get());
    }
    recording_->finish(info.get());
    recording_ = nullptr;
    if (!onRecordingChanged.isEmpty()) onRecordingChanged.call(false);
}

void HVRemoteConnectionHVP::cancel()
{
    YLog(kHVPChannelsTag, this, kYLogLevelDebug, "cancel");
    YSmartPtr<YThread> thread;
    YSmartPtr<HVPTransportSrc> source;
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        if (lifecycle_.isCancelled()) return;
        finishRecordingLocked();
        lifecycle_.markCancelled();
        thread = sessionThread();
        source = link_.sourceReference();
        removeAllCallbacks();
        stopClient();
        if (HVConnInfoGS* reporter = connectionReporter()) reporter->connectionFinished();
        if (reportTimer_) reportTimer_->invalidate();
        reportTimer_ = nullptr;
        if (cutShortTimer_) cutShortTimer_->invalidate();
        cutShortTimer_ = nullptr;
    }
    if (source) source->cancel();
    HVSessionLifecycle::cancelThread(thread.get());
}

void HVRemoteConnectionHVP::onReportTimer(YTimer* timer)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    HVConnInfoGS* reporter = connectionReporter();
    if (!lifecycle_.isCancelled() && state_ == kHVPStatePlaying && reporter && reporter->token()) {
        reporter->connectionOngoing();
        return;
    }
    if (timer) timer->invalidate();
    if (reportTimer_.get() == timer) reportTimer_ = nullptr;
}

void HVRemoteConnectionHVP::startRecording(YOutputStream* stream)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || !stream) return;
    // A recording already running is finished first: left as it is, it would lack its end.
    finishRecordingLocked();
    recording_ = YMake<HVPRecording>(stream);
    // A running session starts over, so that the recording sees every channel open.
    if (state_ > kHVPStateIdle) reconnect(false, false, nullptr);
}

void HVRemoteConnectionHVP::finishRecording()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    finishRecordingLocked();
    // The connected time goes on counting for a later recording.
    if (link_.client() && state_ > kHVPStateIdle) connectedTime_.start();
}

YSmartPtr<YObject> HVRemoteConnectionHVP::fileClient() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return files_.object();
}

bool HVRemoteConnectionHVP::isFileTransferBusy() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return files_.isBusy();
}

bool HVRemoteConnectionHVP::isFileTransferReady() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return files_.client() && state_ == kHVPStatePlaying;
}

int32_t HVRemoteConnectionHVP::closeDenialReason() const
{
    return isFileTransferBusy() ? 1 : 0;
}

YSmartPtr<YString> HVRemoteConnectionHVP::errorMessage() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return errorDetail_.text();
}

// A running recording keeps where the pointer went, so that playback can show it.
void HVRemoteConnectionHVP::recordPointer(int64_t x, int64_t y)
{
    if (recording_ && displays_.main()->videoClient) displays_.main()->videoClient->recordCursorLocation(double(x), double(y));
}

// The first frame after a reconnect: the session runs again and the recording's clock goes on.
void HVRemoteConnectionHVP::finishReconnect()
{
    YLog(kHVPChannelsTag, this, kYLogLevelInfo, "did finish reconnect cb");
    setState(kHVPStatePlaying);
    if (recording_) recording_->resumeClock();
    lifecycle_.finishSeries();
    fire(onAutoreconnectFinished);
}

bool HVRemoteConnectionHVP::isRecording() const
{
    return recording_ != nullptr;
}
