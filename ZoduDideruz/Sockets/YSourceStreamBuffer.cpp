#include "ZoduDideruz/Sockets/YSourceStreamBuffer.h"

#include "RizuDuvadudova/YResult.h"

#include <algorithm>
#include <mutex>

const YClassName YSourceStreamBuffer::kClassName = "YSourceStreamBuffer";

YSourceStreamBuffer::YSourceStreamBuffer(YInputStream* source, int64_t capacity) : source_(source)
{
    // The ring picks the power of two from 8 that holds the capacity.
    ring_.resize(capacity);
}

void* YSourceStreamBuffer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YInputStream::cast(name);
}

void YSourceStreamBuffer::setThreshold(uint64_t bytes)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    threshold_ = bytes;
}

uint64_t YSourceStreamBuffer::heldLength() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return uint64_t(ring_.length());
}

YResult YSourceStreamBuffer::fill()
{
    while (!sourceEnded_ && ring_.freeSpace() > 0 && uint64_t(ring_.length()) < threshold_) {
        uint64_t got = 0;
        const YResult result =
            source_->read(ring_.writePointer(), uint64_t(ring_.contiguousWriteLength()), &got);
        if (result == kYResultSocketEmpty) return kYResultOK;
        if (result == kYResultEOF) {
            // An end may come with the last bytes.
            ring_.commit(int64_t(std::min<uint64_t>(got, uint64_t(ring_.contiguousWriteLength()))));
            sourceEnded_ = true;
            return kYResultOK;
        }
        if (result < 0) return result;
        if (got == 0) return kYResultOK;
        ring_.commit(int64_t(std::min<uint64_t>(got, uint64_t(ring_.contiguousWriteLength()))));
    }
    return kYResultOK;
}

bool YSourceStreamBuffer::readyToRead() const
{
    return uint64_t(ring_.length()) >= threshold_ || (sourceEnded_ && ring_.length() > 0);
}

YResult YSourceStreamBuffer::waitForBytes(double seconds)
{
    std::unique_lock<YMutexInline> lock(mutex_);
    if (isCancelled()) return kYResultCancelled;
    const YResult filled = fill();
    if (filled < 0) return filled;
    if (readyToRead()) return kYResultOK;
    if (sourceEnded_) return kYResultEOF;
    lock.unlock();
    const YResult answer = source_->waitForBytes(seconds);
    lock.lock();
    return isCancelled() ? kYResultCancelled : answer;
}

YResult YSourceStreamBuffer::read(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (count) *count = 0;
    if (isCancelled()) return kYResultCancelled;
    const YResult filled = fill();
    if (filled < 0) return filled;
    if (!readyToRead()) return sourceEnded_ ? kYResultEOF : kYResultSocketEmpty;
    const int64_t taken = ring_.read(buffer, int64_t(std::min<uint64_t>(length, uint64_t(ring_.length()))));
    addBytesRead(uint64_t(taken));
    if (count) *count = uint64_t(taken);
    return kYResultOK;
}

void YSourceStreamBuffer::cancel()
{
    YInputStream::cancel();
    source_->cancel();
}
