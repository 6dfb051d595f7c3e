#pragma once
// The handle wait over poll: no limit on descriptor numbers, unlike a select set of 1024.

#include "RizuDuvadudova/Platform/Linux/YMultipleHandleWait.h"

class YMultipleHandleWaitPosix : public YMultipleHandleWait {
    Y_DECLARE_CLASS_NAME()
public:
    static YObject* create();

    void* cast(YClassName name) const override;

    YResult wait(const int64_t* readHandles, int64_t readCount, const int64_t* writeHandles, int64_t writeCount,
                 int64_t timeoutMicroseconds) override;
};
