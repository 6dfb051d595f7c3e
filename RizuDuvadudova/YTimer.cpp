#include "RizuDuvadudova/YTimer.h"

#include "RizuDuvadudova/YPerform.h"

#include <mutex>

const YClassName YTimer::kClassName = "YTimer";

YSmartPtr<YTimer> YTimer::scheduledTimer(Target* target, bool repeats, YObject* userInfo, double interval)
{
    YSmartPtr<YTimer> timer = YMake<YTimer>(target, repeats, userInfo, interval);
    timer->schedule();
    return timer;
}

YTimer::YTimer(Target* target, bool repeats, YObject* userInfo, double interval)
    : interval_(interval), target_(target), repeats_(repeats), userInfo_(userInfo)
{
}

void* YTimer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// The pending call keeps the timer alive until it has run.
void YTimer::schedule() { YPerformOnRunLoopAfterDelay(YMakeSelector(this, &YTimer::fire), nullptr, interval_); }

void YTimer::fire()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (invalidated_ || !target_) return;
    // A target whose object is already being destroyed is not called.
    YSmartPtr<Target> target = target_;
    if (target->retainTarget()) {
        target->perform(this);
        target->releaseTarget();
    }
    if (repeats_ && !invalidated_) schedule();
    else invalidated_ = true;
}

void YTimer::invalidate()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    invalidated_ = true;
}

bool YTimer::isValid() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return !invalidated_;
}

YSmartPtr<YObject> YTimer::userInfo() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return userInfo_;
}
