#pragma once
// Waits until any of several descriptors can be read or written, or a time-out passes. The
// caller learns only that something is ready, not which. Made through the class factory under
// "YMultipleHandleWait".

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YMultipleHandleWait : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YMultipleHandleWait> create();

    void* cast(YClassName name) const override;

    // 0 when a handle is ready (and at once when the largest handle is 0, no handles included),
    // -2 when the time-out passed, -1 when the wait failed (a handle that is not open among them),
    // -5 for a negative time-out or a missing array with a count.
    virtual YResult wait(const int64_t* readHandles, int64_t readCount, const int64_t* writeHandles,
                         int64_t writeCount, int64_t timeoutMicroseconds) = 0;

protected:
    YMultipleHandleWait() = default;
};
