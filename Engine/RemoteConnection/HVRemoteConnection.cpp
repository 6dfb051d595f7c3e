#include "Engine/RemoteConnection/HVRemoteConnection.h"

#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/Keymaps/HVKeymap.h"
#include "Engine/RemoteConnection/HVConnInfoGS.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"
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
    : keys_(this, [this](uint32_t keysym, bool down) { return sendKeyEvent(keysym, down, 0, 0); })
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
    if (YResult result = route_.init(args); result < 0) return result;
    if (!(route_.flags() & kHVInitFlagNoConnectionInfoUpload)) connInfo_ = YMake<HVConnInfoGS>();
    return kYResultOK;
}

YResult HVRemoteConnection::renewConnector()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return route_.renewConnector();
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
    onServerIdentityLearned.clear();
}

YSmartPtr<YBitmap> HVRemoteConnection::cursorImage() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cursor_.image();
}

YIntPoint HVRemoteConnection::pointerPosition() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cursor_.pointerPosition();
}

YIntPoint HVRemoteConnection::cursorHotspot() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cursor_.hotspot();
}

bool HVRemoteConnection::isFileTransferReady() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return false;
}

YSmartPtr<YArray> HVRemoteConnection::pressedKeyModifiers() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return keys_.pressedNames();
}

YSmartPtr<YDictionary> HVRemoteConnection::connectionInfo() const
{
    return nullptr;
}

uint32_t HVRemoteConnection::flags() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return route_.flags();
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
    keys_.setModifierMapping(mapping);
}

YSmartPtr<YDictionary> HVRemoteConnection::modifierMapping() const
{
    return keys_.modifierMapping();
}

double HVRemoteConnection::cursorScale() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cursor_.scale();
}

YSmartPtr<YString> HVRemoteConnection::transportKindName() const
{
    return route_.transportKindName();
}

void HVRemoteConnection::learnMacAddress(const YSocketAddress* peer)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    route_.learnMacAddress(peer);
}

void HVRemoteConnection::setPointerPosition(YIntPoint point)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    cursor_.setPointerPosition(point);
}

void HVRemoteConnection::setCursor(YBitmap* image, YIntPoint hotspot, double scale)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    cursor_.setCursor(image, hotspot, scale);
}

void HVRemoteConnection::setSessionThread(YThread* thread)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    thread_ = thread;
}

YResult HVRemoteConnection::changeKeyModifierState(const YString* name, bool down)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return keys_.changeModifierState(name, down, keyboardKind());
}

YResult HVRemoteConnection::setPressedKeyModifiers(const YArray* names)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return keys_.setPressedModifiers(names, keyboardKind());
}

void HVRemoteConnection::releaseAllModifiers()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    keys_.releaseAll();
}

bool HVRemoteConnection::isModifierPressed(const YString* name) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return keys_.isModifierPressed(name, keyboardKind());
}

bool HVRemoteConnection::hasAnyModifierPressed() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return keys_.hasAnyModifierPressed(keyboardKind());
}

YResult HVRemoteConnection::sendKeyCombination(const YArray* combination)
{
    if (!combination || combination->count() == 0) return kYResultFail;
    std::lock_guard<YMutexInline> lock(mutex_);
    return keys_.sendCombination(combination);
}

YResult HVRemoteConnection::sendShortcut(const YString* name, const YString* layout)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return keys_.sendShortcut(name, layout, keyboardKind());
}

YResult HVRemoteConnection::changeCapsLockState(bool down, bool active, bool willSendUp)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return keys_.changeCapsLockState(down, active, willSendUp);
}

YResult HVRemoteConnection::sendDroidKey(int32_t keyCode, int32_t scanCode, const YString* characters,
                                         bool down)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVRemoteConnectionTag, this, kYLogLevelDebug, "sendDroidKey keycode %d scancode %d %d", keyCode,
         scanCode, characters ? 1 : 0);
    uint16_t keysym = 0;
    if (keyCode < 0 || keyCode > 0xFFFF || scanCode < 0 || scanCode > 0xFFFF) return kYResultFail;
    if (HVKeymap::keysymForAndroidKey(static_cast<uint16_t>(keyCode), static_cast<uint16_t>(scanCode),
                                      &keysym) < 0)
        return kYResultFail;
    return sendKeyWithCharacters(keysym, characters, down, false);
}

bool HVRemoteConnection::isSpecialKeysym(uint32_t keysym)
{
    return HVRemoteConnectionKeys::isSpecialKeysym(keysym);
}
