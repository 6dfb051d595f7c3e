// The synchronous side of the client core: the hello, stream encryption, the virtual dispatcher
// and relays, each reading and writing control messages on the caller's thread. They leave the
// login state alone and report every failure to the caller only.

#include "Engine/HVP/Client/HVPClientImpl.h"

#include "Engine/HVP/Client/HVPClientImplReport.h"

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"
#include "ZoduDideruz/Sockets/YSocketVirtual.h"

#include <mutex>

namespace {

YResult HVPClientImplRelayDecode(HVPCoreRecord* record, const YMutableData* body)
{
    YReadByteBuffer reader(body->bytes(), body->length());
    return record->decode(&reader);
}

} // namespace

YResult HVPClientImpl::handshake(bool encrypt)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "sending client hello");
    HVPC_ClientHello hello;
    hello.version = {1, 4, 0};
    uint32_t type = 0;
    YResult result = streams_.exchange(kHVPCClientHello, &hello, &type);
    if (result < 0) return result;
    if (type != kHVPCServerHello) return kYResultFail;
    HVPVersion version;
    const YMutableData* body = streams_.receiveBuffer();
    result = HVPParseVersionText(static_cast<const uint8_t*>(body->bytes()), body->length(), &version);
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "Got server hello %d.%d.%d", version.major, version.minor,
         version.patch);
    streams_.enterVarintFraming(version);
    if (streams_.isCancelled()) return kYResultCancelled;
    streams_.setEncryptionWanted(encrypt);
    if (hub_.wantsVirtualChannels() && streams_.wantsEncryption()) return enableEncryption();
    return kYResultOK;
}

YResult HVPClientImpl::serverErrorLocked(bool keepText)
{
    HVPC_ServerError error;
    const YResult result = HVPClientImplRelayDecode(&error, streams_.receiveBuffer());
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    if (keepText) {
        server_.setLastErrorText(error.text.get());
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "server reporting error %lld",
             static_cast<long long>(error.code));
    } else {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "server reporting error: %s",
             YUTF8OrEmpty(error.text.get()));
    }
    return static_cast<YResult>(error.code);
}

YResult HVPClientImpl::enableEncryption()
{
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "enabling client stream encryption");
    HVPC_EncryptionRequest request;
    request.value = 1;
    uint32_t type = 0;
    YResult result = streams_.exchange(kHVPCEncryptionRequest, &request, &type);
    if (result < 0) return result;
    if (type == kHVPCEncryptionReply) {
        HVPC_EncryptionReply reply;
        result = HVPClientImplRelayDecode(&reply, streams_.receiveBuffer());
        if (result < 0) return HVPClientImplReport(__LINE__, result);
        if (reply.result != 0) return reply.result;
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "encryption enabled");
        streams_.wrapStreams();
        return kYResultOK;
    }
    if (type == kHVPCServerError) return serverErrorLocked(true);
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "server wrong message type %u, failing", type);
    return kYResultFail;
}

YResult HVPClientImpl::startVirtualDispatcher()
{
    if (hub_.hasDispatcher()) return kYResultOK;
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "starting virtual dispatcher");
    uint32_t type = 0;
    YResult result = streams_.exchange(kHVPCVirtualDispatcherRequest, nullptr, &type);
    if (result < 0) return result;
    if (type == kHVPCServerError) return serverErrorLocked(true);
    if (type != kHVPCVirtualDispatcherReply) return kYResultFail;
    HVPC_VirtualDispatcherReply reply;
    result = HVPClientImplRelayDecode(&reply, streams_.receiveBuffer());
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    if (reply.result != 0) return reply.result;
    YSmartPtr<YSocketDispatcherVirtual> dispatcher =
        YSocketDispatcherVirtual::dispatcherWithStreams(streams_.input().get(), streams_.output().get());
    hub_.setDispatcher(dispatcher.get());
    result = dispatcher->start();
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    YSmartPtr<YSocketVirtual> channelZero = dispatcher->socket();
    if (!channelZero) return HVPClientImplReport(__LINE__, kYResultCancelled);
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "Connecting channel zero");
    result = streams_.connect(channelZero.get(), YSocketEndpoint::endpointWithIPv4(0, 0).get());
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    if (streams_.isCancelled()) return kYResultCancelled;
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "Channel zero connected");
    streams_.useSocket(channelZero.get());
    return kYResultOK;
}

YSmartPtr<YSocketEndpoint> HVPClientImpl::localRelayEndpoint()
{
    return YSocketEndpoint::endpointWithString(YStr("127.0.0.1").get(), kLocalRelayPort);
}

YSmartPtr<YSocket> HVPClientImpl::relaySocket()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return hub_.relaySocket();
}

YSmartPtr<YSocketEndpoint> HVPClientImpl::relayEndpoint()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (hub_.routesRelays()) return hub_.relayEndpoint();
    return localRelayEndpoint();
}

YResult HVPClientImpl::startRelay(uint16_t port, bool inPlace, YSmartPtr<YInputStream>* input,
                                  YSmartPtr<YOutputStream>* output)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YResult result = kYResultOK;
    if (!inPlace && hub_.wantsVirtualChannels()) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug,
             "separate relay requested, tunnel or YUDP mode, starting VD if needed");
        result = startVirtualDispatcher();
        if (result < 0) return HVPClientImplReport(__LINE__, result);
    }
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "starting non-encrypted relay :%d in place %d", port,
         inPlace ? 1 : 0);
    HVPC_RelayRequest request;
    request.inPlace = inPlace ? 1 : 0;
    request.port = port;
    uint32_t type = 0;
    result = streams_.exchange(kHVPCRelayRequest, &request, &type);
    if (result < 0) return result;
    // The text of a relay's refusal is the relay's: the session's last error stays.
    if (type == kHVPCServerError) return serverErrorLocked(false);
    if (type != kHVPCRelayReply) return kYResultFail;
    HVPC_RelayReply reply;
    result = HVPClientImplRelayDecode(&reply, streams_.receiveBuffer());
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    if (reply.result != 0) return reply.result;
    // Asked for encryption with no key to give: clear streams would carry what the agent means
    // to be secret, so nothing is handed out.
    if (reply.encrypted && !streams_.hasKey()) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "relay wants encryption but there is no stream key");
        return kYResultFail;
    }
    YSmartPtr<YInputStream> relayInput = streams_.input();
    YSmartPtr<YOutputStream> relayOutput = streams_.output();
    if (!inPlace) {
        YSmartPtr<YSocket> socket = relaySocket();
        YSmartPtr<YSocketEndpoint> endpoint = relayEndpoint();
        if (!socket || !endpoint) return HVPClientImplReport(__LINE__, kYResultFail);
        YSmartPtr<YString> where = endpoint->description();
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "connecting to %s", YUTF8OrEmpty(where.get()));
        result = streams_.connect(socket.get(), endpoint.get());
        if (result < 0) return HVPClientImplReport(__LINE__, result);
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "connected to %s", YUTF8OrEmpty(where.get()));
        relayInput = YSocketInputStream::streamWithSocket(socket.get());
        relayOutput = YSocketOutputStream::streamWithSocket(socket.get());
    }
    if (reply.encrypted) streams_.encrypt(&relayInput, &relayOutput);
    *input = relayInput;
    *output = relayOutput;
    return kYResultOK;
}
