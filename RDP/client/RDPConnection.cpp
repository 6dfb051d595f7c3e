/*
 * Implements the outward side of an RDP session: creation through the class factory, start and
 * cancellation, the casts to its interfaces, and the state that callers on other threads may ask
 * for. start() launches the session thread on threadMain(). The objects of the current attempt are
 * reached through attempt_, while lifecycle_ tracks attempts, delays and cancellation; the methods
 * here that read either do so under the session mutex. cancel() changes the state under that mutex
 * and cancels the connector, the input and the thread only after letting it go.
 */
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
    // The wait doubles from the first delay up to the maximum one, so repeated failures are
    // retried less and less often.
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
    // Returns at once if the connection was already cancelled; releaseRail() runs in either case.
    cancel();
    releaseRail();
    YLog(kRDPConnectionTag, this, kYLogLevelDebug, "~RDPConnection");
}

void* RDPConnection::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The base class is asked before the interfaces, so a name it knows is answered by it.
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
    // Each interface is a base with its own place in the object. The pointer must pass through
    // that type before it becomes a void*, or the caller would use the wrong address.
    if (name == MRDPOps::kClassName) return const_cast<MRDPOps*>(static_cast<const MRDPOps*>(this));
    if (name == MRDPPointerCallbacks::kClassName)
        return const_cast<MRDPPointerCallbacks*>(static_cast<const MRDPPointerCallbacks*>(this));
    return nullptr;
}

RDPSettings* RDPConnection::rdpSettings() const
{
    // Null when the settings are not RDP settings, which start() checks for.
    return YCastPtr<RDPSettings>(static_cast<YObject*>(settings()));
}

bool RDPConnection::acceptsSettings(const YObject* settings) const
{
    // The same cast as in rdpSettings(), so settings refused here would make start() fail as well.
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
    // Fails while a session thread is set, and for good after a cancel. The mutex is held from
    // this check on, so two callers cannot both pass it.
    if (sessionThread() || !rdpSettings() || lifecycle_.isCancelled()) return kYResultFail;
    // The thread keeps this connection alive until its body ends.
    return HVSessionLifecycle::startThread(YMakeSelector(this, &RDPConnection::threadMain).get(), "RDPConnection",
                                           [this](YThread* thread) { setSessionThread(thread); });
}

void RDPConnection::cancel()
{
    // Strong references taken under the mutex and used after it is released, so these objects
    // outlive the session thread dropping its own.
    YSmartPtr<HVRemoteConnector> connector;
    YSmartPtr<YThread> thread;
    YSmartPtr<YInputStream> input;
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        // A second call, such as the destructor's after an explicit cancel, does nothing.
        if (lifecycle_.isCancelled()) return;
        YLog(kRDPConnectionTag, this, kYLogLevelDebug, "Cancelling RDP...");
        lifecycle_.markCancelled();
        connector = this->connector();
        thread = sessionThread();
        const YSmartPtr<rdpInstance>& instance = attempt_.instance();
        // An attempt may be at a stage where it has no instance, context or core; then there is no
        // stream to cancel and input stays null.
        if (instance && instance->context && instance->context->core)
            input = rdp_transport_input(instance->context->core->transport);
        // Done in the same locked section as the mark, so others who take the mutex see either a
        // live connection or one that is cancelled and has no listeners.
        removeLayers();
        removeAllCallbacks();
        setRunState(kCancelled);
    }
    // Outside the mutex: a read blocked in the stack ends when its stream or socket goes.
    if (connector) connector->cancel();
    if (input) input->cancel();
    HVSessionLifecycle::cancelThread(thread.get());
    YLog(kRDPConnectionTag, this, kYLogLevelDebug, "Cancelled RDP");
}

// Called by cancel() with the session mutex held. A callback list added to this class needs a line
// here, or its listeners would stay after a cancel.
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
    // The lists are grouped by type: a braced list of pointers in a loop needs one common type.
    for (auto* list : {&onWindowCreated, &onWindowFrameChanged, &onWindowStateChanged, &onWindowTitleChanged,
                       &onWindowIconChanged, &onWindowDestroyed})
        list->clear();
    for (auto* list : {&onNotifyIconAdded, &onNotifyIconChanged, &onNotifyIconRemoved}) list->clear();
    onMonitoredWindows.clear();
    onMonitoringEnded.clear();
    HVRemoteConnection::removeAllCallbacks();
}

void RDPConnection::continueWithInit()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // answer() is called with the session mutex held.
    answer(Question::kContinue);
}

YResult RDPConnection::resume()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    bool hasPending = false;
    YResult pending = 0;
    // What the lifecycle reports as pending is not passed on: the caller gets OK in either case.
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
    // The copy is made under the mutex, so the caller can read it freely while the session's own
    // settings change. Null if there are none.
    return own ? RFBServerSettings::copyOf(own) : nullptr;
}

bool RDPConnection::isInputEncrypted() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    const rdpClientSettings* s = attempt_.settings();
    // Either a negotiated security protocol or RDP's own encryption counts. Before an attempt has
    // settings the answer is false.
    return s && (s->chosenProtocol != 0 || s->encryptionMethod != 0);
}

YSmartPtr<YDictionary> RDPConnection::connectionInfo() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    const YSmartPtr<rdpInstance>& instance = attempt_.instance();
    // Outside the running state the caller gets null, not an empty dictionary.
    if (runStateLocked() != kRunning || !instance || !instance->context) return nullptr;
    const rdpCore* core = instance->context->core;
    const rdpClientSettings* s = core->settings;
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    auto put = [&info](const char* key, YObject* value) { info->setObjectForKey(value, YStr(key).get()); };
    // The layer the transport runs on, not the transports the settings allow: a gateway over
    // HTTP keeps its tunnel with the transport, one over RPC its tunnel object.
    const uint32_t layer = core->transport ? core->transport->layer : kRdpLayerClosed;
    // A missing transport counts as closed, so this is true only with a transport, and the read of
    // its rdg below relies on that.
    const bool gateway = layer == kRdpLayerGateway || layer == kRdpLayerTlsOverGateway;
    // Through the cloud the hub's way of carrying the relay stands for the transport layer.
    RFBServerSettings* entry = settings();
    if (entry && entry->useCloud()) {
        // Without a known kind the key is left out.
        if (YSmartPtr<YString> kind = transportKindName()) put("kRemoteConnectionCloudConnectionType", kind.get());
    } else {
        put("kRemoteConnectionRDPTransportLayer",
            YStr(!gateway ? "TCP" : core->transport->rdg ? "RDG HTTP" : "RDG RPC").get());
    }
    // Stays null when no case below fits, and the key is then left out. The order matters: a
    // gateway or a negotiated protocol reads "TLS" whatever the method bits say. With neither,
    // encryption on and method 0x8 give "56 bit".
    const char* encryption = nullptr;
    if (gateway || s->chosenProtocol != 0) encryption = "TLS";
    else if (!core->security.encryptionOn) encryption = "None";
    else if (s->encryptionMethod & 0x2) encryption = "128 bit";
    else if (s->encryptionMethod & 0x8) encryption = "56 bit";
    else if (s->encryptionMethod & 0x1) encryption = "40 bit";
    else if (s->encryptionMethod & 0x10) encryption = "FIPS";
    if (encryption) put("kRemoteConnectionEncryption", YStr(encryption).get());
    YSmartPtr<YInputStream> input = rdp_transport_input(core->transport);
    // The socket may lie under other streams, so the chain is searched for it; if none is found,
    // both byte counts are missing.
    YSmartPtr<YSocketInputStream> socketStream = YSocketInputStream::fromStreamChain(input.get());
    if (YSmartPtr<YSocket> socket = socketStream ? socketStream->socket() : nullptr) {
        put("kRemoteConnectionTotalBytesIn", YNumber::numberWithUnsignedLongLong(socket->totalBytesRead()).get());
        put("kRemoteConnectionTotalBytesOut", YNumber::numberWithUnsignedLongLong(socket->totalBytesWritten()).get());
    }
    const YSmartPtr<RDPGFXClientContext>& graphics = attempt_.graphicsContext();
    // Needs a graphics context and a codec with a name, else the key is missing.
    if (const char* codec = graphics ? RDPGFXClientContext::codecName(graphics->lastCodecId()) : nullptr)
        put("kRemoteConnectionRDPEGFXCodec", YStr(codec).get());
    return YCast<YDictionary>(info.get());
}

YSmartPtr<RDPGFXPlugin> RDPConnection::graphicsPipeline() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // The caller gets a counted reference, so the object stays valid if the attempt ends
    // meanwhile.
    return attempt_.graphicsPipeline();
}

YSmartPtr<RDPGFXClientContext> RDPConnection::graphicsPipelineContext() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return attempt_.graphicsContext();
}

// With two attempts counted and the second still waiting out its delay, this gives 1.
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
    // The reference is taken under the mutex, so the thread object stays valid for the caller even
    // if the session replaces or clears it.
    return YSmartPtr<YThread>(sessionThread());
}
