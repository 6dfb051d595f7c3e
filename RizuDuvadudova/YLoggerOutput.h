#pragma once
// The base of the logger's outputs: a level (records above it are not shown) and the choice of
// line fields. The flags are plain fields that owners set right after construction.
//
// The line: the time field ("[hh:mm:ss.mmm] ", in brackets only when the tag field is off; the
// date in front when `showDate` is on too), "%08x " with the thread id, "[<tag cut or padded to
// 16 bytes>] ", "[<context address>] ", then the message.

#include "RizuDuvadudova/YLogRecord.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <string>

class YLoggerOutput : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Called under the logger's mutex, one record at a time.
    virtual void write(const YLogRecord& record) = 0;
    // Writes out what the output holds back, if anything (under the logger's mutex too).
    virtual void flush() {}
    // Whether the output holds lines back that a flush would write (under the logger's mutex).
    virtual bool holdsLines() const { return false; }

    // Appends the record's line (without newline) to `line`, in UTF-8.
    void appendLine(const YLogRecord& record, std::string& line) const;

    // Whether the record's level is within this output's level.
    bool shows(const YLogRecord& record) const { return record.level <= level; }

    int32_t level;
    bool showTime = true;
    bool showDate = false;
    bool showThreadId = false;
    bool showTag = false;

protected:
    explicit YLoggerOutput(int32_t level) : level(level) {}

private:
    void appendTimeField(const YLogRecord& record, bool withTime, bool withDate, bool bracketed,
                         std::string& line) const;

    // The local date and time of the last whole second a line was made for (NaN: none yet).
    mutable double cachedSecond_ = __builtin_nan("");
    mutable std::string cachedDate_;
    mutable std::string cachedTime_;
};
