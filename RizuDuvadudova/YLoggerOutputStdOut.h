#pragma once
// A stream output on standard output (descriptor 1), which stays open when the output goes.

#include "RizuDuvadudova/YLoggerOutputStream.h"

class YLoggerOutputStdOut : public YLoggerOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YLoggerOutputStdOut(int32_t level);
    void* cast(YClassName name) const override;
};
