#pragma once
// A wake-up that is never lost: a signal sets a flag and moves a generation count on under the
// wake-up's own mutex. A single waiter (a sender) uses the flag: its wait returns at once when
// signalled since its last wait. Several waiters (the readers and writers of a socket) use the
// generation: each takes it before it looks at what it waits for, and waits only while it has
// not moved. Shared by the side that signals and the one that waits (a stream and its sender),
// so neither needs the other's mutex.

#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YUDPWakeup : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    void signal();
    // Returns when signalled since the last wait (clearing the flag) or after `seconds`; true
    // when signalled.
    bool wait(double seconds);

    uint64_t generation();
    // Waits at most `seconds` unless a signal came since `seen` was taken; true when one came.
    bool waitPast(uint64_t seen, double seconds);

private:
    // One timed wait on the condition, counted so that a signal knows whether to wake anyone.
    void waitLocked(double seconds);

    YMutexInline mutex_;
    YConditionInline condition_;
    bool signalled_ = false;
    uint64_t generation_ = 0;
    int32_t waiters_ = 0;
};
