/*
 * Builds blocking, polled and asynchronous reads from the two operations a concrete stream
 * supplies, read and waitForBytes. The blocking loops read until nothing comes, wait, and read
 * again; bytes that arrive restart the time-out. An asynchronous read goes from readAsync to
 * performRead, either posted at once or reached through a watched source and onSourceEvent, and
 * ends in finishAsync; readFullyAsync chains such reads through onReadFullyPiece. These methods
 * call each other with mutex_ held and take it again, so it must be recursive. A second mutex
 * serves only the idle pause and its wake-up by cancel.
 */
#include "RizuDuvadudova/YInputStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <cmath>
#include <mutex>

const YClassName YInputStream::kClassName = "YInputStream";

namespace {

constexpr uint64_t kReadAllStep = 2048;
// Idle pauses double from the first to the last; the time-out is still measured by the clock.
constexpr double kFirstIdlePause = 0.001;
// Pauses run 1, 2, 4, 8, 16 and 32 ms, then stay at 50 ms.
constexpr double kLongestIdlePause = 0.05;

// Whether more than `seconds` have passed on the monotonic clock since `start`.
bool timeHasPassed(uint64_t start, double seconds)
{
    const uint64_t now = YMonotonicMicroseconds();
    // A clock reading before `start` counts as no time; the unsigned difference would otherwise
    // wrap to a huge value and time out at once.
    const uint64_t elapsed = now > start ? now - start : 0;
    return static_cast<double>(elapsed) > seconds * 1e6;
}

} // namespace

YInputStream::~YInputStream()
{
    // A run loop must never call back into a stream that is gone.
    if (source_ && scheduledLoop_) scheduledLoop_->removeSource(source_->object(), kYRunLoopEventRead);
}

void* YInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YStream::cast(name)) return found;
    // The cast to the interface comes before the conversion to void*, because each interface base
    // has its own address inside the object.
    if (name == MRunLoopSourcePoll::kClassName || name == MRunLoopSource::kClassName)
        return const_cast<MRunLoopSourcePoll*>(static_cast<const MRunLoopSourcePoll*>(this));
    if (name == MInputStreamAsyncRead::kClassName)
        return const_cast<MInputStreamAsyncRead*>(static_cast<const MInputStreamAsyncRead*>(this));
    return nullptr;
}

int32_t YInputStream::poll(int32_t requestedEvents)
{
    if (!(requestedEvents & kYRunLoopEventRead)) return kYRunLoopEventError;
    std::lock_guard<YMutexInline> lock(mutex_);
    // A zero wait is short enough to make with the mutex held, unlike the waits in readFully and
    // waitForAvailableBytes.
    const YResult wait = waitForBytes(0.0);
    if (wait == kYResultOK) return kYRunLoopEventRead;
    if (wait == kYResultEOF) return kYRunLoopEventEnd;
    if (wait == kYResultSocketEmpty) return 0;
    return kYRunLoopEventError;
}

void YInputStream::setTimeout(double seconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    timeout_ = seconds;
}

double YInputStream::timeout() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return timeout_;
}

YResult YInputStream::waitForAvailableBytes()
{
    double seconds;
    {
        // Copy the value and let go of the mutex: cancel and setTimeout need it and would
        // otherwise block for the whole wait.
        std::lock_guard<YMutexInline> lock(mutex_);
        seconds = timeout_;
    }
    return waitForBytes(seconds);
}

void YInputStream::pauseAfterIdleRound(int32_t round)
{
    const double seconds =
        std::min(kLongestIdlePause, kFirstIdlePause * std::ldexp(1.0, std::min(round, 16)));
    std::lock_guard<YMutexInline> lock(pauseMutex_);
    // cancel sets the flag before it takes pauseMutex_ to broadcast. So either the flag is seen
    // here, or the broadcast comes once the wait has begun; a cancel cannot slip in between.
    if (!cancelled_.load()) pauseCondition_.wait(&pauseMutex_, seconds);
}

YResult YInputStream::readFully(void* buffer, uint64_t length, uint64_t* count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    std::unique_lock<YMutexInline> lock(mutex_);
    // The time-out counts from the last bytes: a long read that keeps coming never times out.
    uint64_t start = YMonotonicMicroseconds();
    uint64_t total = 0;
    YResult result = kYResultOK;
    // Rounds in a row in which the wait said "readable" and the read still brought nothing.
    int32_t idleRounds = 0;
    bool claimedReady = false;
    while (length > 0) {
        uint64_t got = 0;
        result = read(out, length, &got);
        // Keeps a count above the request from wrapping `length` below zero.
        got = std::min(got, length);
        if (result == kYResultEOF) {
            total += got;
            break;
        }
        if (result >= 0 && got > 0) {
            out += got;
            length -= got;
            total += got;
            idleRounds = 0;
            claimedReady = false;
            start = YMonotonicMicroseconds();
            continue;
        }
        if (result < 0 && result != kYResultSocketEmpty) break;
        // Nothing now (-102, or success without bytes): wait with the mutex released, so that
        // cancel and the setters of other threads get through.
        // A test's clock does not move with real time: it is looked at again every tenth of a second.
        const double seconds = YMonotonicClockIsReplaced() ? std::min(timeout_, 0.1) : timeout_;
        // This releases one level of the mutex only. A caller that already holds it would keep it
        // held during the wait and shut cancel out.
        lock.unlock();
        const YResult wait = waitForBytes(seconds);
        // The first "readable" earns an immediate retry. Only when that read brings nothing and
        // the wait says "readable" again is the round idle, and the pauses start.
        const bool idle = wait == kYResultOK && claimedReady;
        if (idle && !cancelled_.load()) pauseAfterIdleRound(idleRounds++);
        lock.lock();
        // The flag is checked only after a wait, so a read whose bytes keep coming runs to its
        // end. Returning here skips the store to `count`.
        if (cancelled_.load()) return kYResultCancelled;
        claimedReady = wait == kYResultOK;
        if (wait == kYResultSocketEmpty || idle) {
            // Compared with the full time-out even when the wait above was cut to 0.1 s; a short
            // wait just leads to another round.
            if (timeHasPassed(start, timeout_)) {
                result = kYResultTimeout;
                break;
            }
        } else if (wait != kYResultOK) {
            result = wait;
            break;
        }
        result = kYResultOK;
    }
    if (count) *count = total;
    return result;
}

void YInputStream::cancel()
{
    {
        // The two mutexes are taken one after the other, not nested. The broadcast wakes an idle
        // pause; a thread inside waitForBytes notices the flag when that wait returns.
        std::lock_guard<YMutexInline> lock(mutex_);
        cancelled_.store(true);
    }
    std::lock_guard<YMutexInline> lock(pauseMutex_);
    pauseCondition_.broadcast();
}

bool YInputStream::isCancelled() const
{
    return cancelled_.load();
}

YSmartPtr<YMutableData> YInputStream::readAll()
{
    YSmartPtr<YMutableData> data = YMutableData::data();
    YResult available = waitForAvailableBytes();
    uint64_t lastProgress = YMonotonicMicroseconds();
    int32_t idleRounds = 0;
    for (;;) {
        if (available == kYResultEOF) return data;
        // A wait that ran out of time gives -102, which is negative too, so a silent stream ends
        // here.
        if (available < 0) return nullptr;
        const uint64_t length = data->length();
        // Makes room for a full step, then cuts back to what came: 5000 bytes read in full steps
        // give lengths of 2048, 4096 and 5000.
        if (data->setLength(length + kReadAllStep) < 0) return nullptr;
        uint64_t got = 0;
        const YResult result = read(static_cast<uint8_t*>(data->mutableBytes()) + length, kReadAllStep, &got);
        got = std::min(got, kReadAllStep);
        if (result == kYResultEOF) {
            data->setLength(length + got);
            return data;
        }
        // -102 right after a "readable" wait is no failure; it counts as a round without bytes and
        // goes through the pause below.
        if (result < 0 && result != kYResultSocketEmpty) return nullptr;
        data->setLength(length + got);
        if (got > 0) {
            lastProgress = YMonotonicMicroseconds();
            idleRounds = 0;
        } else {
            // A stream that keeps saying "readable" without giving bytes ends like a silent one.
            if (timeHasPassed(lastProgress, timeout())) return nullptr;
            pauseAfterIdleRound(idleRounds++);
            if (cancelled_.load()) return nullptr;
        }
        available = waitForAvailableBytes();
    }
}

uint64_t YInputStream::bytesRead() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return bytesRead_;
}

YSmartPtr<MRunLoopSource> YInputStream::runLoopSource()
{
    return nullptr;
}

void YInputStream::scheduleInRunLoop(YRunLoop* runLoop, YRunLoop::SourceDelegate* callback, const char* tag)
{
    if (!runLoop) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    // A stream is watched in one loop at a time: the earlier registration goes before its source
    // and loop are overwritten.
    if (source_ && scheduledLoop_) scheduledLoop_->removeSource(source_->object(), kYRunLoopEventRead);
    source_ = runLoopSource();
    scheduledLoop_ = runLoop;
    const YResult added =
        runLoop->addSource(source_ ? source_->object() : nullptr, callback, kYRunLoopEventRead, tag);
    if (added < 0) YLog(kClassName, this, kYLogLevelDebug, "cannot watch the stream: %d", added);
}

void YInputStream::removeFromRunLoop(YRunLoop* runLoop)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Null stands for the loop the stream was last scheduled in.
    YRunLoop* loop = runLoop ? runLoop : scheduledLoop_.get();
    if (source_ && loop) loop->removeSource(source_->object(), kYRunLoopEventRead);
    source_ = nullptr;
    scheduledLoop_ = nullptr;
}

void YInputStream::scheduleForRead()
{
    YSmartPtr<YRunLoop::SourceDelegate> callback = YMakeSelectorMethod(this, &YInputStream::onSourceEvent);
    scheduleInRunLoop(runLoop_, callback, className());
}

void YInputStream::readAsync(YRunLoop* runLoop, void* buffer, uint64_t length, uint64_t* countOut,
                             Completion* completion)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    completion_ = completion;
    // Only the pointers are kept, so the buffer and the count must outlive the read, until its
    // completion has run or it is cancelled. There is one set of these fields, hence one pending
    // read per stream.
    asyncBuffer_ = static_cast<uint8_t*>(buffer);
    asyncLength_ = length;
    asyncCountOut_ = countOut;
    runLoop_ = runLoop;
    if (!runLoop_) return;
    // Only "nothing yet" needs watching. At the end or on a failure the read is posted as well,
    // and its own result reaches the completion.
    if (waitForBytes(0.0) == kYResultSocketEmpty) {
        if (!source_) scheduleForRead();
        return;
    }
    YSmartPtr<YSelector> call = YMakeSelector(this, &YInputStream::performRead);
    runLoop_->performSelector(call, false);
}

// Takes the completion out (so it runs once) and performs it; the stream's mutex is held.
void YInputStream::finishAsync(YResult result)
{
    // Stop watching before the completion runs: it may start the next read, as onReadFullyPiece
    // does, and that read's new registration must survive.
    if (source_) removeFromRunLoop(runLoop_);
    YSmartPtr<Completion> completion = std::move(completion_);
    if (completion) completion->perform(result);
}

void YInputStream::performRead()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // A posted call can still arrive after cancelAsyncRead; without a completion it must not touch
    // the caller's buffer.
    if (!completion_) return;
    uint64_t got = 0;
    const YResult result = read(asyncBuffer_, asyncLength_, &got);
    got = std::min(got, asyncLength_);
    if (asyncCountOut_) *asyncCountOut_ = got;
    // Nothing now (a success without bytes included): wait for the next event.
    if (result == kYResultSocketEmpty || (result >= 0 && got == 0 && asyncLength_ > 0)) {
        if (!source_) scheduleForRead();
        return;
    }
    finishAsync(result);
}

// With several events at once, read wins over error and error over end: 1|8 leads to a read, 4|8
// to a failure.
void YInputStream::onSourceEvent(YObject*, int32_t events)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!completion_) {
        if (source_) removeFromRunLoop(runLoop_);
        return;
    }
    // Bytes that arrived before a hang-up are still there to read: the read itself reports the
    // end once they are gone.
    if (events & kYRunLoopEventRead)
        performRead();
    else if (events & kYRunLoopEventError)
        finishAsync(kYResultFail);
    else if (events & kYRunLoopEventEnd)
        finishAsync(kYResultEOF);
    else
        performRead();
}

void YInputStream::readFullyAsync(YRunLoop* runLoop, void* buffer, uint64_t length, Completion* completion)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    fullCompletion_ = completion;
    remaining_ = length;
    lastCount_ = 0;
    YSmartPtr<Completion> piece = YMakeSelectorMethod(this, &YInputStream::onReadFullyPiece);
    if (length == 0) {
        // Nothing to read: complete on the loop like any other read, never in line.
        runLoop_ = runLoop;
        if (runLoop) runLoop->performSelector(piece->bind(kYResultOK), false);
        return;
    }
    // The count goes to a member, since it must still be there when the piece completes on the
    // loop.
    readAsync(runLoop, buffer, length, &lastCount_, piece);
}

void YInputStream::onReadFullyPiece(YResult result)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!fullCompletion_) return;
    if (result >= 0) {
        const uint64_t got = std::min(lastCount_, remaining_);
        remaining_ -= got;
        if (remaining_ > 0) {
            // asyncBuffer_ still points at the start of the finished piece. With 100 bytes wanted
            // and 30 read, the next read asks for 70 at offset 30.
            asyncBuffer_ += got;
            YSmartPtr<Completion> piece = YMakeSelectorMethod(this, &YInputStream::onReadFullyPiece);
            readAsync(runLoop_, asyncBuffer_, remaining_, &lastCount_, piece);
            return;
        }
        result = kYResultOK;
    }
    // Taken out first, so the completion may start another readFullyAsync without its new
    // completion being lost.
    YSmartPtr<Completion> completion = std::move(fullCompletion_);
    completion->perform(result);
}

void YInputStream::cancelAsyncRead()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (source_) removeFromRunLoop(runLoop_);
    // With both completions gone, calls already posted return without effect. cancelled_ stays
    // untouched, so the stream can be read again.
    completion_ = nullptr;
    fullCompletion_ = nullptr;
}
