// The HVP session's channel clients: started once the client core is ready, stopped in a fixed
// order, and every failure of the client or a channel classified into an end, a fast reconnect
// on the same client or a full reconnect with a new connection after a delay; cancel.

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
#include "RizuDuvadudova/YPerform.h"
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
    if (cancelled_ || !client_) return;
    if (HVConnInfoGS* reporter = connectionReporter(); reporter && connector()) {
        reporter->connectionStarted(settings(), flags(), connector()->cloudTransportInfo().get());
        if (!reportTimer_)
            reportTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVRemoteConnectionHVP::onReportTimer).get(),
                                                  true, nullptr, kReportInterval);
    }
    sessionStart_ = int64_t(YMonotonicMicroseconds());
    transportSource_ = client_->transportSource();
    setState(kHVPStateClientStarted);
    const std::string system = YUTF8OrEmpty(client_->serverSystemName().get());
    if (system == "macOS") {
        hvp()->setHostOS(YStr("macosx").get());
        setDefaultCursor(true);
    } else if (system == "windows") {
        hvp()->setHostOS(YStr("windows").get());
        setDefaultCursor(false);
    }
    const std::vector<int64_t> features = client_->serverFeatures();
    serverFeatureZero_ = std::find(features.begin(), features.end(), 0) != features.end();
    sessionToken_ = client_->authToken();
    transportDestination_ = client_->transportDestination();
    if (isFileTransferOnly()) {
        startFileClient();
        return;
    }
    transportSource_->setRecording(recording_.get());
    if (recording_) {
        if (!onRecordingChanged.isEmpty()) onRecordingChanged.call(true);
        const HVPVersion version = client_->serverVersion();
        recording_->writeHeader(version.major, version.minor, version.patch);
    }
    startInputAndClipboard();
}

void HVRemoteConnectionHVP::startFileClient()
{
    YLog(kHVPChannelsTag, this, kYLogLevelDebug, "Starting files");
    fileClientObject_ = YClassFactory::sharedFactory()->createInstance(true, MHVPFileClient::kClassName);
    fileClient_ = fileClientObject_ ? YCastPtr<MHVPFileClient>(fileClientObject_.get()) : nullptr;
    HVPClientModule* module = fileClientObject_ ? YCastPtr<HVPClientModule>(fileClientObject_.get()) : nullptr;
    if (!fileClient_ || !module) {
        // Nothing here transfers files: the session cannot do what it was opened for.
        fileClientObject_ = nullptr;
        fileClient_ = nullptr;
        failCompletely(kYResultNotImplemented);
        return;
    }
    fileClient_->onStarted.add(this, &HVRemoteConnectionHVP::onFileClientStarted);
    module->errorCallback.add(this, &HVRemoteConnectionHVP::fileDidFail);
    fileClient_->start(transportSource_.get(), transportDestination_.get());
}

void HVRemoteConnectionHVP::onFileClientStarted(MHVPFileClient*)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_ || state_ != kHVPStateClientStarted) return;
    YLog(kHVPChannelsTag, this, kYLogLevelDebug, "fileDidStart");
    setState(kHVPStatePlaying);
    fire(onFileClientReady);
}

void HVRemoteConnectionHVP::fileDidFail(HVPClientModule*, int32_t code, YString* detail)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_) return;
    YLog(kHVPChannelsTag, this, kYLogLevelWarn, "fileDidFail %d %s", code, detail ? YUTF8OrEmpty(detail) : "(null)");
    lastErrorInfo_ = detail;
    failCompletely(code);
}

void HVRemoteConnectionHVP::startInputAndClipboard()
{
    startMainVideo(-1);
    YLog(kHVPChannelsTag, this, kYLogLevelDebug, "Starting input");
    inputClient_ = YMake<HVPInputClient>();
    inputClient_->startedCallback.add(this, &HVRemoteConnectionHVP::onInputStarted);
    inputClient_->errorCallback.add(this, &HVRemoteConnectionHVP::onInputFailed);
    inputClient_->start(transportSource_.get(), transportDestination_.get());
    startClipboard();
}

void HVRemoteConnectionHVP::startMainVideo(int64_t channel)
{
    YLog(kHVPChannelsTag, this, kYLogLevelDebug, "Starting video");
    YSmartPtr<HVPVideoClient> video = YMake<HVPVideoClient>((flags() & kHVInitFlagNoHardwareDecoding) != 0, false);
    YLog(kHVPChannelsTag, this, kYLogLevelDebug, "created video client %p", static_cast<void*>(video.get()));
    mainDisplay_->videoClient = video;
    bindVideoClient(video.get(), true);
    if (channel < 0)
        video->start(transportSource_.get(), transportDestination_.get(), hvp());
    else
        video->startRecorded(transportSource_.get(), channel);
}

void HVRemoteConnectionHVP::startAdditionalVideo(HVDisplayInfo* info, int64_t channel)
{
    YSmartPtr<HVPVideoClient> video = YMake<HVPVideoClient>((flags() & kHVInitFlagNoHardwareDecoding) != 0, true);
    YLog(kHVPChannelsTag, this, kYLogLevelDebug, "created video client %p", static_cast<void*>(video.get()));
    bindVideoClient(video.get(), false);
    if (channel < 1)
        video->start(transportSource_.get(), transportDestination_.get(), hvp());
    else
        video->startRecorded(transportSource_.get(), channel);
    YSmartPtr<HVRemoteDisplay> display = YMake<HVRemoteDisplay>(false, trueColorPixelFormat());
    display->videoClient = video;
    if (info) {
        display->displayID = info->displayID();
        video->setDisplayRect(info->logicalRect());
    }
    otherDisplays_->addObject(display.get());
}

void HVRemoteConnectionHVP::startSound(int64_t channel)
{
    if (soundClient_ || !soundWanted()) return;
    YLog(kHVPChannelsTag, this, kYLogLevelDebug, "Starting sound");
    soundClient_ = YMake<HVPSoundClient>(recording_ != nullptr);
    soundClient_->setPlaybackRate(playbackRateNumerator_, playbackRateDenominator_);
    soundClient_->errorCallback.add(this, &HVRemoteConnectionHVP::onSoundFailed);
    if (channel < 0) {
        soundClient_->start(transportSource_.get(), transportDestination_.get());
    } else {
        soundClient_->setVolume(playbackVolume_);
        soundClient_->startRecordedAudio(transportSource_.get(), channel);
    }
}

void HVRemoteConnectionHVP::stopSound()
{
    YLog(kHVPChannelsTag, this, kYLogLevelDebug, "stopping sound channel");
    if (soundClient_) soundClient_->stop();
    soundClient_ = nullptr;
}

void HVRemoteConnectionHVP::onInputStarted(HVPInputClient*)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_) return;
    inputReady_ = true;
    checkChannelsReady();
}

void HVRemoteConnectionHVP::onInputFailed(HVPClientModule* module, int32_t, YString*)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_ || !inputClient_ || module != static_cast<HVPClientModule*>(inputClient_.get())) return;
    YLog(kHVPChannelsTag, this, kYLogLevelWarn, "input failed, continuing");
    inputClient_->stop();
    inputClient_ = nullptr;
    inputReady_ = true;
    checkChannelsReady();
}

void HVRemoteConnectionHVP::onSoundFailed(HVPClientModule*, int32_t code, YString* detail)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_) return;
    if (detail)
        YLog(kHVPChannelsTag, this, kYLogLevelWarn, "sound failed: %d, %s", code, YUTF8OrEmpty(detail));
    else
        YLog(kHVPChannelsTag, this, kYLogLevelWarn, "sound failed: %d (no description)", code);
}

void HVRemoteConnectionHVP::onVideoFailed(HVPClientModule* module, int32_t code, YString* detail)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // A stream already stopped (a reconnect or a reconfiguration) reports nothing that matters.
    if (cancelled_ || !displayForVideoClient(YCastPtr<HVPVideoClient>(static_cast<YObject*>(module)))) return;
    YLog(kHVPChannelsTag, this, kYLogLevelWarn, "video failed");
    if (detail) lastErrorInfo_ = detail;
    handleErrorOrDefer(code);
}

void HVRemoteConnectionHVP::onClientError(int32_t code)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_) return;
    if (!client_) {
        YLog(kHVPChannelsTag, this, kYLogLevelWarn, "hvpClientError without hvpClient");
        return;
    }
    lastErrorInfo_ = client_->lastErrorText();
    handleErrorOrDefer(code);
}

void HVRemoteConnectionHVP::handleErrorOrDefer(YResult code)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_) return;
    if (paused_) {
        hasPendingError_ = true;
        pendingError_ = code;
        return;
    }
    handleError(code);
}

void HVRemoteConnectionHVP::handleError(YResult code)
{
    if (cancelled_) return;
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
    if (sessionStart_ > 0) {
        sessionMicroseconds_ += int64_t(YMonotonicMicroseconds()) - sessionStart_;
        sessionStart_ = 0;
    }
    const bool automatic = code < 0 && code != kYResultHVPEndedByRemoteUser && code != HVPVideoClient::kNoDecoder &&
                           (flags() & kHVInitFlagAutoreconnect) && !isFileTransferOnly() &&
                           reconnectCount_ < kMaximumReconnects && wasEstablished_;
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
    ++reconnectCount_;
    reconnecting_ = true;
    reconnect(!isPlayback() && !sessionChange, true, message);
}

void HVRemoteConnectionHVP::failCompletely(YResult code)
{
    if (errorReported_) {
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "error was already reported %d", code);
    } else {
        YLog(kHVPChannelsTag, this, kYLogLevelInfo, "completely failing with error %d", code);
        errorReported_ = true;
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
        } else if (client_) {
            const std::vector<int64_t> types = client_->serverMessageTypes();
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
        const double delay = double(reconnectCount_) * kReconnectStep;
        YLog(kHVPChannelsTag, this, kYLogLevelInfo, "reconnecting after %f", delay);
        YPerformOnMainThreadAfterDelay(YMakeSelector(this, &HVRemoteConnectionHVP::onReconnectTimer).get(), delay);
    }
}

void HVRemoteConnectionHVP::onReconnectTimer()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_) return;
    if (renewConnector() < 0 && !isPlayback()) {
        failCompletely(kYResultFail);
        return;
    }
    if (YResult result = start(); result < 0) failCompletely(result);
}

void HVRemoteConnectionHVP::stopChannelClients()
{
    if (inputClient_) {
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "stopping input client");
        inputClient_->stop();
        inputClient_ = nullptr;
    }
    if (mainDisplay_->videoClient) {
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "stopping main display client %p",
             static_cast<void*>(mainDisplay_->videoClient.get()));
        mainDisplay_->videoClient->stop();
        mainDisplay_->videoClient = nullptr;
    }
    for (uint64_t i = 0; i < otherDisplays_->count(); ++i) {
        HVRemoteDisplay* display = YCastPtr<HVRemoteDisplay>(otherDisplays_->objectAtIndex(i));
        if (!display || !display->videoClient) continue;
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "stopping additional display client %p",
             static_cast<void*>(display->videoClient.get()));
        display->videoClient->stop();
        display->videoClient = nullptr;
    }
    otherDisplays_->removeAllObjects();
    if (soundClient_) {
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "stopping sound client");
        soundClient_->stop();
        soundClient_ = nullptr;
    }
    if (clipboardClient_) {
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "stopping clipboard client");
        clipboardClient_->stop();
        clipboardClient_ = nullptr;
        clipboardActive_ = false;
    }
    if (printerClient_) {
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "stopping printer client");
        printerClient_ = nullptr;
    }
    if (fileClient_) {
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "stopping file client");
        fileClient_->stop();
        fileClient_ = nullptr;
        fileClientObject_ = nullptr;
    }
}

void HVRemoteConnectionHVP::stopClient()
{
    if (client_) {
        YLog(kHVPChannelsTag, this, kYLogLevelDebug, "stopping HVP client");
        client_->cancel();
        client_ = nullptr;
    } else if (transportSource_) {
        transportSource_->stop();
        transportSource_ = nullptr;
    }
    stopChannelClients();
    if (!isPlayback()) transportSource_ = nullptr;
    transportDestination_ = nullptr;
    if (connector()) connector()->cancel();
}

void HVRemoteConnectionHVP::finishRecordingLocked()
{
    addConnectedTime();
    if (!recording_ || !transportSource_) return;
    YLog(kHVPChannelsTag, this, kYLogLevelInfo, "finishing recording with duration %f", double(sessionMicroseconds_) / 1e6);
    transportSource_->setRecording(nullptr);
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
        if (cancelled_) return;
        finishRecordingLocked();
        cancelled_ = true;
        thread = sessionThread();
        source = transportSource_;
        removeAllCallbacks();
        stopClient();
        if (HVConnInfoGS* reporter = connectionReporter()) reporter->connectionFinished();
        if (reportTimer_) reportTimer_->invalidate();
        reportTimer_ = nullptr;
    }
    if (source) source->cancel();
    if (thread && thread.get() != YThread::currentThread().get()) thread->cancel();
}

void HVRemoteConnectionHVP::onReportTimer(YTimer* timer)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    HVConnInfoGS* reporter = connectionReporter();
    if (!cancelled_ && state_ == kHVPStatePlaying && reporter && reporter->token()) {
        reporter->connectionOngoing();
        return;
    }
    if (timer) timer->invalidate();
    if (reportTimer_.get() == timer) reportTimer_ = nullptr;
}
