// The synchronous side of the client core: the hello, stream encryption, the virtual dispatcher
// and relays, each reading and writing control messages on the caller's thread. They leave the
// login state alone and report every failure to the caller only.

#include "Engine/HVP/Client/HVPClientImpl.h"

#include "Engine/HVP/Client/HVPClientImplReport.h"

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/CryptStream/YCryptInputStream.h"
#include "ZoduDideruz/CryptStream/YCryptOutputStream.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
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
    YResult result = exchangeLocked(kHVPCClientHello, &hello, &type);
    if (result < 0) return result;
    if (type != kHVPCServerHello) return kYResultFail;
    HVPVersion version;
    result = HVPParseVersionText(static_cast<const uint8_t*>(receiveBuffer_->bytes()), receiveBuffer_->length(), &version);
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "Got server hello %d.%d.%d", version.major, version.minor, version.patch);
    enterMode13(version);
    if (cancelled_) return kYResultCancelled;
    encryptionWanted_ = encrypt;
    if (hubConnection_ && hubConnection_->mode() != HVHyperConnection::kModeTCP && encrypt && streamKey_) {
        return enableEncryption();
    }
    return kYResultOK;
}

YResult HVPClientImpl::exchangeLocked(uint32_t type, const HVPCoreRecord* record, uint32_t* replyType)
{
    YResult result = writeMessage(type, record);
    if (result < 0) return result;
    if (cancelled_) return kYResultCancelled;
    result = readMessage(replyType);
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    return cancelled_ ? kYResultCancelled : kYResultOK;
}

YResult HVPClientImpl::serverErrorLocked(bool keepText)
{
    HVPC_ServerError error;
    const YResult result = HVPClientImplRelayDecode(&error, receiveBuffer_.get());
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    if (keepText) {
        lastErrorText_ = error.text;
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "server reporting error %lld", static_cast<long long>(error.code));
    } else {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "server reporting error: %s", YUTF8OrEmpty(error.text.get()));
    }
    return static_cast<YResult>(error.code);
}

YResult HVPClientImpl::enableEncryption()
{
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "enabling client stream encryption");
    HVPC_EncryptionRequest request;
    request.value = 1;
    uint32_t type = 0;
    YResult result = exchangeLocked(kHVPCEncryptionRequest, &request, &type);
    if (result < 0) return result;
    if (type == kHVPCEncryptionReply) {
        HVPC_EncryptionReply reply;
        result = HVPClientImplRelayDecode(&reply, receiveBuffer_.get());
        if (result < 0) return HVPClientImplReport(__LINE__, result);
        if (reply.result != 0) return reply.result;
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "encryption enabled");
        wrapStreamsLocked();
        return kYResultOK;
    }
    if (type == kHVPCServerError) return serverErrorLocked(true);
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "server wrong message type %u, failing", type);
    return kYResultFail;
}

YResult HVPClientImpl::connectUnlocked(YSocket* socket, const YSocketEndpoint* endpoint)
{
    mutex_.unlock();
    const YResult result = socket->connectWithTimeout(endpoint, kConnectTimeout);
    mutex_.lock();
    // However the connect ended, a cancel during it is what the caller hears of.
    return cancelled_ ? kYResultCancelled : result;
}

YResult HVPClientImpl::startVirtualDispatcher()
{
    if (virtualDispatcher_) return kYResultOK;
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "starting virtual dispatcher");
    uint32_t type = 0;
    YResult result = exchangeLocked(kHVPCVirtualDispatcherRequest, nullptr, &type);
    if (result < 0) return result;
    if (type == kHVPCServerError) return serverErrorLocked(true);
    if (type != kHVPCVirtualDispatcherReply) return kYResultFail;
    HVPC_VirtualDispatcherReply reply;
    result = HVPClientImplRelayDecode(&reply, receiveBuffer_.get());
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    if (reply.result != 0) return reply.result;
    YSmartPtr<YSocketDispatcherVirtual> dispatcher = YSocketDispatcherVirtual::dispatcherWithStreams(input_.get(), output_.get());
    virtualDispatcher_ = dispatcher;
    result = dispatcher->start();
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    YSmartPtr<YSocketVirtual> channelZero = dispatcher->socket();
    if (!channelZero) return HVPClientImplReport(__LINE__, kYResultCancelled);
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "Connecting channel zero");
    result = connectUnlocked(channelZero.get(), YSocketEndpoint::endpointWithIPv4(0, 0).get());
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    if (cancelled_) return kYResultCancelled;
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "Channel zero connected");
    input_ = YSocketInputStream::streamWithSocket(channelZero.get());
    output_ = YSocketOutputStream::streamWithSocket(channelZero.get());
    return kYResultOK;
}

YSmartPtr<YSocketEndpoint> HVPClientImpl::localRelayEndpoint()
{
    return YSocketEndpoint::endpointWithString(YStr("127.0.0.1").get(), kLocalRelayPort);
}

YSmartPtr<YSocket> HVPClientImpl::relaySocket()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (virtualDispatcher_) return virtualDispatcher_->socket();
    if (hubConnection_) return hubConnection_->newChannelSocket();
    return YSocketPosix::streamSocket(kYSocketFamilyIPv4);
}

YSmartPtr<YSocketEndpoint> HVPClientImpl::relayEndpoint()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (virtualDispatcher_) return YSocketEndpoint::endpointWithIPv4(0, 1);
    if (hubConnection_) return hubConnection_->remoteEndpoint();
    return localRelayEndpoint();
}

bool HVPClientImpl::hubWantsVirtualChannels()
{
    return hubConnection_ && hubConnection_->mode() != HVHyperConnection::kModeTCP;
}

YResult HVPClientImpl::startRelay(uint16_t port, bool inPlace, YSmartPtr<YInputStream>* input,
                                  YSmartPtr<YOutputStream>* output)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YResult result = kYResultOK;
    if (!inPlace && hubWantsVirtualChannels()) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "separate relay requested, tunnel or YUDP mode, starting VD if needed");
        result = startVirtualDispatcher();
        if (result < 0) return HVPClientImplReport(__LINE__, result);
    }
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "starting non-encrypted relay :%d in place %d", port, inPlace ? 1 : 0);
    HVPC_RelayRequest request;
    request.inPlace = inPlace ? 1 : 0;
    request.port = port;
    uint32_t type = 0;
    result = exchangeLocked(kHVPCRelayRequest, &request, &type);
    if (result < 0) return result;
    // The text of a relay's refusal is the relay's: the session's last error stays.
    if (type == kHVPCServerError) return serverErrorLocked(false);
    if (type != kHVPCRelayReply) return kYResultFail;
    HVPC_RelayReply reply;
    result = HVPClientImplRelayDecode(&reply, receiveBuffer_.get());
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    if (reply.result != 0) return reply.result;
    // Asked for encryption with no key to give: clear streams would carry what the agent means
    // to be secret, so nothing is handed out.
    if (reply.encrypted && !streamKey_) {
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "relay wants encryption but there is no stream key");
        return kYResultFail;
    }
    YSmartPtr<YInputStream> relayInput = input_;
    YSmartPtr<YOutputStream> relayOutput = output_;
    if (!inPlace) {
        YSmartPtr<YSocket> socket = relaySocket();
        YSmartPtr<YSocketEndpoint> endpoint = relayEndpoint();
        if (!socket || !endpoint) return HVPClientImplReport(__LINE__, kYResultFail);
        YSmartPtr<YString> where = endpoint->description();
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "connecting to %s", YUTF8OrEmpty(where.get()));
        result = connectUnlocked(socket.get(), endpoint.get());
        if (result < 0) return HVPClientImplReport(__LINE__, result);
        YLog(kHVPClientImplTag, this, kYLogLevelDebug, "connected to %s", YUTF8OrEmpty(where.get()));
        relayInput = YSocketInputStream::streamWithSocket(socket.get());
        relayOutput = YSocketOutputStream::streamWithSocket(socket.get());
    }
    if (reply.encrypted) {
        YSmartPtr<YCryptInputStream> cryptInput = YMake<YCryptInputStream>(relayInput.get());
        YSmartPtr<YCryptOutputStream> cryptOutput = YMake<YCryptOutputStream>(relayOutput.get());
        cryptInput->setKey(streamKey_.get());
        cryptOutput->setKey(streamKey_.get());
        relayInput = cryptInput;
        relayOutput = cryptOutput;
    }
    *input = relayInput;
    *output = relayOutput;
    return kYResultOK;
}
