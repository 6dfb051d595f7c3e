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
    return cancelled_;
}

YResult RDPConnection::start()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (sessionThread() || !rdpSettings() || cancelled_) return kYResultFail;
    // A tracked thread keeps this connection alive until its body ends.
    YSmartPtr<YThread> thread =
        YThread::threadWithTarget(YMakeSelector(this, &RDPConnection::threadMain).get(), "RDPConnection", true);
    if (!thread) return kYResultFail;
    setSessionThread(thread.get());
    return thread->start();
}

void RDPConnection::cancel()
{
    YSmartPtr<HVRemoteConnector> connector;
    YSmartPtr<YThread> thread;
    YSmartPtr<YInputStream> input;
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        if (cancelled_) return;
        YLog(kRDPConnectionTag, this, kYLogLevelDebug, "Cancelling RDP...");
        cancelled_ = true;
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
        runState_ = kCancelled;
        answerCondition_.broadcast();
        pauseCondition_.broadcast();
    }
    // Outside the mutex: a read blocked in the stack ends when its stream or socket goes.
    if (connector) connector->cancel();
    if (input) input->cancel();
    if (thread && thread.get() != YThread::currentThread().get()) thread->cancel();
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
    while (question.pending && !cancelled_) answerCondition_.wait(lock.mutex(), -1);
    question.pending = false;
    return cancelled_ ? kYResultCancelled : kYResultOK;
}

void RDPConnection::continueWithInit()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    continueQuestion_.pending = false;
    answerCondition_.broadcast();
}

void RDPConnection::pause()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (runState_ == kRunning) runState_ = kPauseRequested;
}

YResult RDPConnection::resume()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (runState_ == kPauseRequested || runState_ == kPaused) {
        runState_ = kRunning;
        pauseCondition_.broadcast();
    }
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
    answerCondition_.broadcast();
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
    answerCondition_.broadcast();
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
    answerCondition_.broadcast();
}

void RDPConnection::setPerformanceProfile(const YString* profile)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    performanceProfile_ = profile ? YSmartPtr<YString>(const_cast<YString*>(profile)) : nullptr;
    answerCondition_.broadcast();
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
    answerCondition_.broadcast();
}

void RDPConnection::setReconnectCookie(const YData* cookie)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    reconnects_.setCookie(cookie);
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
    if (runState_ != kRunning || !instance_ || !instance_->context) return nullptr;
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
    return runState_;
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
    return reconnects_.attempt();
}

double RDPConnection::reconnectWait() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return reconnects_.nextWait();
}

YSmartPtr<YThread> RDPConnection::thread() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return YSmartPtr<YThread>(sessionThread());
}
