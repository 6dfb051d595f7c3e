#include "RDP/client/RDPConnection.h"

#include "RDP/channels/RDPDispPlugin.h"
#include "RDP/channels/RDPGFXClientContext.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/channels/RDPChanMan.h"
#include "RDP/client/YBitmapRDPGDI.h"
#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/core/RdpTransport.h"
#include "RDP/gdi/RdpGdi.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLVideoLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"

#include <cstring>

namespace {

constexpr const char* kRDPConnectionTag = "RDPConnection";

} // namespace

const YClassName RDPConnection::kClassName = "RDPConnection";

void RDPConnection::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVRemoteConnection::kClassName,
                                                           &RDPConnection::create, 10);
}

YObject* RDPConnection::create()
{
    return new RDPConnection();
}

HVSessionLifecycle::Rule RDPConnection::lifecycleRule()
{
    HVSessionLifecycle::Rule rule;
    rule.delayRule = HVSessionLifecycle::DelayRule::Doubling;
    rule.firstDelay = kFirstReconnectWait;
    rule.maximumDelay = kMaximumReconnectWait;
    rule.restartDelay = kRestartReconnectWait;
    rule.maximumAttempts = kMaximumReconnectAttempts;
    // The server's cookie, not a first frame, says whether a drop is retried.
    rule.needsFirstFrame = false;
    rule.waitPlace = HVSessionLifecycle::WaitPlace::SessionThread;
    rule.pauseMode = HVSessionLifecycle::PauseMode::StopsSessionThread;
    return rule;
}

RDPConnection::RDPConnection()
{
    YLog(kRDPConnectionTag, this, kYLogLevelDebug, "RDPConnection");
}

RDPConnection::~RDPConnection()
{
    cancel();
    rail_.release();
    YLog(kRDPConnectionTag, this, kYLogLevelDebug, "~RDPConnection");
}

void* RDPConnection::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = HVRemoteConnection::cast(name)) return base;
    if (name == MHVRemoteConnectionRDP::kClassName)
        return const_cast<MHVRemoteConnectionRDP*>(static_cast<const MHVRemoteConnectionRDP*>(this));
    if (name == MHVRemoteConnectionPaints::kClassName)
        return const_cast<MHVRemoteConnectionPaints*>(static_cast<const MHVRemoteConnectionPaints*>(this));
    if (name == MHVDesktopSize::kClassName)
        return const_cast<MHVDesktopSize*>(static_cast<const MHVDesktopSize*>(this));
    if (name == MHVClipboardOperations::kClassName)
        return const_cast<MHVClipboardOperations*>(static_cast<const MHVClipboardOperations*>(this));
    if (name == MHVViewResize::kClassName)
        return const_cast<MHVViewResize*>(static_cast<const MHVViewResize*>(this));
    if (name == MHVWindowOperations::kClassName)
        return const_cast<MHVWindowOperations*>(static_cast<const MHVWindowOperations*>(this));
    if (name == MRDPOps::kClassName) return const_cast<MRDPOps*>(static_cast<const MRDPOps*>(this));
    if (name == MRDPPointerCallbacks::kClassName)
        return const_cast<MRDPPointerCallbacks*>(static_cast<const MRDPPointerCallbacks*>(this));
    return nullptr;
}

RDPSettings* RDPConnection::rdpSettings() const
{
    return YCastPtr<RDPSettings>(static_cast<YObject*>(settings()));
}

bool RDPConnection::acceptsSettings(const YObject* settings) const
{
    return YCastPtr<RDPSettings>(settings) != nullptr;
}

bool RDPConnection::isCancelled() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return lifecycle_.isCancelled();
}

YResult RDPConnection::start()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (sessionThread() || !rdpSettings() || lifecycle_.isCancelled()) return kYResultFail;
    // The thread keeps this connection alive until its body ends.
    return HVSessionLifecycle::startThread(YMakeSelector(this, &RDPConnection::threadMain).get(), "RDPConnection",
                                           [this](YThread* thread) { setSessionThread(thread); });
}

void RDPConnection::cancel()
{
    YSmartPtr<HVRemoteConnector> connector;
    YSmartPtr<YThread> thread;
    YSmartPtr<YInputStream> input;
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        if (lifecycle_.isCancelled()) return;
        YLog(kRDPConnectionTag, this, kYLogLevelDebug, "Cancelling RDP...");
        lifecycle_.markCancelled();
        connector = this->connector();
        thread = sessionThread();
        if (instance_ && instance_->context && instance_->context->core)
            input = rdp_transport_input(instance_->context->core->transport);
        if (MHVPRenderer* renderer = this->renderer()) {
            if (layer_ && layerAdded_) renderer->removeLayer(layer_.get());
            if (videoLayer_) renderer->removeLayer(videoLayer_.get());
        }
        layerAdded_ = false;
        removeAllCallbacks();
        setRunState(kCancelled);
    }
    // Outside the mutex: a read blocked in the stack ends when its stream or socket goes.
    if (connector) connector->cancel();
    if (input) input->cancel();
    HVSessionLifecycle::cancelThread(thread.get());
    YLog(kRDPConnectionTag, this, kYLogLevelDebug, "Cancelled RDP");
}

void RDPConnection::removeAllCallbacks()
{
    onCredentialsRequest.clear();
    onCertificateCheck.clear();
    onGatewayCredentialsRequest.clear();
    onExtendedInputEnabled.clear();
    onDataRequested.clear();
    onDataSent.clear();
    onPromisesReceived.clear();
    onWaitingForData.clear();
    onDataReceived.clear();
    onCurrentSizeRequest.clear();
    onFullscreenSizeRequest.clear();
    onWorkAreaRequest.clear();
    for (auto* list : {&onWindowCreated, &onWindowFrameChanged, &onWindowStateChanged, &onWindowTitleChanged,
                       &onWindowIconChanged, &onWindowDestroyed})
        list->clear();
    for (auto* list : {&onNotifyIconAdded, &onNotifyIconChanged, &onNotifyIconRemoved}) list->clear();
    onMonitoredWindows.clear();
    onMonitoringEnded.clear();
    HVRemoteConnection::removeAllCallbacks();
}

YResult RDPConnection::waitForAnswer(Lock& lock, Question& question)
{
    lifecycle_.waitForAnswer(*lock.mutex(), [&] { return !question.pending; });
    question.pending = false;
    return lifecycle_.isCancelled() ? kYResultCancelled : kYResultOK;
}

void RDPConnection::continueWithInit()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    continueQuestion_.pending = false;
    lifecycle_.answered();
}

void RDPConnection::pause()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (runState_ == kRunning) lifecycle_.requestPause();
}

YResult RDPConnection::resume()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    bool hasPending = false;
    YResult pending = 0;
    lifecycle_.resume(&hasPending, &pending);
    return kYResultOK;
}

// The user's clipboard and keyboard choices during a session; the screen's keys wait for the
// display control channel.
void RDPConnection::applyLiveSettings(RFBServerSettings* live)
{
    // At once, under the session mutex: a clipboard send or a key queued right after the change
    // already goes by it; a resize it asks for goes out at the session loop's next pass.
    std::lock_guard<YMutexInline> lock(sessionMutex());
    applyLiveSettingsLocked(live);
}

YSmartPtr<RFBServerSettings> RDPConnection::settingsCopy() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    RFBServerSettings* own = settings();
    return own ? RFBServerSettings::copyOf(own) : nullptr;
}

YSmartPtr<YString> RDPConnection::errorMessage() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return errorText_;
}

bool RDPConnection::isInputEncrypted() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    const rdpClientSettings* s = instance_ && instance_->context ? instance_->context->settings : nullptr;
    return s && (s->chosenProtocol != 0 || s->encryptionMethod != 0);
}

void RDPConnection::acceptCertificate()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!certificateQuestion_.pending) return;
    certificateAccepted_ = true;
    certificateQuestion_.pending = false;
    lifecycle_.answered();
}

void RDPConnection::setCredentials(const YString* username, const YString* password, const YString* domain,
                                   bool save)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (RDPSettings* entry = rdpSettings()) {
        entry->setValueForKey(const_cast<YString*>(username), YStr("rdp.username").get());
        entry->setValueForKey(const_cast<YString*>(password), YStr("rdp.password").get());
        entry->setValueForKey(const_cast<YString*>(domain), YStr("rdp.domain").get());
        entry->setNeedStoreAuth(save);
    }
    credentialsQuestion_.pending = false;
    lifecycle_.answered();
}

void RDPConnection::setGatewayCredentials(const YString* username, const YString* password, const YString* domain)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (RDPSettings* entry = rdpSettings()) {
        entry->setValueForKey(const_cast<YString*>(username), YStr("rdp.tsgUsername").get());
        entry->setValueForKey(const_cast<YString*>(password), YStr("rdp.tsgPassword").get());
        entry->setValueForKey(const_cast<YString*>(domain), YStr("rdp.tsgDomain").get());
    }
    gatewayCredentialsQuestion_.pending = false;
    lifecycle_.answered();
}

void RDPConnection::setPerformanceProfile(const YString* profile)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    performanceProfile_ = profile ? YSmartPtr<YString>(const_cast<YString*>(profile)) : nullptr;
    lifecycle_.answered();
}

void RDPConnection::setDesktopSize(int32_t width, int32_t height, double scale, double retinaScale)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (RDPSettings* entry = rdpSettings()) {
        entry->setInt(width, YStr("rdp.desktopWidth").get());
        entry->setInt(height, YStr("rdp.desktopHeight").get());
    }
    desktopSize_.setScales(scale, retinaScale);
    sizeQuestion_.pending = false;
    lifecycle_.answered();
}

void RDPConnection::setReconnectCookie(const YData* cookie)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    cookie_.setCookie(cookie);
}

YSmartPtr<YData> RDPConnection::reconnectCookie() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    const rdpClientSettings* s = instance_ && instance_->context ? instance_->context->settings : nullptr;
    if (!s || !s->serverReconnectCookie || s->serverReconnectCookie->cbLen == 0) return nullptr;
    return YData::dataWithBytes(s->serverReconnectCookie, sizeof(rdpReconnectCookie));
}

YSmartPtr<YDictionary> RDPConnection::connectionInfo() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (runStateLocked() != kRunning || !instance_ || !instance_->context) return nullptr;
    const rdpCore* core = instance_->context->core;
    const rdpClientSettings* s = core->settings;
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    auto put = [&info](const char* key, YObject* value) { info->setObjectForKey(value, YStr(key).get()); };
    // The layer the transport runs on, not the transports the settings allow: a gateway over
    // HTTP keeps its tunnel with the transport, one over RPC its tunnel object.
    const uint32_t layer = core->transport ? core->transport->layer : kRdpLayerClosed;
    const bool gateway = layer == kRdpLayerGateway || layer == kRdpLayerTlsOverGateway;
    // Through the cloud the hub's way of carrying the relay stands for the transport layer.
    RFBServerSettings* entry = settings();
    if (entry && entry->useCloud()) {
        if (YSmartPtr<YString> kind = transportKindName()) put("kRemoteConnectionCloudConnectionType", kind.get());
    } else {
        put("kRemoteConnectionRDPTransportLayer",
            YStr(!gateway ? "TCP" : core->transport->rdg ? "RDG HTTP" : "RDG RPC").get());
    }
    const char* encryption = nullptr;
    if (gateway || s->chosenProtocol != 0) encryption = "TLS";
    else if (!core->encryptionOn) encryption = "None";
    else if (s->encryptionMethod & 0x2) encryption = "128 bit";
    else if (s->encryptionMethod & 0x8) encryption = "56 bit";
    else if (s->encryptionMethod & 0x1) encryption = "40 bit";
    else if (s->encryptionMethod & 0x10) encryption = "FIPS";
    if (encryption) put("kRemoteConnectionEncryption", YStr(encryption).get());
    YSmartPtr<YInputStream> input = rdp_transport_input(core->transport);
    YSmartPtr<YSocketInputStream> socketStream = YSocketInputStream::fromStreamChain(input.get());
    if (YSmartPtr<YSocket> socket = socketStream ? socketStream->socket() : nullptr) {
        put("kRemoteConnectionTotalBytesIn", YNumber::numberWithUnsignedLongLong(socket->totalBytesRead()).get());
        put("kRemoteConnectionTotalBytesOut", YNumber::numberWithUnsignedLongLong(socket->totalBytesWritten()).get());
    }
    if (const char* codec = gfxContext_ ? RDPGFXClientContext::codecName(gfxContext_->lastCodecId()) : nullptr)
        put("kRemoteConnectionRDPEGFXCodec", YStr(codec).get());
    return YCast<YDictionary>(info.get());
}

YSmartPtr<RDPGFXPlugin> RDPConnection::graphicsPipeline() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return gfxPlugin_;
}

YSmartPtr<RDPGFXClientContext> RDPConnection::graphicsPipelineContext() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return gfxContext_;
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

YSmartPtr<RFBFramebuffer> RDPConnection::framebuffer() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return framebuffer_;
}

YSmartPtr<HVGLFrameBufferLayer> RDPConnection::frameBufferLayer() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return layer_;
}

YSmartPtr<HVGLVideoLayer> RDPConnection::videoLayer() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return videoLayer_;
}

YSmartPtr<rdpGdi> RDPConnection::gdi() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return gdi_;
}

bool RDPConnection::isResizeRequested() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return desktopSize_.isResizeRequested();
}

int64_t RDPConnection::reconnectAttempt() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // The attempts made: one that still waits out its delay is not made yet.
    return lifecycle_.attempts() - (lifecycle_.isWaitingBeforeAttempt() ? 1 : 0);
}

double RDPConnection::reconnectWait() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return lifecycle_.nextDelay();
}

YSmartPtr<YThread> RDPConnection::thread() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return YSmartPtr<YThread>(sessionThread());
}
