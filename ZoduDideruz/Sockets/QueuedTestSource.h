#pragma once
// A source stream for the stream tests: bytes are queued by the test (from any thread) and read
// back in order; with nothing queued a read answers -102, or, once ended, -103 (or the failure
// set). The wait answers 0 at once while bytes are queued and the end, else blocks up to its
// time-out for more.

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace halvane::test {

class QueuedTestSource : public YInputStream {
public:
    void push(const std::string& bytes)
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        queued_ += bytes;
        arrived_.broadcast();
    }
    // Reads after the queued bytes answer `result` (-103 for a plain end).
    void end(YResult result = kYResultEOF)
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        end_ = result;
        arrived_.broadcast();
    }
    // The bytes not read yet, and the largest read asked for.
    std::string left() const
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        return queued_;
    }
    uint64_t largestRead() const { return largestRead_; }

    YResult read(void* buffer, uint64_t length, uint64_t* count) override
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        largestRead_ = std::max(largestRead_, length);
        if (count) *count = 0;
        if (queued_.empty()) return end_ ? end_ : kYResultSocketEmpty;
        const uint64_t n = std::min<uint64_t>(length, queued_.size());
        std::memcpy(buffer, queued_.data(), n);
        queued_.erase(0, n);
        if (count) *count = n;
        return kYResultOK;
    }
    YResult waitForBytes(double seconds) override
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (queued_.empty() && !end_ && !isCancelled() && seconds > 0) arrived_.wait(&mutex_, seconds);
        if (isCancelled()) return kYResultCancelled;
        if (!queued_.empty()) return kYResultOK;
        return end_ ? end_ : kYResultSocketEmpty;
    }
    void cancel() override
    {
        YInputStream::cancel();
        std::lock_guard<YMutexInline> lock(mutex_);
        arrived_.broadcast();
    }

private:
    std::string queued_;
    YResult end_ = 0;
    uint64_t largestRead_ = 0;
    YConditionInline arrived_;
};

// One read of up to `length` bytes; the bytes, and the result stored.
inline std::string readSome(YInputStream* stream, uint64_t length, YResult* result)
{
    std::string out(length, '\0');
    uint64_t count = 0;
    *result = stream->read(out.data(), length, &count);
    out.resize(count);
    return out;
}

} // namespace halvane::test
