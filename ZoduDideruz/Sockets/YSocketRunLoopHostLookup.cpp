/*
 * Answers one host lookup per object by handing it to a socket address resolver and passing the
 * result on to a listener. The listener's target is retained from the start of the lookup until
 * the answer has been delivered or the object dies. The mutex guards the listener and the flags,
 * while the listener itself is performed and released outside it.
 */
#include "ZoduDideruz/Sockets/YSocketRunLoopHostLookup.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <mutex>

const YClassName YSocketRunLoopHostLookup::kClassName = "YSocketRunLoopHostLookup";

YSocketRunLoopHostLookup::YSocketRunLoopHostLookup() : resolver_(YSocketAddressResolver::resolver()) {}

YSocketRunLoopHostLookup::~YSocketRunLoopHostLookup() { releaseListener(); }

YObject* YSocketRunLoopHostLookup::create() { return new YSocketRunLoopHostLookup; }

void YSocketRunLoopHostLookup::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YRunLoopHostLookup::kClassName,
                                                           &YSocketRunLoopHostLookup::create, 1);
}

void* YSocketRunLoopHostLookup::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YRunLoopHostLookup::cast(name);
}

void YSocketRunLoopHostLookup::resolveAsync(const YString* host, Listener* listener)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (listener_ || !listener || !resolver_) return; // one lookup per object
    listener_ = listener;
    // The listener's target must outlive the worker, which may answer after its owner let go.
    listenerRetained_ = listener->retainTarget();
    // Added before the lookup starts, so that a quick answer cannot slip past.
    resolver_->addSynchronousListener(this, &YSocketRunLoopHostLookup::answered);
    resolver_->resolveAsync(host);
}

void YSocketRunLoopHostLookup::cancel()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Keeps an answer that still arrives from reaching the listener; its target is released all
    // the same.
    cancelled_ = true;
    if (resolver_) resolver_->cancel();
}

void YSocketRunLoopHostLookup::answered(YSocketAddressResolver*, YString* host, YArray* addresses)
{
    YSmartPtr<Listener> listener;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!cancelled_ && listenerRetained_) listener = listener_;
    }
    if (listener) listener->perform(this, host, addresses);
    releaseListener();
}

// Called after an answer and from the destructor. The flag is cleared under the mutex, so
// whichever comes first releases the target and the other returns early.
void YSocketRunLoopHostLookup::releaseListener()
{
    YSmartPtr<Listener> listener;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (!listenerRetained_) return;
        listenerRetained_ = false;
        listener = listener_;
    }
    listener->releaseTarget();
}
