/*
 * Diverts log records and console output into storage that tests can query. Log records go through
 * a sink that is swapped in for the capture's life, and its mutex guards the list that logging
 * threads fill and the queries read. Console text goes through descriptor 1 into a temporary file,
 * which is read back on demand after the buffers are flushed.
 */
#include "Tests/Support/LogCapture.h"

#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace halvane::test {

class LogCaptureSink : public YLogSink {
public:
    void logv(const char* tag, const void* context, int32_t level, const char* format,
              va_list arguments) override
    {
        // The record is formatted before the lock is taken, so logging threads hold the mutex only
        // for the append.
        LogRecord record;
        record.tag = tag ? tag : "";
        record.level = level;
        record.context = context;
        if (format) {
            YSmartPtr<YString> message = YString::stringWithFormatV(format, arguments);
            const char* utf8 = message ? message->UTF8String() : nullptr;
            if (utf8) record.message = utf8;
        }
        std::lock_guard<std::mutex> guard(mutex);
        records.push_back(std::move(record));
        added.notify_all();
    }

    mutable std::mutex mutex;
    mutable std::condition_variable added;
    std::vector<LogRecord> records;
};

LogCapture::LogCapture() : sink_(YMake<LogCaptureSink>())
{
    previous_ = YLogSetSink(sink_);
}

LogCapture::~LogCapture()
{
    // Captures that overlap must end in reverse order, since each one puts back the sink it found.
    YLogSetSink(previous_);
}

std::vector<LogRecord> LogCapture::records() const
{
    std::lock_guard<std::mutex> guard(sink_->mutex);
    // The copy is made under the lock, so callers can walk it while other threads go on logging.
    return sink_->records;
}

bool LogCapture::contains(const std::string& tag, int32_t level, const std::string& text) const
{
    for (const LogRecord& record : records())
        if (record.tag == tag && record.level == level && record.message.find(text) != std::string::npos)
            return true;
    return false;
}

static size_t logCaptureCount(const std::vector<LogRecord>& records, const std::string& tag, const std::string& text)
{
    size_t count = 0;
    for (const LogRecord& record : records)
        count += record.tag == tag && record.message.find(text) != std::string::npos;
    return count;
}

bool LogCapture::waitForCount(const std::string& tag, const std::string& text, size_t count, double seconds) const
{
    std::unique_lock<std::mutex> lock(sink_->mutex);
    // The predicate runs with the mutex held and is checked before the first wait, so records
    // logged earlier count too. It reads the sink's list directly, because records() would lock
    // the same mutex again.
    return sink_->added.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        return logCaptureCount(sink_->records, tag, text) >= count;
    });
}

std::string LogCapture::messagesOf(const std::string& tag) const
{
    std::string text;
    for (const LogRecord& record : records())
        if (record.tag == tag) text += record.message + "\n";
    return text;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> guard(sink_->mutex);
    sink_->records.clear();
}

ConsoleCapture::ConsoleCapture()
{
    // Output buffered before the capture has to leave now, or it would land in the file.
    YConsoleFlush();
    std::fflush(stdout);
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/console-XXXXXX";
    file_ = mkstemp(path.data());
    if (file_ < 0) {
        ADD_FAILURE() << "cannot make a file to capture the console in " << path;
        return;
    }
    // The file lives on through its open descriptors and vanishes once they are closed, even after
    // a crash.
    unlink(path.c_str());
    savedOutput_ = dup(1);
    dup2(file_, 1);
}

// The text must be read while the file is still open. The flush that follows sends leftover output
// to the file before descriptor 1 returns to its old target.
ConsoleCapture::~ConsoleCapture()
{
    // Failure messages of the test went into the capture too: show them (and the captured text).
    std::string captured = testing::Test::HasFailure() ? text() : std::string();
    YConsoleFlush();
    std::fflush(stdout);
    if (savedOutput_ >= 0) {
        dup2(savedOutput_, 1);
        close(savedOutput_);
    }
    if (file_ >= 0) close(file_);
    if (!captured.empty())
        std::fprintf(stdout, "--- captured console output ---\n%s\n---\n", captured.c_str());
}

std::string ConsoleCapture::text() const
{
    YConsoleFlush();
    std::fflush(stdout);
    std::string result;
    if (file_ < 0) return result;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        // Descriptor 1 shares this file's offset, so pread takes its own: an ordinary read would
        // need a seek and would shift where the next output lands.
        ssize_t got = pread(file_, buffer, sizeof buffer, offset);
        if (got <= 0) break;
        result.append(buffer, size_t(got));
        offset += got;
    }
    return result;
}

std::vector<std::string> ConsoleCapture::lines() const
{
    std::vector<std::string> result;
    std::string all = text();
    size_t start = 0;
    // A final newline adds no empty line, but inner ones count: "a\n\nb\n" gives "a", "" and "b".
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        result.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

} // namespace halvane::test
