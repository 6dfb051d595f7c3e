#include "RizuDuvadudova/YClockAdvanceWait.h"

#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <mutex>

namespace {
void wakeConditionOnClockAdvance(void* condition)
{
    static_cast<YConditionInline*>(condition)->broadcast();
}
} // namespace

YClockAdvanceWait::YClockAdvanceWait()
{
    observing_ = YAddMonotonicClockObserver(&YClockAdvanceWait::advanced, this);
}

YClockAdvanceWait::~YClockAdvanceWait()
{
    if (observing_) YRemoveMonotonicClockObserver(&YClockAdvanceWait::advanced, this);
}

uint64_t YClockAdvanceWait::generation()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return generation_;
}

void YClockAdvanceWait::waitPast(uint64_t seen, double seconds)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (generation_ == seen) condition_.wait(&mutex_, seconds);
}

void YClockAdvanceWait::advanced(void* context)
{
    auto* wait = static_cast<YClockAdvanceWait*>(context);
    std::lock_guard<YMutexInline> guard(wait->mutex_);
    ++wait->generation_;
    wait->condition_.broadcast();
}

bool YClockAdvanceWait::waitOnCondition(YConditionInline& condition, YMutexInline& mutex, double seconds,
                                        const std::function<bool()>& done)
{
    const uint64_t deadline = YMonotonicMicroseconds() + static_cast<uint64_t>(seconds * 1e6);
    const bool observed = YAddMonotonicClockObserver(&wakeConditionOnClockAdvance, &condition);
    bool held = done();
    for (uint64_t now = YMonotonicMicroseconds(); !held && now < deadline; now = YMonotonicMicroseconds()) {
        double left = static_cast<double>(deadline - now) / 1e6;
        // Without the observer a jump of the clock is seen at the latest after a tenth of a second.
        if (!observed || YMonotonicClockIsReplaced()) left = std::min(left, 0.1);
        condition.wait(&mutex, left);
        held = done();
    }
    if (observed) YRemoveMonotonicClockObserver(&wakeConditionOnClockAdvance, &condition);
    return held;
}
