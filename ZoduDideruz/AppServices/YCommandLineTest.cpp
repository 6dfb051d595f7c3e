#include "ZoduDideruz/AppServices/YCommandLine.h"
#include "ZoduDideruz/AppServices/YApp.h"

#include "RizuDuvadudova/YLogger.h"
#include "RizuDuvadudova/YLoggerOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using halvane::test::ConsoleCapture;
using halvane::test::testHome;

namespace {

YSmartPtr<YString> str(const std::string& text)
{
    return YString::stringWithUTF8String(text.c_str());
}

// The console lines without their time prefix.
std::vector<std::string> messages(const ConsoleCapture& console)
{
    std::vector<std::string> result;
    for (const std::string& line : console.lines())
        result.push_back(line.size() > 13 ? line.substr(13) : line);
    return result;
}

YSmartPtr<YLogger> quietLogger()
{
    YSmartPtr<YLogger> logger = YMake<YLogger>();
    logger->setConsoleOutput(nullptr);
    logger->setSystemLogLevel(0);
    return logger;
}

TEST(YCommandLine, LevelWordsAreExact)
{
    const struct {
        const char* word;
        YResult result;
        int32_t level;
    } cases[] = {{"none", 0, 0},    {"warn", 0, 1},   {"info", 0, 2}, {"debug", 0, 3},
                 {"Debug", -1, 42}, {"INFO", -1, 42}, {"", -1, 42},   {"verbose", -1, 42}};
    for (const auto& c : cases) {
        int32_t level = 42;
        EXPECT_EQ(YCommandLine::logLevelFromString(str(c.word), &level), c.result) << c.word;
        EXPECT_EQ(level, c.level) << c.word;
    }
    int32_t level = 42;
    EXPECT_EQ(YCommandLine::logLevelFromString(nullptr, &level), -1);
    EXPECT_EQ(level, 42);
}

TEST(YCommandLine, ArgumentsKeepTheWordsAfterTheProgramPath)
{
    YSmartPtr<YCommandLine> holder = YMake<YCommandLine>();
    EXPECT_FALSE(holder->programPath());
    const char* words[] = {"/usr/bin/halvane", "--ylog:stderr=info", "host", "bad\xff"};
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(holder->setArguments(4, words), 0);
        EXPECT_TRUE(holder->programPath()->isEqualToString(str("/usr/bin/halvane")));
        ASSERT_EQ(holder->arguments()->count(), 2u) << "round " << round;
        EXPECT_TRUE(YCastPtr<YString>(holder->arguments()->objectAtIndex(1))->isEqualToString(str("host")));
    }
    YMutableArray* array = holder->arguments();
    EXPECT_EQ(holder->setArguments(1, words), 0);
    EXPECT_EQ(holder->arguments().get(), array);
    EXPECT_EQ(holder->arguments()->count(), 0u);
    holder->setArguments(3, words);
    EXPECT_EQ(holder->setArguments(0, words), 0);
    EXPECT_EQ(holder->arguments()->count(), 0u);
}

TEST(YCommandLine, LogLevelOptionInstallsTheStandardErrorOutput)
{
    const struct {
        const char* argument;
        bool installed;
        int32_t level;
        bool fields;
        bool usage;
    } cases[] = {
        {"--yloglevel=verbose", true, 3, true, true}, {"--yloglevel", false, 0, false, true},
        {"--yloglevel=", false, 0, false, true},      {"--yloglevel=info", true, 2, false, false},
        {"--yloglevel=debug", true, 3, true, false},  {"--yloglevel=none", true, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        YSmartPtr<YLogger> logger = quietLogger();
        ConsoleCapture console;
        EXPECT_TRUE(YCommandLine::applyLogOption(str(c.argument), logger));
        YLoggerOutputStdErr* output = logger->stdErrOutput();
        ASSERT_EQ(output != nullptr, c.installed);
        if (output) {
            EXPECT_EQ(output->level, c.level);
            EXPECT_EQ(output->showThreadId, c.fields);
            EXPECT_EQ(output->showTag, c.fields);
            EXPECT_TRUE(output->showTime);
        }
        std::vector<std::string> printed = messages(console);
        if (c.usage)
            EXPECT_EQ(printed, std::vector<std::string>{"Usage: --yloglevel=[debug|info|warn|none]"});
        else
            EXPECT_TRUE(printed.empty());
    }
}

TEST(YCommandLine, LogFileOptionAddsAFileOutput)
{
    const std::string usage = "Usage: --ylogfile=[debug|info|warn|none],filename";
    const std::string missing = testHome() + "/missing/a.log";
    const struct {
        std::string argument;
        int32_t level;
        std::vector<std::string> printed;
    } cases[] = {
        {"--ylogfile=info," + testHome() + "/a.log", 2, {}},
        {"--ylogfile=debug," + testHome() + "/b.log", 3, {}},
        {"--ylogfile=info," + testHome() + "/a,b.log", -1, {usage}},
        {"--ylogfile=" + testHome() + "/a.log", -1, {usage}},
        {"--ylogfile=loud," + testHome() + "/a.log", -1, {usage}},
        {"--ylogfile", -1, {usage}},
        {"--ylogfile=debug," + missing, -1, {"Failed to open " + missing, usage}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        YSmartPtr<YLogger> logger = quietLogger();
        ConsoleCapture console;
        EXPECT_TRUE(YCommandLine::applyLogOption(str(c.argument), logger));
        EXPECT_EQ(messages(console), c.printed);
        std::vector<YSmartPtr<YLoggerOutput>> outputs = logger->outputs();
        if (c.level < 0) {
            EXPECT_TRUE(outputs.empty());
            continue;
        }
        ASSERT_EQ(outputs.size(), 1u);
        auto* file = YCastPtr<YLoggerOutputStream>(outputs[0]);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->level, c.level);
        EXPECT_EQ(file->showTag, c.level == 3);
        EXPECT_EQ(file->showThreadId, c.level == 3);
    }
    EXPECT_NE(::access((testHome() + "/missing").c_str(), F_OK), 0);
    struct stat status {};
    ASSERT_EQ(::stat((testHome() + "/a.log").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(YCommandLine, StandardOutputAndMuteOptions)
{
    const struct {
        const char* argument;
        const char* printed;
    } cases[] = {
        {"--ylog:stderr=", "loglevel expected"},
        {"--ylog:stdout", "loglevel expected"},
        {"--ylog:stderr=Debug", "bad argument to --ylog:stderr"},
        {"--ylog:stdout=loud", "bad argument to --ylog:stdout"},
        {"--ylog:mutemodule=", "bad argument to --ylog:mutemodule"},
        {"--ylog:mutemodule", "bad argument to --ylog:mutemodule"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        YSmartPtr<YLogger> logger = quietLogger();
        ConsoleCapture console;
        EXPECT_TRUE(YCommandLine::applyLogOption(str(c.argument), logger));
        EXPECT_EQ(messages(console), std::vector<std::string>{c.printed});
        EXPECT_TRUE(logger->outputs().empty());
    }

    YSmartPtr<YLogger> logger = quietLogger();
    ConsoleCapture console;
    EXPECT_TRUE(YCommandLine::applyLogOption(str("--ylog:stdout=debug=x"), logger));
    ASSERT_TRUE(logger->stdOutOutput());
    EXPECT_EQ(logger->stdOutOutput()->level, 3);
    EXPECT_TRUE(logger->stdOutOutput()->showTime);
    EXPECT_FALSE(logger->stdOutOutput()->showTag);
    EXPECT_FALSE(logger->stdOutOutput()->showThreadId);
    EXPECT_TRUE(YCommandLine::applyLogOption(str("--ylog:stderr=warn"), logger));
    EXPECT_TRUE(YCommandLine::applyLogOption(str("--ylog:stderr=info"), logger));
    ASSERT_TRUE(logger->stdErrOutput());
    EXPECT_EQ(logger->stdErrOutput()->level, 2);
    EXPECT_EQ(logger->outputs().size(), 2u);

    EXPECT_TRUE(YCommandLine::applyLogOption(str("--ylog:mutemodule=Noisy"), logger));
    logger->setStdOutOutput(nullptr);
    logger->setStdErrOutput(nullptr);
    // The memory output keeps what the logger writes somewhere: here into memory of the test's.
    YSmartPtr<YMutableData> written = YMutableData::data();
    logger->addOutput(YLoggerOutputStream::outputWithStream(2, YOutputStream::outputStreamWithData(written)));
    logger->setMemoryLineCount(10);
    logger->log(2, "Noisy", nullptr, "hidden");
    logger->log(2, "Quiet", nullptr, "shown");
    ASSERT_EQ(logger->memoryLines()->count(), 1u);
    EXPECT_TRUE(messages(console).empty());
    EXPECT_FALSE(YCommandLine::applyLogOption(str("--other=1"), logger));
    EXPECT_FALSE(YCommandLine::applyLogOption(str("host"), logger));
    EXPECT_EQ(logger->outputs().size(), 2u);
}

TEST(YCommandLine, OptionsApplyInOrderUntilTheStopArgument)
{
    const std::string first = testHome() + "/first.log";
    const std::string second = testHome() + "/second.log";
    const std::string third = testHome() + "/third.log";
    const std::string words[] = {"halvane",
                                 "host",
                                 "--ylogfile=info," + first,
                                 "--ylogfile=warn," + second,
                                 "--end",
                                 "--ylogfile=info," + third};
    std::vector<const char*> vector;
    for (const std::string& word : words)
        vector.push_back(word.c_str());
    YSmartPtr<YCommandLine> holder = YMake<YCommandLine>();
    holder->setArguments(int32_t(vector.size()), vector.data());

    YSmartPtr<YLogger> logger = quietLogger();
    EXPECT_TRUE(holder->applyLogOptions(logger, str("--end")));
    EXPECT_EQ(logger->outputs().size(), 2u);
    EXPECT_EQ(::access(first.c_str(), F_OK), 0);
    EXPECT_EQ(::access(second.c_str(), F_OK), 0);
    EXPECT_NE(::access(third.c_str(), F_OK), 0);

    YSmartPtr<YLogger> stoppedAtOnce = quietLogger();
    EXPECT_FALSE(holder->applyLogOptions(stoppedAtOnce, str("host")));
    EXPECT_TRUE(stoppedAtOnce->outputs().empty());
    YSmartPtr<YLogger> all = quietLogger();
    EXPECT_TRUE(holder->applyLogOptions(all, nullptr));
    EXPECT_EQ(all->outputs().size(), 3u);
}

TEST(YCommandLine, SharedHolderComesFromTheFactoryAndThereIsNoApplication)
{
    YSmartPtr<YCommandLine> holder = YCommandLine::sharedInstance();
    ASSERT_TRUE(holder);
    EXPECT_EQ(YCommandLine::sharedInstance().get(), holder.get());
    EXPECT_FALSE(YApp::sharedApp());
}

} // namespace
