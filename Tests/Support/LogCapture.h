#pragma once
// Captures for tests.
//
// LogCapture: while it lives, every YLog record (tag, level, message) is kept instead of being
// written; the sink that was installed before comes back when it ends. Records from any thread
// are kept.
//
// ConsoleCapture: while it lives, descriptor 1 goes to a temporary file, so a test reads what
// the console print wrote (also what anything else writes to standard output meanwhile). When
// the test has failed, the captured text (with the failure messages in it) is shown at the end.

#include "RizuDuvadudova/YLogSink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvane::test {

struct LogRecord {
    std::string tag;
    int32_t level = 0;
    std::string message;
    const void* context = nullptr;
};

class LogCaptureSink;

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> records() const;
    // Whether a record of the tag and level has a message containing the text.
    bool contains(const std::string& tag, int32_t level, const std::string& text) const;
    // Waits (at most the bound) until that many records of the tag, of any level, contain the
    // text. True when they came.
    bool waitForCount(const std::string& tag, const std::string& text, size_t count, double seconds) const;
    // The messages of the tag's records, each followed by a line end, in the order logged.
    std::string messagesOf(const std::string& tag) const;
    void clear();

private:
    YSmartPtr<LogCaptureSink> sink_;
    YSmartPtr<YLogSink> previous_;
};

class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Everything written to descriptor 1 since the capture began.
    std::string text() const;
    // The same split into lines (without their newlines).
    std::vector<std::string> lines() const;

private:
    int savedOutput_ = -1;
    int file_ = -1;
};

} // namespace halvane::test
