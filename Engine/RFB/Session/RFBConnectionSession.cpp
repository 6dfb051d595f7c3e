// The session thread: connect, the handshake with the security choice, and the message loop.
// The thread holds the session mutex exactly once (so that a condition wait releases it) and lets
// go of it around every call into the reader, the network and the connector.

#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/RFB/RFBFramebuffer.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RFB/Session/RFBSessionClientSettings.h"
#include "Engine/RemoteConnection/HVRemoteConnector.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ViewerScene/Headless/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/Sockets/YDestStreamingBuffer.h"

#include <algorithm>
#include <vector>

namespace {
constexpr const char* kTag = "RFBConnection";
constexpr int64_t kOutputBufferSize = 0x8000;
// Pseudo-encodings asked for by the cursor settings.
constexpr int32_t kEncodingRichCursor = -239;
constexpr int32_t kEncodingPointerPosition = -232;

double now()
{
    return static_cast<double>(YMonotonicMicroseconds()) / 1e6;
}

bool offers(const YArray* types, int32_t type)
{
    if (!types) return false;
    for (uint64_t i = 0; i < types->count(); ++i)
        if (YNumber* n = YCastPtr<YNumber>(types->objectAtIndex(i)); n && n->intValue() == type) return true;
    return false;
}

bool nonEmpty(const YString* s)
{
    return s && s->length() > 0;
}

// A user name with its password, or with a stored empty one when the user chose to keep it so.
bool hasAccount(const YString* user, const YString* password, bool storeAuth)
{
    if (!nonEmpty(user) || !password) return false;
    return password->length() > 0 || storeAuth;
}

YSmartPtr<YString> typesText(const YArray* types)
{
    std::string out;
    for (uint64_t i = 0; types && i < types->count(); ++i) {
        if (!out.empty()) out += ", ";
        if (YNumber* n = YCastPtr<YNumber>(types->objectAtIndex(i))) out += std::to_string(n->intValue());
    }
    return YString::stringWithUTF8String(out.c_str());
}
} // namespace

template <class Call> YResult RFBConnection::unlocked(Lock& lock, Call&& call)
{
    lock.unlock();
    YResult result = call();
    lock.lock();
    return cancelledLocked() ? kYResultCancelled : result;
}

YResult RFBConnection::waitForUser(Lock& lock, UserWait& wait)
{
    while (!wait.answered && !cancelledLocked())
        continueCondition_.wait(lock.mutex(), -1);
    wait = UserWait{};
    return cancelledLocked() ? kYResultCancelled : kYResultOK;
}

void RFBConnection::sessionBody()
{
    Lock lock(sessionMutex());
    YResult result = retryDropped(lock, connect(lock));
    if (result < 0 && result != kYResultCancelled && !cancelledLocked()) {
        state_ = kStateCancelled;
        fire(onError, static_cast<int32_t>(result));
    }
    // However it ended (refused authentication, cancel, failure), the session is over.
    state_ = kStateCancelled;
    resetForConnect();
}

namespace {
void wakeOnClockAdvance(void* condition)
{
    static_cast<YConditionInline*>(condition)->broadcast();
}
} // namespace

YResult RFBConnection::waitReconnectDelay(Lock& lock, double seconds)
{
    const uint64_t deadline = YMonotonicMicroseconds() + static_cast<uint64_t>(seconds * 1e6);
    // A test's clock jumps instead of running: it wakes the wait, which then reads it again.
    const bool observed = YAddMonotonicClockObserver(&wakeOnClockAdvance, &continueCondition_);
    waitingToReconnect_ = true;
    for (uint64_t now = YMonotonicMicroseconds(); now < deadline && !cancelledLocked();
         now = YMonotonicMicroseconds()) {
        double left = static_cast<double>(deadline - now) / 1e6;
        // Without the observer a jump of the clock is seen at the latest after a tenth of a second.
        if (!observed || YMonotonicClockIsReplaced()) left = std::min(left, 0.1);
        continueCondition_.wait(lock.mutex(), left);
    }
    waitingToReconnect_ = false;
    if (observed) YRemoveMonotonicClockObserver(&wakeOnClockAdvance, &continueCondition_);
    return cancelledLocked() ? kYResultCancelled : kYResultOK;
}

YResult RFBConnection::retryDropped(Lock& lock, YResult result)
{
    while (result < 0 && result != kYResultCancelled && !cancelledLocked()) {
        // Asking the user during a reconnect is never retried.
        if (result == kResultNeedsUserDuringReconnect) return kResultConnectionError;
        if (!(flags() & 0x8) || !hadBeenUp_ || reconnectCount_ > kMaximumReconnectCount) return result;
        YLog(kTag, this, kYLogLevelDebug, "************** RECONNECTING %lld **********",
             static_cast<long long>(reconnectCount_));
        if (reconnecting_) {
            ++reconnectCount_;
        } else {
            // The first retry of a series does not count.
            reconnecting_ = true;
            fire(onAutoreconnectStarting);
        }
        YLog(kTag, this, kYLogLevelDebug, "*** WAITING %2.2f SEC BEFORE RECONNECT ***", reconnectDelay_);
        const double delay = reconnectDelay_;
        reconnectDelay_ = std::min(reconnectDelay_ * 2, kMaximumReconnectDelay);
        if (waitReconnectDelay(lock, delay) < 0) return kYResultCancelled;
        // Every attempt gets a connector of its own, made as the session's first one was; the old
        // one is cancelled so that nothing it still holds outlives the dropped connection.
        state_ = kStateCreated;
        if (YResult r = renewConnector(); r < 0) return r;
        result = connect(lock);
    }
    return result;
}

void RFBConnection::resetForConnect()
{
    // The streams of a dropped connection end here; the reader never blocks on them again.
    if (input_) input_->cancel();
    if (bufferedOutput_) bufferedOutput_->cancel();
    if (output_) output_->cancel();
    firstFrame_ = false;
    awaitingReply_ = false;
    fullUpdateNeeded_ = false;
    lastRequestTime_ = 0;
    client_ = nullptr;
    dest_ = nullptr;
    input_ = nullptr;
    output_ = nullptr;
    bufferedOutput_ = nullptr;
}

YResult RFBConnection::connect(Lock& lock)
{
    YSmartPtr<HVRemoteConnector> connector(this->connector());
    if (!connector) return kYResultFail;
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
    YResult result = unlocked(lock, [&] { return connector->connect(&input, &output, false); });
    if (result < 0) {
        if (input) input->cancel();
        if (output) output->cancel();
        return result;
    }
    resetForConnect();
    input_ = input;
    output_ = output;
    result = handshake(lock, input.get(), output.get());
    if (result >= 0) result = messageLoop(lock);
    return result;
}

YResult RFBConnection::handshake(Lock& lock, YInputStream* input, YOutputStream* output)
{
    RFBSettings* entry = rfbSettings();
    YSmartPtr<YDestStreamingBuffer> buffered = YMake<YDestStreamingBuffer>(output, kOutputBufferSize);
    bufferedOutput_ = buffered;
    const int32_t preferred = entry->preferredBppValue();
    const int32_t bpp = (preferred == 8 || preferred == 32) ? preferred : 16;
    if (!framebuffer_) {
        framebuffer_ = YMake<RFBFramebuffer>(0);
        framebuffer_->setInternalFormat(bpp == 32 ? trueColorPixelFormat() : pixelFormat16());
        layer_ = HVGLFrameBufferLayer::create(framebuffer_.get());
    }
    if (!clientSettings_) clientSettings_ = YMake<RFBSessionClientSettings>(entry);
    YSmartPtr<RFBClient> client =
        YMake<RFBClient>(pixelFormat16(), trueColorPixelFormat(), layer_.get(), rendererObject().get(),
                         YCastPtr<MRFBClientSettings>(clientSettings_.get()));
    client->attachStreams(input, buffered.get());
    client->setDelegate(this);
    client_ = client;
    dest_ = client->dest();

    if (!skipHandshake_) {
        if (YResult r = versionAndSecurity(lock, client.get()); r < 0) {
            YLog(kTag, this, kYLogLevelDebug, "Fail %s:%d with %d", __FILE__, __LINE__, r);
            return r;
        }
        const uint8_t shared = entry->isAppleServer() ? 0xC1 : 1;
        if (YResult r = unlocked(lock, [&] { return client->dest()->sendClientInitMessage(shared); });
            r < 0) {
            YLog(kTag, this, kYLogLevelDebug, "exception in sendClientInitMessage()");
            return r;
        }
        YLog(kTag, this, kYLogLevelDebug, "\n******** client init done. ********\n");
        bool select = false, inUse = false;
        YSmartPtr<YString> user;
        if (YResult r = unlocked(lock, [&] { return client->serverInitMessage(&select, &user, &inUse); });
            r < 0)
            return r;
        // Apple session selection comes with the Apple features.
        if (select) return kYResultNotImplemented;
        YLog(kTag, this, kYLogLevelDebug, "\n******** server init done. ********\n");
    }
    return startDrawing(lock, client.get());
}

YResult RFBConnection::startDrawing(Lock& lock, RFBClient* client)
{
    RFBSettings* entry = rfbSettings();
    std::vector<int32_t> encodings;
    if (YSmartPtr<YArray> preferred = entry->preferredEncodings()) {
        for (uint64_t i = 0; i < preferred->count(); ++i) {
            YArray* pair = YCastPtr<YArray>(preferred->objectAtIndex(i));
            if (!pair || pair->count() < 2) continue;
            YString* name = YCastPtr<YString>(pair->objectAtIndex(0));
            YNumber* enabled = YCastPtr<YNumber>(pair->objectAtIndex(1));
            if (!name || !enabled || !enabled->boolValue()) continue;
            const int32_t number = RFBSettings::encodingNumber(name);
            if (number >= 0) encodings.push_back(number);
        }
    }
    if (encodings.empty()) encodings = {16, 5, 2, 0};
    if (entry->wantsCursorBitmap()) encodings.push_back(kEncodingRichCursor);
    if (entry->wantsCursorPosition()) encodings.push_back(kEncodingPointerPosition);
    const bool apple = entry->isAppleServer();
    if (YResult r = unlocked(lock, [&] { return client->sendSetEncodingsMessage(encodings, apple); });
        r < 0) {
        YLog(kTag, this, kYLogLevelDebug, "exception in sendSetEncodingsMessage()");
        return r;
    }
    const int32_t preferred = entry->preferredBppValue();
    const int32_t bpp = (preferred == 8 || preferred == 32) ? preferred : 16;
    YLog(kTag, this, kYLogLevelDebug, "setting bpp");
    if (YResult r = unlocked(lock, [&] { return client->sendSetPixelFormat(bpp); }); r < 0) {
        YLog(kTag, this, kYLogLevelDebug, "exception in sendSetPixelFormat()");
        return r;
    }
    YResult result = unlocked(lock, [&] { return client->setFramebufferBpp(bpp == 32 ? 32 : 16); });
    if (result < 0) {
        YLog(kTag, this, kYLogLevelDebug, "exception in setFramebufferBpp()");
        return result;
    }
    state_ = kStateRunning;
    if (!skipHandshake_ && !reconnecting_ && !onAuthResult.isEmpty()) {
        authContinueWait_ = UserWait{true, false};
        fire(onAuthResult, 0);
        if (YResult r = waitForUser(lock, authContinueWait_); r < 0) return r;
    }
    if (!layerAdded_) {
        if (MHVPRenderer* renderer = this->renderer()) renderer->addLayer(layer_.get());
        layerAdded_ = true;
    }
    YLog(kTag, this, kYLogLevelDebug, "\n******** initialization done. ********\n");
    return result;
}

YResult RFBConnection::versionAndSecurity(Lock& lock, RFBClient* client)
{
    RFBSettings* entry = rfbSettings();
    YSmartPtr<YString> version;
    if (YResult r = unlocked(lock, [&] { return client->protocolVersionMessage(&version); }); r < 0) {
        YLog(kTag, this, kYLogLevelDebug, "error: protocolVersionMessage() returns %d.", r);
        return r;
    }
    const bool old = client->isOldProtocol();
    // A server below 3.7 cannot take a later version than its own.
    const int32_t minor = entry->isAppleServer() ? 889 : (old ? 3 : 8);
    if (YResult r = unlocked(lock, [&] { return client->dest()->sendProtocolVersionMessage(3, minor); });
        r < 0) {
        YLog(kTag, this, kYLogLevelDebug, "error: sendProtocolVersionMessage() returns %d", r);
        return r;
    }
    YSmartPtr<YMutableArray> offered = YMutableArray::array();
    bool ultra = false, vino = false, veNCrypt = false;
    YResult r =
        unlocked(lock, [&] { return client->securityMessage(offered.get(), &ultra, &vino, &veNCrypt); });
    if (r < 0) {
        YLog(kTag, this, kYLogLevelDebug, "exception in securityMessage(), %d", r);
        return r;
    }
    if (ultra) {
        entry->setServerType(YString::stringWithUTF8String("ultra").get());
        entry->setHostOS(YString::stringWithUTF8String("windows").get());
    }
    // Vino's TLS and VeNCrypt need a TLS stream, which this session does not start yet.
    YSmartPtr<YMutableArray> usable = YMutableArray::array();
    for (uint64_t i = 0; i < offered->count(); ++i) {
        YNumber* n = YCastPtr<YNumber>(offered->objectAtIndex(i));
        if (n && n->intValue() != 18 && n->intValue() != 19) usable->addObject(n);
    }
    if (usable->count() == 0 && (vino || veNCrypt)) {
        YLog(kTag, this, kYLogLevelDebug, "tls auth but no SSL stream, failing");
        return kYResultFail;
    }
    YLog(kTag, this, kYLogLevelDebug, "available security types: %s.", typesText(usable.get())->UTF8String());
    entry->setSupportedSecurityTypes(usable.get());
    int32_t chosen = -1;
    if (YResult c = chooseSecurity(lock, usable.get(), &chosen); c < 0) return c;
    chosenSecurityType_ = chosen;
    if (!old) {
        if (YResult s = unlocked(lock, [&] { return client->dest()->sendSecurityMessage(uint8_t(chosen)); });
            s < 0) {
            YLog(kTag, this, kYLogLevelDebug, "exception in sendSecurityMessage(%d)", chosen);
            return s;
        }
    }
    if (YResult a = authenticate(lock, client, chosen); a < 0) return a;
    // Before 3.8 a server sends no SecurityResult after None.
    if (chosen == RFBSettings::kSecurityTypeNone && client->minorVersion() < 8) return kYResultOK;
    YResult mapped = kResultAuthAuthFailed;
    if (YResult s = unlocked(lock, [&] { return client->securityResultMessage(&mapped); }); s < 0) {
        YLog(kTag, this, kYLogLevelDebug, "exception in securityResultMessage()");
        return s;
    }
    if (mapped != 0) {
        fire(onAuthResult, static_cast<int32_t>(mapped));
        return kYResultCancelled;
    }
    return kYResultOK;
}

bool RFBConnection::needsToAsk(const YArray* offered) const
{
    RFBSettings* entry = rfbSettings();
    if (!entry->hasSecurityType()) return true;
    const int32_t type = entry->securityType();
    if (!offers(offered, type)) return true;
    const bool store = entry->needStoreAuth();
    switch (type) {
    case RFBSettings::kSecurityTypeNone:
        return false;
    case RFBSettings::kSecurityTypeVNC:
        return !entry->hasVncPassword();
    case RFBSettings::kSecurityTypeApple:
        return !hasAccount(entry->appleUsername().get(), entry->applePassword().get(), store);
    case RFBSettings::kSecurityTypeUltraMSLogon:
        return !hasAccount(entry->ultraUsername().get(), entry->ultraPassword().get(), store);
    case RFBSettings::kSecurityTypeVeNCryptPlain:
        return !hasAccount(entry->plainUsername().get(), entry->plainPassword().get(), store);
    default:
        return true;
    }
}

YResult RFBConnection::chooseSecurity(Lock& lock, YMutableArray* offered, int32_t* chosen)
{
    RFBSettings* entry = rfbSettings();
    bool ask = needsToAsk(offered);
    YLog(kTag, this, kYLogLevelDebug, "need ask user on auth: %d.", ask ? 1 : 0);
    // Only an entry that never had a type moves to None by itself; one whose stored type is
    // gone is asked, so that its choice is not overwritten behind the user's back.
    const bool neverChosen =
        !entry->hasSecurityType() || entry->securityType() == RFBSettings::kSecurityTypeAsk;
    if (ask && neverChosen && offered->count() == 1 && offers(offered, RFBSettings::kSecurityTypeNone)) {
        entry->setSecurityType(RFBSettings::kSecurityTypeNone);
        ask = false;
    }
    if (ask && reconnecting_) {
        YLog(kTag, this, kYLogLevelDebug, "we're in reconnect, but need to ask user on auth, failing");
        return kResultNeedsUserDuringReconnect;
    }
    if (ask) {
        credentialsWait_ = UserWait{true, false};
        fire(needsAuthentication, static_cast<YArray*>(offered));
        if (YResult r = waitForUser(lock, credentialsWait_); r < 0) return r;
        if (!entry->hasSecurityType() || !offers(offered, entry->securityType())) {
            fire(onAuthResult, static_cast<int32_t>(kResultAuthChoiceAbandoned));
            return kYResultCancelled;
        }
    }
    *chosen = entry->securityType();
    return kYResultOK;
}

YResult RFBConnection::authenticate(Lock& lock, RFBClient* client, int32_t type)
{
    RFBSettings* entry = rfbSettings();
    YResult r = kYResultOK;
    switch (type) {
    case RFBSettings::kSecurityTypeNone:
        return kYResultOK;
    case RFBSettings::kSecurityTypeVNC: {
        YSmartPtr<YString> password = entry->vncPassword();
        if (!password) password = YString::stringWithUTF8String("");
        r = unlocked(lock, [&] { return client->performVncAuthentication(password.get()); });
        if (r < 0) YLog(kTag, this, kYLogLevelDebug, "exception in performVncAuthentication()");
        return r;
    }
    case RFBSettings::kSecurityTypeApple: {
        YSmartPtr<YString> user = entry->appleUsername(), password = entry->applePassword();
        r = unlocked(lock, [&] { return client->performAppleDHAuthentication(user.get(), password.get()); });
        if (r < 0) YLog(kTag, this, kYLogLevelDebug, "exception in performAppleDHAuthentication():");
        return r;
    }
    case 31:
    case 32: {
        YSmartPtr<YString> user = YString::stringWithUTF8String("Halvane"),
                           none = YString::stringWithUTF8String("");
        r = unlocked(lock, [&] { return client->performAppleDHAuthentication(user.get(), none.get()); });
        if (r < 0) YLog(kTag, this, kYLogLevelDebug, "exception in performAppleAskAuthentication()");
        return r;
    }
    case 34:
        r = unlocked(lock, [&] { return client->performApplePreAuth(); });
        if (r < 0) YLog(kTag, this, kYLogLevelDebug, "exception in performApplePreAuth()");
        return r;
    case RFBSettings::kSecurityTypeUltraMSLogon: {
        YSmartPtr<YString> user = entry->ultraUsername(), password = entry->ultraPassword();
        r = unlocked(lock,
                     [&] { return client->performMSLogonIIAuthentication(user.get(), password.get()); });
        if (r < 0) YLog(kTag, this, kYLogLevelDebug, "exception in performMSLogonIIAuthentication():");
        return r;
    }
    default:
        return kYResultOK;
    }
}

YResult RFBConnection::messageLoop(Lock& lock)
{
    for (;;) {
        YResult result = kYResultOK;
        switch (state_) {
        case kStateRunning:
            result = runningPass(lock, client_.get());
            break;
        case kStatePauseRequested:
        case kStatePaused:
            result = pausedPass(lock);
            break;
        case kStateCancelling:
            YLog(kTag, this, kYLogLevelDebug, "cancelling->cancelled");
            state_ = kStateCancelled;
            return kYResultCancelled;
        default:
            return kYResultCancelled;
        }
        if (result < 0) {
            YLog(kTag, this, kYLogLevelDebug, "exception in processServerMessage (%d).", result);
            return result;
        }
    }
}

YResult RFBConnection::runningPass(Lock& lock, RFBClient* client)
{
    YSmartPtr<RFBClient> hold(client);
    if (fullUpdateNeeded_) {
        fullUpdateNeeded_ = false;
        awaitingReply_ = true;
        lastRequestTime_ = now();
        YLog(kTag, this, kYLogLevelDebug, "full update requested");
        YResult r = unlocked(lock, [&] {
            client->resetIncrementalState(false);
            return client->sendFramebufferUpdateRequest(false, YIntRect{});
        });
        if (r < 0) return r;
    }
    if (awaitingReply_) {
        YResult waited = unlocked(lock, [&] { return client->waitForServerData(kServerDataWait); });
        if (waited == kYResultSocketEmpty || waited == kYResultTimeout) {
            if (now() - lastRequestTime_ > kRequestRepeat) awaitingReply_ = false;
            return kYResultOK;
        }
        if (waited < 0) return waited;
        awaitingReply_ = false;
        bool update = false, displayInfo = false;
        return unlocked(lock, [&] { return client->processServerMessage(&update, &displayInfo); });
    }
    const bool incremental = firstFrame_;
    lastRequestTime_ = now();
    awaitingReply_ = true;
    return unlocked(lock, [&] { return client->sendFramebufferUpdateRequest(incremental, YIntRect{}); });
}

YResult RFBConnection::pausedPass(Lock& lock)
{
    if (state_ == kStatePauseRequested) {
        YLog(kTag, this, kYLogLevelDebug, "PAUSING");
        state_ = kStatePaused;
    }
    while (state_ == kStatePaused) {
        YLog(kTag, this, kYLogLevelDebug, "Pause ping");
        pauseCondition_.wait(lock.mutex(), 1.0);
    }
    return cancelledLocked() ? kYResultCancelled : kYResultOK;
}
