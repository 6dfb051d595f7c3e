/*
 * Captures what the console functions write and compares it with exact text or a pattern. The
 * fixture puts verbosity and time zone back after each test, because both are process-wide and
 * would leak into later ones. Hex rows are mostly checked directly through the row callback,
 * without the console. The remaining tests cover gating by verbosity, whole lines under concurrent
 * printing, and the text output sharing the buffer with the plain prints.
 */
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/MTextOutput.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YStopwatch.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/time.h>

using halvane::test::ConsoleCapture;

namespace {

// Restores the verbosity and the time zone a test changed.
class ConsoleTest : public testing::Test {
protected:
    void TearDown() override
    {
        YSetLibraryVerbosityForTesting(2);
        // A zone that was set is put back; one that was absent is removed again, and changedTZ_
        // tells that case from a test that never touched it.
        if (!savedTZ_.empty())
            setenv("TZ", savedTZ_.c_str(), 1);
        else if (changedTZ_)
            unsetenv("TZ");
        // The C library rereads TZ here; without this call the old zone could stay in effect.
        tzset();
    }
    void setTimeZone(const char* zone)
    {
        // The value is copied into savedTZ_ before setenv, which may invalidate the pointer from
        // getenv.
        const char* old = std::getenv("TZ");
        if (old) savedTZ_ = old;
        changedTZ_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::string savedTZ_;
    bool changedTZ_ = false;
};

// Each row is copied into a string inside the callback, since the dump reuses its text buffer. The
// vector travels through the untyped info pointer.
std::vector<std::string> dumpRows(const std::vector<unsigned char>& bytes)
{
    std::vector<std::string> rows;
    YHexDumpRows(
        bytes.data(), bytes.size(),
        [](const char* text, void* info) { static_cast<std::vector<std::string>*>(info)->push_back(text); },
        &rows);
    return rows;
}

TEST_F(ConsoleTest, PrintWritesLocalTimeTextAndNewline)
{
    EXPECT_EQ(YLibraryVerbosity(), 2);
    // A zone half an hour off every whole-hour zone shows that local time, not UTC, is used.
    setTimeZone("XST-5:30");
    ConsoleCapture console;
    // The clock the print reads: time() can lag it by a few milliseconds across a second's turn.
    auto now = [] {
        timeval tv{};
        gettimeofday(&tv, nullptr);
        return tv.tv_sec;
    };
    time_t before = now();
    YConsolePrint("value %d of %s", 42, "forty-two");
    time_t after = now();
    // Kept in a variable because the match results refer into this string.
    std::string text = console.text();

    std::smatch m;
    ASSERT_TRUE(
        std::regex_match(text, m, std::regex(R"((\d\d):(\d\d):(\d\d)\.(\d{3}) value 42 of forty-two\n)")))
        << text;
    int printed = std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]);
    bool matched = false;
    // The print may fall on either side of a second's turn, so each second between the two clock
    // readings is accepted. Adding 19800 seconds and reading the result as UTC gives the zone's
    // local time without using localtime.
    for (time_t t = before; t <= after; ++t) {
        time_t shifted = t + 5 * 3600 + 30 * 60;
        struct tm utc;
        gmtime_r(&shifted, &utc);
        if (utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec == printed) matched = true;
    }
    EXPECT_TRUE(matched) << text;
}

TEST_F(ConsoleTest, LineAndObjectPrints)
{
    ConsoleCapture console;
    YConsolePrintLine("plain line");
    YConsolePrintObject(nullptr);
    YConsolePrintObject(YNull::null());
    YConsolePrintLine(nullptr);
    // The object prints add no newline, so "NULL" and "YNull" run together; the newline after them
    // comes from printing a null line.
    EXPECT_EQ(console.text(), "plain line\nNULLYNull\n");
}

TEST_F(ConsoleTest, HexDumpRows)
{
    std::vector<unsigned char> letters;
    // A to T is 20 bytes: one full row and one of 4, which shows that a short row is not padded.
    for (char c = 'A'; c <= 'T'; ++c)
        letters.push_back(static_cast<unsigned char>(c));
    std::vector<std::string> rows = dumpRows(letters);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "0000  41424344 45464748 494A4B4C 4D4E4F50  ABCDEFGHIJKLMNOP ");
    EXPECT_EQ(rows[1], "0010  51525354  QRST ");

    std::vector<unsigned char> counting;
    for (int i = 0; i < 16; ++i)
        counting.push_back(static_cast<unsigned char>(i));
    EXPECT_EQ(dumpRows(counting)[0], "0000  00010203 04050607 08090A0B 0C0D0E0F  ................");

    // Bytes above 127 are not characters of their own: the row stays valid UTF-8.
    EXPECT_EQ(dumpRows({0x00, 0x41, 0xE9}), (std::vector<std::string>{"0000  0041E9 .A."}));
    // Both ends of the printable range, 0x20 and 0x7E, appear as themselves; 0x7F and the newline
    // become dots.
    EXPECT_EQ(dumpRows({0x20, 0x7E, 0x7F, 0x0A, 0x61}),
              (std::vector<std::string>{"0000  207E7F0A 61  ~..a "}));
    EXPECT_TRUE(dumpRows({}).empty());

    // 65537 bytes give 4096 full rows and one of a single byte, whose offset is the first to need
    // five digits.
    std::vector<unsigned char> large(0x10001, 0x2E);
    std::vector<std::string> many = dumpRows(large);
    ASSERT_EQ(many.size(), 0x1001u);
    EXPECT_EQ(many[0xFFF].substr(0, 6), "FFF0  ");
    EXPECT_EQ(many.back(), "10000  2E . ");
}

TEST_F(ConsoleTest, HexDumpFollowsTheVerbosity)
{
    const unsigned char bytes[] = {'h', 'i'};
    {
        ConsoleCapture console;
        // Three reasons for silence: a minimum above the verbosity, a null pointer and a zero
        // length.
        YConsoleHexDump(bytes, sizeof bytes, 3);
        YConsoleHexDump(nullptr, 4);
        YConsoleHexDump(bytes, 0);
        EXPECT_EQ(console.text(), "");
    }
    {
        ConsoleCapture console;
        YConsoleHexDump(bytes, sizeof bytes);
        EXPECT_EQ(console.text(), "0000  6869 hi \n");
    }
    YSetLibraryVerbosityForTesting(3);
    ConsoleCapture console;
    YConsoleHexDump(bytes, sizeof bytes, 3);
    EXPECT_EQ(console.text(), "0000  6869 hi \n");
}

TEST_F(ConsoleTest, StopwatchPrintsItsStepOnlyAboveTheDefaultVerbosity)
{
    {
        ConsoleCapture console;
        { YStopwatch quiet("quiet step"); }
        EXPECT_EQ(console.text(), "");
    }
    YSetLibraryVerbosityForTesting(3);
    ConsoleCapture console;
    {
        YStopwatch step("load servers");
        EXPECT_GE(step.elapsed(), 0.0);
        // Ending twice and then leaving the scope must still give a single line, as the pattern
        // below allows just one for this step.
        step.end();
        step.end();
    }
    { YStopwatch scoped("scoped"); }
    EXPECT_TRUE(std::regex_match(console.text(), std::regex("\\d\\d:\\d\\d:\\d\\d\\.\\d{3} load servers timeout "
                                                            "\\d+\\.\\d{6}\n"
                                                            "\\d\\d:\\d\\d:\\d\\d\\.\\d{3} scoped timeout \\d+\\.\\d{6}\n")))
        << console.text();
}

// Four threads of 200 prints make 800 lines. The 300-character body makes the lines long enough
// for a mix-up to show as a broken pattern.
TEST_F(ConsoleTest, ConcurrentLinesStayWhole)
{
    ConsoleCapture console;
    std::vector<std::thread> threads;
    const std::string body(300, 'x');
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &body] {
            for (int i = 0; i < 200; ++i)
                YConsolePrint("thread %d line %d %s", t, i, body.c_str());
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<std::string> lines = console.lines();
    ASSERT_EQ(lines.size(), 800u);
    std::regex whole(R"(\d\d:\d\d:\d\d\.\d{3} thread \d line \d+ x{300})");
    for (const std::string& line : lines)
        ASSERT_TRUE(std::regex_match(line, whole)) << line;
}

TEST_F(ConsoleTest, TextOutputWritesUTF8ThroughTheSameBuffer)
{
    MTextOutput* output = YConsoleTextOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->cast(MTextOutput::kClassName), static_cast<void*>(output));
    ConsoleCapture console;
    EXPECT_EQ(output->writeFormat("%d %s", 7, "x\xC3\xA9"), 0);
    // The last two units are a surrogate pair, which must come out as one four-byte UTF-8
    // sequence.
    const YUniChar units[] = {' ', 0xD83D, 0xDE00};
    EXPECT_EQ(output->writeCharacters(units, 3), 0);
    YSmartPtr<YString> text = YString::stringWithUTF8String("abcdef");
    EXPECT_EQ(output->writeStringRange(text, 2, 3), 0);
    // Location 4 leaves 2 of the 6 units, so asking for 3 fails and writes nothing.
    EXPECT_LT(output->writeStringRange(text, 4, 3), 0);
    EXPECT_EQ(output->writeCharacterRepeated('-', 2), 0);
    // The earlier writes form one unfinished line; this empty line supplies its newline.
    YConsolePrintLine("");
    EXPECT_EQ(console.text(), "7 x\xC3\xA9 \xF0\x9F\x98\x80"
                              "cde--\n");
}

TEST_F(ConsoleTest, PartialLineWaitsForItsNewline)
{
    ConsoleCapture console;
    YConsoleWrite("first ", 6);
    YConsoleWrite("half\nsecond", 11);
    // A null pointer is ignored even with a nonzero length.
    YConsoleWrite(nullptr, 3);
    // The captured text includes the unfinished "second" as well.
    EXPECT_EQ(console.text(), "first half\nsecond");
}

} // namespace
