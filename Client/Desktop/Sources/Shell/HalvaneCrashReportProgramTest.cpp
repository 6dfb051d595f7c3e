// The program's crash report end to end under Xvfb with openbox: a fatal signal ends the program
// within two seconds, its report written to a private file without the user's, the machine's and
// the reached computers' names, and nothing sent; a start killed while it asks keeps the report;
// the next one asks, Return answers Don't Send and the report goes, nothing reaching the tests'
// HTTPS crash-report receiver (Send itself is the controller test's); the start after that finds
// nothing to ask about.

#include "Client/Desktop/Sources/Shell/ProgramRunTestSupport.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/RecordingXdgOpen.h"
#include "Tests/Support/ScreenshotFolder.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "Tests/Support/X11WindowManager.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <regex>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace halvane::test;

namespace {

using halvane::test::shell::ProgramRun;

class HalvaneCrashReportProgram : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "python3", "openssl", "import"})
            HALVANE_REQUIRE_TOOL(tool);
        program_ = halvaneProgramPath();
        ASSERT_EQ(access(program_.c_str(), X_OK), 0) << program_;
        VNCTestDisplay::Options options;
        options.server = VNCTestDisplay::Server::None;
        options.width = 1024;
        options.height = 768;
        ASSERT_TRUE(display_.start(options)) << display_.error();
        ASSERT_TRUE(startX11WindowManager(&display_, {"openbox", "--sm-disable"}, nullptr));
        runtime_ = testHome() + "/runtime";
        mkdir(runtime_.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        setenv("DISPLAY", display_.display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    void TearDown() override
    {
        for (const char* name : {"XDG_RUNTIME_DIR", "DISPLAY", "QT_QPA_PLATFORM", "SSL_CERT_FILE"}) unsetenv(name);
    }
    // The settings the program reads: the update feed on a closed loopback port, and the crash
    // reports' address.
    void writeSettings(const std::string& reportURL)
    {
        const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Halvane";
        mkdir(folder.c_str(), 0700);
        const std::string command =
            "python3 -c 'import plistlib, sys; plistlib.dump({\"downloadServer\": sys.argv[2], \"HVCrashReportURL\": "
            "sys.argv[3]}, open(sys.argv[1], \"wb\"), fmt=plistlib.FMT_BINARY)' '" + folder + "/settings.plist' "
            "'https://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "' '" + reportURL + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::vector<std::string> reports() const
    {
        std::vector<std::string> found;
        const std::string folder = std::string(std::getenv("XDG_STATE_HOME")) + "/Halvane/Crash Reports";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().extension() == ".crash") found.push_back(entry.path().string());
        return found;
    }
    bool findWindow(const std::string& name, std::string* window)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (display_.run("xdotool search --sync --limit 1 --name '" + name + "' 2>/dev/null", 20, window) != 0)
            if (std::chrono::steady_clock::now() > until) return false;
        *window = window->substr(0, window->find('\n'));
        return true;
    }
    std::string output(const char* name) const { return testHome() + "/" + name + ".log"; }

    VNCTestDisplay display_;
    std::string program_;
    std::string runtime_;
};

} // namespace

TEST_F(HalvaneCrashReportProgram, ACrashIsWrittenToDiskAndSentOnlyAfterTheNextStartAsked)
{
    TestDaemon receiver("crash-receiver");
    const int port = freeLoopbackPort();
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
                             " -addext subjectAltName=DNS:localhost -keyout '" + receiver.path("key.pem") +
                             "' -out '" + receiver.path("cert.pem") + "' 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::string script = sourcePath("Tests/CrashReportReceiver/crash_report_receiver.py").string();
    ASSERT_EQ(receiver.start({"python3", script, "--port", std::to_string(port), "--out", receiver.dir(), "--answer", "ok",
                              "--tls", receiver.path("cert.pem"), receiver.path("key.pem")},
                             port),
              "");
    setenv("SSL_CERT_FILE", receiver.path("cert.pem").c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(writeSettings("https://localhost:" + std::to_string(port) + "/crash/submit"));

    {
        // A link with a login: its user and host are in the kept log lines when the crash comes.
        ProgramRun run({program_, "--yloglevel=debug", "vnc://someuser@127.0.0.9:37299"}, output("crashing"));
        ASSERT_TRUE(run.started());
        // Logged once start-up is done, the crash handler set up before it.
        ASSERT_TRUE(run.waitForText("processing delayed command line arguments.")) << run.output();
        // A record logged after it: the logger has then kept that line too (one record at a time,
        // the console's copy written before the kept one).
        ASSERT_TRUE(run.waitUntil([](const std::string& text) {
            const size_t line = text.find("processing URL: [");
            for (size_t at = line == std::string::npos ? line : text.find('\n', line); at != std::string::npos;
                 at = text.find('\n', at + 1)) {
                const size_t end = text.find('\n', at + 1);
                if (end == std::string::npos) return false;
                const std::string next = text.substr(at + 1, end - at - 1);
                if (next.rfind("[", 0) == 0 && next.find("processing URL: [") == std::string::npos) return true;
            }
            return false;
        })) << run.output();
        // The dead windows go with the process, within two seconds of the fault.
        const auto faulted = std::chrono::steady_clock::now();
        run.signal(SIGSEGV);
        EXPECT_EQ(run.wait(120.0), 1) << run.output();
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - faulted).count(), 2.0);
        EXPECT_NE(run.output().find("[CrashHandler] signal 11, report written."), std::string::npos) << run.output();
    }
    ASSERT_EQ(reports().size(), 1u);
    struct stat status {};
    ASSERT_EQ(stat(reports()[0].c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string written = readWholeFile(reports()[0]);
    EXPECT_TRUE(std::regex_search(written, std::regex("\nReport ID: [0-9a-f]{32}\n"))) << written.substr(0, 600);
    EXPECT_NE(written.find("\nIdentifier:      org.halvane.Halvane\n"), std::string::npos) << written.substr(0, 600);
    // The crashed thread's first frame names its image and the offset in it, which addr2line
    // places in a function of that file.
    std::smatch frame;
    ASSERT_TRUE(std::regex_search(written, frame, std::regex(R"(Crashed:\n0 +0x[0-9a-f]+ (\S+) \+ (0x[0-9a-f]+))")))
        << written.substr(0, 1200);
    std::smatch image;
    ASSERT_TRUE(std::regex_search(written, image, std::regex("\n0x[0-9a-f]+ - 0x[0-9a-f]+ (/\\S*/" + frame[1].str() + ")\n")))
        << written;
    std::string function;
    ASSERT_EQ(display_.run("addr2line -f -e '" + image[1].str() + "' " + frame[2].str(), 20, &function), 0);
    EXPECT_NE(function.substr(0, function.find('\n')), "??") << function;
    EXPECT_EQ(written.find("UUID"), std::string::npos);
    // The file on disk already holds no login, address, home folder, user or machine name.
    const YmCrashReportPrivacy privacy = ymCurrentCrashReportPrivacy();
    for (const std::string& secret : {std::string("someuser"), std::string("127.0.0.9"), privacy.home})
        EXPECT_EQ(written.find(secret), std::string::npos) << secret << "\n" << written;
    for (const std::string& word : {privacy.userName, privacy.hostName})
        EXPECT_FALSE(std::regex_search(written, std::regex("\\b" + word + "\\b"))) << word << "\n" << written;
    EXPECT_NE(written.find("processing URL: [vnc://<host>"), std::string::npos) << written;
    EXPECT_FALSE(std::filesystem::exists(receiver.path("request-1.done")));

    {
        // A start that ends with the question open keeps the report for the next one.
        ProgramRun run({program_, "--yloglevel=info"}, output("unanswered"));
        ASSERT_TRUE(run.started());
        std::string window;
        ASSERT_TRUE(findWindow("Halvane quit unexpectedly", &window)) << run.output();
        run.signal(SIGKILL);
        run.wait(120.0);
        EXPECT_EQ(reports().size(), 1u);
    }
    {
        ProgramRun run({program_, "--yloglevel=info"}, output("next"));
        ASSERT_TRUE(run.started());
        std::string window;
        ASSERT_TRUE(findWindow("Halvane quit unexpectedly", &window)) << run.output();
        EXPECT_FALSE(std::filesystem::exists(receiver.path("request-1.done")));
        display_.run("import -window " + window + " '" + screenshotFolder() + "/program-crash-report-question.png'", 20);
        // Return is Don't Send: the report goes, unsent.
        ASSERT_EQ(display_.run("xdotool windowactivate --sync " + window + " key Return", 20), 0);
        ASSERT_TRUE(run.waitForText("crash reports removed unsent.")) << run.output();
        EXPECT_TRUE(reports().empty());
        run.signal(SIGTERM);
        EXPECT_EQ(run.wait(120.0), 0) << run.output();
        EXPECT_EQ(run.output().find("crash report sent."), std::string::npos) << run.output();
    }
    {
        ProgramRun run({program_, "--yloglevel=info"}, output("after"));
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.waitForText("applicationDidFinishLaunching.")) << run.output();
        run.signal(SIGTERM);
        EXPECT_EQ(run.wait(120.0), 0) << run.output();
        EXPECT_EQ(run.output().find("crash reports from an earlier run"), std::string::npos) << run.output();
    }
    EXPECT_FALSE(std::filesystem::exists(receiver.path("request-2.done")));
}
