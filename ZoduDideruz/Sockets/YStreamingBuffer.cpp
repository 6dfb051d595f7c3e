#include "ZoduDideruz/Sockets/YStreamingBuffer.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <cstring>
#include <mutex>

const YClassName YStreamingBuffer::kClassName = "YStreamingBuffer";

namespace {

// How long the idle reader waits on its source before it looks at its own state again.
constexpr double kIdleWait = 0.01;

double secondsNow()
{
    return double(YMonotonicMicroseconds()) / 1e6;
}

} // namespace

YStreamingBuffer::YStreamingBuffer(YInputStream* source, int64_t capacity)
    : source_(source), lastStatusTime_(secondsNow())
{
    // The ring picks the power of two from 8 that holds the capacity.
    ring_.resize(capacity);
    thread_ = YThread::threadWithTarget(YMakeSelector(this, &YStreamingBuffer::run).get(), "YStreamingBuffer");
    if (!thread_ || !ring_.isAllocated() || thread_->start() < 0) {
        std::lock_guard<YMutexInline> lock(mutex_);
        endReading(kYResultFail);
    }
}

YStreamingBuffer::~YStreamingBuffer()
{
    cancel();
}

void* YStreamingBuffer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MStreamSeeking::kClassName)
        return const_cast<MStreamSeeking*>(static_cast<const MStreamSeeking*>(this));
    return YInputStream::cast(name);
}

void YStreamingBuffer::endReading(YResult result)
{
    stopped_ = true;
    failed_ = true;
    failure_ = result;
    dataAvailable_.broadcast();
}

void YStreamingBuffer::run()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    uint8_t chunk[kChunkSize];
    while (!stopped_ && !isCancelled()) {
        lock.unlock();
        const YResult ready = source_->waitForBytes(kIdleWait);
        lock.lock();
        if (stopped_ || isCancelled()) break;
        if (ready == kYResultSocketEmpty || ready == kYResultTimeout) {
            dataAvailable_.broadcast();
            continue;
        }
        if (ready < 0) return endReading(ready);
        lock.unlock();
        const uint64_t start = YMonotonicMicroseconds();
        uint64_t got = 0;
        const YResult result = source_->read(chunk, sizeof chunk, &got);
        const double spent = double(YMonotonicMicroseconds() - start) / 1e6;
        lock.lock();
        if (result < 0 && result != kYResultSocketEmpty && result != kYResultEOF) return endReading(result);
        got = result == kYResultSocketEmpty ? 0 : std::min<uint64_t>(got, sizeof chunk);
        readTimeSinceStatus_ += spent;
        bytesSinceStatus_ += got;
        store(chunk, got);
        // An end may come with the last bytes; they are stored first.
        if (result == kYResultEOF) return endReading(result);
    }
}

void YStreamingBuffer::store(const uint8_t* bytes, uint64_t length)
{
    while (length > 0 && !stopped_ && !isCancelled()) {
        const uint64_t room = std::min<uint64_t>(uint64_t(ring_.contiguousWriteLength()), length);
        if (room == 0) {
            // Full: readers broadcast when they take bytes.
            dataAvailable_.wait(&mutex_, kIdleWait);
            continue;
        }
        std::memcpy(ring_.writePointer(), bytes, room);
        ring_.commit(int64_t(room));
        bytes += room;
        length -= room;
        dataAvailable_.broadcast();
    }
}

YResult YStreamingBuffer::waitForBytes(double seconds)
{
    std::unique_lock<YMutexInline> lock(mutex_);
    if (isCancelled()) return kYResultCancelled;
    if (ring_.length() == 0 && !stopped_ && seconds > 0) dataAvailable_.wait(&mutex_, seconds);
    if (isCancelled()) return kYResultCancelled;
    if (ring_.length() > 0) return kYResultOK;
    return failed_ ? failure_ : kYResultSocketEmpty;
}

YResult YStreamingBuffer::read(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (count) *count = 0;
    if (ring_.length() == 0 && failed_) return failure_;
    const int64_t taken = ring_.read(buffer, int64_t(std::min<uint64_t>(length, uint64_t(ring_.length()))));
    if (taken > 0) dataAvailable_.broadcast();
    addBytesRead(uint64_t(taken));
    if (count) *count = uint64_t(taken);
    logStatus();
    return kYResultOK;
}

void YStreamingBuffer::logStatus()
{
    const double now = secondsNow();
    if (now - lastStatusTime_ <= 1.0) return;
    const uint64_t rate =
        readTimeSinceStatus_ > 0 ? uint64_t(double(bytesSinceStatus_) / readTimeSinceStatus_) / 1024 : 0;
    YLog(kClassName, this, kYLogLevelDebug, "Buffer status diff %d, %d Kb/sec", int(ring_.length()), int(rate));
    lastStatusTime_ = now;
    bytesSinceStatus_ = 0;
    readTimeSinceStatus_ = 0;
}

void YStreamingBuffer::cancel()
{
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        YInputStream::cancel();
        stopped_ = true;
        dataAvailable_.broadcast();
        thread = thread_;
    }
    source_->cancel();
    if (thread && thread != YThread::currentThread()) thread->join();
    std::lock_guard<YMutexInline> lock(mutex_);
    thread_ = nullptr;
}

double YStreamingBuffer::freePercent() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return double(ring_.freeSpace()) / double(ring_.capacity()) * 100.0;
}

MStreamSeeking* YStreamingBuffer::sourceSeeking() const
{
    return static_cast<MStreamSeeking*>(source_->cast(MStreamSeeking::kClassName));
}

YResult YStreamingBuffer::seek(int64_t offset)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    MStreamSeeking* seeking = sourceSeeking();
    return seeking ? seeking->seek(offset) : kYResultFail;
}

int64_t YStreamingBuffer::position()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    MStreamSeeking* seeking = sourceSeeking();
    return seeking ? seeking->position() : -1;
}

int64_t YStreamingBuffer::seekToEnd()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    MStreamSeeking* seeking = sourceSeeking();
    return seeking ? seeking->seekToEnd() : -1;
}
