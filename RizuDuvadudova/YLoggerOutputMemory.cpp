#include "RizuDuvadudova/YLoggerOutputMemory.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"

const YClassName YLoggerOutputMemory::kClassName = "YLoggerOutputMemory";

YLoggerOutputMemory::YLoggerOutputMemory(int64_t maximumLineCount)
    : YLoggerOutput(kYLogLevelDebug), maximumLineCount_(maximumLineCount), lines_(YMutableArray::array())
{
    showDate = true;
    showThreadId = true;
    showTag = true;
}

void* YLoggerOutputMemory::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YLoggerOutput::cast(name);
}

void YLoggerOutputMemory::write(const YLogRecord& record)
{
    if (!shows(record)) return;
    line_.clear();
    appendLine(record, line_);
    YSmartPtr<YString> text = YString::stringWithBytes(line_.data(), line_.size(), kYStringEncodingUTF8);
    if (!text) return;
    lines_->addObject(text);
    while (maximumLineCount_ > 0 && int64_t(lines_->count()) > maximumLineCount_)
        lines_->removeObjectAtIndex(0);
}

YSmartPtr<YArray> YLoggerOutputMemory::lines() const
{
    return YArray::arrayWithArray(lines_);
}
