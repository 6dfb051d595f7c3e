#include "ZoduDideruz/ProxyClients/YSocketConnector.h"

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "RizuDuvadudova/YLog.h"

#include <mutex>

const YClassName YSocketFactory::kClassName = "YSocketFactory";
const YClassName YSocketConnector::kClassName = "YSocketConnector";

namespace {

const char* const kYSocketConnectorTag = "YSocketConnector";

const char* describe(const YObject* object)
{
    // The description lives in an autoreleased-style holder for the duration of the log call.
    thread_local YSmartPtr<YString> holder;
    holder = object ? object->description() : nullptr;
    return holder ? holder->UTF8String() : "(null)";
}

} // namespace

void* YSocketFactory::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSocketConnector::~YSocketConnector()
{
    // Attempts still in flight are closed with their connector.
    for (uint64_t i = 0; i < pending_->count(); ++i) {
        if (YSocket* socket = YCastPtr<YSocket>(pending_->objectAtIndex(i))) {
            socket->cancelConnectAsync();
            socket->close();
        }
    }
}

YSmartPtr<YSocketConnector> YSocketConnector::connector()
{
    return YMake<YSocketConnector>();
}

void* YSocketConnector::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    if (name == MCancellable::kClassName)
        return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
    return nullptr;
}

void YSocketConnector::setProxySettings(YProxyInfo* proxy)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    proxy_ = proxy;
}

// Under the mutex.
void YSocketConnector::chooseProxyClient()
{
    proxyClient_ = nullptr;
    if (!proxy_) return;
    proxyClient_ = YProxyClient::proxyClientForProxy(proxy_);
    if (!proxyClient_) {
        YLog(kYSocketConnectorTag, this, kYLogLevelDebug, "no proxy client for proxy %s", describe(proxy_));
        return;
    }
    YLog(kYSocketConnectorTag, this, kYLogLevelDebug, "using proxy %s", describe(proxy_));
}

YSmartPtr<YSocket> YSocketConnector::makeSocket(YSocketFamily family) const
{
    if (factory_) return factory_->socketWithFamily(family);
    return YSocketPosix::streamSocket(family);
}

// ---- blocking ----

YResult YSocketConnector::connect(const YHostEndpoint* destination, YSocketFactory* factory, double timeout)
{
    std::unique_lock<YMutexInline> lock(mutex_);
    if (cancelled_) return kYResultCancelled;
    if (!destination || !destination->host()) return kYResultFail;
    host_ = destination->host();
    port_ = static_cast<int32_t>(destination->port());
    factory_ = factory;
    chooseProxyClient();
    YSmartPtr<YString> lookupHost = proxyClient_ ? proxy_->host() : destination->host();
    const int32_t port = proxyClient_ ? static_cast<int32_t>(proxy_->port()) : port_;
    YSmartPtr<YSocketAddressResolver> resolver = YSocketAddressResolver::resolver();
    resolver_ = resolver;
    lock.unlock();
    YSmartPtr<YArray> addresses = lookupHost ? resolver->resolveAndWait(lookupHost) : nullptr;
    lock.lock();
    if (cancelled_) return kYResultCancelled;
    if (!addresses || addresses->count() == 0)
        return proxyClient_ ? kYResultProxyRefused : kYResultAddressResolveError;
    YResult result = attemptAddresses(addresses, port, timeout);
    if (result < 0) return result;
    input_ = YSocketInputStream::streamWithSocket(socket_);
    output_ = YSocketOutputStream::streamWithSocket(socket_);
    if (!proxyClient_) return kYResultOK;
    return runHandshake(destination);
}

// Under the mutex; released for each attempt.
YResult YSocketConnector::attemptAddresses(const YArray* addresses, int32_t port, double timeout)
{
    YResult result = kYResultFail;
    for (uint64_t i = 0; i < addresses->count(); ++i) {
        YSocketAddress* address = YCastPtr<YSocketAddress>(addresses->objectAtIndex(i));
        if (!address) continue;
        YSmartPtr<YSocket> socket = makeSocket(address->family());
        if (!socket) continue;
        socket_ = socket;
        YSmartPtr<YSocketEndpoint> endpoint = YSocketEndpoint::endpointWithAddress(address, port);
        mutex_.unlock();
        result = socket->connectWithTimeout(endpoint, timeout);
        mutex_.lock();
        if (cancelled_ || result == kYResultCancelled) return kYResultCancelled;
        if (result == kYResultOK) return kYResultOK;
    }
    socket_ = nullptr;
    return proxyClient_ ? kYResultProxyRefused : result;
}

// Under the mutex; released for the handshake.
YResult YSocketConnector::runHandshake(const YHostEndpoint* destination)
{
    YSmartPtr<YProxyClient> client = proxyClient_;
    YSmartPtr<YProxyInfo> proxy = proxy_;
    YSmartPtr<YInputStream> input = input_;
    YSmartPtr<YOutputStream> output = output_;
    YLog(kYSocketConnectorTag, this, kYLogLevelDebug, "using proxy client %s", client->className());
    mutex_.unlock();
    YResult result =
        client->connect(proxy->type(), input, output, destination, proxy->user(), proxy->password());
    mutex_.lock();
    if (cancelled_) return kYResultCancelled;
    if (result < 0) return result;
    input_ = client->inputStream();
    output_ = client->outputStream();
    return result;
}

void YSocketConnector::cancel()
{
    YSmartPtr<YSocketAddressResolver> resolver;
    YSmartPtr<YProxyClient> client;
    YSmartPtr<YSocket> socket;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        cancelled_ = true;
        resolver = resolver_;
        client = proxyClient_;
        socket = socket_;
    }
    // Without the lock: each of them ends a wait that the connecting thread is in.
    if (resolver) resolver->cancel();
    if (client) client->cancel();
    if (socket) socket->close();
}

// ---- on a run loop ----

YResult YSocketConnector::connectAsync(YRunLoop* runLoop, const YString* host, int32_t port,
                                       Completion* completion, YSocketFactory* factory)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (runLoop_ || !runLoop) return kYResultFail;
    runLoop_ = runLoop;
    completion_ = completion;
    factory_ = factory;
    chooseProxyClient();
    host_ = const_cast<YString*>(host);
    port_ = port;
    YSmartPtr<YString> lookupHost = proxyClient_ ? proxy_->host() : host_;
    resolveRequest_ = runLoop->resolveHost(
        lookupHost, YMakeSelectorMethod(this, &YSocketConnector::onResolved), "YSocketConnector");
    // No lookup service: nothing started, so nothing will report.
    if (resolveRequest_ < 0) {
        completion_ = nullptr;
        return kYResultFail;
    }
    return kYResultOK;
}

void YSocketConnector::onResolved(int32_t, YString* host, YArray* addresses)
{
    // A completion run from here may drop the last outside reference to this object.
    YSmartPtr<YSocketConnector> keep(this);
    YSmartPtr<YSocket> winner;
    YSmartPtr<Completion> unresolved;
    YResult lastFailure = kYResultFail;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        resolveRequest_ = -1;
        if (!completion_) return;
        if (!addresses || addresses->count() == 0) {
            YLog(kYSocketConnectorTag, this, kYLogLevelDebug, "address resolve error for host %s",
                 host ? host->UTF8String() : "(null)");
            unresolved = takeCompletion();
        }
    }
    if (unresolved) return deliver(unresolved, kYResultAddressResolveError);
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!completion_) return;
        const int32_t port = proxyClient_ ? static_cast<int32_t>(proxy_->port()) : port_;
        for (uint64_t i = 0; i < addresses->count() && !winner; ++i) {
            YSocketAddress* address = YCastPtr<YSocketAddress>(addresses->objectAtIndex(i));
            YSmartPtr<YSocket> socket = address ? makeSocket(address->family()) : nullptr;
            if (!socket) continue;
            YSmartPtr<YSocketEndpoint> endpoint = YSocketEndpoint::endpointWithAddress(address, port);
            YLog(kYSocketConnectorTag, this, kYLogLevelDebug, "connection attempt %s", describe(endpoint));
            YResult result = socket->connectAsync(runLoop_, endpoint,
                                                  YMakeSelectorMethod(this, &YSocketConnector::onAttempt),
                                                  "YSocketConnector");
            if (result == kYResultSocketInProgress) {
                pending_->addObject(socket);
            } else if (result == kYResultOK) {
                // Connected at once: no further address is tried.
                withdrawPendingAttempts();
                winner = socket;
            } else {
                lastFailure = result;
                YLog(kYSocketConnectorTag, this, kYLogLevelDebug, "address %s immediately failed", describe(endpoint));
            }
        }
        if (!winner && pending_->count() > 0) return;
    }
    onAttempt(winner, winner ? kYResultOK : lastFailure);
}

// Under the mutex: the losing attempts are closed and forgotten, so none of them connects later.
void YSocketConnector::withdrawPendingAttempts()
{
    YSmartPtr<YMutableArray> losers = std::move(pending_);
    pending_ = YMutableArray::array();
    for (uint64_t i = 0; i < losers->count(); ++i) {
        YSocket* socket = YCastPtr<YSocket>(losers->objectAtIndex(i));
        socket->cancelConnectAsync();
        socket->close();
    }
}

void YSocketConnector::onAttempt(YSocket* socket, YResult result)
{
    YSmartPtr<YSocketConnector> keep(this);
    YSmartPtr<Completion> completion;
    YSmartPtr<YProxyClient> client;
    YSmartPtr<YProxyInfo> proxy;
    YSmartPtr<YRunLoop> loop;
    YSmartPtr<YHostEndpoint> destination;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (socket) pending_->removeObject(socket);
        if (!completion_) return;
        if (result != kYResultOK || !socket) {
            YLog(kYSocketConnectorTag, this, kYLogLevelDebug, "failed to connect to any of the socket addresses");
            // While other attempts are pending nothing is reported.
            if (pending_->count() > 0) return;
            completion = takeCompletion();
            if (result >= 0) result = kYResultFail;
        } else {
            YLog(kYSocketConnectorTag, this, kYLogLevelDebug, "connected to %s", describe(socket->peerEndpoint()));
            withdrawPendingAttempts();
            socket_ = socket;
            if (proxyClient_) {
                YLog(kYSocketConnectorTag, this, kYLogLevelDebug, "using proxy client %s", proxyClient_->className());
                client = proxyClient_;
                proxy = proxy_;
                loop = runLoop_;
                destination = YHostEndpoint::endpointWithHost(host_, port_);
            } else {
                input_ = YSocketInputStream::streamWithSocket(socket);
                output_ = YSocketOutputStream::streamWithSocket(socket);
                completion = takeCompletion();
            }
        }
    }
    if (!client) return deliver(completion, result);
    startHandshake(socket, client, proxy, loop, destination);
}

// Without the lock: the client calls the streams, whose completions come back holding their own
// locks and then take the connector's.
void YSocketConnector::startHandshake(YSocket* socket, YProxyClient* client, YProxyInfo* proxy,
                                      YRunLoop* loop, YHostEndpoint* destination)
{
    YSmartPtr<YInputStream> input = YSocketInputStream::streamWithSocket(socket);
    YSmartPtr<YOutputStream> output = YSocketOutputStream::streamWithSocket(socket);
    YResult result =
        client->connectAsync(loop, proxy->type(), input, output, destination, proxy->user(),
                             proxy->password(), YMakeSelectorMethod(this, &YSocketConnector::onHandshake));
    if (result >= 0) return;
    YLog(kYSocketConnectorTag, this, kYLogLevelDebug, "proxy connect failed");
    YSmartPtr<Completion> completion;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        completion = takeCompletion();
    }
    deliver(completion, kYResultFail);
}

void YSocketConnector::onHandshake(YResult result)
{
    YSmartPtr<YSocketConnector> keep(this);
    YSmartPtr<Completion> completion;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        completion = takeCompletion();
        if (!completion) return;
        if (result < 0) {
            YLog(kYSocketConnectorTag, this, kYLogLevelDebug, "proxy connection failed with %d", result);
        } else if (proxyClient_) {
            input_ = proxyClient_->inputStream();
            output_ = proxyClient_->outputStream();
            proxyClient_ = nullptr;
        }
    }
    deliver(completion, result);
}

// Under the lock: the completion, taken out so that it runs once.
YSmartPtr<YSocketConnector::Completion> YSocketConnector::takeCompletion()
{
    YSmartPtr<Completion> completion = std::move(completion_);
    completion_ = nullptr;
    return completion;
}

// Without the lock: the one report of an asynchronous connect.
void YSocketConnector::deliver(Completion* completion, YResult result)
{
    if (completion) completion->perform(this, result);
}

void YSocketConnector::cancelConnectAsync()
{
    YSmartPtr<YProxyClient> client;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!runLoop_) return;
        completion_ = nullptr;
        if (resolveRequest_ >= 0) runLoop_->cancelResolve(resolveRequest_);
        resolveRequest_ = -1;
        withdrawPendingAttempts();
        if (socket_) socket_->cancelConnectAsync();
        client = proxyClient_;
    }
    if (client) client->cancelAsync();
}

YResult YSocketConnector::connectAddressAsync(YRunLoop* runLoop, const YSocketEndpoint* endpoint,
                                              Completion* completion)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (runLoop_ || !runLoop || !endpoint || !endpoint->address()) return kYResultFail;
    runLoop_ = runLoop;
    completion_ = completion;
    YSmartPtr<YSocket> socket = YSocketPosix::streamSocket(endpoint->address()->family());
    if (!socket) return kYResultFail;
    YResult result = socket->connectAsync(
        runLoop, endpoint, YMakeSelectorMethod(this, &YSocketConnector::onAttempt), "YSocketConnector");
    if (result == kYResultOK)
        socket_ = socket;
    else if (result == kYResultSocketInProgress)
        pending_->addObject(socket);
    return result;
}

YSmartPtr<YSocket> YSocketConnector::socket() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return socket_;
}

YSmartPtr<YInputStream> YSocketConnector::inputStream() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return input_;
}

YSmartPtr<YOutputStream> YSocketConnector::outputStream() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return output_;
}

YSmartPtr<YString> YSocketConnector::host() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return host_;
}

int32_t YSocketConnector::port() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return port_;
}

YSmartPtr<YProxyInfo> YSocketConnector::proxy() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return proxy_;
}

YSmartPtr<YString> YSocketConnector::proxyRefusalReason() const
{
    YSmartPtr<YProxyClient> client;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        client = proxyClient_;
    }
    return client ? client->refusalReason() : nullptr;
}

uint64_t YSocketConnector::pendingAttemptCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return pending_->count();
}
