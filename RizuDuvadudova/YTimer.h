#pragma once
// A timer calls its target on the main thread after an interval, once or repeatedly, until it
// is invalidated. Repeats use a fixed delay: the next interval starts when the target returns.
// The target runs under the timer's own recursive mutex, so invalidate from another thread waits
// for a running call to return; from inside the target it takes effect for the next firing.

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSelectorMethod.h"

class YTimer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    using Target = YSelectorMethod<YTimer*>;

    // Makes a timer and schedules its first firing `interval` seconds of the monotonic clock
    // from now. The owner invalidates it before letting go of the target's object.
    static YSmartPtr<YTimer> scheduledTimer(Target* target, bool repeats, YObject* userInfo, double interval);

    YTimer(Target* target, bool repeats, YObject* userInfo, double interval);
    void* cast(YClassName name) const override;

    // No call of the target starts after this returns.
    void invalidate();
    bool isValid() const;
    YSmartPtr<YObject> userInfo() const;
    double interval() const { return interval_; }

private:
    void schedule();
    void fire();

    mutable YMutexInline mutex_;
    const double interval_;
    YSmartPtr<Target> target_;
    const bool repeats_;
    bool invalidated_ = false;
    YSmartPtr<YObject> userInfo_;
};
