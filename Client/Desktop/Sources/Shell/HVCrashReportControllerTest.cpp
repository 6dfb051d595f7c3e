// The reports an earlier run left, at the next start: a crash of the reporter's test program
// writes a real one into the folder beside a file cut short and one that is not ours; the
// question shows the report's text without the user's names, Send posts it to the tests' HTTPS
// crash-report receiver, Don't Send (Return and Escape) sends nothing, the check box makes the
// answer the setting, and the setting then decides without a question. A report's file stays while
// the question is open and is gone once answered.

#include "Client/Desktop/Sources/Shell/HVCrashReportController.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportFile.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YAppSettingsLocalApple.h"
#include "ZoduDideruz/AppServices/YmImmediateCrashHandler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

namespace {

using halvane::test::TestDaemon;

// The tests' receiver over HTTPS, its certificate for "localhost" trusted by this process.
class CrashReceiver {
public:
    CrashReceiver() : daemon_("crash-receiver")
    {
        const int port = halvane::test::freeLoopbackPort();
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
                                 " -addext subjectAltName=DNS:localhost -keyout '" + daemon_.path("key.pem") +
                                 "' -out '" + daemon_.path("cert.pem") + "' 2>/dev/null";
        EXPECT_EQ(system(make.c_str()), 0);
        const std::string script =
            (halvane::test::sourceFolder(__FILE__) / "../../../../Tests/CrashReportReceiver/crash_report_receiver.py")
                .string();
        EXPECT_EQ(daemon_.start({"python3", script, "--port", std::to_string(port), "--out", daemon_.dir(), "--answer",
                                 "ok", "--tls", daemon_.path("cert.pem"), daemon_.path("key.pem")},
                                port),
                  "");
        url_ = "https://localhost:" + std::to_string(port) + "/crash/submit";
        const char* old = getenv("SSL_CERT_FILE");
        hadCertFile_ = old != nullptr;
        if (old) oldCertFile_ = old;
        setenv("SSL_CERT_FILE", daemon_.path("cert.pem").c_str(), 1);
    }
    ~CrashReceiver()
    {
        if (hadCertFile_) setenv("SSL_CERT_FILE", oldCertFile_.c_str(), 1);
        else unsetenv("SSL_CERT_FILE");
    }
    const std::string& url() const { return url_; }
    // Waits for the Nth request's report field.
    bool waitForReport(int request) const
    {
        return daemon_.waitForText("request-" + std::to_string(request) + ".fields", "report\n");
    }
    std::string report(int request) const { return daemon_.readFile("request-" + std::to_string(request) + ".field-report"); }
    bool received(int request) const
    {
        return std::filesystem::exists(daemon_.path("request-" + std::to_string(request) + ".done"));
    }

private:
    TestDaemon daemon_;
    std::string url_;
    std::string oldCertFile_;
    bool hadCertFile_ = false;
};

class CrashReportControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake_ = HVFakeBackend::install();
        folder_ = halvane::test::testHome() + "/reports-" + testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder_);
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
        // A store of the test's own: what one test sets or remembers stays out of the others'.
        YSmartPtr<YUserDefaultsFile> file = YMake<YUserDefaultsFile>(YStr((folder_ + "/settings.plist").c_str()).get());
        settings_ = YMake<YAppSettingsLocalApple>(file.get());
        setSending(YmImmediateCrashHandler::kSendingAsk);
    }
    void setSending(int32_t value)
    {
        YAppSettings::setIntForKey(settings_, value, YStr(YmImmediateCrashHandler::kSendingSettingKey).get());
    }
    int32_t sending() const
    {
        return YAppSettings::intForKey(settings_, YStr(YmImmediateCrashHandler::kSendingSettingKey).get());
    }
    // The reporter's test program crashes with a report of its own; the home folder and the
    // account's name stand in its log lines as a real run would write them.
    void crashTheChild(const std::string& name)
    {
        const std::string child = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "YmCrashTestChild").string();
        std::vector<std::string> arguments = {child, "null", folder_ + "/" + name + ".crash",
                                              "00112233445566778899aabbccddeeff", folder_ + "/maps.txt"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0) << child;
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        ASSERT_TRUE(std::filesystem::exists(folder_ + "/" + name + ".crash"));
    }
    void writeFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
    }
    // The damaged and foreign files beside the real report.
    void writeBadFiles()
    {
        writeFile("0-cut.crash", std::string(kYmCrashReportFileHeader) + "Process: cut short, SECRET-CUT\n");
        writeFile("0-foreign.crash", "Process: someone else's, SECRET-FOREIGN\n" + std::string(kYmCrashReportFileTrailer));
    }
    std::vector<std::string> files() const { return ymCrashReportFiles(folder_); }
    YSmartPtr<YString> folder() const { return YStr(folder_.c_str()); }

    YSmartPtr<HVFakeBackend> fake_;
    YSmartPtr<YAppSettings> settings_;
    std::string folder_;
};

} // namespace

TEST_F(CrashReportControllerTest, SendPostsTheShownReportOnceAndOnlyTheWholeReportOfOurs)
{
    CrashReceiver receiver;
    settings_->setObjectForKey(YStr(receiver.url().c_str()).get(), YStr(HVCrashReportController::kReportURLSettingKey).get());
    ASSERT_NO_FATAL_FAILURE(crashTheChild("1-real"));
    writeBadFiles();
    fake_->queueAlertAnswer(1);
    const size_t alerts = fake_->alerts().size();
    const std::vector<std::string> reports = HVCrashReportController::handlePendingReports(folder(), settings_);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(fake_->alerts().size(), alerts + 1);
    const HVFakeAlertRecord& alert = fake_->alerts().back();
    EXPECT_EQ(alert.message, "Halvane quit unexpectedly");
    // Return gives the first button and Escape the one named: both are Don't Send.
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Don't Send", "Send"}));
    EXPECT_EQ(alert.escapeIndex, 0);
    EXPECT_FALSE(alert.suppression.empty());
    // The text shown is the text sent: the report ID, never a device's; the home folder gone.
    EXPECT_EQ(alert.detailed, reports[0]);
    EXPECT_NE(alert.detailed.find("Report ID: 00112233445566778899aabbccddeeff\n"), std::string::npos);
    EXPECT_EQ(alert.detailed.find("UUID"), std::string::npos);
    const char* home = getenv("HOME");
    ASSERT_TRUE(home);
    EXPECT_EQ(alert.detailed.find(home), std::string::npos);
    EXPECT_TRUE(files().empty());
    ASSERT_TRUE(receiver.waitForReport(1));
    EXPECT_EQ(receiver.report(1), reports[0]);
    EXPECT_EQ(receiver.report(1).find("SECRET-"), std::string::npos);
    EXPECT_FALSE(receiver.received(2));
    // Handled once: the next start finds nothing and asks nothing.
    EXPECT_TRUE(HVCrashReportController::handlePendingReports(folder(), settings_).empty());
    EXPECT_EQ(fake_->alerts().size(), alerts + 1);
    EXPECT_EQ(sending(), YmImmediateCrashHandler::kSendingAsk);
}

TEST_F(CrashReportControllerTest, DontSendSendsNothingAndTheRememberedChoiceDecidesLater)
{
    CrashReceiver receiver;
    settings_->setObjectForKey(YStr(receiver.url().c_str()).get(), YStr(HVCrashReportController::kReportURLSettingKey).get());
    struct Case {
        const char* name;
        int32_t setting;
        int64_t answer;   // -1: no question
        bool check;
        int32_t settingAfter;
        bool sent;
    };
    const Case cases[] = {
        {"don't send", YmImmediateCrashHandler::kSendingAsk, 0, false, YmImmediateCrashHandler::kSendingAsk, false},
        {"don't send, remembered", YmImmediateCrashHandler::kSendingAsk, 0, true, YmImmediateCrashHandler::kSendingNever, false},
        {"never", YmImmediateCrashHandler::kSendingNever, -1, false, YmImmediateCrashHandler::kSendingNever, false},
        {"send, remembered", YmImmediateCrashHandler::kSendingAsk, 1, true, YmImmediateCrashHandler::kSendingAlways, true},
        {"always", YmImmediateCrashHandler::kSendingAlways, -1, false, YmImmediateCrashHandler::kSendingAlways, true},
    };
    YSmartPtr<YAppSettings> shared = YAppSettings::sharedSettings();
    const int32_t sharedSending = YAppSettings::intForKey(shared, YStr(YmImmediateCrashHandler::kSendingSettingKey).get());
    int requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSending(c.setting);
        ASSERT_NO_FATAL_FAILURE(crashTheChild(std::string("1-") + std::to_string(requests) + c.name));
        const size_t alerts = fake_->alerts().size();
        if (c.answer >= 0) fake_->queueAlertAnswer(c.answer);
        // While the question is open the report is still on disk: a start that ends keeps it.
        size_t filesWhileAsked = 0;
        fake_->setWhileAlertIsUp([&](const HVFakeAlertRecord&) { filesWhileAsked = files().size(); });
        if (c.check) fake_->checkNextSuppressionButton();
        EXPECT_EQ(HVCrashReportController::handlePendingReports(folder(), settings_).size(), 1u);
        fake_->setWhileAlertIsUp(nullptr);
        EXPECT_EQ(fake_->alerts().size(), alerts + (c.answer >= 0 ? 1 : 0));
        EXPECT_EQ(filesWhileAsked, c.answer >= 0 ? 1u : 0u);
        EXPECT_EQ(sending(), c.settingAfter);
        EXPECT_TRUE(files().empty());
        if (c.sent) {
            ++requests;
            EXPECT_TRUE(receiver.waitForReport(requests));
        }
    }
    // Nothing was sent for the answers that said no: the two sent reports are the only requests.
    EXPECT_EQ(requests, 2);
    EXPECT_FALSE(receiver.received(3));
    // The answers were remembered in the store handed in, not in the shared one.
    EXPECT_EQ(YAppSettings::intForKey(shared, YStr(YmImmediateCrashHandler::kSendingSettingKey).get()), sharedSending);
}

// A report folder that is a link to a folder elsewhere, or is open to others, is not read: no
// question, and the reports there stay as they are.
TEST_F(CrashReportControllerTest, AFolderPutInTheReportFoldersPlaceIsNotRead)
{
    ASSERT_NO_FATAL_FAILURE(crashTheChild("1-elsewhere"));
    const std::string link = halvane::test::testHome() + "/linked-reports";
    std::filesystem::create_directory_symlink(folder_, link);
    const size_t alerts = fake_->alerts().size();
    EXPECT_TRUE(HVCrashReportController::handlePendingReports(YStr(link.c_str()).get(), settings_).empty());
    std::filesystem::permissions(folder_, std::filesystem::perms::all);
    EXPECT_TRUE(HVCrashReportController::handlePendingReports(folder().get(), settings_).empty());
    EXPECT_EQ(fake_->alerts().size(), alerts);
    EXPECT_EQ(files().size(), 1u);
}

TEST_F(CrashReportControllerTest, ReportsGoOnlyToAnHttpsAddress)
{
    struct Case {
        const char* setting;
        const char* address;
    };
    const Case cases[] = {
        {nullptr, HVCrashReportController::kDefaultReportURL},
        {"https://127.0.0.1:9/crash", "https://127.0.0.1:9/crash"},
        {"http://127.0.0.1:9/crash", HVCrashReportController::kDefaultReportURL},
        {"ftp://127.0.0.1/crash", HVCrashReportController::kDefaultReportURL},
        {"https://user@127.0.0.1/crash", HVCrashReportController::kDefaultReportURL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "none");
        if (c.setting)
            settings_->setObjectForKey(YStr(c.setting).get(), YStr(HVCrashReportController::kReportURLSettingKey).get());
        else
            settings_->removeObjectForKey(YStr(HVCrashReportController::kReportURLSettingKey).get());
        EXPECT_EQ(HVCrashReportController::reportAddress(settings_), c.address);
    }
}
