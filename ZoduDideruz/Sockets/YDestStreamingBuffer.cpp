#include "ZoduDideruz/Sockets/YDestStreamingBuffer.h"

#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <cstring>

const YClassName YDestStreamingBuffer::kClassName = "YDestStreamingBuffer";

namespace {

int64_t ringCapacity(int64_t requested)
{
    int64_t capacity = 8;
    while (capacity < requested)
        capacity *= 2;
    return capacity;
}

} // namespace

YDestStreamingBuffer::YDestStreamingBuffer(YOutputStream* destination, int64_t capacity)
    : destination_(destination), ring_(ringCapacity(capacity))
{
    thread_ = YThread::threadWithTarget(YMakeSelector(this, &YDestStreamingBuffer::run).get(),
                                        "YDestStreamingBuffer");
    if (!thread_ || thread_->start() < 0 || !ring_.isAllocated()) {
        // Without a writer thread or storage nothing could ever be sent: fail at once.
        status_ = kYResultFail;
        cancelled_ = true;
    }
}

YDestStreamingBuffer::~YDestStreamingBuffer()
{
    close();
}

void* YDestStreamingBuffer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YOutputStream::cast(name)) return found;
    if (name == MDestStreamBuffer::kClassName)
        return const_cast<MDestStreamBuffer*>(static_cast<const MDestStreamBuffer*>(this));
    if (name == MOutputStreamFlush::kClassName)
        return const_cast<MOutputStreamFlush*>(static_cast<const MOutputStreamFlush*>(this));
    return nullptr;
}

YResult YDestStreamingBuffer::write(const void* bytes, uint64_t length)
{
    return writeBoth(bytes, length, nullptr, 0);
}

YResult YDestStreamingBuffer::writeBoth(const void* first, uint64_t firstLength, const void* second,
                                        uint64_t secondLength, bool callerSends)
{
    const uint8_t* parts[2] = {static_cast<const uint8_t*>(first), static_cast<const uint8_t*>(second)};
    uint64_t lengths[2] = {firstLength, secondLength};
    std::unique_lock<YMutexInline> lock(mutex_);
    // The writer thread needs the mutex to send, so waking it once the lock is about to be let go
    // (to wait for room, or at the end) tells it no later than waking it after every copy.
    bool copied = false;
    for (int part = 0; part < 2; ++part) {
        const uint8_t* in = parts[part];
        uint64_t& length = lengths[part];
        while (length > 0 && status_ >= 0) {
            const int64_t room =
                std::min<int64_t>(ring_.contiguousWriteLength(), int64_t(std::min<uint64_t>(length, INT64_MAX)));
            if (room == 0) {
                if (copied) condition_.broadcast();
                copied = false;
                spaceAvailable_.wait(&mutex_, -1);
                continue;
            }
            std::memcpy(ring_.writePointer(), in, size_t(room));
            ring_.commit(room);
            in += room;
            length -= uint64_t(room);
            bytesWritten_ += uint64_t(room);
            copied = true;
        }
    }
    const YResult result = status_ < 0 ? status_ : kYResultOK;
    // Woken after the lock is let go, the writer thread does not wait for it once more.
    lock.unlock();
    if (copied && !callerSends) condition_.broadcast();
    return result;
}

void YDestStreamingBuffer::sendFromCaller()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    YSmartPtr<YSocketOutputStream> destination = YCastPtr<YSocketOutputStream>(destination_.get());
    while (destination && !cancelled_ && !sending_ && callerFailure_ == 0 && ring_.length() > 0) {
        const int64_t length = ring_.contiguousReadLength();
        const uint8_t* part = ring_.readPointer();
        sending_ = true;
        lock.unlock();
        uint64_t sent = 0;
        const YResult result = destination->writeWithoutWaiting(part, uint64_t(length), &sent);
        lock.lock();
        sending_ = false;
        if (closed_) {
            // Close waits for this send before it clears the ring.
            lock.unlock();
            spaceAvailable_.broadcast();
            return;
        }
        if (result < 0) {
            callerFailure_ = result;
            break;
        }
        const int64_t taken = int64_t(std::min<uint64_t>(sent, uint64_t(length)));
        if (taken > 0) {
            ring_.consume(taken);
            lock.unlock();
            spaceAvailable_.broadcast();
            lock.lock();
        }
        if (taken < length) break;
    }
    // What the destination did not take at once, and a failure, are the writer thread's; so are
    // all the bytes while it sends itself (it looks at the ring again before it waits).
    const bool handOver = !sending_ && (ring_.length() > 0 || callerFailure_ < 0);
    lock.unlock();
    if (handOver) condition_.broadcast();
}

void YDestStreamingBuffer::run()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    while (!cancelled_) {
        if (callerFailure_ < 0) {
            failAndEnd(callerFailure_, lock);
            return;
        }
        const int64_t length = ring_.contiguousReadLength();
        if (length == 0 || sending_) {
            condition_.wait(&mutex_, -1);
            continue;
        }
        YSmartPtr<YOutputStream> destination = destination_;
        const uint8_t* part = ring_.readPointer();
        // Writers only fill the free part of the ring, so this part stays put while it is sent.
        sending_ = true;
        lock.unlock();
        const YResult result = destination ? destination->write(part, uint64_t(length)) : kYResultFail;
        lock.lock();
        sending_ = false;
        if (result < 0) {
            failAndEnd(result, lock);
            return;
        }
        ring_.consume(length);
        // Woken with the lock let go, a waiting writer need not wait for it once more.
        lock.unlock();
        spaceAvailable_.broadcast();
        lock.lock();
    }
}

void YDestStreamingBuffer::failAndEnd(YResult result, std::unique_lock<YMutexInline>& lock)
{
    if (cancelled_) return;
    status_ = result;
    cancelled_ = true;
    spaceAvailable_.broadcast();
    lock.unlock();
    // The listeners are told with a reference of this thread's own, so that an owner letting go
    // meanwhile cannot destroy the stream under the call. An owner that has already let go of
    // the last reference is destroying it and waits for this thread: nobody is left to tell, and
    // a reference taken now would destroy it a second time.
    if (!retainIfAlive()) return;
    YSmartPtr<YDestStreamingBuffer> self = YSmartPtr<YDestStreamingBuffer>::adopt(this);
    failureListeners_.call(this, result);
    // The last reference may go here, with the lock let go: the stream is then destroyed on
    // this thread, whose body touches nothing of it afterwards.
}

void YDestStreamingBuffer::close()
{
    YSmartPtr<YOutputStream> destination;
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (closed_) return;
        closed_ = true;
        YOutputStream::cancel();
        status_ = kYResultCancelled;
        destination = destination_;
        thread = thread_;
    }
    // The destination's close makes a send that blocks on it return.
    if (destination) destination->cancel();
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        condition_.broadcast();
        spaceAvailable_.broadcast();
    }
    // A failure listener may close the stream from the writer thread itself, which cannot join.
    if (thread && YThread::currentThread().get() != thread.get()) {
        thread->cancel();
        thread->join();
    }
    std::lock_guard<YMutexInline> lock(mutex_);
    // A caller's send still under way reads from the ring.
    while (sending_)
        spaceAvailable_.wait(&mutex_, -1);
    thread_ = nullptr;
    ring_.clear();
}

void YDestStreamingBuffer::setDestination(YOutputStream* destination)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    destination_ = destination;
}

void YDestStreamingBuffer::setLowWater(int64_t bytes)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    lowWater_ = double(bytes);
}

int64_t YDestStreamingBuffer::freeSpace()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return ring_.freeSpace();
}

int64_t YDestStreamingBuffer::capacity()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return ring_.capacity();
}

YResult YDestStreamingBuffer::status()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return status_;
}

YResult YDestStreamingBuffer::flush()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    while (!cancelled_ && ring_.length() > 0)
        spaceAvailable_.wait(&mutex_, -1);
    return status_ < 0 ? status_ : kYResultOK;
}

YResult YDestStreamingBuffer::waitForSpace(double seconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (status_ < 0) return status_;
    if (double(ring_.freeSpace()) >= lowWater_) return kYResultOK;
    const uint64_t deadline = YMonotonicMicroseconds() + uint64_t(std::max(0.0, seconds) * 1e6);
    while (!cancelled_ && double(ring_.freeSpace()) < lowWater_) {
        const uint64_t now = YMonotonicMicroseconds();
        if (now >= deadline) break;
        spaceAvailable_.wait(&mutex_, double(deadline - now) / 1e6);
    }
    if (cancelled_) return status_ < 0 ? status_ : kYResultCancelled;
    return double(ring_.freeSpace()) >= lowWater_ ? kYResultOK : kYResultSocketInProgress;
}

uint32_t YDestStreamingBuffer::fillPercent()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (ring_.capacity() == 0) return 0;
    return uint32_t(ring_.length() * 100 / ring_.capacity());
}
