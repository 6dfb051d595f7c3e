#pragma once
// The worker pool's queue of units: a singly linked list that new units enter at the front and
// units that ended a turn re-enter at the back. It also sums up the time worker threads spent
// with nothing to run, which the pool's manager reads once a second, and gives its threads the
// sleep that a test's clock can cut short.

#include "RizuDuvadudova/YClockAdvanceWait.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YThreadWorker.h"

class YThread;

// Seconds of the library's monotonic clock (the seam that tests replace).
double YThreadWorkerNow();

class YThreadWorkerQueue : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YThreadWorkerQueue() = default;
    ~YThreadWorkerQueue() override;
    void* cast(YClassName name) const override;

    // A new unit: it runs before the units already waiting; the count grows by one.
    void pushFront(YThreadWorker* unit);
    // A unit back from its turn; the count is unchanged.
    void pushBack(YThreadWorker* unit);
    // Drops the finished units at the head (each lowers the count) and takes the head when it
    // is due before `now`; a head not yet due ends the search.
    YSmartPtr<YThreadWorker> popReady(double now);

    int32_t count() const;
    void addIdleTime(double seconds);
    // The idle time gathered since the last call; resets it to 0.
    double takeIdleTime();

    // Sleeps `seconds` of the monotonic clock, or less once `thread` is cancelled.
    void sleep(double seconds, const YThread* thread);

private:
    mutable YMutexInline mutex_;
    YSmartPtr<YThreadWorker> head_;
    YSmartPtr<YThreadWorker> tail_;
    int32_t count_ = 0;
    // High at the start, so that the manager's first look finds the pool idle.
    double idleTime_ = 100.0;
    YClockAdvanceWait clockWait_;
};
