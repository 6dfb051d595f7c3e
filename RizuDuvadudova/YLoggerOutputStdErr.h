#pragma once
// A stream output on standard error (descriptor 2), which stays open when the output goes.

#include "RizuDuvadudova/YLoggerOutputStream.h"

class YLoggerOutputStdErr : public YLoggerOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YLoggerOutputStdErr(int32_t level);
    void* cast(YClassName name) const override;
};
