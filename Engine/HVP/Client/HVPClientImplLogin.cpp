// The asynchronous login of the client core: connectAsync starts the transport source, whose
// reader thread hands every control message to handleMessage, which moves the login on state by
// state until the session runs on transport packets.

#include "Engine/HVP/Client/HVPClientImpl.h"

#include "Engine/HVP/Client/HVPClientImplReport.h"
#include "Engine/HVP/MHVPChannelCallback.h"

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YDeviceInfo.h"
#include "ZoduDideruz/CryptStream/YCryptInputStream.h"
#include "ZoduDideruz/CryptStream/YCryptOutputStream.h"
#include "ZoduDideruz/YUDP/YSocketYUDP.h"

#include <cstring>
#include <mutex>

namespace {

YSmartPtr<YData> HVPClientImplLoginUTF8(const YString* text)
{
    if (!text) return nullptr;
    const char* utf8 = text->UTF8String();
    return YData::dataWithBytes(utf8, std::strlen(utf8));
}

} // namespace

void HVPClientImpl::connectAsync(int32_t sessionKind, YString* configURL)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "sending client hello async");
    encryptionWanted_ = true;
    configURL_ = configURL;
    transportDestination_ = YMake<HVPTransportDest>();
    transportDestination_->replaceOutputStream(output_.get(), false);
    transportSource_ = YMake<HVPTransportSrc>(transportDestination_.get());
    transportSource_->messages().addSynchronous(this, &HVPClientImpl::handleMessage);
    transportSource_->errors().addSynchronous(this, &HVPClientImpl::transportFailed);
    transportSource_->replaceTransportStreams(input_.get());
    HVPC_ClientHello hello;
    hello.version = {1, 4, 0};
    writeMessage(kHVPCClientHello, &hello);
    state_ = kHelloSent;
    sessionKind_ = sessionKind;
    transportSource_->start();
}

bool HVPClientImpl::decodedLocked(HVPCoreRecord* record, const uint8_t* bytes, uint64_t length, YResult failWith,
                                  bool logBroken)
{
    YReadByteBuffer reader(bytes, length);
    const YResult result = record->decode(&reader);
    if (result >= 0) return true;
    if (logBroken) YLog(kHVPClientImplTag, this, kYLogLevelDebug, "broken message");
    fail(failWith ? failWith : result);
    return false;
}

void HVPClientImpl::handleMessage(uint32_t type, const uint8_t* bytes, uint64_t length)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (type == kHVPCServerError) {
        onServerError(bytes, length);
        return;
    }
    dispatchLocked(type, bytes, length);
}

void HVPClientImpl::dispatchLocked(uint32_t type, const uint8_t* bytes, uint64_t length)
{
    struct Accepted {
        int32_t state;
        uint32_t type;
        void (HVPClientImpl::*handler)(const uint8_t*, uint64_t);
    };
    static const Accepted accepted[] = {
        {kHelloSent, kHVPCServerHello, &HVPClientImpl::onServerHello},
        {kAuthTypes, kHVPCAuthTypes, &HVPClientImpl::onAuthTypes},
        {kAuthRequested, kHVPCAuthChallenge, &HVPClientImpl::onAuthChallenge},
        {kAuthRequested, kHVPCAuthResult, &HVPClientImpl::onAuthResult},
        {kEncryptionRequested, kHVPCEncryptionStarted, &HVPClientImpl::onEncryptionStarted},
        {kClientInfoSent, kHVPCServerInfo, &HVPClientImpl::onServerInfo},
        {kSessionListRequested, kHVPCSessionList, &HVPClientImpl::onSessionList},
        {kSessionSelected, kHVPCSessionSelectResult, &HVPClientImpl::onSessionSelectResult},
        {kRunning, kHVPCRoundTripInfo, &HVPClientImpl::onRoundTripInfo},
        {kRunning, kHVPCOpenConfirm, &HVPClientImpl::onOpenConfirm},
    };
    if (state_ == kError) return;
    for (const Accepted& entry : accepted) {
        if (entry.state == state_ && entry.type == type) {
            (this->*entry.handler)(bytes, length);
            return;
        }
    }
    unexpectedLocked(type);
}

void HVPClientImpl::unexpectedLocked(uint32_t type)
{
    switch (state_) {
    case kHelloSent:
    case kAuthTypes:
    case kAuthRequested:
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "unexpected message %u", type);
        state_ = kError;
        fail(kYResultHVPUnexpectedMessage);
        return;
    case kClientInfoSent:
    case kSessionListRequested:
    case kSessionSelected:
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "unexpected message %u", type);
        fail(kYResultHVPUnexpectedMessage);
        return;
    case kEncryptionRequested:
        return;
    case kRunning:
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "unknown message %u, failing", type);
        fail(kYResultFail);
        return;
    default:
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "unknown state %d, failing", state_);
        fail(kYResultFail);
    }
}

void HVPClientImpl::onServerError(const uint8_t* bytes, uint64_t length)
{
    HVPC_ServerError error;
    if (!decodedLocked(&error, bytes, length, 0, false)) return;
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "got server error msg: %lld %s", static_cast<long long>(error.code),
         YUTF8OrEmpty(error.text.get()));
    if (cancelled_) return;
    lastErrorText_ = error.text;
    errorCallback.call(static_cast<int32_t>(error.code));
}

void HVPClientImpl::onServerHello(const uint8_t* bytes, uint64_t length)
{
    HVPVersion version;
    const YResult parsed = HVPParseVersionText(bytes, length, &version);
    if (parsed < 0) {
        fail(parsed);
        return;
    }
    serverVersion_ = version;
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "Got server hello %d.%d.%d", version.major, version.minor, version.patch);
    enterMode13(version);
    HVPC_AuthTypesRequest request;
    request.bytes.push_back(static_cast<uint8_t>(sessionKind_));
    if (writeMessage(kHVPCAuthTypesRequest, &request) < 0) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "failed to write auth types message");
        state_ = kError;
        return;
    }
    state_ = kAuthTypes;
}

void HVPClientImpl::onAuthTypes(const uint8_t* bytes, uint64_t length)
{
    HVPC_AuthTypes types;
    if (!decodedLocked(&types, bytes, length, 0, false)) return;
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (uint8_t value : types.bytes) list->addObject(YNumber::numberWithInt(value).get());
    authTypesCallback.call(list.get());
}

void HVPClientImpl::authenticate(const HVPClientAuthCredentials* credentials)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!credentials) return;
    credentials_ = credentials->credentialsCopy();
    const int32_t type = credentials_->type;
    if (type < 0 || type > 9 || type == 1 || type == 4 || type == 7) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "Unknown auth type %d, moving to error state", type);
        state_ = kError;
        // Said, so that the session does not wait for ever.
        if (!cancelled_) errorCallback.call(kYResultHVPUnknownAuthType);
        return;
    }
    HVPC_AuthRequest request;
    request.value = static_cast<uint8_t>(type);
    if (writeMessage(kHVPCAuthRequest, &request) < 0) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "failed to write req auth message");
        state_ = kError;
        return;
    }
    state_ = kAuthRequested;
}

void HVPClientImpl::onAuthChallenge(const uint8_t* bytes, uint64_t length)
{
    HVPC_AuthChallenge challenge;
    if (!decodedLocked(&challenge, bytes, length, 0, false)) return;
    YSmartPtr<YData> login;
    YSmartPtr<YData> secret;
    if (credentials_ && credentials_->type == 9) {
        secret = credentials_->token;
    } else if (credentials_) {
        login = HVPClientImplLoginUTF8(credentials_->login.get());
        secret = HVPClientImplLoginUTF8(credentials_->secret.get());
    }
    authenticator_ = YMake<HVPClientAuthDH2>();
    YSmartPtr<YMutableData> data = YMutableData::data();
    // A failed computation leaves the data empty: the agent is still answered.
    authenticator_->computeResponse(challenge, login.get(), secret.get(), data.get());
    HVPC_AuthResponse response;
    const uint8_t* out = static_cast<const uint8_t*>(data->bytes());
    response.bytes.assign(out, out + data->length());
    writeMessage(kHVPCAuthResponse, &response);
}

void HVPClientImpl::onAuthResult(const uint8_t* bytes, uint64_t length)
{
    HVPC_AuthResult result;
    if (!decodedLocked(&result, bytes, length, kYResultHVPBrokenMessage, false)) return;
    if (result.result != 0) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "auth error");
        state_ = kError;
        if (!authErrorCallback.isEmpty()) authErrorCallback.call(result.result, result.message.get());
        else errorCallback.call(kYResultHVPAuthFailed);
        return;
    }
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "we've authenticated");
    if (result.hasToken) authToken_ = YData::dataWithBytes(result.token.data(), result.token.size());
    if (encryptionWanted_ && streamKey_) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "requesting encryption");
        HVPC_EncryptionStart start;
        start.value = 1;
        state_ = writeMessage(kHVPCEncryptionStart, &start) < 0 ? kError : kEncryptionRequested;
        return;
    }
    sendClientInfo();
}

void HVPClientImpl::sendClientInfo()
{
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "writing client info");
    HVPC_ClientInfo info;
    YSmartPtr<YDeviceInfo> device = YDeviceInfo::sharedInfo();
    info.systemName = device ? device->osIdentifier() : YStr("");
    info.systemVersion = device ? device->osVersionString() : YStr("");
    info.features = features_;
    info.configURL = configURL_ ? configURL_ : YStr("");
    state_ = writeMessage(kHVPCClientInfo, &info) < 0 ? kError : kClientInfoSent;
}

void HVPClientImpl::onEncryptionStarted(const uint8_t* bytes, uint64_t length)
{
    HVPC_EncryptionStarted started;
    if (!decodedLocked(&started, bytes, length, kYResultHVPBrokenMessage, true)) return;
    if (started.result != 0) {
        // Asked for because the hub gave a key: the session never goes on in the clear.
        YLog(kHVPClientImplTag, this, kYLogLevelWarn, "the agent refused the stream encryption (%d)", int(started.result));
        state_ = kError;
        lastErrorText_ = YString::stringWithFormat("the agent refused the stream encryption (%d)", int(started.result));
        if (!cancelled_) errorCallback.call(kYResultHVPEncryptionRefused);
        return;
    }
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "server replied on encryption, starting");
    startStreamEncryption();
    streamEncrypted_ = true;
    sendClientInfo();
}

void HVPClientImpl::startStreamEncryption()
{
    if (transportDestination_->socketHasChannels()) {
        // A socket with channels of its own (the peer-to-peer one) enciphers its packets itself;
        // its streams stay as they are.
        YSmartPtr<MMultichannelDest> channels = transportDestination_->multichannelDest();
        YSocketYUDP* socket = channels ? YCastPtr<YSocketYUDP>(channels->object()) : nullptr;
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "socket carries its own channels, %s", socket ? "keying it" : "streams stay");
        if (socket) {
            socket->enableWriteEncryption(streamKey_.get());
            socket->enableReadEncryption(streamKey_.get());
        }
        return;
    }
    wrapStreamsLocked();
    transportDestination_->replaceOutputStream(output_.get(), false);
    transportSource_->replaceTransportStreams(input_.get());
}

void HVPClientImpl::wrapStreamsLocked()
{
    YSmartPtr<YCryptInputStream> input = YMake<YCryptInputStream>(input_.get());
    YSmartPtr<YCryptOutputStream> output = YMake<YCryptOutputStream>(output_.get());
    input->setKey(streamKey_.get());
    output->setKey(streamKey_.get());
    input_ = input;
    output_ = output;
}

void HVPClientImpl::onServerInfo(const uint8_t* bytes, uint64_t length)
{
    HVPC_ServerInfo info;
    if (!decodedLocked(&info, bytes, length, kYResultHVPBrokenMessage, true)) return;
    serverInfo_ = info;
    bool listed = false;
    bool selectable = false;
    for (int64_t type : info.messageTypes) {
        listed = listed || type == kHVPCSessionListRequest;
        selectable = selectable || type == kHVPCSessionSelect;
    }
    if (!listed || !selectable) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "server does not support session select");
        finishLogin();
        return;
    }
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "performing session select");
    state_ = writeMessage(kHVPCSessionListRequest, nullptr) < 0 ? kError : kSessionListRequested;
}

void HVPClientImpl::onSessionList(const uint8_t* bytes, uint64_t length)
{
    HVPC_SessionList list;
    if (!decodedLocked(&list, bytes, length, kYResultHVPBrokenMessage, true)) return;
    sessionList_ = list;
    chooseSession();
}

void HVPClientImpl::chooseSession()
{
    YSmartPtr<YArray> sessions = sessionList_.sessionList ? sessionList_.sessionList->arrayForKey(YStr("sessions").get()) : nullptr;
    if (!sessions || sessions->count() == 0) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "no sessions, doing auto select");
        finishLogin();
        return;
    }
    if (sessions->count() == 1) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "single sessions, doing auto select");
        YLogObject(kHVPClientImplTag, this, kYLogLevelDebug, sessions.get());
        YDictionary* session = YCastPtr<YDictionary>(sessions->objectAtIndex(0));
        YSmartPtr<YString> sessionID = session ? session->stringForKey(YStr("sessionID").get()) : nullptr;
        selectSessionLocked(sessionID.get());
        return;
    }
    YLogObject(kHVPClientImplTag, this, kYLogLevelDebug, sessions.get());
    transportSource_->pause();
    sessionsCallback.call(sessions.get());
}

void HVPClientImpl::selectSession(YString* sessionID)
{
    YSmartPtr<HVPTransportSrc> source;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        selectSessionLocked(sessionID);
        source = transportSource_;
    }
    if (source) source->resume();
}

void HVPClientImpl::selectSessionLocked(YString* sessionID)
{
    if (!sessionID) {
        finishLogin();
        return;
    }
    HVPC_SessionSelect select;
    select.sessionID = sessionID;
    state_ = writeMessage(kHVPCSessionSelect, &select) < 0 ? kError : kSessionSelected;
}

void HVPClientImpl::onSessionSelectResult(const uint8_t* bytes, uint64_t length)
{
    HVPC_SessionSelectResult result;
    // Logged as decoded: a short body leaves the result 0.
    YReadByteBuffer reader(bytes, length);
    result.decode(&reader);
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "got session select result %lld", static_cast<long long>(result.value));
    finishLogin();
}

void HVPClientImpl::finishLogin()
{
    writeMessage(kHVPCStartTransport, nullptr);
    transportSource_->setTransportMode();
    transportDestination_->switchToTransport();
    state_ = kRunning;
    readyCallback.call();
}

void HVPClientImpl::onRoundTripInfo(const uint8_t* bytes, uint64_t length)
{
    HVPC_RoundTripInfo info;
    if (!decodedLocked(&info, bytes, length, kYResultHVPBrokenMessage, false)) return;
    roundTrip_ = info.roundTrip;
}

void HVPClientImpl::onOpenConfirm(const uint8_t* bytes, uint64_t length)
{
    HVPC_OpenConfirm confirm;
    if (!decodedLocked(&confirm, bytes, length, kYResultHVPBrokenMessage, false)) return;
    YSmartPtr<HVPTransportChannelInfo> info =
        confirm.channel >= 0 ? transportSource_->channelInfo(static_cast<uint64_t>(confirm.channel)) : nullptr;
    MHVPChannelCallback* channel = info && info->handler ? static_cast<MHVPChannelCallback*>(info->handler->cast(MHVPChannelCallback::kClassName)) : nullptr;
    if (!channel) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "ignoring OpenConfirm on unknown channel %d", static_cast<int>(confirm.channel));
        return;
    }
    channel->channelOpened(transportDestination_.get(), static_cast<uint64_t>(confirm.channel), confirm.result);
}

void HVPClientImpl::transportFailed(YResult code)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "transport fail");
    if (!cancelled_) errorCallback.call(code);
}
