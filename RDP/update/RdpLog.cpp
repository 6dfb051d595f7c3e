/*
 * Formats into a 512-byte buffer, cutting longer text, then logs it through "%s" so percent signs
 * survive.
 */
#include "RDP/update/RdpLog.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdarg>
#include <cstdio>

void rdp_log(const char* tag, const char* format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    YLog(tag, nullptr, kYLogLevelDebug, "%s", line);
}
