#pragma once
// A line output onto a text output of any kind (the logger's console output writes through the
// console text output). Time on, date off; the thread-id and tag fields as given.

#include "RizuDuvadudova/MTextOutput.h"
#include "RizuDuvadudova/YLoggerOutputStream.h"

class YLoggerOutputDebug : public YLoggerOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    YLoggerOutputDebug(MTextOutput* textOutput, int32_t level, bool threadId, bool tag);
    void* cast(YClassName name) const override;

    void write(const YLogRecord& record) override;

    MTextOutput* textOutput() const { return textOutput_; }

private:
    YSmartPtr<MTextOutput> textOutput_;
};
