/*
 * Turns a log record into one line of UTF-8 text for the outputs derived from this base.
 * appendLine adds the fields that the flags ask for, in a fixed order, and ends with the message.
 * The date and time text is cached in mutable members, so calls on one output must not overlap;
 * the logger's mutex sees to that during write.
 */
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

// Fills from the right, so 7 in three digits becomes "007" and digits beyond `count` are lost.
// `count` must stay within the 8-byte buffer.
void appendDigits(std::string& line, int value, int count)
{
    char digits[8];
    for (int i = count - 1; i >= 0; --i, value /= 10)
        digits[i] = char('0' + value % 10);
    line.append(digits, size_t(count));
}

} // namespace

// The date and time of a whole second, worked out once for all the lines of that second.
void YLoggerOutput::appendTimeField(const YLogRecord& record, bool withTime, bool withDate, bool bracketed,
                                    std::string& line) const
{
    const double whole = std::floor(record.time);
    // A negated equality because cachedSecond_ starts as NaN, which equals nothing: the first line
    // always fills the cache.
    if (!(whole == cachedSecond_)) {
        int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
        YTimeIntervalToDateComponents(false, &day, &month, &year, &hour, &minute, whole, &second, nullptr);
        cachedSecond_ = whole;
        cachedDate_.clear();
        appendDigits(cachedDate_, year, 4);
        cachedDate_.push_back('-');
        appendDigits(cachedDate_, month, 2);
        cachedDate_.push_back('-');
        appendDigits(cachedDate_, day, 2);
        cachedTime_.clear();
        appendDigits(cachedTime_, hour, 2);
        cachedTime_.push_back(':');
        appendDigits(cachedTime_, minute, 2);
        cachedTime_.push_back(':');
        appendDigits(cachedTime_, second, 2);
    }
    int milliseconds = int((record.time - whole) * 1000.0);
    // A time just below zero, such as -1e-20, has floor -1 and a difference that rounds to 1.0,
    // giving 1000; the clamp keeps the field at three digits.
    if (milliseconds > 999) milliseconds = 999;
    if (milliseconds < 0) milliseconds = 0;
    if (bracketed) line.push_back('[');
    if (withTime && withDate) {
        line.append(cachedDate_);
        line.push_back(' ');
    }
    if (withTime) {
        line.append(cachedTime_);
        line.push_back('.');
        appendDigits(line, milliseconds, 3);
    }
    if (bracketed) line.push_back(']');
    line.push_back(' ');
}

namespace {

// The tag cut to 16 bytes (back to a character boundary, so the line stays valid UTF-8) and
// padded with blanks; an empty tag stays empty.
void appendTagField(const char* tag, std::string& line)
{
    size_t length = strnlen(tag, kTagWidth + 1);
    if (length > kTagWidth) {
        length = kTagWidth;
        // With 15 ASCII bytes and a two-byte letter, tag[16] is a continuation byte, so the length
        // drops to 15 and one blank pads it.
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
        static const char kHex[] = "0123456789abcdef";
        // Eight hex digits, highest first: 0x1234 becomes "00001234".
        for (int shift = 28; shift >= 0; shift -= 4)
            line.push_back(kHex[(record.threadId >> shift) & 15]);
        line.push_back(' ');
    }
    // A null tag adds no field, while an empty one adds "[] ".
    if (showTag && record.tag) appendTagField(record.tag, line);
    if (record.context) {
        int length = std::snprintf(text, sizeof text, "[%p] ", record.context);
        line.append(text, size_t(length));
    }
    line.append(record.messageUTF8, record.messageLength);
}
