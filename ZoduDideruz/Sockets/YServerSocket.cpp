/*
 * Implements accepting with a time limit and accepting from a run loop, on top of the `accept` a
 * subclass supplies. An armed accept holds the loop and the completion until the event handler or
 * a cancel clears them, both under the socket's mutex. The handler disarms first and reports last,
 * so one arming yields at most one report.
 */
#include "ZoduDideruz/Sockets/YServerSocket.h"

#include <mutex>

const YClassName YServerSocket::kClassName = "YServerSocket";

void* YServerSocket::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSocket::cast(name);
}

YResult YServerSocket::acceptWithTimeout(YSmartPtr<YSocket>* inOutSocket, double timeout)
{
    {
        // Waits for whoever holds the socket right now, without holding it while waiting.
        std::lock_guard lock(mutex_);
    }
    YResult wait = pollReadWithTimeout(timeout);
    std::lock_guard lock(mutex_);
    // The poll's empty answer means the time ran out with no connection pending.
    if (wait == kYResultSocketEmpty) return kYResultTimeout;
    if (wait != kYResultOK) return wait;
    return accept(inOutSocket);
}

YResult YServerSocket::acceptAsync(YRunLoop* runLoop, AcceptCompletion* completion, const char* name)
{
    if (!runLoop) return kYResultInvalidArguments;
    std::lock_guard lock(mutex_);
    if (acceptRegistered_) return kYResultOK;
    YSmartPtr<YRunLoop::SourceDelegate> delegate = YMakeSelectorMethod(this, &YServerSocket::onAcceptEvent);
    YResult added =
        runLoop->addSource(this, delegate, kYRunLoopEventRead, name ? name : "YServerSocket accept");
    // The armed state is set only once the loop has taken the source, so a failure leaves nothing
    // to undo.
    if (added < 0) return added;
    acceptRegistered_ = true;
    acceptLoop_ = runLoop;
    acceptCompletion_ = completion;
    return kYResultOK;
}

void YServerSocket::onAcceptEvent(YObject*, int32_t events)
{
    std::lock_guard lock(mutex_);
    // An event that comes after a cancel finds nothing armed and is dropped.
    if (!acceptRegistered_) return;
    YSmartPtr<YServerSocket> keep(this);
    acceptLoop_->removeSource(this, kYRunLoopEventRead);
    acceptRegistered_ = false;
    acceptLoop_ = nullptr;
    // Moved out before the call: a completion that arms again stores its successor in this field.
    YSmartPtr<AcceptCompletion> completion = std::move(acceptCompletion_);
    YResult result;
    YSmartPtr<YSocket> accepted;
    if (events & kYRunLoopEventError)
        result = kYResultFail;
    else if (events & kYRunLoopEventEnd)
        result = kYResultEOF;
    else
        result = accept(&accepted);
    if (completion) completion->perform(this, result, accepted);
}

void YServerSocket::cancelAcceptAsync()
{
    std::lock_guard lock(mutex_);
    if (!acceptRegistered_) return;
    if (acceptLoop_) acceptLoop_->removeSource(this, kYRunLoopEventRead);
    acceptRegistered_ = false;
    acceptLoop_ = nullptr;
    acceptCompletion_ = nullptr;
}

bool YServerSocket::isAcceptRegistered() const
{
    std::lock_guard lock(mutex_);
    return acceptRegistered_;
}
