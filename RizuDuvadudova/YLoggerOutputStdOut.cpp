/*
 * Sets up the stream output over the standard output handle; with no log file buffer behind it, a
 * shown line is passed on immediately instead of being held.
 */
#include "RizuDuvadudova/YLoggerOutputStdOut.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YFileOutputStream.h"

const YClassName YLoggerOutputStdOut::kClassName = "YLoggerOutputStdOut";

YLoggerOutputStdOut::YLoggerOutputStdOut(int32_t level)
    : YLoggerOutputStream(level, YFileOutputStream::outputStreamWithFileHandle(
                                     YFileHandlePosix::fileHandleWithStandardOutput()))
{
}

void* YLoggerOutputStdOut::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YLoggerOutputStream::cast(name);
}
