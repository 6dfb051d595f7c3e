#pragma once
// The pipe over pipe2(); SIGPIPE is ignored process-wide, so the ends need no option against it.

#include "RizuDuvadudova/YPipe.h"

class YPipePosix : public YPipe {
    Y_DECLARE_CLASS_NAME()
public:
    YPipePosix() = default;

    void* cast(YClassName name) const override;

    // 0, or -1 when the pipe cannot be made; opening an open pipe changes nothing.
    YResult open() override;
    YSmartPtr<YFileHandle> readHandle() const override { return readHandle_; }
    YSmartPtr<YFileHandle> writeHandle() const override { return writeHandle_; }

private:
    YSmartPtr<YFileHandle> readHandle_;
    YSmartPtr<YFileHandle> writeHandle_;
};
