/*
 * Checks the logger and its outputs by logging real records and reading back what arrives: in
 * memory, in byte streams, in files below the test home, on a bound datagram socket or on a
 * redirected descriptor 2. Most tests start from a logger whose console and system log are off and
 * add just the outputs they look at. The helper classes at the top change process-wide state and
 * put it back in their destructors, so each must live while the logging it observes runs. Log
 * files hold lines back, so their tests flush, log a warning, release the output or wait before
 * they expect text.
 */
#include "RizuDuvadudova/YLogger.h"

#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YDateComponents.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YLogFileBuffer.h"
#include "RizuDuvadudova/YLoggerOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <regex>
#include <csignal>
#include <sys/wait.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/inotify.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using halvane::test::ConsoleCapture;
using halvane::test::testHome;

namespace {

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// A file that cannot be opened gives an empty string, just as an empty file does, so a result of
// "" says no more than that no bytes were found.
std::string readFile(const std::string& path)
{
    std::string result;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return result;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        result.append(buffer, got);
    std::fclose(file);
    return result;
}

// A newline ends a line rather than separating two: "a\nb\n" gives two lines with no empty one
// after them, while "a\n\nb" keeps the empty line in the middle. A last piece without a newline
// still counts as a line.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The logger returns null when it has no memory output, which becomes an empty vector here; a test
// that must tell the two apart asks the logger directly.
std::vector<std::string> memoryLines(YLogger* logger)
{
    std::vector<std::string> lines;
    YSmartPtr<YArray> array = logger->memoryLines();
    for (uint64_t i = 0; array && i < array->count(); ++i)
        lines.push_back(YCastPtr<YString>(array->objectAtIndex(i))->UTF8String());
    return lines;
}

// A logger with nothing installed but what the test adds.
YSmartPtr<YLogger> bareLogger()
{
    YSmartPtr<YLogger> logger = YMake<YLogger>();
    logger->setConsoleOutput(nullptr);
    logger->setSystemLogLevel(0);
    return logger;
}

// A logger that writes info lines somewhere, so that its memory output keeps them.
YSmartPtr<YLogger> infoLogger()
{
    YSmartPtr<YLogger> logger = bareLogger();
    logger->addOutput(YLoggerOutputStream::outputWithStream(kYLogLevelInfo, YOutputStream::outputStreamWithData(YMutableData::data())));
    return logger;
}

// Local time as UTC, restored at the end.
class UTCZone {
public:
    UTCZone()
    {
        // The value is copied because setenv may replace the string that getenv points into. The
        // flag keeps an unset TZ apart from an empty one, so that the destructor can unset it
        // again.
        if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the new TZ now; localtime_r is not bound to look at the
        // variable again by itself.
        tzset();
    }
    ~UTCZone()
    {
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string saved_;
    bool had_ = false;
};

// Descriptor 2 into a file while it lives.
class StdErrCapture {
public:
    StdErrCapture() : path_(testHome() + "/stderr.txt")
    {
        int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // Descriptor 2 is duplicated before dup2 replaces it, as that copy is the only way back.
        // The file's own descriptor can be closed afterwards, because 2 then refers to the same
        // open file.
        saved_ = dup(2);
        dup2(fd, 2);
        ::close(fd);
    }
    ~StdErrCapture() { restore(); }
    // Ends the capture before reading, so whatever should be seen must be logged before this call.
    std::string text()
    {
        restore();
        return readFile(path_);
    }

private:
    void restore()
    {
        if (saved_ < 0) return;
        dup2(saved_, 2);
        ::close(saved_);
        // Marks the descriptor as given back: text() followed by the destructor restores once, and
        // the second call returns early.
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

// A datagram socket bound where the system-log output sends.
class SystemLogSocket {
public:
    SystemLogSocket() : path_(testHome() + "/log.sock")
    {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path_;
        // Announced after the bind, since connecting to a path where no socket is bound fails and
        // the output would drop its line.
        YLoggerOutputOSLog::setSocketPathForTesting(path_.c_str());
    }
    ~SystemLogSocket()
    {
        YLoggerOutputOSLog::setSocketPathForTesting(nullptr);
        ::close(fd_);
    }
    // The datagrams that have arrived (sends are synchronous, so they are all there).
    std::vector<std::string> received()
    {
        std::vector<std::string> result;
        char buffer[8192];
        for (;;) {
            // Without waiting, an empty queue is reported as an error, which ends the loop. Each
            // recv takes one whole datagram, so the entries of the result match the sends one to
            // one; a datagram above 8192 bytes would be cut.
            ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got < 0) break;
            result.emplace_back(buffer, size_t(got));
        }
        return result;
    }

private:
    std::string path_;
    int fd_ = -1;
};

TEST(YLoggerOutput, LineFieldsFollowTheFlags)
{
    UTCZone zone;
    YSmartPtr<YString> message = str("connected.");
    YLogRecord record;
    record.level = 2;
    // The time is 6.5 ms past the second: a double of this size cannot hold most milliseconds
    // exactly, and the extra half keeps the value clear of both neighbours when it is cut to 006.
    record.time = YDateComponentsToTimeInterval(2, 1, 2024, 3, 4, 5, true) + 0.0065;
    record.message = message;
    record.messageUTF8 = "connected.";
    record.messageLength = 10;
    record.threadId = 0x1a2b;
    int context = 0;
    char address[40];
    std::snprintf(address, sizeof address, "[%p] ", static_cast<void*>(&context));

    struct Case {
        bool time, date, threadId, tag;
        const char* recordTag;
        bool withContext;
        std::string expected;
    };
    // The table fixes these rules: brackets stand around the time when neither thread id nor tag
    // follows it, a date without a time leaves them empty, and a null tag gives no field. A tag
    // fills 16 bytes, padded or cut. The accented one has 1 + 8 * 2 = 17 bytes, and a cut at 16
    // would split its last letter, so seven letters stay (15 bytes) and one space pads them.
    const Case cases[] = {
        {true, false, false, false, "Main", false, "[03:04:05.006] connected."},
        {true, true, false, false, "Main", false, "[2024-01-02 03:04:05.006] connected."},
        {true, false, false, true, "RFBConnection", false, "03:04:05.006 [RFBConnection   ] connected."},
        {false, false, false, true, "YSocketAddressResolver", false, "[YSocketAddressRe] connected."},
        {false, false, false, true, "Main", false, "[Main            ] connected."},
        {false, false, false, true, "", false, "[] connected."},
        {false, false, false, true, nullptr, false, "connected."},
        // Cut back to a whole character so the line stays UTF-8.
        {false, false, false, true, "A\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84",
         false, "[A\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84 ] connected."},
        {false, false, true, false, "Main", false, "00001a2b connected."},
        {false, true, false, false, "Main", false, "[] connected."},
        {false, false, false, false, "Main", true, std::string(address) + "connected."},
        {true, true, true, true, "Main", true,
         "2024-01-02 03:04:05.006 00001a2b [Main            ] " + std::string(address) + "connected."},
    };
    // Serves only to call appendLine, which adds to a string and stores nothing, so the line count
    // of 10 plays no part. The output and the record are reused, which is why each case sets all
    // four flags, the tag and the context again.
    YSmartPtr<YLoggerOutputMemory> output = YMake<YLoggerOutputMemory>(10);
    for (const Case& c : cases) {
        output->showTime = c.time;
        output->showDate = c.date;
        output->showThreadId = c.threadId;
        output->showTag = c.tag;
        record.tag = c.recordTag;
        record.context = c.withContext ? &context : nullptr;
        std::string line;
        output->appendLine(record, line);
        EXPECT_EQ(line, c.expected);
    }

    // Half a second before 1970 is still the last second of 1969.
    record.time = -0.5 - 978307200.0;
    record.tag = nullptr;
    record.context = nullptr;
    output->showTime = output->showDate = true;
    output->showThreadId = output->showTag = false;
    std::string line;
    // Record times count from the start of 2001, 978307200 seconds after 1970, so this one is
    // negative. The seconds must be rounded down: cutting towards zero would land in 1970 or give
    // a negative fraction instead of 59.500.
    output->appendLine(record, line);
    EXPECT_EQ(line, "[1969-12-31 23:59:59.500] connected.");
}

TEST(YLogger, DefaultOutputsAreTheConsoleAtInfoAndTheSystemLogAtWarn)
{
    SystemLogSocket systemLog;
    ConsoleCapture console;
    // Made after both captures, so that its default outputs find them in place and the lines reach
    // neither the real console nor the real system log.
    YSmartPtr<YLogger> logger = YMake<YLogger>();
    logger->log(kYLogLevelWarn, "Disk", nullptr, "warned %d", 1);
    logger->log(kYLogLevelInfo, "Disk", nullptr, "informed");
    logger->log(kYLogLevelDebug, "Disk", nullptr, "debugged");

    std::vector<std::string> lines = console.lines();
    ASSERT_EQ(lines.size(), 2u) << console.text();
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\[\d\d:\d\d:\d\d\.\d{3}\] warned 1)"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\[\d\d:\d\d:\d\d\.\d{3}\] informed)"))) << lines[1];

    std::vector<std::string> datagrams = systemLog.received();
    ASSERT_EQ(datagrams.size(), 1u);
    // Facility user (8) with severity warning (4).
    EXPECT_TRUE(
        std::regex_match(datagrams[0], std::regex(R"(<12>[A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d [^ ]+\[\d+\]: )"
                                                  R"(\[\d\d:\d\d:\d\d\.\d{3}\] warned 1)")))
        << datagrams[0];
}

TEST(YLogger, PerOutputLevels)
{
    YSmartPtr<YLogger> logger = bareLogger();
    YSmartPtr<YMutableData> warnData = YMutableData::data();
    YSmartPtr<YMutableData> debugData = YMutableData::data();
    YSmartPtr<YLoggerOutputStream> warn =
        YLoggerOutputStream::outputWithStream(kYLogLevelWarn, YOutputStream::outputStreamWithData(warnData));
    YSmartPtr<YLoggerOutputStream> debug = YLoggerOutputStream::outputWithStream(
        kYLogLevelDebug, YOutputStream::outputStreamWithData(debugData));
    // Without the time the streams can be compared byte for byte. No flag governs the context
    // pointer: it shows in the debug line simply because that record has one.
    warn->showTime = debug->showTime = false;
    debug->showTag = true;
    ASSERT_EQ(logger->addOutput(warn), 0);
    ASSERT_EQ(logger->addOutput(debug), 0);
    // A null output is refused with -5, and the two added before it go on working, as the
    // comparisons below show.
    EXPECT_EQ(logger->addOutput(nullptr), -5);
    int context = 0;
    logger->log(kYLogLevelWarn, "A", nullptr, "one");
    logger->log(kYLogLevelDebug, "B", &context, "two %s", "x");
    char address[40];
    std::snprintf(address, sizeof address, "[%p] ", static_cast<void*>(&context));
    EXPECT_EQ(std::string(static_cast<const char*>(warnData->bytes()), warnData->length()), "one\n");
    EXPECT_EQ(std::string(static_cast<const char*>(debugData->bytes()), debugData->length()),
              "[A               ] one\n[B               ] " + std::string(address) + "two x\n");
}

TEST(YLogger, MutedTagsAreDroppedFromEveryOutput)
{
    YSmartPtr<YLogger> logger = bareLogger();
    YSmartPtr<YMutableData> data = YMutableData::data();
    logger->addOutput(YLoggerOutputStream::outputWithStream(3, YOutputStream::outputStreamWithData(data)));
    logger->setMemoryLineCount(10);
    logger->muteTag(str("Noisy"));
    logger->log(2, "Noisy", nullptr, "hidden");
    logger->log(2, "Quiet", nullptr, "shown");
    // A record without a tag has nothing to compare with the muted tags and must come through like
    // an unmuted one.
    logger->log(2, nullptr, nullptr, "untagged");
    std::vector<std::string> memory = memoryLines(logger);
    ASSERT_EQ(memory.size(), 2u);
    EXPECT_NE(memory[0].find("[Quiet           ] shown"), std::string::npos) << memory[0];
    EXPECT_NE(memory[1].find("untagged"), std::string::npos);
    std::string text(static_cast<const char*>(data->bytes()), data->length());
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    EXPECT_NE(text.find("shown"), std::string::npos);
}

// Of 150 records the limit of 100 pushes out the first 50, so the oldest line left is record 50
// and the newest, at index 99, is record 149.
TEST(YLogger, MemoryOutputKeepsTheNewestLines)
{
    YSmartPtr<YLogger> logger = infoLogger();
    EXPECT_FALSE(logger->memoryLines());
    logger->setMemoryLineCount(100);
    for (int i = 0; i < 150; ++i)
        logger->log(kYLogLevelInfo, "Main", nullptr, "record %d", i);
    std::vector<std::string> lines = memoryLines(logger);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [0-9a-f]{8} )"
                                                      R"(\[Main            \] record 50)")))
        << lines[0];
    EXPECT_NE(lines[99].find("record 149"), std::string::npos);
    // Zero given to the logger takes the memory output away, so lines() has no object to come
    // from; zero given to the output's own constructor means no limit instead.
    logger->setMemoryLineCount(0);
    EXPECT_FALSE(logger->memoryLines());
}

TEST(YLogger, TheKeptTextHoldsTheNewestWholeLinesInItsFixedRing)
{
    YSmartPtr<YLogger> logger = infoLogger();
    logger->setMemoryLineCount(100);
    YLoggerOutputMemory* memory = logger->memoryOutput();
    std::vector<char> out(YLoggerOutputMemory::kKeptTextBytes);
    // Copies into the start of the vector, which stays at the ring's full size, and keeps just the
    // bytes reported as written; `room` is the capacity that copyKeptText is told.
    auto kept = [&](size_t room) { return std::string(out.data(), memory->copyKeptText(out.data(), room)); };
    EXPECT_EQ(kept(out.size()), "");

    // The same lines as the memory output's, each with its newline, at most the line count.
    for (int i = 0; i < 150; ++i) logger->log(kYLogLevelInfo, "Main", nullptr, "record %d", i);
    std::string expected;
    for (const std::string& line : memoryLines(logger)) expected += line + "\n";
    EXPECT_EQ(kept(out.size()), expected);

    // Room for less: the newest lines that fit whole.
    const std::string small = kept(100);
    // One line takes 63 bytes here: 24 for date and time, 9 for the thread id, 19 for the tag, 10
    // for "record 149" and the newline. Room for 100 therefore holds one line, as two would need
    // 126. The comparison below checks that the piece is exactly the tail of the full text.
    ASSERT_FALSE(small.empty());
    EXPECT_EQ(small.back(), '\n');
    EXPECT_NE(small.find("record 149\n"), std::string::npos);
    EXPECT_EQ(expected.compare(expected.size() - small.size(), small.size(), small), 0);

    // Once the ring has gone round many times, and with a line longer than it keeps whole.
    const std::string longLine(3 * YLoggerOutputMemory::kKeptLineBytes, 'x');
    for (int i = 0; i < 2000; ++i) logger->log(kYLogLevelInfo, "Main", nullptr, "round %d %s", i, i == 1990 ? longLine.c_str() : "");
    // The newest hundred lines come to 99 * 64 + 1024 = 7360 bytes, far less than the ring, so it
    // is the line count that decides where the copy starts.
    const std::string wrapped = kept(out.size());
    const std::vector<std::string> lines = splitLines(wrapped);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_NE(lines.front().find("round 1900 "), std::string::npos) << lines.front();
    EXPECT_NE(lines.back().find("round 1999 "), std::string::npos) << lines.back();
    // The lines start at round 1900, so index 90 is round 1990, the long one. It is cut so that
    // its newline still fits into kKeptLineBytes, which leaves 1023 characters.
    EXPECT_EQ(lines[90].size(), YLoggerOutputMemory::kKeptLineBytes - 1);
}

// The memory output keeps for a crash report only what the logger really wrote, and never its
// debug lines, whatever the other outputs show.
TEST(YLogger, TheMemoryOutputKeepsOnlyWrittenLinesUpToInfo)
{
    struct Case {
        int32_t writtenLevel;   // the one other output's, 0 for none
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {0, {}},
        {kYLogLevelWarn, {"warn"}},
        {kYLogLevelInfo, {"warn", "info"}},
        {kYLogLevelDebug, {"warn", "info"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writtenLevel);
        YSmartPtr<YLogger> logger = bareLogger();
        if (c.writtenLevel > 0)
            logger->addOutput(YLoggerOutputStream::outputWithStream(c.writtenLevel,
                                                                    YOutputStream::outputStreamWithData(YMutableData::data())));
        logger->setMemoryLineCount(10);
        logger->log(kYLogLevelWarn, "T", nullptr, "warn");
        logger->log(kYLogLevelInfo, "T", nullptr, "info");
        logger->log(kYLogLevelDebug, "T", nullptr, "debug");
        std::vector<std::string> kept;
        // Each message is a single word, so the part after the last space is the message without
        // its date, time, thread id and tag.
        for (const std::string& line : memoryLines(logger)) kept.push_back(line.substr(line.rfind(' ') + 1));
        EXPECT_EQ(kept, c.kept);
        std::vector<char> out(YLoggerOutputMemory::kKeptTextBytes);
        // The ring is a store apart from the array of lines, so it is searched separately. The tag
        // is "T", so neither word can come from anywhere but a message.
        const std::string text(out.data(), logger->memoryOutput()->copyKeptText(out.data(), out.size()));
        EXPECT_EQ(text.find("debug"), std::string::npos);
        EXPECT_EQ(text.find("info") != std::string::npos, c.writtenLevel >= kYLogLevelInfo);
    }
}

// Each setter is called twice, and the second call must replace the output of the first. If it
// added one instead, "once" would appear twice on standard error and in memory, and the logger
// would list more than its two outputs.
TEST(YLogger, ReplacingAnOutputInItsPlaceWritesEachRecordOnce)
{
    YSmartPtr<YLogger> logger = bareLogger();
    StdErrCapture capture;
    logger->setStdErrOutput(YMake<YLoggerOutputStdErr>(2));
    logger->setStdErrOutput(YMake<YLoggerOutputStdErr>(2));
    logger->setMemoryLineCount(5);
    logger->setMemoryLineCount(5);
    logger->log(2, "T", nullptr, "once");
    std::vector<std::string> lines = splitLines(capture.text());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("once"), std::string::npos);
    EXPECT_EQ(memoryLines(logger).size(), 1u);
    EXPECT_EQ(logger->outputs().size(), 2u);
    // The newest output of a place goes last.
    EXPECT_EQ(logger->outputs().back().get(), static_cast<YLoggerOutput*>(logger->memoryOutput()));
}

TEST(YLoggerOutputStream, FileIsCreatedPrivateAndAppendedTo)
{
    std::string path = testHome() + "/a.log";
    {
        // The block matters: an info line waits in the file's buffer, and releasing the logger and
        // then the output at the closing brace is what writes it before the file is examined.
        YSmartPtr<YLoggerOutputStream> output = YLoggerOutputStream::outputWithFile(2, str(path.c_str()));
        ASSERT_TRUE(output);
        YSmartPtr<YLogger> logger = bareLogger();
        logger->addOutput(output);
        logger->log(2, "T", nullptr, "first");
    }
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mode has no group or other bits that a usual umask such as 022 could remove, so the
    // exact value can be expected.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    {
        YSmartPtr<YLogger> logger = bareLogger();
        logger->addOutput(YLoggerOutputStream::outputWithFile(2, str(path.c_str())));
        logger->log(2, "T", nullptr, "second");
    }
    std::vector<std::string> lines = splitLines(readFile(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("first"), std::string::npos);
    EXPECT_NE(lines[1].find("second"), std::string::npos);
}

// Lines "<prefix> 0" .. "<prefix> count-1" (with the time field) are in the text in order, each once.
::testing::AssertionResult holdsNumberedLines(const std::string& text, const std::string& prefix, int count)
{
    // Lines without the prefix are skipped, so several series can share a file. `next` is the
    // number due: when it is 3, "more 3" passes, while "more 2" again or "more 4" fails at once.
    // Lines missing at the end are noticed only by the final count.
    int next = 0;
    for (const std::string& line : splitLines(text)) {
        const size_t at = line.find(prefix + " ");
        if (at == std::string::npos) continue;
        if (line.substr(at) != prefix + " " + std::to_string(next))
            return ::testing::AssertionFailure() << "line " << next << " is " << line;
        ++next;
    }
    if (next != count) return ::testing::AssertionFailure() << next << " of " << count << " lines";
    return ::testing::AssertionSuccess();
}

// A log file's lines are held back and written in large pieces: none reach the file until a
// warning (which goes out at once with every line before it), the buffer fills, the logger is
// flushed or the output goes; a line longer than the buffer comes whole and in its place.
TEST(YLoggerOutputStream, FileLinesAreHeldBackUntilAWarningAFullBufferOrTheEnd)
{
    std::string path = testHome() + "/held.log";
    {
        // A clock that stands still: the logger's one-second flush never comes while we look.
        halvane::test::FakeClock clock;
        YSmartPtr<YLogger> logger = bareLogger();
        logger->addOutput(YLoggerOutputStream::outputWithFile(3, str(path.c_str())));
        for (int i = 0; i < 10; ++i)
            logger->log(3, "T", nullptr, "debug %d", i);
        // Ten short debug lines neither fill the buffer nor grow old on a clock that stands still,
        // so the file exists but has no text yet.
        EXPECT_EQ(readFile(path), "");
        logger->log(kYLogLevelWarn, "T", nullptr, "warning 0");
        EXPECT_TRUE(holdsNumberedLines(readFile(path), "debug", 10));
        EXPECT_TRUE(holdsNumberedLines(readFile(path), "warning", 1));

        // About 150 KiB of lines: the first ones are out once the buffer has filled.
        for (int i = 0; i < 5000; ++i)
            logger->log(3, "T", nullptr, "more %d", i);
        // Read before any flush: the early lines went out when the buffer filled, while the last
        // ones must still be waiting in it.
        const std::string part = readFile(path);
        EXPECT_NE(part.find("more 0\n"), std::string::npos);
        EXPECT_EQ(part.find("more 4999\n"), std::string::npos);
        logger->flush();
        EXPECT_TRUE(holdsNumberedLines(readFile(path), "more", 5000));

        logger->log(3, "T", nullptr, "long 0 %s", std::string(100000, 'x').c_str());
        logger->log(3, "T", nullptr, "after 0");
    }
    const std::string text = readFile(path);
    EXPECT_TRUE(holdsNumberedLines(text, "after", 1));
    const size_t longLine = text.find("long 0 x");
    ASSERT_NE(longLine, std::string::npos);
    // "long 0 " has 7 characters, so the run must begin right behind it and end in its newline,
    // with nothing cut out or put between.
    EXPECT_EQ(text.find(std::string(100000, 'x') + "\n", longLine), longLine + 7);
    EXPECT_LT(longLine, text.find("after 0"));
}

namespace {

// Waits, woken by inotify, until the file holds `text` or `seconds` have passed; the seconds it took.
double waitForFileText(const std::string& path, const std::string& text, double seconds)
{
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // The watch is set before the first look at the file. A write that falls between a look and
    // the poll then leaves an event behind, and the poll returns at once; with the opposite order
    // it could be missed until the time runs out. The result is -1 if there is no watch, for
    // example because the file does not exist.
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, path.c_str(), IN_MODIFY) < 0) {
        if (watch >= 0) ::close(watch);
        return -1;
    }
    while (readFile(path).find(text) == std::string::npos && elapsed() < seconds) {
        pollfd ready = {watch, POLLIN, 0};
        ::poll(&ready, 1, int((seconds - elapsed()) * 1000) + 1);
        char events[4096];
        // Takes away every queued event, since one left behind would end the next poll immediately
        // and make the loop spin. The descriptor does not block, so the read fails once the queue
        // is empty.
        while (::read(watch, events, sizeof events) > 0) {
        }
    }
    ::close(watch);
    // Returned both when the text came and when the time ran out, so a caller must look into the
    // file again to know which it was.
    return elapsed();
}

} // namespace

// A line that nothing follows is not held back for ever: the logger writes it out within a
// second while the program idles, and so again for a later one.
TEST(YLoggerOutputStream, AHeldLineReachesTheFileWithinASecondWithNothingLoggedAfterIt)
{
    const std::string path = testHome() + "/idle.log";
    YSmartPtr<YLogger> logger = bareLogger();
    logger->addOutput(YLoggerOutputStream::outputWithFile(3, str(path.c_str())));
    for (const char* line : {"connected 0", "connected 1"}) {
        // An info line does not flush by itself, and the second round starts with a buffer that
        // has just been emptied, so the age check in write begins afresh. Only the logger's timed
        // flush can bring either line to the file.
        logger->log(kYLogLevelInfo, "T", nullptr, "%s", line);
        const double took = waitForFileText(path, std::string(line) + "\n", 5);
        ASSERT_GE(took, 0) << "no watch on " << path;
        EXPECT_NE(readFile(path).find(std::string(line) + "\n"), std::string::npos) << line;
        // A second, and a little for a busy machine to run the writing thread.
        EXPECT_LT(took, 1.5) << line;
    }
}

// The end of the process loses no line: the exit handler flushes the shared logger's file even
// while someone still holds the logger, the crash handler's flush writes what every buffer
// holds, and a child of fork that exits writes its own lines but never its parent's again.
TEST(YLoggerOutputStream, NoHeldLineIsLostAtExitAtACrashOrWrittenTwiceByAForkedChild)
{
    enum Ending { kExit, kCrash, kFork };
    for (Ending ending : {kExit, kCrash, kFork}) {
        SCOPED_TRACE(ending);
        std::string path = testHome() + "/ending-" + std::to_string(ending) + ".log";
        // Each ending gets a process of its own, because it stops that process and one of them
        // replaces a signal handler. The parent reads the file after the child is gone.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // exit() does not unwind: this reference still holds the shared logger at the end.
            YSmartPtr<YLogger> logger = ending == kCrash ? bareLogger() : YLogger::sharedLogger();
            logger->addOutput(YLoggerOutputStream::outputWithFile(3, str(path.c_str())));
            for (int i = 0; i < 100; ++i)
                logger->log(3, "T", nullptr, "line %d", i);
            if (ending == kExit) std::exit(0);
            // This ending uses a logger of its own rather than the shared one, so the lines can be
            // found only if the crash flush reaches buffers beyond the shared logger's.
            if (ending == kCrash) {
                struct sigaction action {};
                action.sa_handler = [](int) {
                    YLogFileBuffer::flushAllForCrash();
                    // _exit runs no exit handlers and no destructors, so nothing but the flush
                    // above can have written the lines. The status 3 tells the parent that the
                    // handler was reached.
                    _exit(3);
                };
                sigaction(SIGSEGV, &action, nullptr);
                raise(SIGSEGV);
            }
            // The hundred lines are normally still held at this point, so the grandchild gets a
            // copy of them with the rest of the memory. Its exit must write "child 0" and leave
            // the copies alone; otherwise numbers would appear twice and the check for "line"
            // would fail.
            const pid_t grandchild = ::fork();
            if (grandchild == 0) {
                logger->log(3, "T", nullptr, "child 0");
                std::exit(0);
            }
            int status = 0;
            ::waitpid(grandchild, &status, 0);
            // Needed because _exit below skips the exit handler that would write the lines. It
            // comes after the wait, so the grandchild has finished with the file by then. Status 4
            // reports a grandchild that was ended by a signal.
            logger->flush();
            _exit(WIFEXITED(status) ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), ending == kCrash ? 3 : 0);
        const std::string text = readFile(path);
        EXPECT_TRUE(holdsNumberedLines(text, "line", 100)) << text;
        if (ending == kFork) EXPECT_TRUE(holdsNumberedLines(text, "child", 1)) << text;
    }
}

TEST(YLoggerOutputStream, FileThatCannotBeOpenedGivesNoOutput)
{
    std::string target = testHome() + "/target";
    {
        FILE* file = std::fopen(target.c_str(), "w");
        std::fputs("keep", file);
        std::fclose(file);
    }
    std::string link = testHome() + "/link.log";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    std::string dangling = testHome() + "/dangling.log";
    ASSERT_EQ(::symlink((testHome() + "/nowhere").c_str(), dangling.c_str()), 0);
    // Each path fails for its own reason. In the missing directory both the plain open and the
    // creating one report ENOENT; the two links are stopped by O_NOFOLLOW, whether or not their
    // target exists; a directory cannot be opened for writing; and the empty path is turned down
    // before any open.
    const std::string refused[] = {testHome() + "/missing/a.log", link, dangling, testHome(), ""};
    for (const std::string& path : refused)
        EXPECT_FALSE(YLoggerOutputStream::outputWithFile(2, str(path.c_str()))) << path;
    EXPECT_FALSE(YLoggerOutputStream::outputWithFile(2, nullptr));
    // A null result alone would not show that the links were left unfollowed: the existing target
    // must keep its text, and the target that did not exist must not have been created.
    EXPECT_EQ(readFile(target), "keep");
    EXPECT_NE(::access((testHome() + "/nowhere").c_str(), F_OK), 0);
}

// An object whose description needs a lock that another thread holds while it logs.
class LockedDescription : public YObject {
public:
    YSmartPtr<YString> description() const override
    {
        // Set before the lock is tried, because the other thread logs only after it has seen this
        // flag.
        entered.store(true);
        // If the logger held its mutex during formatting, the other thread's log call would wait
        // for it and this lock would not come free. The limit of ten seconds turns such a deadlock
        // into a failed check.
        bool locked = lock.try_lock_for(std::chrono::seconds(10));
        if (locked) lock.unlock();
        gotLock.store(locked);
        return YString::stringWithUTF8String("described");
    }
    mutable std::timed_mutex lock;
    mutable std::atomic<bool> entered{false};
    mutable std::atomic<bool> gotLock{false};
};

TEST(YLogger, DescriptionsAreFormattedOutsideTheLoggersLock)
{
    YSmartPtr<YLogger> logger = infoLogger();
    logger->setMemoryLineCount(10);
    YSmartPtr<LockedDescription> object = YMake<LockedDescription>();
    object->lock.lock();
    std::thread other([&] {
        // Holds the object's lock and logs once the main thread is inside the description.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!object->entered.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        logger->log(2, "Other", nullptr, "while holding the lock");
        object->lock.unlock();
    });
    // %Y prints an object through its description(), which is how the call ends up in the class
    // above. The cast gives the variable argument the plain object pointer type.
    logger->log(2, "Main", nullptr, "%Y", static_cast<YObject*>(object.get()));
    other.join();
    EXPECT_TRUE(object->gotLock.load());
    std::vector<std::string> lines = memoryLines(logger);
    ASSERT_EQ(lines.size(), 2u);
    // The main thread starts its record first, but the line is added only after formatting, so the
    // other thread's line stands before it.
    EXPECT_NE(lines[0].find("while holding the lock"), std::string::npos);
    EXPECT_NE(lines[1].find("described"), std::string::npos);
}

TEST(YLogger, LinesOfManyThreadsNeverInterleave)
{
    std::string path = testHome() + "/threads.log";
    YSmartPtr<YLogger> logger = bareLogger();
    YSmartPtr<YLoggerOutputStream> file = YLoggerOutputStream::outputWithFile(3, str(path.c_str()));
    ASSERT_TRUE(file);
    file->showThreadId = file->showTag = true;
    logger->addOutput(file);
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing it while the
    // threads run; the logger can be taken by reference, as all threads are joined before it goes.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < 200; ++i)
                logger->log(3, "Worker", nullptr, "thread %d line %d %s", t, i,
                            std::string(100, 'x').c_str());
        });
    for (std::thread& thread : threads)
        thread.join();
    // Debug lines may still wait in the file's buffer, and without this the count of 4 * 200 = 800
    // could fall short. A line broken up by another thread would then fail the pattern or change
    // the count.
    logger->flush();
    std::vector<std::string> lines = splitLines(readFile(path));
    ASSERT_EQ(lines.size(), 800u);
    std::regex shape(R"(\d\d:\d\d:\d\d\.\d{3} [0-9a-f]{8} \[Worker          \] thread \d line \d+ x{100})");
    for (const std::string& line : lines)
        ASSERT_TRUE(std::regex_match(line, shape)) << line;
}

TEST(YLogger, SharedLoggerIsTheBuiltInSink)
{
    YSmartPtr<YLogger> logger = YLogger::sharedLogger();
    ASSERT_TRUE(logger);
    EXPECT_EQ(YLogger::sharedLogger().get(), logger.get());
    EXPECT_EQ(YLogCurrentSink().get(), static_cast<YLogSink*>(logger.get()));
    logger->setMemoryLineCount(3);
    YLog("Main", nullptr, kYLogLevelInfo, "through %s", "YLog");
    // Twenty bytes make two rows, 16 and 4, so with the line before it the memory output's three
    // places are full. The second row starts at offset 0010 with "Q", the seventeenth letter.
    YLogHexDump("Hex", nullptr, kYLogLevelInfo, "ABCDEFGHIJKLMNOPQRST", 20);
    {
        halvane::test::LogCapture capture;
        // Goes to the capture, which stands in as the sink while it lives. Had it reached the
        // logger as well, it would have pushed the oldest of the three lines out, and the check of
        // the first line would fail.
        YLog("Main", nullptr, kYLogLevelInfo, "captured");
        EXPECT_EQ(capture.records().size(), 1u);
    }
    YSmartPtr<YArray> lines = logger->memoryLines();
    // The array is a copy, so it can still be read after the memory output is gone. The shared
    // logger outlives this test, which is why the setting is undone here.
    logger->setMemoryLineCount(0);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->count(), 3u);
    std::string first = YCastPtr<YString>(lines->objectAtIndex(0))->UTF8String();
    std::string last = YCastPtr<YString>(lines->objectAtIndex(2))->UTF8String();
    EXPECT_NE(first.find("[Main            ] through YLog"), std::string::npos) << first;
    EXPECT_NE(last.find("[Hex             ] 0010  51525354  QRST "), std::string::npos) << last;
    EXPECT_EQ(YLogCurrentSink().get(), static_cast<YLogSink*>(logger.get()));
}

} // namespace
