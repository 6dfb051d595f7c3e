/*
 * Runs one reverse lookup on a worker thread and passes the result to the listeners. start()
 * retains the listeners' targets so that they outlive the lookup, and the worker releases them
 * when it is done. The mutex guards the fields but is let go around the lookup, the callbacks and
 * the releases.
 */
#include "ZoduDideruz/Sockets/YSocketHostResolver.h"

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketHostResolverPosix.h"

#include <mutex>

const YClassName YSocketHostResolver::kClassName = "YSocketHostResolver";

YSocketHostResolver::~YSocketHostResolver()
{
    // Lets go of targets that are still retained. It finds none if the worker or a failed start
    // has already released them.
    releaseTargets(takeRetainedTargets());
}

YSmartPtr<YSocketHostResolver> YSocketHostResolver::resolverWithAddress(const YSocketAddress* address)
{
    if (!address) return nullptr;
    return YMake<YSocketHostResolverPosix>(const_cast<YSocketAddress*>(address));
}

void* YSocketHostResolver::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YSocketHostResolver::addListener(Listener* method)
{
    if (!method) return;
    std::lock_guard lock(mutex_);
    // A listener added after start() may still be called, but its target is not retained.
    listeners_.emplace_back(method);
}

YSmartPtr<YSocketAddress> YSocketHostResolver::address() const
{
    std::lock_guard lock(mutex_);
    return address_;
}

void YSocketHostResolver::start()
{
    std::unique_lock lock(mutex_);
    // The thread is kept after it ends, which is what makes later starts do nothing.
    if (thread_) return;
    // Runs parallel to listeners_ and records which targets were really retained, so that only
    // those are released.
    retained_.assign(listeners_.size(), false);
    for (size_t i = 0; i < listeners_.size(); ++i)
        retained_[i] = listeners_[i]->retainTarget();
    targetsRetained_ = true;
    thread_ = YThread::threadWithTarget(YMakeSelector(this, &YSocketHostResolver::workerMain),
                                        "YSocketAddressResolver", true);
    // The mutex is still held here, so the new worker waits at its first lock until start() has
    // finished with the fields.
    if (thread_ && thread_->start() >= 0) return;
    const std::vector<YSmartPtr<Listener>> retained = takeRetainedTargets();
    lock.unlock();
    releaseTargets(retained);
}

void YSocketHostResolver::cancel()
{
    std::lock_guard lock(mutex_);
    cancelled_ = true;
}

void YSocketHostResolver::workerMain()
{
    std::unique_lock lock(mutex_);
    YSmartPtr<YSocketAddress> address = address_;
    lock.unlock();
    // The lookup may block for long. Without the mutex held, cancel() and address() still answer
    // meanwhile.
    YSmartPtr<YString> name = resolveName(address);
    lock.lock();
    // Cancelling is checked once, after the lookup. A cancel that comes during the callbacks does
    // not stop the remaining ones.
    if (!cancelled_) {
        // Calls go through a copy made under the lock, so a listener may call back into this
        // object.
        std::vector<YSmartPtr<Listener>> listeners = listeners_;
        lock.unlock();
        for (auto& listener : listeners)
            listener->perform(this, address, name);
        lock.lock();
    }
    const std::vector<YSmartPtr<Listener>> retained = takeRetainedTargets();
    lock.unlock();
    releaseTargets(retained);
}

std::vector<YSmartPtr<YSocketHostResolver::Listener>> YSocketHostResolver::takeRetainedTargets()
{
    std::vector<YSmartPtr<Listener>> taken;
    // The flag lets the targets be handed out only once per start, so none is released twice.
    if (!targetsRetained_) return taken;
    for (size_t i = 0; i < retained_.size() && i < listeners_.size(); ++i)
        if (retained_[i]) taken.push_back(listeners_[i]);
    retained_.clear();
    targetsRetained_ = false;
    return taken;
}

void YSocketHostResolver::releaseTargets(const std::vector<YSmartPtr<Listener>>& listeners)
{
    for (const YSmartPtr<Listener>& listener : listeners)
        listener->releaseTarget();
}
