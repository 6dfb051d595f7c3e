/*
 * Keeps the waiting units in a linked list that the worker threads share under one lock. A unit
 * travels in a circle: pushFront brings it in, popReady takes it out for a turn, pushBack returns
 * it, and popReady drops it once it is finished. The count follows units rather than links, so it
 * includes those a thread is running.
 */
#include "RizuDuvadudova/YThreadWorkerQueue.h"

#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <mutex>

namespace {
// The longest real-time wait between two looks at the clock and at the thread's cancellation.
constexpr double kSleepSlice = 0.01;
} // namespace

const YClassName YThreadWorkerQueue::kClassName = "YThreadWorkerQueue";

double YThreadWorkerNow() { return static_cast<double>(YMonotonicMicroseconds()) / 1e6; }

YThreadWorkerQueue::~YThreadWorkerQueue()
{
    // Unlinked one by one: releasing the head would otherwise release the whole chain recursively.
    YSmartPtr<YThreadWorker> unit = head_;
    head_ = nullptr;
    tail_ = nullptr;
    while (unit) {
        YSmartPtr<YThreadWorker> next = unit->next();
        unit->setNext(nullptr);
        unit = next;
    }
}

void* YThreadWorkerQueue::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YThreadWorkerQueue::pushFront(YThreadWorker* unit)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // The old head is linked before head_ moves on, so the list keeps a reference to it.
    unit->setNext(head_.get());
    head_ = unit;
    if (!tail_) tail_ = unit;
    ++count_;
}

void YThreadWorkerQueue::pushBack(YThreadWorker* unit)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    unit->setNext(nullptr);
    if (tail_)
        tail_->setNext(unit);
    else
        head_ = unit;
    tail_ = unit;
}

YSmartPtr<YThreadWorker> YThreadWorkerQueue::popReady(double now)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    while (head_) {
        const bool finished = head_->isFinished();
        // Strictly less: a unit due at 5.0 is not taken at 5.0. A finished unit goes whether due
        // or not.
        if (!finished && !(head_->notBefore() < now)) break;
        YSmartPtr<YThreadWorker> unit = head_;
        head_ = unit->next();
        unit->setNext(nullptr);
        if (tail_ == unit) tail_ = nullptr;
        if (!finished) return unit;
        --count_;
    }
    return nullptr;
}

int32_t YThreadWorkerQueue::count() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return count_;
}

void YThreadWorkerQueue::addIdleTime(double seconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    idleTime_ += seconds;
}

double YThreadWorkerQueue::takeIdleTime()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    const double idle = idleTime_;
    idleTime_ = 0;
    return idle;
}

void YThreadWorkerQueue::sleep(double seconds, const YThread* thread)
{
    const uint64_t start = YMonotonicMicroseconds();
    // A negative length becomes 0, since turning a negative double into an unsigned integer is
    // undefined.
    const uint64_t length = static_cast<uint64_t>(std::max(0.0, seconds) * 1e6);
    for (;;) {
        // Read before the clock: an advance that comes between the two leaves a newer generation
        // than the one seen, so the wait below does not rest on the old time.
        const uint64_t seen = clockWait_.generation();
        const uint64_t slept = YMonotonicMicroseconds() - start;
        if (slept >= length || (thread && thread->isCancelled())) return;
        const double left = static_cast<double>(length - slept) / 1e6;
        clockWait_.waitPast(seen, std::min(left, kSleepSlice));
    }
}
