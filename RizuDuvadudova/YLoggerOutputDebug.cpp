/*
 * Passes each record within its level to the inherited writeLine, with the text output given at
 * construction.
 */
#include "RizuDuvadudova/YLoggerOutputDebug.h"

const YClassName YLoggerOutputDebug::kClassName = "YLoggerOutputDebug";

// The base gets a null stream, because write names textOutput_ for each line.
YLoggerOutputDebug::YLoggerOutputDebug(MTextOutput* textOutput, int32_t level, bool threadId, bool tag)
    : YLoggerOutputStream(level, nullptr), textOutput_(textOutput)
{
    showThreadId = threadId;
    showTag = tag;
}

void* YLoggerOutputDebug::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YLoggerOutputStream::cast(name);
}

void YLoggerOutputDebug::write(const YLogRecord& record)
{
    if (shows(record)) writeLine(textOutput_, record);
}
