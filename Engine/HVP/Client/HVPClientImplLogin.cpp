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

#include <mutex>

// The handlers are attached before the source starts, so no early message is missed. The mutex is
// held to the end, so a quick reply waits in handleMessage until the state and session kind are
// set.
void HVPClientImpl::connectAsync(int32_t sessionKind, YString* configURL)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "sending client hello async");
    // onAuthResult consults this through wantsEncryption when it decides whether to ask for
    // encryption before sending the client information.
    streams_.setEncryptionWanted(true);
    YSmartPtr<HVPTransportSrc> source = streams_.openTransport();
    source->messages().addSynchronous(this, &HVPClientImpl::handleMessage);
    source->errors().addSynchronous(this, &HVPClientImpl::transportFailed);
    HVPC_ClientHello hello;
    hello.version = {1, 4, 0};
    streams_.writeMessage(kHVPCClientHello, &hello);
    login_.setState(kHelloSent);
    login_.begin(sessionKind, configURL);
    source->start();
}

// Decodes a body for a handler that already holds the mutex, and reports a failure itself, so the
// handler just returns on false. A failWith of 0 passes on the decoder's own code; any other value
// replaces it. With failWith 0 a decode result of -5 is reported as -5, while zero and positive
// results count as success.
bool HVPClientImpl::decodedLocked(HVPCoreRecord* record, const uint8_t* bytes, uint64_t length,
                                  YResult failWith, bool logBroken)
{
    YReadByteBuffer reader(bytes, length);
    const YResult result = record->decode(&reader);
    if (result >= 0) return true;
    if (logBroken) YLog(kHVPClientImplTag, this, kYLogLevelDebug, "broken message");
    fail(failWith ? failWith : result);
    return false;
}

// Entry point for the source's messages. The mutex taken here stays held until the handler
// returns, and the on... handlers and Locked methods rely on that instead of taking it themselves.
// A server error is handled before any look at the state, so it is accepted at every stage, even
// in kError.
void HVPClientImpl::handleMessage(uint32_t type, const uint8_t* bytes, uint64_t length)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (type == kHVPCServerError) {
        onServerError(bytes, length);
        return;
    }
    dispatchLocked(type, bytes, length);
}

// A message is accepted only when both state and type match a row. An AuthResult is fine in
// kAuthRequested, for instance, but in kAuthTypes it falls through to unexpectedLocked. A new
// message needs a row here for each state that may receive it.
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
    const int32_t state = login_.state();
    // Once the login has failed, later messages are dropped quietly, so one failure does not bring
    // a string of further errors.
    if (state == kError) return;
    for (const Accepted& entry : accepted) {
        if (entry.state == state && entry.type == type) {
            (this->*entry.handler)(bytes, length);
            return;
        }
    }
    unexpectedLocked(type);
}

// The reaction depends on the stage. Up to authentication the login also moves to kError, which
// silences what follows; from the client information on, the failure is reported without a state
// change here. While the encryption reply is awaited, a stray message is ignored.
void HVPClientImpl::unexpectedLocked(uint32_t type)
{
    switch (login_.state()) {
    case kHelloSent:
    case kAuthTypes:
    case kAuthRequested:
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "unexpected message %u", type);
        login_.setState(kError);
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
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "unknown state %d, failing", login_.state());
        fail(kYResultFail);
    }
}

// The text is stored before the callback, so a listener that asks for the last error finds the
// matching one. After a cancel neither happens; the message is just logged.
void HVPClientImpl::onServerError(const uint8_t* bytes, uint64_t length)
{
    HVPC_ServerError error;
    if (!decodedLocked(&error, bytes, length, 0, false)) return;
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "got server error msg: %lld %s",
         static_cast<long long>(error.code), YUTF8OrEmpty(error.text.get()));
    if (streams_.isCancelled()) return;
    server_.setLastErrorText(error.text.get());
    errorCallback.call(static_cast<int32_t>(error.code));
}

void HVPClientImpl::onServerHello(const uint8_t* bytes, uint64_t length)
{
    // The hello body is version text rather than a record, hence its own parser instead of
    // decodedLocked.
    HVPVersion version;
    const YResult parsed = HVPParseVersionText(bytes, length, &version);
    if (parsed < 0) {
        fail(parsed);
        return;
    }
    server_.setVersion(version);
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "Got server hello %d.%d.%d", version.major, version.minor,
         version.patch);
    // Has to come before the request is written: the auth types request is the first message sent
    // after the framing change.
    streams_.enterVarintFraming(version);
    const HVPC_AuthTypesRequest request = login_.authTypesRequest();
    if (streams_.writeMessage(kHVPCAuthTypesRequest, &request) < 0) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "failed to write auth types message");
        login_.setState(kError);
        return;
    }
    login_.setState(kAuthTypes);
}

// Turns each byte into a number, so a body listing 1 and 6 reaches the callback as those two
// numbers. The state stays kAuthTypes, and the login rests until authenticate is called.
void HVPClientImpl::onAuthTypes(const uint8_t* bytes, uint64_t length)
{
    HVPC_AuthTypes types;
    if (!decodedLocked(&types, bytes, length, 0, false)) return;
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (uint8_t value : types.bytes)
        list->addObject(YNumber::numberWithInt(value).get());
    authTypesCallback.call(list.get());
}

// Answers authTypesCallback. Null credentials change nothing, so the call can be repeated with
// real ones.
void HVPClientImpl::authenticate(const HVPClientAuthCredentials* credentials)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!credentials) return;
    // Handed to auth_ now because the challenge that needs them arrives in a later message, long
    // after this call has returned.
    const int32_t type = auth_.setCredentials(credentials);
    if (!HVPClientImplAuth::isKnownType(type)) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "Unknown auth type %d, moving to error state", type);
        login_.setState(kError);
        // Said, so that the session does not wait for ever.
        if (!streams_.isCancelled()) errorCallback.call(kYResultHVPUnknownAuthType);
        return;
    }
    HVPC_AuthRequest request;
    // The type goes out as a single byte; the check above runs on the full value, before it is
    // narrowed.
    request.value = static_cast<uint8_t>(type);
    if (streams_.writeMessage(kHVPCAuthRequest, &request) < 0) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "failed to write req auth message");
        login_.setState(kError);
        return;
    }
    // Setting the state after the write is fine because the mutex covers both: a reply cannot be
    // dispatched while the old state still stands.
    login_.setState(kAuthRequested);
}

// The state stays kAuthRequested, where both a further challenge and the final result are
// accepted.
void HVPClientImpl::onAuthChallenge(const uint8_t* bytes, uint64_t length)
{
    HVPC_AuthChallenge challenge;
    if (!decodedLocked(&challenge, bytes, length, 0, false)) return;
    HVPC_AuthResponse response;
    // A failed computation leaves the response empty: the agent is still answered.
    auth_.respond(challenge, &response);
    streams_.writeMessage(kHVPCAuthResponse, &response);
}

// Zero means success. Any other result ends the login and is reported once: to authErrorCallback
// with the agent's code and message if someone listens there, otherwise to errorCallback with a
// general code.
void HVPClientImpl::onAuthResult(const uint8_t* bytes, uint64_t length)
{
    HVPC_AuthResult result;
    if (!decodedLocked(&result, bytes, length, kYResultHVPBrokenMessage, false)) return;
    if (result.result != 0) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "auth error");
        login_.setState(kError);
        if (!authErrorCallback.isEmpty())
            authErrorCallback.call(result.result, result.message.get());
        else
            errorCallback.call(kYResultHVPAuthFailed);
        return;
    }
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "we've authenticated");
    auth_.keepToken(result);
    // With encryption wanted, the client information is held back until onEncryptionStarted has
    // switched it on; otherwise it is sent straight away.
    if (streams_.wantsEncryption()) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "requesting encryption");
        HVPC_EncryptionStart start;
        start.value = 1;
        login_.setState(streams_.writeMessage(kHVPCEncryptionStart, &start) < 0 ? kError
                                                                                : kEncryptionRequested);
        return;
    }
    sendClientInfo();
}

// Reached from onAuthResult without encryption and from onEncryptionStarted with it. The write
// runs first and its result picks the next state, a pattern the later steps repeat.
void HVPClientImpl::sendClientInfo()
{
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "writing client info");
    const HVPC_ClientInfo info = login_.clientInfo();
    login_.setState(streams_.writeMessage(kHVPCClientInfo, &info) < 0 ? kError : kClientInfoSent);
}

void HVPClientImpl::onEncryptionStarted(const uint8_t* bytes, uint64_t length)
{
    HVPC_EncryptionStarted started;
    if (!decodedLocked(&started, bytes, length, kYResultHVPBrokenMessage, true)) return;
    if (started.result != 0) {
        // Asked for because the hub gave a key: the session never goes on in the clear.
        YLog(kHVPClientImplTag, this, kYLogLevelWarn, "the agent refused the stream encryption (%d)",
             int(started.result));
        login_.setState(kError);
        server_.setLastErrorText(
            YString::stringWithFormat("the agent refused the stream encryption (%d)", int(started.result))
                .get());
        if (!streams_.isCancelled()) errorCallback.call(kYResultHVPEncryptionRefused);
        return;
    }
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "server replied on encryption, starting");
    // Must precede sendClientInfo, so that the client information is the first message written
    // with encryption on. The start request and its reply come before the switch.
    streams_.startEncryption();
    sendClientInfo();
}

// The login forks here: an agent without session select goes straight to finishLogin, any other is
// asked for its session list.
void HVPClientImpl::onServerInfo(const uint8_t* bytes, uint64_t length)
{
    HVPC_ServerInfo info;
    if (!decodedLocked(&info, bytes, length, kYResultHVPBrokenMessage, true)) return;
    server_.setInfo(info);
    if (!server_.selectsSessions()) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "server does not support session select");
        finishLogin();
        return;
    }
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "performing session select");
    login_.setState(streams_.writeMessage(kHVPCSessionListRequest, nullptr) < 0 ? kError
                                                                                : kSessionListRequested);
}

void HVPClientImpl::onSessionList(const uint8_t* bytes, uint64_t length)
{
    HVPC_SessionList list;
    if (!decodedLocked(&list, bytes, length, kYResultHVPBrokenMessage, true)) return;
    server_.setSessionList(list);
    chooseSession();
}

// No list or an empty one finishes the login without a choice, and a single session is selected at
// once. With two or more the state stays kSessionListRequested until selectSession is called with
// the user's choice.
void HVPClientImpl::chooseSession()
{
    YSmartPtr<YArray> sessions = server_.sessions();
    if (!sessions || sessions->count() == 0) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "no sessions, doing auto select");
        finishLogin();
        return;
    }
    if (sessions->count() == 1) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "single sessions, doing auto select");
        YLogObject(kHVPClientImplTag, this, kYLogLevelDebug, sessions.get());
        YSmartPtr<YString> sessionID = HVPClientImplServer::firstSessionID(sessions.get());
        selectSessionLocked(sessionID.get());
        return;
    }
    YLogObject(kHVPClientImplTag, this, kYLogLevelDebug, sessions.get());
    // Paused before the callback, so that the resume in selectSession comes after the pause. In
    // the other order the source could be left paused with nobody to wake it.
    streams_.source()->pause();
    sessionsCallback.call(sessions.get());
}

// The source pointer is copied under the mutex but resumed after its release, since the reader
// thread needs the same mutex in handleMessage. The source may be null, so it is checked.
void HVPClientImpl::selectSession(YString* sessionID)
{
    YSmartPtr<HVPTransportSrc> source;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        selectSessionLocked(sessionID);
        source = streams_.source();
    }
    if (source) source->resume();
}

// A null ID means no particular session: the select message is skipped and the transport starts
// directly. The caller must hold the mutex, as chooseSession does when it picks the single
// session.
void HVPClientImpl::selectSessionLocked(YString* sessionID)
{
    if (!sessionID) {
        finishLogin();
        return;
    }
    HVPC_SessionSelect select;
    select.sessionID = sessionID;
    login_.setState(streams_.writeMessage(kHVPCSessionSelect, &select) < 0 ? kError : kSessionSelected);
}

void HVPClientImpl::onSessionSelectResult(const uint8_t* bytes, uint64_t length)
{
    HVPC_SessionSelectResult result;
    // Logged as decoded: a short body leaves the result 0.
    YReadByteBuffer reader(bytes, length);
    result.decode(&reader);
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "got session select result %lld",
         static_cast<long long>(result.value));
    // The login goes on whatever the result says; the value serves the log only.
    finishLogin();
}

// The common end of every successful login path. The start message must be written before
// switchToTransport, while control messages still go out directly, and kRunning is set before
// readyCallback, so a listener is told only once the state is in place.
void HVPClientImpl::finishLogin()
{
    streams_.writeMessage(kHVPCStartTransport, nullptr);
    streams_.switchToTransport();
    login_.setState(kRunning);
    readyCallback.call();
}

void HVPClientImpl::onRoundTripInfo(const uint8_t* bytes, uint64_t length)
{
    HVPC_RoundTripInfo info;
    if (!decodedLocked(&info, bytes, length, kYResultHVPBrokenMessage, false)) return;
    server_.setRoundTrip(info.roundTrip);
}

// Passes the agent's answer to the handler of the channel it names, together with the destination
// to write to.
void HVPClientImpl::onOpenConfirm(const uint8_t* bytes, uint64_t length)
{
    HVPC_OpenConfirm confirm;
    if (!decodedLocked(&confirm, bytes, length, kYResultHVPBrokenMessage, false)) return;
    YSmartPtr<HVPTransportChannelInfo> info =
        confirm.channel >= 0 ? streams_.source()->channelInfo(static_cast<uint64_t>(confirm.channel))
                             : nullptr;
    MHVPChannelCallback* channel =
        info && info->handler
            ? static_cast<MHVPChannelCallback*>(info->handler->cast(MHVPChannelCallback::kClassName))
            : nullptr;
    // Covers an unknown channel, one without a handler and a handler whose cast gives null. The
    // message is dropped and the session continues.
    if (!channel) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "ignoring OpenConfirm on unknown channel %d",
             static_cast<int>(confirm.channel));
        return;
    }
    channel->channelOpened(streams_.destination().get(), static_cast<uint64_t>(confirm.channel),
                           confirm.result);
}

// Called by the source through errors(), not through handleMessage, so it takes the mutex itself.
// It leaves the login state alone, and after a cancel the failure is only logged.
void HVPClientImpl::transportFailed(YResult code)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "transport fail");
    if (!streams_.isCancelled()) errorCallback.call(code);
}

// For callers outside the lock; methods here that already hold the mutex read login_.state()
// directly.
int32_t HVPClientImpl::state()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return login_.state();
}

void HVPClientImpl::setStateForTesting(int32_t state)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    login_.setState(state);
}

// The features are read when the client information is built, so a call after that point does not
// reach the agent in this login.
void HVPClientImpl::setFeatures(const std::vector<int64_t>& features)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    login_.setFeatures(features);
}

YSmartPtr<YData> HVPClientImpl::authToken()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return auth_.token();
}
