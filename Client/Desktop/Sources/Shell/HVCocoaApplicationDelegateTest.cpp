// The application delegate on the recording back end: the services prepared before the loop,
// launching with and without a master password, URLs (the sign-in form dropped, secrets kept out
// of the log), opened files, a later start's words, the crash report's log lines, and the
// termination walk over viewer windows.

#include "Client/Desktop/Sources/Shell/HVCocoaApplicationDelegate.h"

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Shell/StandIns/HVStandInMainWindow.h"
#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordRequesterController.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YLogger.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashText.h"
#include "ZoduDideruz/AppServices/Updater/YUpdater.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

using namespace halvane::test;

namespace {

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// A viewer window as the termination walk finds it: by its class name.
class HVViewerWindow : public HVUIWindow {
public:
    HVViewerWindow() : HVUIWindow(YRect{0, 0, 400, 300}) {}
    // The viewer window class's name, which this stand-in answers without a constant of its own.
    YClassName className() const override { return "HVViewerWindow"; }
};

class Refuser : public HVWindowDelegate {
public:
    explicit Refuser(bool agrees) : agrees(agrees) {}
    bool windowShouldClose(HVUIWindow*) override
    {
        ++asked;
        return agrees;
    }
    bool agrees;
    int asked = 0;
};

int gRequesterShown = 0;
class RecordingRequester : public HVMasterPasswordRequesterController {
public:
    static YObject* create() { return new RecordingRequester; }
    void showCentred() override { ++gRequesterShown; }
};

std::vector<std::string> linesOf(const LogCapture& log, const std::vector<std::string>& tags)
{
    std::vector<std::string> lines;
    for (const LogRecord& record : log.records())
        for (const std::string& tag : tags)
            if (record.tag == tag) lines.push_back(record.message);
    return lines;
}

bool anyLineHas(const LogCapture& log, const std::string& text)
{
    for (const LogRecord& record : log.records())
        if (record.message.find(text) != std::string::npos) return true;
    return false;
}

// Standard error into a file while it lives.
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        path_ = std::string(std::getenv("TMPDIR")) + "/stderr.txt";
        saved_ = dup(2);
        const int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(file, 2);
        close(file);
    }
    ~StandardErrorCapture() { restore(); }
    std::string text()
    {
        restore();
        std::ifstream in(path_);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

private:
    void restore()
    {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

class ApplicationDelegateTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        YClassFactory::sharedFactory()->registerClass(HVMasterPasswordRequesterController::kClassName,
                                                      &RecordingRequester::create);
    }
    void SetUp() override
    {
        fake_ = HVFakeBackend::install();
        gRequesterShown = 0;
        YAppSettings::sharedSettings()->removeObjectForKey(str("masterPassword"));
        // A dispatcher of the test's own: until the launch of a test finishes its start-up, what
        // arrives waits in its queue, and nothing of it reaches the shared one.
        dispatcher_ = YMake<HVDispatcher>();
        delegate_.setDispatcher(dispatcher_);
        delegate_.setFactoryRelease([this] { ++factoryReleases_; });
        HVApplication::shared()->setDelegate(&delegate_);
    }
    void TearDown() override
    {
        HVApplication::shared()->setDelegate(nullptr);
        // The shared main window must not outlive this test's recording back end.
        HVStandInMainWindow::shared()->terminate();
        for (HVUIWindow* window : std::vector<HVUIWindow*>(HVApplication::shared()->windows()))
            window->close();
    }

    std::vector<std::string> queued() const
    {
        std::vector<std::string> words;
        for (uint64_t i = 0; i < dispatcher_->delayedArguments()->count(); ++i) {
            YSmartPtr<YArray> list = dispatcher_->delayedArguments()->objectAtIndexAs<YArray>(i);
            for (uint64_t j = 0; j < list->count(); ++j)
                words.push_back(list->objectAtIndexAs<YString>(j)->UTF8String());
        }
        return words;
    }

    YSmartPtr<HVFakeBackend> fake_;
    YSmartPtr<HVDispatcher> dispatcher_;
    HVCocoaApplicationDelegate delegate_;
    int factoryReleases_ = 0;
};

} // namespace

TEST_F(ApplicationDelegateTest, PreparingTheServicesLogsTheVersionKeepsLinesAndFillsTheDefaults)
{
    YAppSettings::sharedSettings()->removeObjectForKey(str("isAutoMergingViewerWindows"));
    LogCapture log;
    const char* argv[] = {"halvane"};
    HVCocoaApplicationDelegate::prepareServices(1, argv);
    const std::vector<std::string> lines = linesOf(log, {"Main", "Dispatcher"});
    const std::string version = HVPlatformHelper::instance()->versionString()->UTF8String();
    EXPECT_NE(version.find(" ("), std::string::npos);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "starting: " + version + ".");
    EXPECT_TRUE(log.contains("Main", kYLogLevelInfo, "starting: "));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "initializing."), lines.end());
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelInfo, "initializing."));
    EXPECT_TRUE(YAppSettings::boolForKey(YAppSettings::sharedSettings(), str("isAutoMergingViewerWindows")));
    ASSERT_TRUE(YLogger::sharedLogger()->memoryOutput());
    EXPECT_EQ(YLogger::sharedLogger()->memoryOutput()->maximumLineCount(), 100);
}

TEST_F(ApplicationDelegateTest, TheCrashReportEndsWithTheKeptLines)
{
    YSmartPtr<YLogger> logger = YLogger::sharedLogger();
    logger->setMemoryLineCount(100);
    YLog("Crashy", nullptr, kYLogLevelWarn, "the last words");
    char storage[64 * 1024];
    YmCrashText report(storage, sizeof storage);
    report.append("Report");
    HVCocoaApplicationDelegate::appendKeptLogLines(report);
    const std::string text(report.data(), report.length());
    ASSERT_EQ(text.rfind("Report\nLog:\n", 0), 0u) << text;
    EXPECT_NE(text.find("the last words\n"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');

    // Without kept lines nothing is added.
    logger->setMemoryLineCount(0);
    YmCrashText bare(storage, sizeof storage);
    bare.append("Report");
    HVCocoaApplicationDelegate::appendKeptLogLines(bare);
    EXPECT_EQ(std::string(bare.data(), bare.length()), "Report");
    logger->setMemoryLineCount(100);
}

// An output that, once a record reaches it, never returns: the logger's mutex stays held.
class HVStuckLogOutput : public YLoggerOutput {
public:
    HVStuckLogOutput() : YLoggerOutput(kYLogLevelDebug) {}
    void write(const YLogRecord&) override
    {
        entered = true;
        for (;;) pause();
    }
    std::atomic<bool> entered{false};
};

void hvCrashWithTheLoggerHeld()
{
    // A handler that waited for the mutex would hang: the alarm ends the child then.
    alarm(20);
    YSmartPtr<YLogger> logger = YLogger::sharedLogger();
    logger->setMemoryLineCount(100);
    YLog("Crashy", nullptr, kYLogLevelWarn, "the last words before the crash");
    YSmartPtr<HVStuckLogOutput> stuck = YMake<HVStuckLogOutput>();
    logger->addOutput(stuck.get());
    std::thread([] { YLog("Crashy", nullptr, kYLogLevelWarn, "a line that never ends"); }).detach();
    while (!stuck->entered) sched_yield();

    struct sigaction action = {};
    action.sa_handler = [](int) {
        static char storage[96 * 1024];
        YmCrashText report(storage, sizeof storage);
        report.append("Report");
        HVCocoaApplicationDelegate::appendKeptLogLines(report);
        const ssize_t written = ::write(STDERR_FILENO, report.data(), report.length());
        _exit(written > 0 ? 0 : 1);
    };
    sigaction(SIGABRT, &action, nullptr);
    raise(SIGABRT);
}

TEST_F(ApplicationDelegateTest, TheKeptLinesReachACrashReportWhileAnotherThreadHoldsTheLogger)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(hvCrashWithTheLoggerHeld(), testing::ExitedWithCode(0),
                "Report\nLog:\n.*the last words before the crash\n");
}

TEST_F(ApplicationDelegateTest, WithoutAMasterPasswordLaunchingRunsTheStartupDecision)
{
    YSmartPtr<YUpdater> updater = YUpdater::sharedUpdater();
    ASSERT_TRUE(updater);
    HVAppearance::setDark(true);
    LogCapture log;
    delegate_.applicationWillFinishLaunching();
    delegate_.applicationDidFinishLaunching();
    EXPECT_EQ(linesOf(log, {"AppDelegate"}), (std::vector<std::string>{"applicationWillFinishLaunching.",
                                                                       "applicationDidFinishLaunching."}));
    EXPECT_TRUE(dispatcher_->delayedArgumentsProcessed());
    EXPECT_EQ(gRequesterShown, 0);
    EXPECT_TRUE(updater->darkAppearance());
    // The appearance follows the desktop while the program runs.
    HVAppearance::setDark(false);
    ASSERT_TRUE(pumpUntil([&] { return !updater->darkAppearance(); }));
    HVAppearance::setDark(true);
    ASSERT_TRUE(pumpUntil([&] { return updater->darkAppearance(); }));
    HVAppearance::setDark(false);
    pumpUntil([&] { return !updater->darkAppearance(); });
}

TEST_F(ApplicationDelegateTest, WithAMasterPasswordOnlyItsWindowComesUp)
{
    YAppSettings::sharedSettings()->setObjectForKey(str("set"), str("masterPassword"));
    const bool processedBefore = dispatcher_->delayedArgumentsProcessed();
    delegate_.applicationDidFinishLaunching();
    EXPECT_EQ(gRequesterShown, 1);
    EXPECT_EQ(dispatcher_->delayedArgumentsProcessed(), processedBefore);
    YSmartPtr<HVStandInMainWindow> controller = HVStandInMainWindow::shared();
    EXPECT_TRUE(!controller->window() || !controller->window()->isVisible());
    YAppSettings::sharedSettings()->removeObjectForKey(str("masterPassword"));
}

TEST_F(ApplicationDelegateTest, URLsReachTheDispatcherWithoutTheirSecretsInTheLog)
{
    LogCapture log;
    delegate_.handleURL(str("halvane://ann:hunter2@host.example:5900/?type=vnc&password=pw77&token=tk99"));
    // Marked as coming from outside: the dispatcher asks before it connects.
    EXPECT_EQ(queued(), (std::vector<std::string>{
                            "--from-outside", "halvane://ann:hunter2@host.example:5900/?type=vnc&password=pw77&token=tk99"}));
    EXPECT_TRUE(anyLineHas(log, "url: "));
    EXPECT_TRUE(anyLineHas(log, "host.example"));
    for (const char* secret : {"hunter2", "pw77", "tk99"})
        EXPECT_FALSE(anyLineHas(log, secret)) << secret;
}

TEST_F(ApplicationDelegateTest, SignInURLsAndWhatDoesNotParseAreDropped)
{
    LogCapture log;
    delegate_.handleURL(str("halvane://gsauth/#access_token=tk11&refresh_token=tk22"));
    delegate_.handleURL(str("halvane://gsauth/"));
    delegate_.handleURL(str("halvane://redirect/?url=https%3A%2F%2Fexample.test%2F"));
    delegate_.handleURL(str("halvane://action/?action=close"));
    delegate_.handleURL(nullptr);
    delegate_.handleURL(str("::::"));
    delegate_.handleURL(str(""));
    delegate_.handleURL(str("not a url at all with a secret s3cr3t"));
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(log.contains("AppDelegate", kYLogLevelDebug, "url: NULL."));
    EXPECT_TRUE(log.contains("AppDelegate", kYLogLevelWarn, "dropping a URL meant for a web page: redirect."));
    EXPECT_TRUE(log.contains("AppDelegate", kYLogLevelWarn, "dropping a URL meant for a web page: action."));
    for (const char* secret : {"tk11", "tk22", "s3cr3t"})
        EXPECT_FALSE(anyLineHas(log, secret)) << secret;
}

TEST_F(ApplicationDelegateTest, OfSeveralOpenedFilesOnlyTheFirstOpens)
{
    YSmartPtr<YMutableArray> paths = YMutableArray::array();
    for (const char* path : {"/tmp/one.vncloc", "/tmp/two.rdp", "/tmp/three.hvrec"})
        paths->addObject(str(path));
    delegate_.openFiles(paths);
    EXPECT_EQ(queued(), (std::vector<std::string>{"/tmp/one.vncloc"}));
    delegate_.openFiles(YMutableArray::array());
    delegate_.openFiles(nullptr);
    EXPECT_EQ(queued().size(), 1u);
}

TEST_F(ApplicationDelegateTest, ALaterStartsWordsAreURLsOrFilesAndNoneIsAReopen)
{
    YSmartPtr<YMutableArray> words = YMutableArray::array();
    for (const char* word : {"vnc://127.0.0.1:5901", "/tmp/first.vncloc", "relative.rdp", "/tmp/second.rdp"})
        words->addObject(str(word));
    delegate_.handleForwardedArguments(words);
    EXPECT_EQ(queued(), (std::vector<std::string>{"--from-outside", "vnc://127.0.0.1:5901", "/tmp/first.vncloc"}));

    YSmartPtr<HVStandInMainWindow> controller = HVStandInMainWindow::shared();
    ASSERT_TRUE(controller);
    // With unread chats a reopen opens the first of them instead of the main window.
    controller->unreadChats = true;
    delegate_.handleForwardedArguments(YMutableArray::array());
    EXPECT_EQ(controller->firstUnreadChatShown, 1);
    EXPECT_FALSE(controller->window() && controller->window()->isVisible());
    controller->unreadChats = false;
    delegate_.handleForwardedArguments(YMutableArray::array());
    EXPECT_EQ(controller->firstUnreadChatShown, 1);
    ASSERT_TRUE(controller->window());
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(HVApplication::shared()->keyWindow(), controller->window());
}

TEST_F(ApplicationDelegateTest, ARefusingViewerWindowCancelsTheTerminationAfterTheFirstClosed)
{
    YSmartPtr<HVViewerWindow> first = YMake<HVViewerWindow>();
    YSmartPtr<HVViewerWindow> second = YMake<HVViewerWindow>();
    YSmartPtr<HVUIWindow> plain = YMake<HVUIWindow>(YRect{0, 0, 200, 100});
    Refuser agrees(true), refuses(false);
    first->setDelegate(&agrees);
    second->setDelegate(&refuses);
    first->makeKeyAndOrderFront();
    second->makeKeyAndOrderFront();
    plain->makeKeyAndOrderFront();

    LogCapture log;
    StandardErrorCapture standardError;
    EXPECT_FALSE(HVApplication::shared()->terminate());
    const std::string written = standardError.text();
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(agrees.asked, 1);
    EXPECT_EQ(refuses.asked, 1);
    EXPECT_NE(written.find("appShouldTerminate: can't close window! "), std::string::npos) << written;
    EXPECT_TRUE(log.contains("AppDelegate", kYLogLevelWarn, "appShouldTerminate: can't close window! "));
    EXPECT_FALSE(anyLineHas(log, "terminating."));
    EXPECT_EQ(factoryReleases_, 0);
    EXPECT_EQ(HVApplication::shared()->delegate(), &delegate_);
    EXPECT_FALSE(delegate_.isTerminated());

    // Granted once the second agrees: the services go down in order and the factory goes last.
    refuses.agrees = true;
    log.clear();
    EXPECT_TRUE(HVApplication::shared()->terminate());
    EXPECT_FALSE(second->isVisible());
    EXPECT_FALSE(plain->isVisible());
    const std::vector<std::string> expected = {"applicationShouldTerminate.", "terminating.",
                                               "closing all multiviewers.", "dropping all connections.",
                                               "cleaning ClassFactory."};
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(log, {"AppDelegate", "Dispatcher"}))
        if (std::find(expected.begin(), expected.end(), line) != expected.end()) lines.push_back(line);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(factoryReleases_, 1);
    EXPECT_TRUE(delegate_.isTerminated());
    EXPECT_EQ(HVApplication::shared()->delegate(), nullptr);
}

TEST_F(ApplicationDelegateTest, AViewerWindowWithoutDelegateIsClosedAsStale)
{
    YSmartPtr<HVViewerWindow> stale = YMake<HVViewerWindow>();
    stale->makeKeyAndOrderFront();
    LogCapture log;
    EXPECT_TRUE(HVApplication::shared()->terminate());
    EXPECT_FALSE(stale->isVisible());
    EXPECT_TRUE(anyLineHas(log, "stale window: {"));
}
