#include "ZoduDideruz/Sockets/YSocketAddressResolver.h"

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketAddressResolverPosix.h"

#include <mutex>

const YClassName YSocketAddressResolver::kClassName = "YSocketAddressResolver";

YSocketAddressResolver::~YSocketAddressResolver()
{
    releaseTargets();
}

void* YSocketAddressResolver::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    if (name == MCancellable::kClassName)
        return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
    return nullptr;
}

YSmartPtr<YSocketAddressResolver> YSocketAddressResolver::resolver()
{
    return YMake<YSocketAddressResolverPosix>();
}

YSmartPtr<YSocketAddress> YSocketAddressResolver::firstAddressForHost(const YString* host)
{
    return YSocketAddressResolverPosix::lookupFirst(host);
}

YSmartPtr<YSocketAddress> YSocketAddressResolver::addressFromTable(const YString* host,
                                                                   const YDictionary* table)
{
    if (!host || !table) return nullptr;
    YSmartPtr<YArray> entry = table->arrayForKey(host);
    if (!entry || entry->count() == 0) return nullptr;
    YSmartPtr<YString> first = entry->stringAtIndex(0);
    return first ? YSocketAddress::addressWithString(first) : nullptr;
}

void YSocketAddressResolver::addListener(Listener* method)
{
    if (!method) return;
    std::lock_guard lock(mutex_);
    listeners_.emplace_back(method);
}

bool YSocketAddressResolver::isCancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

// Under the mutex: stores the host and starts a worker unless one is running.
void YSocketAddressResolver::start(const YString* host)
{
    host_ = const_cast<YString*>(host);
    if (running_) return;
    retained_.assign(listeners_.size(), false);
    for (size_t i = 0; i < listeners_.size(); ++i)
        retained_[i] = listeners_[i]->retainTarget();
    targetsRetained_ = true;
    thread_ = YThread::threadWithTarget(YMakeSelector(this, &YSocketAddressResolver::workerMain),
                                        "YSocketAddressResolver", true);
    running_ = thread_ && thread_->start() >= 0;
    if (!running_) releaseTargets();
}

YSmartPtr<YArray> YSocketAddressResolver::resolveAndWait(const YString* host)
{
    std::unique_lock lock(mutex_);
    start(host);
    while (running_ && !cancelled_)
        condition_.wait(&mutex_, -1.0);
    thread_ = nullptr;
    return result_;
}

void YSocketAddressResolver::resolveAsync(const YString* host)
{
    std::lock_guard lock(mutex_);
    start(host);
}

void YSocketAddressResolver::cancel()
{
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    condition_.broadcast();
}

void YSocketAddressResolver::workerMain()
{
    std::unique_lock lock(mutex_);
    YSmartPtr<YString> host = host_;
    lock.unlock();
    YSmartPtr<YArray> result = resolve(host);
    lock.lock();
    result_ = result;
    if (!cancelled_ && !listeners_.empty()) {
        std::vector<YSmartPtr<Listener>> listeners = listeners_;
        lock.unlock();
        for (auto& listener : listeners)
            listener->perform(this, host, result);
        lock.lock();
    }
    // A released target may be destroyed at once, and its destructor may take its own lock, which
    // it holds when it calls in here: release only after the mutex is given up.
    std::vector<YSmartPtr<Listener>> retained = takeRetainedTargets();
    running_ = false;
    condition_.broadcast();
    lock.unlock();
    for (auto& listener : retained)
        listener->releaseTarget();
}

void YSocketAddressResolver::releaseTargets()
{
    for (auto& listener : takeRetainedTargets())
        listener->releaseTarget();
}

std::vector<YSmartPtr<YSocketAddressResolver::Listener>> YSocketAddressResolver::takeRetainedTargets()
{
    std::vector<YSmartPtr<Listener>> retained;
    if (!targetsRetained_) return retained;
    for (size_t i = 0; i < retained_.size() && i < listeners_.size(); ++i)
        if (retained_[i]) retained.push_back(listeners_[i]);
    retained_.clear();
    targetsRetained_ = false;
    return retained;
}
