/*
 * Sends bytes over a socket in two ways: blocking writes alternate between sending and waiting for
 * room, and asynchronous writes append to one queue that the run loop's write events drain. One
 * mutex guards the socket, the queue, the completion and the registration. It is let go while a
 * blocking write waits and before a completion is performed, so that other calls can get in. A set
 * runLoop_ means that a write source is registered.
 */
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "RizuDuvadudova/MRunLoopSourcePoll.h"
#include "RizuDuvadudova/YMutableData.h"

#include <mutex>

const YClassName YSocketOutputStream::kClassName = "YSocketOutputStream";

namespace {
constexpr const char* kYSocketOutputStreamRegistrationTag = "YSocketOutputStream";
}

YSocketOutputStream::YSocketOutputStream(YSocket* socket) : socket_(socket) {}

// The source's delegate calls back into this object, so a registration that is still open has to
// end here.
YSocketOutputStream::~YSocketOutputStream()
{
    if (runLoop_ && socket_) runLoop_->removeSource(socket_, kYRunLoopEventWrite);
}

YSmartPtr<YSocketOutputStream> YSocketOutputStream::streamWithSocket(YSocket* socket)
{
    return socket ? YMake<YSocketOutputStream>(socket) : nullptr;
}

void* YSocketOutputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YOutputStream::cast(name)) return found;
    if (name == MOutputStreamAsyncWrite::kClassName)
        return const_cast<MOutputStreamAsyncWrite*>(static_cast<const MOutputStreamAsyncWrite*>(this));
    if (name == MStreamSocketInfo::kClassName)
        return const_cast<MStreamSocketInfo*>(static_cast<const MStreamSocketInfo*>(this));
    return nullptr;
}

YSmartPtr<YString> YSocketOutputStream::description() const
{
    // Goes through the locking getter and keeps its own reference, so the socket outlives the call
    // although the mutex is free again.
    YSmartPtr<YSocket> socket = this->socket();
    return socket ? socket->description() : YOutputStream::description();
}

YSmartPtr<YSocket> YSocketOutputStream::socket() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return socket_;
}

YResult YSocketOutputStream::write(const void* bytes, uint64_t length)
{
    std::unique_lock<YMutexInline> lock(mutex_);
    if (cancelled_) return kYResultCancelled;
    if (!socket_) return kYResultFail;
    // An empty write succeeds only after the checks above: on a cancelled stream it still answers
    // with the cancel.
    if (length == 0) return kYResultOK;
    // A reference of its own keeps the socket alive while the mutex is released for the wait
    // below.
    YSmartPtr<YSocket> socket = socket_;
    const auto* next = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        uint64_t sent = 0;
        YResult result = socket->sendTo(next, length, &sent, nullptr);
        if (result == kYResultOK) {
            bytesWritten_ += sent;
            next += sent;
            // Capped so that the unsigned length cannot wrap: of 10 bytes with 4 sent 6 remain,
            // and a larger count than asked leaves 0.
            length -= sent < length ? sent : length;
            continue;
        }
        // A cancel closes the socket, which the next send may be the first to notice.
        if (cancelled_) return kYResultCancelled;
        if (result != kYResultSocketInProgress) return result;
        double seconds = timeout_;
        // cancel() needs this mutex to set its flag and close the socket. Holding it through the
        // wait would keep a cancel out until the wait ended by itself.
        lock.unlock();
        YResult wait = socket->pollWriteWithTimeout(seconds);
        lock.lock();
        if (cancelled_) return kYResultCancelled;
        // From the poll, "in progress" means that no room appeared in the given time, which
        // callers see as a time-out.
        if (wait == kYResultSocketInProgress) return kYResultTimeout;
        if (wait != kYResultOK) return wait;
    }
    return kYResultOK;
}

YResult YSocketOutputStream::writeWithoutWaiting(const void* bytes, uint64_t length, uint64_t* outCount)
{
    *outCount = 0;
    std::lock_guard<YMutexInline> lock(mutex_);
    if (cancelled_) return kYResultCancelled;
    if (!socket_) return kYResultFail;
    const auto* next = static_cast<const uint8_t*>(bytes);
    uint64_t total = 0;
    while (total < length) {
        uint64_t sent = 0;
        const YResult result = socket_->sendTo(next + total, length - total, &sent, nullptr);
        if (result == kYResultSocketInProgress) break;
        if (result != kYResultOK) {
            // The failure is held back in favour of the count: if 60 of 100 bytes went out before
            // it, the caller gets 0 and 60.
            if (total > 0) break;
            return cancelled_ ? kYResultCancelled : result;
        }
        // A send that succeeds with nothing sent would otherwise repeat this loop without end.
        if (sent == 0) break;
        sent = sent < length - total ? sent : length - total;
        total += sent;
        bytesWritten_ += sent;
    }
    *outCount = total;
    return kYResultOK;
}

void YSocketOutputStream::cancel()
{
    // The flag and the close share one lock, so a blocked write that gets the mutex back finds the
    // flag set and reports the cancel, not the error of a closed socket.
    std::lock_guard<YMutexInline> lock(mutex_);
    if (cancelled_) return;
    YOutputStream::cancel();
    cancelled_ = true;
    if (socket_) socket_->close();
}

YResult YSocketOutputStream::writeAsync(YRunLoop* runLoop, const void* bytes, uint64_t length,
                                        Completion* completion)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!socket_ || !runLoop) return kYResultFail;
    if (!pending_) pending_ = YMutableData::dataWithCapacity(length);
    if (YResult appended = pending_->appendBytes(bytes, length); appended < 0) return appended;
    // Replaces the completion of an earlier write that is still queued; just the latest one is
    // performed, once the whole queue is out.
    completion_ = completion;
    // While a source is registered, further writes join its queue and go out on that first loop,
    // whichever loop they pass.
    if (!runLoop_) {
        YSmartPtr<YRunLoop::SourceDelegate> delegate =
            YMakeSelectorMethod(this, &YSocketOutputStream::onWriteEvent);
        YResult added = runLoop->addSource(socket_, delegate, kYRunLoopEventWrite, kYSocketOutputStreamRegistrationTag);
        if (added < 0) return added;
        runLoop_ = runLoop;
    }
    return kYResultOK;
}

// Leaves pending_ as it is, so unsent bytes stay at the head of the queue for the next writeAsync.
YSmartPtr<YSocketOutputStream::Completion> YSocketOutputStream::endRegistration()
{
    if (runLoop_ && socket_) runLoop_->removeSource(socket_, kYRunLoopEventWrite);
    runLoop_ = nullptr;
    return std::move(completion_);
}

void YSocketOutputStream::onWriteEvent(YObject*, int32_t events)
{
    YSmartPtr<Completion> completion;
    YResult result = kYResultOK;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // An event may still be delivered after the registration ended; there is nothing left to
        // report then.
        if (!runLoop_) return;
        if (events & kYRunLoopEventError) {
            result = kYResultFail;
        } else if ((events & kYRunLoopEventEnd) && !(events & kYRunLoopEventWrite)) {
            result = kYResultEOF;
        } else {
            uint64_t sent = 0;
            // With nothing queued, as after a writeAsync of length 0, the write completes without
            // touching the socket.
            result = pending_->length() == 0
                         ? kYResultOK
                         : socket_->sendTo(pending_->bytes(), pending_->length(), &sent, nullptr);
            if (result == kYResultSocketInProgress) return;
            if (result == kYResultOK) {
                bytesWritten_ += sent;
                // Drops what was sent from the front. With 12 bytes queued and 5 sent, 7 remain,
                // and the return below keeps the source registered for the next event.
                pending_->removeBytesInRange(
                    YRange{0, sent < pending_->length() ? sent : pending_->length()});
                if (pending_->length() > 0) return;
            } else if (events & kYRunLoopEventEnd) {
                // The peer is gone: whatever the send said, this is its end.
                result = kYResultEOF;
            }
        }
        completion = endRegistration();
    }
    // Performed outside the mutex, so the completion may call writeAsync or another locking method
    // of this stream.
    if (completion) completion->perform(this, result);
}

void YSocketOutputStream::cancelAsyncWrite()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // The returned completion is dropped unperformed, so the caller hears nothing more of that
    // write.
    endRegistration();
}

uint64_t YSocketOutputStream::pendingLength() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return pending_ ? pending_->length() : 0;
}
