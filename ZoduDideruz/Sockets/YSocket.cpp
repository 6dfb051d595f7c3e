/*
 * Provides what sockets share whatever system calls lie beneath: connecting with a time limit or
 * through a run loop, byte counts, and default answers for optional settings. Both connect forms
 * start with the subclass's `connect` and go on only if it reports progress. The asynchronous form
 * parks the loop and the completion in the socket until the write event, a cancel or a new attempt
 * clears them. The mutex guards that state and the counts; it is let go while waiting and before
 * the connect completion is called.
 */
#include "ZoduDideruz/Sockets/YSocket.h"

#include <mutex>

const YClassName YSocket::kClassName = "YSocket";

void* YSocket::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    // The interface is a second base, so its part of the object can lie at another address than
    // `self()`; the static_cast makes that adjustment.
    if (name == MRunLoopSource::kClassName)
        return const_cast<MRunLoopSource*>(static_cast<const MRunLoopSource*>(this));
    return nullptr;
}

YSmartPtr<YString> YSocket::description() const
{
    std::lock_guard lock(mutex_);
    return YString::stringWithFormat("<YSocket [total read %llu write %llu]>",
                                     static_cast<unsigned long long>(totalRead_),
                                     static_cast<unsigned long long>(totalWritten_));
}

YResult YSocket::connectWithTimeout(const YSocketEndpoint* endpoint, double timeout)
{
    std::unique_lock lock(mutex_);
    YResult result = connect(endpoint);
    if (result != kYResultSocketInProgress) return result;
    // Waiting with the lock held would keep other threads from reading the counts or cancelling
    // for the whole time-out.
    lock.unlock();
    result = waitForConnect(timeout);
    lock.lock();
    return result == kYResultSocketInProgress ? kYResultTimeout : result;
}

YResult YSocket::read(void* buffer, uint64_t capacity, uint64_t* outCount,
                      YSmartPtr<YSocketEndpoint>* inOutEndpoint)
{
    return receiveFrom(buffer, capacity, outCount, inOutEndpoint);
}

YResult YSocket::write(const void* bytes, uint64_t length, uint64_t* outCount,
                       const YSocketEndpoint* endpoint)
{
    return sendTo(bytes, length, outCount, endpoint);
}

YResult YSocket::connectAsync(YRunLoop* runLoop, const YSocketEndpoint* endpoint,
                              ConnectCompletion* completion, const char* name)
{
    std::lock_guard lock(mutex_);
    YResult result = connect(endpoint);
    // Without a run loop the connect still goes on, but no completion tells of its end.
    if (result != kYResultSocketInProgress || !runLoop) return result;
    // A newer attempt replaces a pending one, whose completion is dropped uncalled.
    if (connectLoop_) connectLoop_->removeSource(this, kYRunLoopEventWrite);
    connectLoop_ = runLoop;
    connectCompletion_ = completion;
    YSmartPtr<YRunLoop::SourceDelegate> delegate = YMakeSelectorMethod(this, &YSocket::onConnectEvent);
    YResult added = runLoop->addSource(this, delegate, kYRunLoopEventWrite, name ? name : "socket connect");
    // Clears what was stored above; otherwise a later cancel would try to remove a source that was
    // not added.
    if (added < 0) {
        connectLoop_ = nullptr;
        connectCompletion_ = nullptr;
        return added;
    }
    return result;
}

void YSocket::onConnectEvent(YObject*, int32_t events)
{
    YSmartPtr<ConnectCompletion> completion;
    {
        std::lock_guard lock(mutex_);
        // A cancel got here first, so the completion must stay uncalled.
        if (!connectLoop_) return;
        connectLoop_->removeSource(this, kYRunLoopEventWrite);
        connectLoop_ = nullptr;
        // Taken out under the lock and called without it, so a new connect started by the
        // completion can store its own in this field.
        completion = std::move(connectCompletion_);
    }
    // The system's own verdict first: a refusal may arrive as a bare write event.
    YResult result = pendingSocketError();
    if (result == kYResultOK) {
        if (events & kYRunLoopEventError)
            result = kYResultFail;
        else if (events & kYRunLoopEventEnd)
            result = kYResultEOF;
    }
    if (completion) completion->perform(this, result);
}

void YSocket::cancelConnectAsync()
{
    std::lock_guard lock(mutex_);
    if (connectLoop_) connectLoop_->removeSource(this, kYRunLoopEventWrite);
    connectLoop_ = nullptr;
    connectCompletion_ = nullptr;
}

// With no system error to offer, the event flags alone decide the result of an asynchronous
// connect.
YResult YSocket::pendingSocketError() const
{
    return kYResultOK;
}

int32_t YSocket::handle() const
{
    return descriptor();
}

uint64_t YSocket::totalBytesRead() const
{
    std::lock_guard lock(mutex_);
    return totalRead_;
}

uint64_t YSocket::totalBytesWritten() const
{
    std::lock_guard lock(mutex_);
    return totalWritten_;
}

// The totals change only here and in addBytesWritten, so a subclass has to report what it
// transfers.
void YSocket::addBytesRead(uint64_t count)
{
    std::lock_guard lock(mutex_);
    totalRead_ += count;
}

void YSocket::addBytesWritten(uint64_t count)
{
    std::lock_guard lock(mutex_);
    totalWritten_ += count;
}

// What a kind of socket answers for the options it does not offer.
YResult YSocket::setBroadcast(int32_t)
{
    return kYResultFail;
}
YResult YSocket::setMulticastTTL(int32_t)
{
    return kYResultNotImplemented;
}
YResult YSocket::joinMulticastGroup(uint32_t, uint32_t)
{
    return kYResultNotImplemented;
}
YResult YSocket::leaveMulticastGroup(uint32_t, uint32_t)
{
    return kYResultNotImplemented;
}
int32_t YSocket::receiveBufferSize() const
{
    return 0;
}
YResult YSocket::setReceiveBufferSize(int32_t)
{
    return kYResultFail;
}
int32_t YSocket::sendBufferSize() const
{
    return 0;
}
YResult YSocket::setSendBufferSize(int32_t)
{
    return kYResultFail;
}
bool YSocket::keepAlive() const
{
    return false;
}
YResult YSocket::setKeepAlive(int32_t)
{
    return kYResultFail;
}
int32_t YSocket::keepAliveIdle() const
{
    return 0;
}
YResult YSocket::setKeepAliveIdle(int32_t)
{
    return kYResultNotImplemented;
}
int32_t YSocket::keepAliveInterval() const
{
    return 0;
}
YResult YSocket::setKeepAliveInterval(int32_t)
{
    return kYResultNotImplemented;
}
int32_t YSocket::keepAliveCount() const
{
    return 0;
}
YResult YSocket::setKeepAliveCount(int32_t)
{
    return kYResultNotImplemented;
}
int32_t YSocket::userTimeoutMilliseconds() const
{
    return 0;
}
YResult YSocket::setUserTimeoutMilliseconds(int32_t)
{
    return kYResultNotImplemented;
}
YResult YSocket::watchForDeadPeer(int32_t seconds)
{
    // 15 seconds give a step of 5: the first probe after 5 quiet seconds, further ones 5 apart,
    // three unanswered ones allowed, and a limit of 15000 ms on unacknowledged bytes. Below 3
    // seconds the division gives 0, so the step is raised to 1.
    const int32_t step = seconds / 3 > 0 ? seconds / 3 : 1;
    // Stops at the first failure and leaves the options already set as they are. With the defaults
    // above it ends here, since setKeepAlive answers kYResultFail.
    if (YResult r = setKeepAlive(1); r < 0) return r;
    if (YResult r = setKeepAliveIdle(step); r < 0) return r;
    if (YResult r = setKeepAliveInterval(step); r < 0) return r;
    if (YResult r = setKeepAliveCount(3); r < 0) return r;
    return setUserTimeoutMilliseconds(seconds * 1000);
}
int32_t YSocket::receiveLowWater() const
{
    return 0;
}
int32_t YSocket::sendLowWater() const
{
    return 0;
}
YResult YSocket::detachDescriptor()
{
    return kYResultNotImplemented;
}
YResult YSocket::setBlocking(bool)
{
    return kYResultNotImplemented;
}
YResult YSocket::setReceiveTimeout(double)
{
    return kYResultNotImplemented;
}
YResult YSocket::setSendTimeout(double)
{
    return kYResultNotImplemented;
}
YResult YSocket::setNoDelay()
{
    return kYResultNotImplemented;
}
YResult YSocket::noDelay(bool*) const
{
    return kYResultNotImplemented;
}
YResult YSocket::reservedOperation()
{
    return kYResultNotImplemented;
}
// -1 means unknown, as distinct from 0, nothing waiting.
int64_t YSocket::bytesAvailable() const
{
    return -1;
}
int64_t YSocket::bytesUnsent() const
{
    return -1;
}
YResult YSocket::setTTL(int32_t)
{
    return kYResultNotImplemented;
}
YResult YSocket::ttl(int32_t*) const
{
    return kYResultNotImplemented;
}
