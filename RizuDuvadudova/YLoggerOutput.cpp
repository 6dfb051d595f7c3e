#include "RizuDuvadudova/YLoggerOutput.h"

#include "RizuDuvadudova/YDateComponents.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const YClassName YLoggerOutput::kClassName = "YLoggerOutput";

void* YLoggerOutput::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

namespace {

constexpr size_t kTagWidth = 16;

void appendTimeField(const YLogRecord& record, bool withTime, bool withDate, bool bracketed,
                     std::string& line)
{
    int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    YTimeIntervalToDateComponents(false, &day, &month, &year, &hour, &minute, record.time, &second, nullptr);
    double whole = std::floor(record.time);
    int milliseconds = int((record.time - whole) * 1000.0);
    if (milliseconds > 999) milliseconds = 999;
    if (milliseconds < 0) milliseconds = 0;
    char text[64];
    int length = 0;
    if (withTime && withDate)
        length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day,
                               hour, minute, second, milliseconds);
    else if (withTime)
        length = std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", hour, minute, second, milliseconds);
    if (bracketed) line.push_back('[');
    line.append(text, size_t(length > 0 ? length : 0));
    if (bracketed) line.push_back(']');
    line.push_back(' ');
}

// The tag cut to 16 bytes (back to a character boundary, so the line stays valid UTF-8) and
// padded with blanks; an empty tag stays empty.
void appendTagField(const char* tag, std::string& line)
{
    size_t length = strnlen(tag, kTagWidth + 1);
    if (length > kTagWidth) {
        length = kTagWidth;
        while (length > 0 && (static_cast<unsigned char>(tag[length]) & 0xC0) == 0x80)
            --length;
    }
    line.push_back('[');
    line.append(tag, length);
    if (length > 0) line.append(kTagWidth - length, ' ');
    line.append("] ");
}

} // namespace

void YLoggerOutput::appendLine(const YLogRecord& record, std::string& line) const
{
    if (showTime || showDate) appendTimeField(record, showTime, showDate, !showTag, line);
    char text[32];
    if (showThreadId) {
        int length = std::snprintf(text, sizeof text, "%08x ", record.threadId);
        line.append(text, size_t(length));
    }
    if (showTag && record.tag) appendTagField(record.tag, line);
    if (record.context) {
        int length = std::snprintf(text, sizeof text, "[%p] ", record.context);
        line.append(text, size_t(length));
    }
    line.append(record.messageUTF8, record.messageLength);
}
