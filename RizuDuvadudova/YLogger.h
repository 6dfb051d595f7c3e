#pragma once
// The process-wide logger. It is the built-in YLog sink (RizuDuvadudova/YLogSink.h): every
// record is formatted once, dropped when its tag is muted, and handed to each output in
// installation order. Each output has its own level and line fields.
//
// From the start it has a console output at level 2 (warnings and information, through the
// console text output) and a system-log output at level 1. The command-line options add others.
//
// Formatting happens before the logger's mutex is taken (a "%Y" description may take locks of
// its own); the mute test and the writes to every output happen under it, so lines of
// different threads never interleave and come in the same order in every output. A line an
// output holds back (a log file's buffer) is written out within a second by a thread of the
// logger's, even when nothing is logged after it.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLogSink.h"
#include "RizuDuvadudova/YLoggerOutput.h"
#include "RizuDuvadudova/YLoggerFlushThread.h"
#include "RizuDuvadudova/YLoggerOutputDebug.h"
#include "RizuDuvadudova/YLoggerOutputMemory.h"
#include "RizuDuvadudova/YLoggerOutputOSLog.h"
#include "RizuDuvadudova/YLoggerOutputStdErr.h"
#include "RizuDuvadudova/YLoggerOutputStdOut.h"
#include "RizuDuvadudova/YMutableSet.h"

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <vector>

class YString;

class YLogger : public YLogSink {
    Y_DECLARE_CLASS_NAME()
public:
    YLogger();
    ~YLogger() override;
    void* cast(YClassName name) const override;

    // Made on first use; released by an exit handler.
    static YSmartPtr<YLogger> sharedLogger();
    static void releaseSharedLogger();
    // Whether the sink is the shared logger (without making one).
    static bool isSharedLogger(const YLogSink* sink);

    // Each named place holds at most one output: installing one removes the previous one of
    // that place from the outputs and appends the new one at the end. Null leaves the place empty.
    void setConsoleOutput(YLoggerOutputDebug* output);
    void setStdErrOutput(YLoggerOutputStdErr* output);
    void setStdOutOutput(YLoggerOutputStdOut* output);
    // A level above 0 installs a new system-log output of that level; 0 or less leaves none.
    void setSystemLogLevel(int32_t level);
    // A count above 0 installs a new memory output keeping that many lines; 0 or less leaves none.
    void setMemoryLineCount(int64_t count);
    // The memory output's lines, oldest first (a copy taken under the mutex), or null without one.
    YSmartPtr<YArray> memoryLines();
    // The shared logger's kept lines as text for a crash report, into `out`; the bytes written, 0
    // when it keeps none. Async-signal-safe: it takes no lock and allocates nothing, so a fatal
    // signal on a thread that holds the logger's mutex still gets them.
    static size_t copyKeptText(char* out, size_t capacity);
    // Writes out what the outputs hold back (a log file's buffered lines).
    void flush();
    // Appends an output; 0 (-5 for none).
    YResult addOutput(YLoggerOutput* output);
    // Records with this tag (compared by text) are dropped from then on.
    void muteTag(const YString* tag);

    YLoggerOutputDebug* consoleOutput() const { return console_; }
    YLoggerOutputStdErr* stdErrOutput() const { return stdErr_; }
    YLoggerOutputStdOut* stdOutOutput() const { return stdOut_; }
    YLoggerOutputOSLog* systemLogOutput() const { return systemLog_; }
    YLoggerOutputMemory* memoryOutput() const { return memory_; }
    // The installed outputs, in order.
    std::vector<YSmartPtr<YLoggerOutput>> outputs();

    void logv(int32_t level, const char* tag, const void* context, const char* format, va_list arguments);
    void log(int32_t level, const char* tag, const void* context, const char* format, ...);
    void logInfo(const char* tag, const void* context, const char* format, ...);

    // The sink entry of YLog.
    void logv(const char* tag, const void* context, int32_t level, const char* format,
              va_list arguments) override;

private:
    template <class T> void replaceOutput(YSmartPtr<T>& place, T* output);
    void removeOutput(const YLoggerOutput* output);
    void updateHighestLevel();
    bool isMuted(const char* tag) const;
    // Hands the record to every output not muting its tag, under the mutex.
    void writeRecord(const YLogRecord& record);

    std::recursive_mutex mutex_;
    YSmartPtr<YLoggerOutputDebug> console_;
    YSmartPtr<YLoggerOutputStdErr> stdErr_;
    YSmartPtr<YLoggerOutputStdOut> stdOut_;
    YSmartPtr<YLoggerOutputOSLog> systemLog_;
    YSmartPtr<YLoggerOutputMemory> memory_;
    std::vector<YSmartPtr<YLoggerOutput>> outputs_;
    YSmartPtr<YMutableSet> mutedTags_;
    // The highest level any output shows: records above it are not even formatted.
    std::atomic<int32_t> highestLevel_{0};
    // Writes out held lines a second after they were held (declared last: stopped first).
    YLoggerFlushThread flushThread_{[this] { flush(); }};
};
