#include "RizuDuvadudova/YClockAdvanceWait.h"

#include "RizuDuvadudova/YTime.h"

#include <mutex>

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
