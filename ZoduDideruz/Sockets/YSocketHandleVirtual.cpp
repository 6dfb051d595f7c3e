/*
 * Keeps one virtual connection's state, receive buffer and queue of connection requests under a
 * single mutex. One side changes the state, delivers bytes and adds requests, while the other
 * reads, waits and takes requests out. Two conditions link them: event_ tells waiters about new
 * bytes, requests or states, and space_ tells a blocked delivery that room was made or that it
 * should give up. Cancelling is a separate flag beside the state, so waits test both.
 */
#include "ZoduDideruz/Sockets/YSocketHandleVirtual.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <cstring>

const YClassName YSocketHandleVirtual::kClassName = "YSocketHandleVirtual";

namespace {

constexpr const char* kYSocketHandleVirtualTag = "YSocketHandleVirtual";

// Guards only the forward steps of a connection. A connected handle cannot go back to connecting,
// for instance, while closed and failed fall to the default and are accepted from anywhere.
bool allowedFrom(YVirtualSocketState target, YVirtualSocketState current)
{
    switch (target) {
    case kYVirtualSocketStateConnecting:
    case kYVirtualSocketStateListening:
        return current == kYVirtualSocketStateNew;
    case kYVirtualSocketStateConnected:
        return current == kYVirtualSocketStateNew || current == kYVirtualSocketStateConnecting;
    default:
        return true;
    }
}

} // namespace

// The buffer has a fixed capacity of 131072 bytes. Once it is full, deliver() blocks until read()
// takes something out.
YSocketHandleVirtual::YSocketHandleVirtual() : buffer_(kReceiveCapacity) {}

void* YSocketHandleVirtual::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YVirtualSocketState YSocketHandleVirtual::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

YResult YSocketHandleVirtual::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

YResult YSocketHandleVirtual::changeState(YVirtualSocketState state, YResult error)
{
    std::lock_guard lock(mutex_);
    if (!allowedFrom(state, state_)) {
        YLog(kYSocketHandleVirtualTag, this, kYLogLevelDebug, "fail state");
        return kYResultFail;
    }
    state_ = state;
    // The code is kept only for the failed state. Any other accepted change resets it to 0, so a
    // failed handle that is then closed no longer reports its old failure.
    error_ = state == kYVirtualSocketStateFailed ? error : 0;
    event_.broadcast();
    // A delivery waiting for room must see the failure too.
    space_.broadcast();
    return kYResultOK;
}

// The flag is never cleared again. The state stays as it was, so read() goes on handing out
// buffered bytes, while the waiting methods answer that they were cancelled.
void YSocketHandleVirtual::cancel()
{
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    event_.broadcast();
    space_.broadcast();
}

bool YSocketHandleVirtual::isCancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

uint16_t YSocketHandleVirtual::port() const
{
    std::lock_guard lock(mutex_);
    return port_;
}

void YSocketHandleVirtual::setPort(uint16_t port)
{
    std::lock_guard lock(mutex_);
    port_ = port;
}

uint16_t YSocketHandleVirtual::peerPort() const
{
    std::lock_guard lock(mutex_);
    return peerPort_;
}

void YSocketHandleVirtual::setPeerPort(uint16_t port)
{
    std::lock_guard lock(mutex_);
    peerPort_ = port;
}

uint16_t YSocketHandleVirtual::connectionNumber() const
{
    std::lock_guard lock(mutex_);
    return connectionNumber_;
}

void YSocketHandleVirtual::setConnectionNumber(uint16_t number)
{
    std::lock_guard lock(mutex_);
    connectionNumber_ = number;
}

void YSocketHandleVirtual::setBacklog(int64_t backlog)
{
    std::lock_guard lock(mutex_);
    backlog_ = backlog;
}

// Never waits. A failure hides bytes that are still buffered, but a closed handle is drained
// first: with 10 bytes left and a capacity of 4, the reads give 4, 4 and 2, and only the next one
// reports the end.
YResult YSocketHandleVirtual::read(void* buffer, uint64_t capacity, uint64_t* outCount)
{
    std::unique_lock lock(mutex_);
    if (outCount) *outCount = 0;
    if (state_ == kYVirtualSocketStateFailed) return error_;
    if (buffer_.length() > 0) {
        const int64_t wanted = int64_t(std::min<uint64_t>(capacity, uint64_t(buffer_.length())));
        const int64_t got = buffer_.read(buffer, wanted);
        if (outCount) *outCount = uint64_t(got);
        // Woken with the lock let go, a delivery waiting for room need not wait for it again.
        lock.unlock();
        space_.broadcast();
        return kYResultOK;
    }
    return state_ == kYVirtualSocketStateClosed ? kYResultEOF : kYResultSocketEmpty;
}

// The lock is passed to show that the caller holds it. The waits work on mutex_ directly, letting
// it go while asleep and holding it again on return, so the caller's lock object stays valid.
template <class Predicate>
void YSocketHandleVirtual::waitForEvent(std::unique_lock<YMutexInline>& lock, double timeout, Predicate done)
{
    (void)lock;
    // A zero time-out is a plain poll: the caller judges the present state itself right after this
    // returns.
    if (timeout == 0) return;
    const bool unlimited = timeout < 0;
    // The deadline is fixed once, so wake-ups that do not satisfy the predicate cannot stretch the
    // wait. A time-out of 0.25 lies 250000 microseconds ahead.
    const uint64_t deadline = unlimited ? 0 : YMonotonicMicroseconds() + uint64_t(timeout * 1e6);
    // Every broadcast wakes all waiters whatever its cause, so the condition is tested again after
    // each wake-up.
    while (!cancelled_ && !done()) {
        if (unlimited) {
            event_.wait(&mutex_, -1);
            continue;
        }
        const uint64_t now = YMonotonicMicroseconds();
        // Must come before the subtraction below, which is unsigned and would wrap to a huge wait
        // once the deadline has passed.
        if (now >= deadline) return;
        event_.wait(&mutex_, double(deadline - now) / 1e6);
    }
}

YResult YSocketHandleVirtual::waitForConnect(double timeout)
{
    std::unique_lock lock(mutex_);
    waitForEvent(lock, timeout, [this] { return state_ != kYVirtualSocketStateConnecting; });
    // Cancelling wins over the state, even when the connection came up in the meantime.
    if (cancelled_) return kYResultCancelled;
    switch (state_) {
    case kYVirtualSocketStateConnecting:
        return kYResultSocketInProgress;
    case kYVirtualSocketStateConnected:
        return kYResultOK;
    case kYVirtualSocketStateFailed:
        return error_;
    default:
        YLog(kYSocketHandleVirtualTag, this, kYLogLevelDebug, "wrong state for poll connect %d", state_);
        return kYResultFail;
    }
}

// The caller holds the mutex. It serves both as the wait's predicate and as the final answer,
// where "empty" is the one result that means keep waiting.
YResult YSocketHandleVirtual::readableAnswer() const
{
    switch (state_) {
    case kYVirtualSocketStateConnected:
        return buffer_.length() > 0 ? kYResultOK : kYResultSocketEmpty;
    case kYVirtualSocketStateListening:
        return pending_.empty() ? kYResultSocketEmpty : kYResultOK;
    case kYVirtualSocketStateClosed:
        return buffer_.length() > 0 ? kYResultOK : kYResultEOF;
    case kYVirtualSocketStateFailed:
        return error_;
    default:
        return kYResultFail;
    }
}

YResult YSocketHandleVirtual::waitReadable(double timeout)
{
    std::unique_lock lock(mutex_);
    if (cancelled_) return kYResultCancelled;
    // Tested before the wait, so that a new or connecting handle is refused at once with a log
    // line.
    if (state_ != kYVirtualSocketStateConnected && state_ != kYVirtualSocketStateListening &&
        state_ != kYVirtualSocketStateClosed && state_ != kYVirtualSocketStateFailed) {
        YLog(kYSocketHandleVirtualTag, this, kYLogLevelDebug, "wrong state for pollRead - %d", state_);
        return kYResultFail;
    }
    // Bytes, a request, the end and a failure all finish the wait, since each gives an answer
    // other than "empty".
    waitForEvent(lock, timeout, [this] { return readableAnswer() != kYResultSocketEmpty; });
    if (cancelled_) return kYResultCancelled;
    return readableAnswer();
}

bool YSocketHandleVirtual::hasBufferedBytes() const
{
    std::lock_guard lock(mutex_);
    return buffer_.length() > 0;
}

// Writes in pieces as room appears, blocking the calling thread in between. With an empty buffer,
// 200000 bytes go in as 131072 first, and the remaining 68928 follow as the socket reads.
YResult YSocketHandleVirtual::deliver(const uint8_t* bytes, uint64_t length)
{
    std::unique_lock lock(mutex_);
    // Readers are woken once the lock is let go (to wait for room, or at the end), so that they
    // do not wake only to wait for the lock.
    bool delivered = false;
    while (length > 0) {
        // The rest is dropped and the result is still OK, because nobody is going to read it.
        if (cancelled_ || state_ == kYVirtualSocketStateClosed) break;
        if (state_ == kYVirtualSocketStateFailed) {
            const YResult failure = error_;
            lock.unlock();
            if (delivered) event_.broadcast();
            return failure;
        }
        // The length is capped at INT64_MAX before the cast, so a huge unsigned value cannot turn
        // negative.
        const int64_t room = std::min<int64_t>(buffer_.freeSpace(), int64_t(std::min<uint64_t>(length, INT64_MAX)));
        if (room == 0) {
            // Readers have to hear of the bytes before this thread sleeps. Otherwise they could
            // sleep on a full buffer while the delivery waits for them to empty it.
            if (delivered) event_.broadcast();
            delivered = false;
            space_.wait(&mutex_, -1);
            continue;
        }
        buffer_.write(bytes, room);
        bytes += room;
        length -= uint64_t(room);
        delivered = true;
    }
    lock.unlock();
    if (delivered) event_.broadcast();
    return kYResultOK;
}

bool YSocketHandleVirtual::takesRequest(uint16_t port) const
{
    std::lock_guard lock(mutex_);
    // A negative backlog means no limit and 0 refuses every request. With a backlog of 2, a third
    // request is refused while two are waiting.
    return state_ == kYVirtualSocketStateListening && port_ == port &&
           (backlog_ < 0 || int64_t(pending_.size()) < backlog_);
}

// Checks neither the state nor the backlog, so takesRequest() has to be asked first. The header
// must hold at least kRequestHeaderLength bytes, which are copied.
void YSocketHandleVirtual::addPendingConnection(const uint8_t* header, YData* payload)
{
    std::lock_guard lock(mutex_);
    PendingConnection request;
    std::memcpy(request.header, header, kRequestHeaderLength);
    request.payload = payload;
    pending_.push_back(std::move(request));
    event_.broadcast();
}

bool YSocketHandleVirtual::hasPendingNumber(uint16_t number) const
{
    std::lock_guard lock(mutex_);
    // The number sits in header bytes 1 and 2, low byte first: 0x34 and 0x12 make 0x1234.
    for (const PendingConnection& request : pending_)
        if (uint16_t(request.header[1] | (request.header[2] << 8)) == number) return true;
    return false;
}

bool YSocketHandleVirtual::takePendingConnection(uint16_t* outNumber)
{
    std::lock_guard lock(mutex_);
    if (state_ != kYVirtualSocketStateListening || pending_.empty()) return false;
    // A reference into the queue, so the number has to be read before pop_front() destroys the
    // entry along with its payload reference.
    const PendingConnection& oldest = pending_.front();
    *outNumber = uint16_t(oldest.header[1] | (oldest.header[2] << 8));
    pending_.pop_front();
    return true;
}
