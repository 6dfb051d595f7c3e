/*
 * Hands the stream output a file stream over standard error; no log file buffer is attached this
 * way, so each shown line goes to the stream at once.
 */
#include "RizuDuvadudova/YLoggerOutputStdErr.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YFileOutputStream.h"

const YClassName YLoggerOutputStdErr::kClassName = "YLoggerOutputStdErr";

YLoggerOutputStdErr::YLoggerOutputStdErr(int32_t level)
    : YLoggerOutputStream(level, YFileOutputStream::outputStreamWithFileHandle(
                                     YFileHandlePosix::fileHandleWithStandardError()))
{
}

void* YLoggerOutputStdErr::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YLoggerOutputStream::cast(name);
}
