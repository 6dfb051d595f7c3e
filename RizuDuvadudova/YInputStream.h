#pragma once
// The base of every input stream. A concrete stream supplies two operations, a read that never
// blocks and a wait for bytes; the base builds on them reading an exact count with a time-out,
// reading to the end, cancellation, a poll answer for run loops, scheduling in a run loop, and
// asynchronous reads whose completion runs once on the run loop's thread.
//
// Results: 0 success, -102 nothing available now, -103 end of stream, -2 time-out, -3 cancelled,
// other negative codes failures. The time-out is 60 seconds unless set.

#include "RizuDuvadudova/MInputStreamAsyncRead.h"
#include "RizuDuvadudova/MRunLoopSourcePoll.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStream.h"

#include <atomic>
#include <cstdint>

class YMutableData;

class YInputStream : public YStream, public MRunLoopSourcePoll, public MInputStreamAsyncRead {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    using Completion = YSelectorMethod<YResult>;

    ~YInputStream() override;
    void* cast(YClassName name) const override;

    // For the read event (1): 1 readable now, 0 nothing yet, 8 at the end, 4 on failure. Any
    // other request answers 4.
    int32_t poll(int32_t requestedEvents) override;
    virtual void setTimeout(double seconds);
    double timeout() const;
    // waitForBytes with the stream's time-out, made without holding the stream's mutex.
    virtual YResult waitForAvailableBytes();
    // 0 when bytes can be read now, -102 when none came within the time, -103 at the end,
    // another negative code on failure.
    virtual YResult waitForBytes(double seconds) = 0;
    // Never blocks: 0 with the count stored, -102 when nothing is available now, -103 at the
    // end (a count may accompany it), another negative code on failure.
    virtual YResult read(void* buffer, uint64_t length, uint64_t* count) = 0;
    // Exactly `length` bytes, waiting as needed: 0; -103 with the partial count at the end; -2
    // once the time-out has passed without bytes (counted from the last bytes that came); -3 when
    // cancelled (count not written).
    virtual YResult readFully(void* buffer, uint64_t length, uint64_t* count);
    // For good: waiting reads give up with -3.
    void cancel() override;
    bool isCancelled() const;
    // Every byte up to the end; null on any failure, a time-out included.
    virtual YSmartPtr<YMutableData> readAll();

    void readFullyAsync(YRunLoop* runLoop, void* buffer, uint64_t length, Completion* completion) override;
    void readAsync(YRunLoop* runLoop, void* buffer, uint64_t length, uint64_t* countOut,
                   Completion* completion) override;
    void cancelAsyncRead() override;

    // Watches the stream's source for read events; the callback gets (source, ready events).
    virtual void scheduleInRunLoop(YRunLoop* runLoop, YRunLoop::SourceDelegate* callback, const char* tag);
    virtual void removeFromRunLoop(YRunLoop* runLoop);
    // What a run loop watches for this stream; none in the base.
    virtual YSmartPtr<MRunLoopSource> runLoopSource();

    uint64_t bytesRead() const;

protected:
    YInputStream() = default;

    // Counts traffic for concrete streams; the caller holds the mutex.
    void addBytesRead(uint64_t count) { bytesRead_ += count; }

    mutable YMutexInline mutex_;

private:
    void onSourceEvent(YObject* source, int32_t events);
    void performRead();
    void onReadFullyPiece(YResult result);
    void scheduleForRead();
    void finishAsync(YResult result);
    // Pauses a little after a round that made no progress although the stream claimed to be
    // readable, so a stream that answers success with no bytes is not spun on.
    void pauseAfterIdleRound(int32_t round);

    std::atomic<bool> cancelled_{false};
    double timeout_ = kYStreamDefaultTimeout;
    uint64_t bytesRead_ = 0;

    YSmartPtr<Completion> completion_;
    uint64_t asyncLength_ = 0;
    YSmartPtr<MRunLoopSource> source_;
    YSmartPtr<YRunLoop> scheduledLoop_;
    uint8_t* asyncBuffer_ = nullptr;
    uint64_t* asyncCountOut_ = nullptr;
    YSmartPtr<YRunLoop> runLoop_;
    YSmartPtr<Completion> fullCompletion_;
    uint64_t remaining_ = 0;
    uint64_t lastCount_ = 0;

    YMutexInline pauseMutex_;
    YConditionInline pauseCondition_;
};
