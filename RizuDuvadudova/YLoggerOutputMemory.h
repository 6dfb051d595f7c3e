#pragma once
// Keeps the newest lines in memory (for crash reports): every record, with all four fields,
// one string per line without newline, oldest first.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLoggerOutput.h"
#include "RizuDuvadudova/YMutableArray.h"

class YLoggerOutputMemory : public YLoggerOutput {
    Y_DECLARE_CLASS_NAME()
public:
    // At most `maximumLineCount` lines are kept (0 or less: no limit).
    explicit YLoggerOutputMemory(int64_t maximumLineCount);
    void* cast(YClassName name) const override;

    void write(const YLogRecord& record) override;

    int64_t maximumLineCount() const { return maximumLineCount_; }
    // A copy of the lines as they are now; take it under the logger's mutex (YLogger::memoryLines).
    YSmartPtr<YArray> lines() const;

private:
    int64_t maximumLineCount_;
    YSmartPtr<YMutableArray> lines_;
    std::string line_;
};
