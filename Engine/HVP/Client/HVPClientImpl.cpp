#include "Engine/HVP/Client/HVPClientImpl.h"

#include "Engine/HVP/Client/HVPClientImplReport.h"
#include "Engine/HVP/Protocol/HVPFrame.h"

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

#include <cstring>
#include <mutex>

const YClassName HVPClient::kClassName = "HVPClient";
const YClassName HVPClientImpl::kClassName = "HVPClientImpl";

void* HVPClient::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MHVCloudTunnelClient::kClassName)
        return static_cast<MHVCloudTunnelClient*>(const_cast<HVPClient*>(this));
    return YObject::cast(name);
}

void HVPClientImpl::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVPClient::kClassName, &create, 1);
}

YObject* HVPClientImpl::create()
{
    return new HVPClientImpl;
}

HVPClientImpl::HVPClientImpl()
{
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "HVPClientImpl %p", static_cast<void*>(this));
}

HVPClientImpl::~HVPClientImpl()
{
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "~HVPClientImpl %p", static_cast<void*>(this));
    if (virtualDispatcher_) virtualDispatcher_->cancel();
    // The source's handlers are this object's, which does not outlive this point: a reader that
    // read its last message or error before the cancel may still be on its way into one.
    if (transportSource_) {
        transportSource_->cancel();
        transportSource_->waitForReader();
    }
}

void* HVPClientImpl::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPClient::cast(name);
}

void HVPClientImpl::setStreams(YInputStream* input, YOutputStream* output, HVHyperConnection* hubConnection)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    input_ = input;
    output_ = output;
    hubConnection_ = hubConnection;
    YSmartPtr<YData> key = hubConnection ? hubConnection->streamKey() : nullptr;
    if (key) streamKey_ = key;
}

int32_t HVPClientImpl::queryHubConnection()
{
    YSmartPtr<HVHyperConnection> hub = hubConnection();
    return hub ? hub->transportQuery() : 0;
}

void HVPClientImpl::cancel()
{
    YSmartPtr<YSocketDispatcherVirtual> dispatcher;
    YSmartPtr<HVPTransportSrc> source;
    YSmartPtr<HVPTransportDest> destination;
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (cancelled_) return;
        cancelled_ = true;
        dispatcher = std::move(virtualDispatcher_);
        source = transportSource_;
        destination = transportDestination_;
        input = input_;
        output = output_;
    }
    // Outside this level of the lock: a reader thread may be waiting for it in a handler.
    if (dispatcher) dispatcher->cancel();
    if (source) source->cancel();
    if (destination) destination->cancel();
    if (input) input->cancel();
    if (output) output->cancel();
}

bool HVPClientImpl::isCancelled()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cancelled_;
}

YSmartPtr<HVPTransportSrc> HVPClientImpl::transportSource()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return transportSource_;
}

YSmartPtr<HVPTransportDest> HVPClientImpl::transportDestination()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return transportDestination_;
}

HVPVersion HVPClientImpl::serverVersion()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return serverVersion_;
}

void HVPClientImpl::setFeatures(const std::vector<int64_t>& features)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    features_ = features;
}

YSmartPtr<YData> HVPClientImpl::authToken()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return authToken_;
}

YSmartPtr<YInputStream> HVPClientImpl::inputStream()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return input_;
}

YSmartPtr<YOutputStream> HVPClientImpl::outputStream()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return output_;
}

YSmartPtr<YString> HVPClientImpl::serverSystemName()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return serverInfo_.systemName;
}

YSmartPtr<YString> HVPClientImpl::serverSystemVersion()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return serverInfo_.systemVersion;
}

std::vector<int64_t> HVPClientImpl::serverFeatures()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return serverInfo_.features;
}

std::vector<int64_t> HVPClientImpl::serverMessageTypes()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return serverInfo_.messageTypes;
}

bool HVPClientImpl::isStreamEncrypted()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return streamEncrypted_;
}

int64_t HVPClientImpl::roundTrip()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return roundTrip_;
}

YSmartPtr<YString> HVPClientImpl::lastErrorText()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return lastErrorText_;
}

YSmartPtr<HVHyperConnection> HVPClientImpl::hubConnection()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return hubConnection_;
}

int32_t HVPClientImpl::state()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return state_;
}

void HVPClientImpl::setStateForTesting(int32_t state)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    state_ = state;
}

void HVPClientImpl::fail(YResult code)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (cancelled_) return;
    cancel();
    lastErrorText_ = nullptr;
    errorCallback.call(code);
}

void HVPClientImpl::enterMode13(const HVPVersion& version)
{
    if (version.major < 1 || (version.major == 1 && version.minor < 3)) return;
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "Switching to HVP1.3 mode");
    mode13_ = true;
    if (transportSource_) transportSource_->setVarintFraming();
    if (transportDestination_) transportDestination_->setVarintFraming();
}

// Exactly the bytes asked for, however long they take (the stream's time-outs are waited out),
// without the lock; -3 once cancelled.
YResult HVPClientImpl::readExactly(void* bytes, uint64_t length)
{
    YSmartPtr<YInputStream> input = input_;
    if (!input) return kYResultCancelled;
    uint8_t* out = static_cast<uint8_t*>(bytes);
    uint64_t done = 0;
    YResult result = kYResultOK;
    mutex_.unlock();
    while (done < length) {
        uint64_t count = 0;
        result = input->readFully(out + done, length - done, &count);
        if (result == kYResultOK) break;
        if (result != kYResultTimeout) break;
        done += count;
    }
    mutex_.lock();
    if (cancelled_) return kYResultCancelled;
    return result;
}

YResult HVPClientImpl::readMessage(uint32_t* type)
{
    if (mode13_) return readMessageVarint(type);
    uint8_t header[4];
    YResult result = readExactly(header, sizeof header);
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    const uint32_t length = uint32_t(header[2]) | uint32_t(header[3]) << 8;
    if (receiveBuffer_->setLength(length) < 0) return HVPClientImplReport(__LINE__, kYResultFail);
    result = readExactly(receiveBuffer_->mutableBytes(), length);
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    *type = uint32_t(header[0]) | uint32_t(header[1]) << 8;
    return kYResultOK;
}

YResult HVPClientImpl::readMessageVarint(uint32_t* type)
{
    uint8_t lengthBytes[kHVPFrameLengthVarIntLimit];
    int64_t length = 0;
    uint64_t used = 0;
    for (;;) {
        if (used == kHVPFrameLengthVarIntLimit) {
            YLog(kHVPClientImplTag, this, kYLogLevelDebug, "bad varint");
            return kYResultFail;
        }
        const YResult result = readExactly(lengthBytes + used, 1);
        if (result < 0) return result;
        ++used;
        uint64_t taken = 0;
        const YResult known = HVPFrameReadLength(lengthBytes, used, &length, &taken);
        if (known == kYResultOK) break;
        if (known != kYResultIncomplete) return HVPClientImplReport(__LINE__, known);
    }
    if (receiveBuffer_->setLength(uint64_t(length)) < 0) return HVPClientImplReport(__LINE__, kYResultFail);
    YResult result = readExactly(receiveBuffer_->mutableBytes(), uint64_t(length));
    if (result < 0) return result;
    YReadByteBuffer reader(receiveBuffer_->bytes(), receiveBuffer_->length());
    uint32_t value = 0;
    result = reader.readVarUInt32(&value);
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    uint8_t* bytes = static_cast<uint8_t*>(receiveBuffer_->mutableBytes());
    std::memmove(bytes, bytes + reader.position, reader.remaining());
    receiveBuffer_->setLength(reader.remaining());
    *type = value;
    return kYResultOK;
}

YResult HVPClientImpl::writeMessage(uint32_t type, const HVPCoreRecord* record)
{
    if (transportDestination_) {
        transportDestination_->writeMessage(type, record);
        return kYResultOK;
    }
    YWriteByteBuffer frame;
    YResult result = HVPFrameWrite(&frame, mode13_, type, record);
    if (result < 0) return HVPClientImplReport(__LINE__, result);
    YSmartPtr<YOutputStream> output = output_;
    if (!output) return HVPClientImplReport(__LINE__, kYResultCancelled);
    mutex_.unlock();
    result = output->write(frame.bytes(), frame.length());
    mutex_.lock();
    return result < 0 ? HVPClientImplReport(__LINE__, result) : kYResultOK;
}
