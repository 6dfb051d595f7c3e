#pragma once
// A wake-up that is never lost: a signal sets a flag under the wake-up's own mutex, and a wait
// returns at once when the flag is set since the last wait. Shared by the side that signals
// and the one that waits (a stream and its sender), so neither needs the other's mutex.

#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

class YUDPWakeup : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    void signal();
    // Returns when signalled since the last wait (clearing the flag) or after `seconds`; true
    // when signalled.
    bool wait(double seconds);

private:
    YMutexInline mutex_;
    YConditionInline condition_;
    bool signalled_ = false;
};
