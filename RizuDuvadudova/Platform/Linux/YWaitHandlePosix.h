#pragma once
// A wait handle over a pipe: signalled means one byte waits in the pipe.

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YWaitHandle.h"

class YWaitHandlePosix : public YWaitHandle {
    Y_DECLARE_CLASS_NAME()
public:
    YWaitHandlePosix() = default;
    ~YWaitHandlePosix() override;

    void* cast(YClassName name) const override;

    void reset() override;
    YResult wait(double seconds) override;
    void signal() override;
    YResult open() override;
    int32_t readDescriptor() const override;

private:
    mutable YMutexInline mutex_;
    bool signalled_ = false;
    int32_t readDescriptor_ = -1;
    int32_t writeDescriptor_ = -1;
};
