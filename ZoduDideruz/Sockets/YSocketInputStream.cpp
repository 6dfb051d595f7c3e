/*
 * Reads a stream's bytes from a socket and passes the socket's run loop events on to the scheduled
 * callback. The mutex guards the socket reference and the callback. Waiting and calling back work
 * on references taken under the mutex and used after it is released. Cancelling closes the socket
 * and drops it, after which the other methods find null.
 */
#include "ZoduDideruz/Sockets/YSocketInputStream.h"

#include "RizuDuvadudova/MRunLoopSourcePoll.h"
#include "RizuDuvadudova/MSubstreamInfo.h"

#include <mutex>

const YClassName YSocketInputStream::kClassName = "YSocketInputStream";

YSocketInputStream::YSocketInputStream(YSocket* socket) : socket_(socket) {}

YSmartPtr<YSocketInputStream> YSocketInputStream::streamWithSocket(YSocket* socket)
{
    return socket ? YMake<YSocketInputStream>(socket) : nullptr;
}

// Walks down one layer at a time until it meets a socket stream. A layer that names no stream
// beneath it ends the search with null.
YSmartPtr<YSocketInputStream> YSocketInputStream::fromStreamChain(YInputStream* stream)
{
    YSmartPtr<YInputStream> layer = stream;
    // Bounded, so that a stack that names itself ends the walk.
    for (int depth = 0; layer && depth < 64; ++depth) {
        if (YSocketInputStream* socketStream = YCastPtr<YSocketInputStream>(layer.get())) return socketStream;
        // The interface is looked up by name through cast(), so the layer's concrete type need not
        // be known here.
        auto* info = static_cast<MSubstreamInfo*>(layer->cast(MSubstreamInfo::kClassName));
        if (!info) return nullptr;
        YSmartPtr<YStream> inner = info->substream();
        layer = YCastPtr<YInputStream>(inner.get());
    }
    return nullptr;
}

void* YSocketInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YInputStream::cast(name)) return found;
    if (name == MStreamSocketInfo::kClassName)
        return const_cast<MStreamSocketInfo*>(static_cast<const MStreamSocketInfo*>(this));
    return nullptr;
}

YResult YSocketInputStream::waitForBytes(double seconds)
{
    // Polls through its own reference without the mutex, so cancel() can close the socket while a
    // wait is running.
    YSmartPtr<YSocket> socket = this->socket();
    if (!socket) return kYResultFail;
    return socket->pollReadWithTimeout(seconds);
}

YResult YSocketInputStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    // Held across the receive, so cancel() cannot drop the socket in the middle of it.
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!socket_) return kYResultFail;
    uint64_t got = 0;
    YResult result = socket_->receiveFrom(buffer, length, &got, nullptr);
    // On a negative result neither the caller's count nor the running total is touched.
    if (result >= 0) {
        if (count) *count = got;
        addBytesRead(got);
    }
    return result;
}

void YSocketInputStream::cancel()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YInputStream::cancel();
    if (socket_) socket_->close();
    // A second cancel finds no socket and so does not close it again.
    socket_ = nullptr;
}

YSmartPtr<MRunLoopSource> YSocketInputStream::runLoopSource()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!socket_) return nullptr;
    // The socket itself is the source, handed out under its run loop interface.
    return YSmartPtr<MRunLoopSource>(YCastPtr<MRunLoopSource>(socket_.get()));
}

YSmartPtr<YSocket> YSocketInputStream::socket() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return socket_;
}

void YSocketInputStream::scheduleInRunLoop(YRunLoop* runLoop, YRunLoop::SourceDelegate* callback,
                                           const char* tag)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Only the latest callback is kept. The base class is given the filter instead, so events pass
    // through onSourceEvent() first.
    scheduledCallback_ = callback;
    YSmartPtr<YRunLoop::SourceDelegate> filter =
        YMakeSelectorMethod(this, &YSocketInputStream::onSourceEvent);
    YInputStream::scheduleInRunLoop(runLoop, filter, tag);
}

void YSocketInputStream::onSourceEvent(YObject* source, int32_t events)
{
    YSmartPtr<YRunLoop::SourceDelegate> callback;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // Copied under the mutex and called outside it, because the callback may well call read()
        // or cancel(), which lock the same mutex.
        callback = scheduledCallback_;
    }
    // Read with end becomes read alone. End without read, or anything with an error, goes through
    // unchanged.
    if ((events & kYRunLoopEventRead) && !(events & kYRunLoopEventError)) events &= ~kYRunLoopEventEnd;
    if (callback) callback->perform(source, events);
}
