#pragma once
// A wait that ends early when a test's clock jumps ahead. A test clock does not move with real
// time at all, so code that sleeps until a deadline of the monotonic clock waits in short real
// slices and looks at the clock again whenever it is advanced.

#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"

#include <cstdint>
#include <functional>

class YClockAdvanceWait {
public:
    YClockAdvanceWait();
    ~YClockAdvanceWait();
    YClockAdvanceWait(const YClockAdvanceWait&) = delete;
    YClockAdvanceWait& operator=(const YClockAdvanceWait&) = delete;

    // Taken before reading the clock, so that an advance after the read is not missed.
    uint64_t generation();
    // Waits up to `seconds` of real time unless the clock moved since `seen` was taken.
    void waitPast(uint64_t seen, double seconds);

    // Waits on a condition of the caller's (its mutex held) until `done` holds or `seconds` of
    // the monotonic clock have passed; a jump of a test's clock wakes the wait, which reads the
    // clock again. True when `done` held.
    static bool waitOnCondition(YConditionInline& condition, YMutexInline& mutex, double seconds,
                                const std::function<bool()>& done);

private:
    static void advanced(void* context);

    YMutexInline mutex_;
    YConditionInline condition_;
    uint64_t generation_ = 0;
    bool observing_ = false;
};
