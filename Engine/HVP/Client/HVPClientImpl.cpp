/*
 * Makes and tears down the client, hands out its state and ends it on cancel or failure. The
 * accessors take the recursive mutex and forward to the part that owns the value: streams_, hub_
 * or server_. setStreams fills the first two, cancel takes the stream ends and the dispatcher back
 * out, and fail goes through cancel before it tells errorCallback.
 */
#include "Engine/HVP/Client/HVPClientImpl.h"

#include "Engine/HVP/Client/HVPClientImplReport.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

#include <mutex>

const YClassName HVPClient::kClassName = "HVPClient";
const YClassName HVPClientImpl::kClassName = "HVPClientImpl";

void* HVPClient::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The caller gets a bare void*, so this base needs its own static_cast: its part of the object
    // may lie at another address than self().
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

// Members are destroyed in reverse order of declaration once this body ends, so server_, login_,
// auth_ and hub_ go before streams_. The reader has to stop here, while what its handlers use
// still exists.
HVPClientImpl::~HVPClientImpl()
{
    YLog(kHVPClientImplTag, this, kYLogLevelDebug, "~HVPClientImpl %p", static_cast<void*>(this));
    hub_.cancelDispatcher();
    // The source's handlers are this object's, which does not outlive this point: a reader that
    // read its last message or error before the cancel may still be on its way into one.
    streams_.stopReader();
}

void* HVPClientImpl::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPClient::cast(name);
}

void HVPClientImpl::setStreams(YInputStream* input, YOutputStream* output, HVHyperConnection* hubConnection)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    hub_.setConnection(hubConnection);
    // Null without a hub connection; the local keeps its reference to the key until
    // streams_.setStreams returns.
    YSmartPtr<YData> key = hubConnection ? hubConnection->streamKey() : nullptr;
    streams_.setStreams(input, output, key.get());
}

int32_t HVPClientImpl::queryHubConnection()
{
    // The local reference keeps the connection alive while transportQuery runs with the mutex
    // released.
    YSmartPtr<HVHyperConnection> hub = hubConnection();
    return hub ? hub->transportQuery() : 0;
}

void HVPClientImpl::cancel()
{
    YSmartPtr<YSocketDispatcherVirtual> dispatcher;
    HVPClientImplStreams::Ends ends;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // On false the dispatcher stays in hub_ and no end is cancelled.
        if (!streams_.markCancelled(&ends)) return;
        dispatcher = hub_.takeDispatcher();
    }
    // Outside this level of the lock: a reader thread may be waiting for it in a handler.
    if (dispatcher) dispatcher->cancel();
    ends.cancel();
}

bool HVPClientImpl::isCancelled()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return streams_.isCancelled();
}

YSmartPtr<HVPTransportSrc> HVPClientImpl::transportSource()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return streams_.source();
}

YSmartPtr<HVPTransportDest> HVPClientImpl::transportDestination()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return streams_.destination();
}

HVPVersion HVPClientImpl::serverVersion()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return server_.version();
}

YSmartPtr<YInputStream> HVPClientImpl::inputStream()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return streams_.input();
}

YSmartPtr<YOutputStream> HVPClientImpl::outputStream()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return streams_.output();
}

YSmartPtr<YString> HVPClientImpl::serverSystemName()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return server_.info().systemName;
}

YSmartPtr<YString> HVPClientImpl::serverSystemVersion()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return server_.info().systemVersion;
}

std::vector<int64_t> HVPClientImpl::serverFeatures()
{
    // The returned vector is built before the guard unlocks, so the caller reads its own copy
    // without the mutex.
    std::lock_guard<YMutexInline> lock(mutex_);
    return server_.info().features;
}

std::vector<int64_t> HVPClientImpl::serverMessageTypes()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return server_.info().messageTypes;
}

bool HVPClientImpl::isStreamEncrypted()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return streams_.isEncrypted();
}

int64_t HVPClientImpl::roundTrip()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return server_.roundTrip();
}

YSmartPtr<YString> HVPClientImpl::lastErrorText()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return server_.lastErrorText();
}

YSmartPtr<HVHyperConnection> HVPClientImpl::hubConnection()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return hub_.connection();
}

void HVPClientImpl::fail(YResult code)
{
    // Held through the callback. cancel locks the mutex again, which works only because it is
    // recursive, and so may a callback that calls back into the client on this thread.
    std::lock_guard<YMutexInline> lock(mutex_);
    // A failure that arrives after a cancel, such as a read broken off by it, is not reported.
    if (streams_.isCancelled()) return;
    cancel();
    server_.setLastErrorText(nullptr);
    errorCallback.call(code);
}

YResult HVPClientImpl::readMessage(uint32_t* type)
{
    return streams_.readMessage(type);
}

YResult HVPClientImpl::writeMessage(uint32_t type, const HVPCoreRecord* record)
{
    return streams_.writeMessage(type, record);
}
