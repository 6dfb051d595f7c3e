#include "Engine/RemoteConnection/HVRemoteConnection.h"

#include "Engine/RemoteConnection/HVConnInfoGS.h"
#include "Engine/Hub/HVHyperConnection.h"
#include "Engine/Keymaps/HVKeymap.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/Connectors/MHVCloudTunnelClient.h"
#include "Engine/ServerList/HVGatewaySettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"

namespace {
constexpr const char* kHVRemoteConnectionTag = "HVRemoteConn";
}

const YClassName HVRemoteConnection::kClassName = "HVRemoteConnection";

YSmartPtr<HVRemoteConnection> HVRemoteConnection::create(HVRemoteConnectionInitArgs* args)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return create(args, factory.get());
}

YSmartPtr<HVRemoteConnection> HVRemoteConnection::create(HVRemoteConnectionInitArgs* args,
                                                         YClassFactory* factory)
{
    if (!args || !factory) return nullptr;
    const int64_t count = factory->implementationCount(true, kClassName);
    for (int64_t i = 0; i < count; ++i) {
        YSmartPtr<HVRemoteConnection> session =
            YCast<HVRemoteConnection>(factory->createInstance(true, kClassName, i));
        if (!session || !session->acceptsSettings(args->settings.get())) continue;
        if (session->init(args) < 0) return nullptr;
        return session;
    }
    return nullptr;
}

HVRemoteConnection::HVRemoteConnection()
    : pressedNames_(YMutableArray::array()), heldKeys_(YMutableArray::array()), keymap_(HVKeymap::create())
{
}

HVRemoteConnection::~HVRemoteConnection() = default;

void* HVRemoteConnection::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    if (name == MObject::kClassName || name == MHVRemoteConnectionInfo::kClassName)
        return const_cast<MHVRemoteConnectionInfo*>(static_cast<const MHVRemoteConnectionInfo*>(this));
    return nullptr;
}

YResult HVRemoteConnection::init(HVRemoteConnectionInitArgs* args)
{
    if (!args) return kYResultInvalidArguments;
    YSmartPtr<RFBServerSettings> copy =
        RFBServerSettings::copyOf(YCastPtr<RFBServerSettings>(static_cast<YObject*>(args->settings.get())));
    if (!copy) return kYResultInvalidArguments;
    flags_ = args->flags;
    settings_ = copy;
    sshHost_ = args->sshServer;
    rdGateway_ = args->rdGateway;
    hostsTable_ = args->hostsTable;
    connector_ = HVRemoteConnector::create(settings_.get(), sshHost_.get(), hostsTable_.get(), flags_);
    if (!(flags_ & kHVInitFlagNoConnectionInfoUpload)) connInfo_ = YMake<HVConnInfoGS>();
    return kYResultOK;
}

YResult HVRemoteConnection::renewConnector()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (connector_) connector_->cancel();
    connector_ = nullptr;
    if (!settings_) return kYResultFail;
    connector_ = HVRemoteConnector::create(settings_.get(), sshHost_.get(), hostsTable_.get(), flags_);
    return connector_ ? kYResultOK : kYResultFail;
}

void HVRemoteConnection::setRenderer(MHVPRenderer* renderer)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    rendererObject_ = renderer ? renderer->object() : nullptr;
    renderer_ = renderer;
}

MHVPRenderer* HVRemoteConnection::renderer() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return renderer_;
}

YSmartPtr<YObject> HVRemoteConnection::rendererObject() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return rendererObject_;
}

YResult HVRemoteConnection::sendPointerEvent(int32_t buttonMask, int64_t x, int64_t y)
{
    return sendPointerEvent(buttonMask, x, y, true);
}

YResult HVRemoteConnection::dockBounce(int32_t edge)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!renderer_) return kYResultFail;
    const YIntRect rect = renderer_->desktopRect();
    const int64_t w = rect.width, h = rect.height;
    switch (edge) {
    case 0:
        YLog(kHVRemoteConnectionTag, this, kYLogLevelDebug, "dock bounce top");
        return sendPointerEvent(0, w / 2, 0);
    case 1:
        YLog(kHVRemoteConnectionTag, this, kYLogLevelDebug, "dock bounce left");
        return sendPointerEvent(0, 0, h / 2);
    case 3: {
        YLog(kHVRemoteConnectionTag, this, kYLogLevelDebug, "dock bounce bottom");
        YResult result = sendPointerEvent(0, w / 2, h - 1);
        if (result >= 0) result = sendPointerEvent(0, w / 2, h - 2);
        if (result >= 0) result = sendPointerEvent(0, w / 2, h - 1);
        return result;
    }
    default:
        YLog(kHVRemoteConnectionTag, this, kYLogLevelDebug, "dock bounce right");
        return sendPointerEvent(0, w - 1, h / 2);
    }
}

YResult HVRemoteConnection::setServerScale(double)
{
    return kYResultFail;
}

void HVRemoteConnection::removeAllCallbacks()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    onError.clear();
    onAuthResult.clear();
    onFramebufferProgress.clear();
    onFramebufferValidated.clear();
    onSizeChanged.clear();
    onCursorPosition.clear();
    onCursorImage.clear();
    onCursorVisibility.clear();
    onSettingsChanged.clear();
    onBell.clear();
    onAutoreconnectStarting.clear();
    onAutoreconnectFinished.clear();
}

YSmartPtr<YBitmap> HVRemoteConnection::cursorImage() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cursorImage_;
}

YIntPoint HVRemoteConnection::pointerPosition() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return pointerPosition_;
}

YIntPoint HVRemoteConnection::cursorHotspot() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cursorHotspot_;
}

bool HVRemoteConnection::isFileTransferReady() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return false;
}

YSmartPtr<YArray> HVRemoteConnection::pressedKeyModifiers() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return YArray::arrayWithArray(pressedNames_.get());
}

YSmartPtr<YDictionary> HVRemoteConnection::connectionInfo() const
{
    return nullptr;
}

uint32_t HVRemoteConnection::flags() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return flags_;
}

bool HVRemoteConnection::initFlagBit0() const
{
    return (flags() & kHVInitFlagClipboard) != 0;
}

bool HVRemoteConnection::isDragAndDropEnabled() const
{
    return (flags() & kHVInitFlagDragAndDrop) != 0;
}

bool HVRemoteConnection::isFileTransferEnabled() const
{
    return (flags() & kHVInitFlagAppleFileTransfer) != 0;
}

bool HVRemoteConnection::isClipboardAutoSyncEnabled() const
{
    return (flags() & kHVInitFlagNoClipboardAutosync) == 0;
}

bool HVRemoteConnection::isSleepNotificationEnabled() const
{
    return (flags() & kHVInitFlagNoSleepNotification) == 0;
}

void HVRemoteConnection::setModifierMapping(YDictionary* mapping)
{
    modifierMapping_ = mapping;
}

YSmartPtr<YDictionary> HVRemoteConnection::modifierMapping() const
{
    return modifierMapping_;
}

double HVRemoteConnection::cursorScale() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cursorScale_;
}

YSmartPtr<YString> HVRemoteConnection::transportKindName() const
{
    // Only sessions through the cloud hub have a transport kind.
    YSmartPtr<YObject> client = connector_ ? connector_->cloudTunnelClient() : nullptr;
    MHVCloudTunnelClient* tunnel = client ? YCastPtr<MHVCloudTunnelClient>(client.get()) : nullptr;
    YSmartPtr<HVHyperConnection> hub = tunnel ? tunnel->hubConnection() : nullptr;
    switch (hub ? hub->mode() : HVHyperConnection::kModeUnknown) {
    case HVHyperConnection::kModeTCP:
        return YStr("TCP");
    case HVHyperConnection::kModeYUDP:
        return YStr("UDP");
    case HVHyperConnection::kModeTunnel:
        return YStr("Relay");
    default:
        return nullptr;
    }
}

void HVRemoteConnection::learnMacAddress(const YSocketAddress* peer)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    HVRemoteConnector::learnMacAddress(settings_.get(), peer);
}

void HVRemoteConnection::setPointerPosition(YIntPoint point)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    pointerPosition_ = point;
}

void HVRemoteConnection::setCursor(YBitmap* image, YIntPoint hotspot, double scale)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    cursorImage_ = image;
    cursorHotspot_ = hotspot;
    cursorScale_ = scale;
}

void HVRemoteConnection::setSessionThread(YThread* thread)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    thread_ = thread;
}
