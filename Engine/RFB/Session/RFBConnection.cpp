// The session object: creation, the user interface's operations, the delegate operations and the
// statistics. The thread's work (connect, handshake, loop) is in RFBConnectionSession.cpp.

#include "Engine/RFB/Session/RFBConnection.h"

#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/RemoteConnection/HVRemoteConnector.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ViewerScene/Headless/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"

namespace {
constexpr const char* kTag = "RFBConnection";

YSmartPtr<YString> text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}
} // namespace

const YClassName RFBConnection::kClassName = "RFBConnection";

void RFBConnection::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVRemoteConnection::kClassName,
                                                           &RFBConnection::create, 10);
}

YObject* RFBConnection::create()
{
    return new RFBConnection();
}

RFBConnection::RFBConnection()
{
    YLog(kTag, this, kYLogLevelInfo, "{%p} create.", static_cast<void*>(this));
}

RFBConnection::~RFBConnection()
{
    YLog(kTag, this, kYLogLevelDebug, "{%p} destroy start", static_cast<void*>(this));
    cancel();
    YLog(kTag, this, kYLogLevelInfo, "{%p} destroy.", static_cast<void*>(this));
}

void* RFBConnection::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = HVRemoteConnection::cast(name)) return base;
    if (name == MHVRemoteConnectionRFB::kClassName)
        return const_cast<MHVRemoteConnectionRFB*>(static_cast<const MHVRemoteConnectionRFB*>(this));
    if (name == MRFBClientDelegate::kClassName)
        return const_cast<MRFBClientDelegate*>(static_cast<const MRFBClientDelegate*>(this));
    return nullptr;
}

RFBSettings* RFBConnection::rfbSettings() const
{
    return YCastPtr<RFBSettings>(static_cast<YObject*>(settings()));
}

int32_t RFBConnection::state() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return state_;
}

int64_t RFBConnection::reconnectCount() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return reconnectCount_;
}

double RFBConnection::reconnectDelay() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return reconnectDelay_;
}

bool RFBConnection::isWaitingToReconnect() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return waitingToReconnect_;
}

YSmartPtr<HVGLFrameBufferLayer> RFBConnection::frameBufferLayer() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return layer_;
}

int32_t RFBConnection::keyboardKind() const
{
    RFBSettings* entry = rfbSettings();
    if (!entry) return 1;
    YSmartPtr<YString> host = entry->hostOS();
    if (entry->isAppleServer() || (host && (host->compareCString("macosx", kYStringEncodingUTF8) == 0)))
        return 0;
    return 1;
}

bool RFBConnection::isCancelled() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return cancelledLocked();
}

bool RFBConnection::acceptsSettings(const YObject* settings) const
{
    return YCastPtr<RFBSettings>(const_cast<YObject*>(settings)) != nullptr;
}

YResult RFBConnection::start()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (sessionThread() || !rfbSettings()) return kYResultFail;
    state_ = kStateCreated;
    skipHandshake_ = (flags() & 0x10) != 0;
    YSmartPtr<YThread> thread = YThread::threadWithTarget(
        YMakeSelector(this, &RFBConnection::sessionBody).get(), "RFBConnection", true);
    if (!thread) return kYResultFail;
    setSessionThread(thread.get());
    return thread->start();
}

void RFBConnection::cancel()
{
    YSmartPtr<RFBClient> client;
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output, buffered;
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        if (cancelledLocked()) {
            YLog(kTag, this, kYLogLevelDebug, "already cancelled");
            return;
        }
        if (HVRemoteConnector* connector = this->connector()) connector->cancel();
        YLog(kTag, this, kYLogLevelDebug, "cancelling...");
        removeAllCallbacks();
        state_ = kStateCancelling;
        continueCondition_.broadcast();
        pauseCondition_.broadcast();
        client = client_;
        input = input_;
        output = output_;
        buffered = bufferedOutput_;
        if (layerAdded_ && layer_)
            if (MHVPRenderer* renderer = this->renderer()) renderer->removeLayer(layer_.get());
        layerAdded_ = false;
    }
    // Outside the session mutex: a blocked read holds the reader's mutex, and this wakes it.
    if (input) input->cancel();
    if (buffered) buffered->cancel();
    if (output) output->cancel();
    if (client) client->cancel();
    YLog(kTag, this, kYLogLevelDebug, "cancelled");
}

void RFBConnection::continueWithInit()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Only the wait that is armed now takes the answer; an answer with none armed is dropped.
    for (UserWait* wait : {&authContinueWait_, &frameContinueWait_})
        if (wait->armed) wait->answered = true;
    continueCondition_.broadcast();
}

void RFBConnection::pause()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (state_ == kStateRunning) state_ = kStatePauseRequested;
}

YResult RFBConnection::resume()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (state_ == kStatePauseRequested) {
        state_ = kStateRunning;
        return kYResultOK;
    }
    if (state_ != kStatePaused) return kYResultFail;
    state_ = kStateRunning;
    fullUpdateNeeded_ = true;
    pauseCondition_.broadcast();
    return kYResultOK;
}

void RFBConnection::applyLiveSettings(RFBServerSettings*)
{
    // Live settings come with the picture-quality work; the active ones stay.
}

YSmartPtr<RFBServerSettings> RFBConnection::settingsCopy() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return RFBServerSettings::copyOf(settings());
}

YResult RFBConnection::sendKeyEvent(uint32_t keysym, bool down, uint16_t, uint16_t)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (state_ != kStateRunning && state_ != kStatePauseRequested && state_ != kStatePaused)
        return kYResultNotReady;
    return dest_ ? dest_->sendKeyEventMessage(keysym, down) : kYResultNotReady;
}

YResult RFBConnection::sendPointerEvent(int32_t buttonMask, int64_t x, int64_t y, bool)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (state_ != kStateRunning || !dest_) return kYResultNotReady;
    auto clamp = [](int64_t v) { return static_cast<uint16_t>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v)); };
    return dest_->sendPointerEventMessage(static_cast<uint8_t>(buttonMask), clamp(x), clamp(y));
}

YResult RFBConnection::sendScroll(int64_t, int64_t, float, float)
{
    return kYResultNotImplemented;
}

YResult RFBConnection::sendString(const YString*)
{
    return kYResultNotImplemented;
}

YResult RFBConnection::sendKeyWithCharacters(uint32_t keysym, const YString*, bool down, bool)
{
    return sendKeyEvent(keysym, down, 0, 0);
}

YSmartPtr<YString> RFBConnection::errorMessage() const
{
    YSmartPtr<RFBClient> client;
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        client = client_;
    }
    return client ? client->serverMessage() : nullptr;
}

bool RFBConnection::isObserveOnly() const
{
    YSmartPtr<RFBClient> client;
    {
        std::lock_guard<YMutexInline> lock(sessionMutex());
        client = client_;
    }
    return client && client->isObserveOnly();
}

bool RFBConnection::isInputEncrypted() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return chosenSecurityType_ == 30 || chosenSecurityType_ == 32;
}

void RFBConnection::removeAllCallbacks()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    needsAuthentication.clear();
    sessionSelectRequested.clear();
    sessionSelectFailed.clear();
    waitingForAccept.clear();
    HVRemoteConnection::removeAllCallbacks();
}

YSmartPtr<YDictionary> RFBConnection::connectionInfo() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (state_ != kStateRunning) return nullptr;
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    auto put = [&info](const char* key, YObject* value) { info->setObjectForKey(value, text(key).get()); };
    if (input_)
        put("kRemoteConnectionTotalBytesIn", YNumber::numberWithUnsignedLongLong(input_->bytesRead()).get());
    if (output_)
        put("kRemoteConnectionTotalBytesOut",
            YNumber::numberWithUnsignedLongLong(output_->bytesWritten()).get());
    put("kRemoteConnectionEncryption", text(encryptionText()).get());
    if (layer_) {
        YIntSize size = layer_->size();
        put("kRemoteConnectionPhysWidth", YNumber::numberWithLongLong(size.width).get());
        put("kRemoteConnectionPhysHeight", YNumber::numberWithLongLong(size.height).get());
    }
    return info;
}

void RFBConnection::setSecurityChoice(int32_t securityType, const YString* userName, const YString* password,
                                      bool save)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (RFBSettings* entry = rfbSettings()) {
        entry->setSecurityType(securityType);
        switch (securityType) {
        case RFBSettings::kSecurityTypeVNC:
            entry->setVncPassword(password);
            break;
        case RFBSettings::kSecurityTypeApple:
            entry->setAppleUsername(userName, password);
            break;
        case RFBSettings::kSecurityTypeUltraMSLogon:
            entry->setUltraUsername(userName, password);
            break;
        case RFBSettings::kSecurityTypeVeNCryptPlain:
            entry->setPlainUsername(userName, password);
            break;
        default:
            break;
        }
        YSmartPtr<YString> type = entry->connectionType();
        if (type && (type->compareCString("connectionTypeVNC", kYStringEncodingUTF8) == 0))
            entry->setNeedStoreAuth(save);
    }
    if (credentialsWait_.armed) credentialsWait_.answered = true;
    continueCondition_.broadcast();
}

YResult RFBConnection::selectSession(int32_t)
{
    return kYResultNotImplemented;
}

void RFBConnection::rfbClientDidUpdateFramebuffer(RFBClient*, bool complete, YIntRect changed)
{
    Lock lock(sessionMutex());
    if (firstFrame_) return;
    if (complete && reconnecting_) {
        firstFrame_ = true;
        YLog(kTag, this, kYLogLevelDebug, "finished reconnect");
        reconnectCount_ = 0;
        reconnectDelay_ = 1.0;
        reconnecting_ = false;
        reconnectFinished_ = true;
        fire(onAutoreconnectFinished);
        return;
    }
    if (complete) {
        firstFrame_ = true;
        hadBeenUp_ = true;
        frameContinueWait_ = UserWait{true, false};
        fire(onFramebufferValidated);
        waitForUser(lock, frameContinueWait_);
        return;
    }
    YIntSize size = layer_ ? layer_->size() : YIntSize{};
    int64_t area = size.width * size.height;
    if (area > 0)
        fire(onFramebufferProgress, static_cast<int32_t>(changed.width * changed.height * 100 / area));
}

void RFBConnection::rfbClientDidMoveCursor(RFBClient*, int64_t x, int64_t y)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    RFBSettings* entry = rfbSettings();
    YSmartPtr<YString> type = entry ? entry->serverType() : nullptr;
    if (type && (type->compareCString("ultra", kYStringEncodingUTF8) == 0)) {
        YLog(kTag, this, kYLogLevelDebug, "Ignoring ultra cursor update %lld:%lld", static_cast<long long>(x),
             static_cast<long long>(y));
        return;
    }
    setPointerPosition(YIntPoint{x, y});
    fire(onCursorPosition, x, y);
}

void RFBConnection::rfbClientDidChangeCursorVisibility(RFBClient*, bool visible)
{
    fire(onCursorVisibility, static_cast<int32_t>(visible));
}

void RFBConnection::rfbClientDidReceiveBell(RFBClient*)
{
    fire(onBell);
}

void RFBConnection::rfbClientDidReceiveTickle(RFBClient*)
{
    YLog(kTag, this, kYLogLevelDebug, "tickle.");
}
