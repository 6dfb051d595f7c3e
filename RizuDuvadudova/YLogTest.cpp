/*
 * Checks the logging calls through two captures: LogCapture collects records with tag, level,
 * context and formatted message, and ConsoleCapture collects the lines that the built-in sink
 * prints. The tests start a capture, log, then compare what arrived. The current sink is state
 * they share, so nested captures end in reverse order and the console test puts back the sink it
 * replaced.
 */
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YLogSink.h"
#include "RizuDuvadudova/YNull.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <regex>
#include <thread>

using halvane::test::ConsoleCapture;
using halvane::test::LogCapture;
using halvane::test::LogRecord;

namespace {

TEST(YLog, CaptureSeesTagLevelAndFormattedMessage)
{
    LogCapture capture;
    int context = 0;
    YLog("RFBConnection", &context, kYLogLevelInfo, "connected to %s:%d", "host", 5900);
    // A null tag arrives in the record as empty text, and a debug record (level 3) is captured
    // although the built-in console sink drops it.
    YLog(nullptr, nullptr, kYLogLevelDebug, "debug %u", 7u);
    std::vector<LogRecord> records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].tag, "RFBConnection");
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].message, "connected to host:5900");
    EXPECT_EQ(records[0].context, &context);
    EXPECT_EQ(records[1].tag, "");
    EXPECT_EQ(records[1].level, 3);
    EXPECT_EQ(records[1].message, "debug 7");
    EXPECT_TRUE(capture.contains("RFBConnection", 2, "host:59"));
    EXPECT_FALSE(capture.contains("RFBConnection", 1, "host"));
    capture.clear();
    EXPECT_TRUE(capture.records().empty());
}

TEST(YLog, ActionObjectAndHexDump)
{
    LogCapture capture;
    YLogAction("Dialog", nullptr, "pressed %s", "OK");
    YLogObject("Dump", nullptr, 3, nullptr);
    YLogObject("Dump", nullptr, 3, YNull::null());
    const char bytes[] = "ABCDEFGHIJKLMNOPQRST";
    // Twenty bytes leave out the array's closing NUL and fill one row of 16 and one of 4, so the
    // second row starts at offset 0010 in hex. The null and the empty dump below log nothing,
    // which makes five records: one action, two objects, two rows.
    YLogHexDump("Hex", nullptr, 1, bytes, 20);
    YLogHexDump("Hex", nullptr, 1, nullptr, 20);
    YLogHexDump("Hex", nullptr, 1, bytes, 0);

    std::vector<LogRecord> records = capture.records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].message, "action: pressed OK");
    EXPECT_EQ(records[1].message, "NULL");
    EXPECT_EQ(records[2].message, "YNull");
    EXPECT_EQ(records[3].message, "0000  41424344 45464748 494A4B4C 4D4E4F50  ABCDEFGHIJKLMNOP ");
    EXPECT_EQ(records[4].message, "0010  51525354  QRST ");
    EXPECT_EQ(records[4].tag, "Hex");
    EXPECT_EQ(records[4].level, 1);
}

TEST(YLog, CaptureEndsAndRestoresThePreviousSink)
{
    YSmartPtr<YLogSink> before = YLogCurrentSink();
    {
        LogCapture outer;
        {
            // This scope closes before the outer one, so the outer capture is current again for
            // the next record and holds that one alone.
            LogCapture inner;
            YLog("T", nullptr, 1, "inner");
            EXPECT_EQ(inner.records().size(), 1u);
        }
        YLog("T", nullptr, 1, "outer");
        ASSERT_EQ(outer.records().size(), 1u);
        EXPECT_EQ(outer.records()[0].message, "outer");
    }
    EXPECT_EQ(YLogCurrentSink().get(), before.get());
}

TEST(YLog, BuiltInSinkWritesWarningsAndInformationToTheConsole)
{
    // Whatever sink the program has installed, this checks the built-in one.
    YSmartPtr<YLogSink> previous = YLogSetSink(nullptr);
    ConsoleCapture console;
    int context = 0;
    YLog("Tag", nullptr, kYLogLevelWarn, "warned %d", 1);
    YLog("Tag", &context, kYLogLevelInfo, "informed");
    YLog("Tag", nullptr, kYLogLevelDebug, "debugged");
    std::vector<std::string> lines = console.lines();
    // Put back before the assertions, since a failing ASSERT returns from the test at once.
    YLogSetSink(previous);

    ASSERT_EQ(lines.size(), 2u) << console.text();
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\[\d\d:\d\d:\d\d\.\d{3}\] warned 1)"))) << lines[0];
    char address[40];
    std::snprintf(address, sizeof address, "[%p] ", static_cast<void*>(&context));
    // The time field takes 15 characters: two brackets, 12 for hh:mm:ss.mmm and a blank. The
    // substr calls below need at least that many.
    ASSERT_GT(lines[1].size(), 15u);
    EXPECT_TRUE(std::regex_match(lines[1].substr(0, 15), std::regex(R"(\[\d\d:\d\d:\d\d\.\d{3}\] )")))
        << lines[1];
    EXPECT_EQ(lines[1].substr(15), std::string(address) + "informed");
}

TEST(YLog, RecordsFromManyThreads)
{
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i)
                YLog("Worker", nullptr, 2, "%d/%d", t, i);
        });
    // Joined before the records are read, so all 4 x 100 lines have been logged by then.
    for (std::thread& thread : threads)
        thread.join();
    // Threads that earlier tests left running may log too; only the workers' lines are counted.
    const auto records = capture.records();
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const auto& record) { return record.tag == "Worker"; }),
              400);
}

} // namespace
