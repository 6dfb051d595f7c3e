// The program's crash report end to end under Xvfb with openbox: a fatal signal writes the report
// to a private file and sends nothing; the next start asks once, shows the question, and Send
// posts the report, without the device's identifier or the home folder, to the tests' HTTPS
// crash-report receiver; the start after that finds nothing to ask about.

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/RecordingXdgOpen.h"
#include "Tests/Support/ScreenshotFolder.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "Tests/Support/X11WindowManager.h"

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

// One run of the program with its output in a file; killed when the object goes.
class CrashProgramRun {
public:
    // Standard output and standard error share one descriptor opened for appending, so their lines
    // land in one file in the order written.
    CrashProgramRun(const std::vector<std::string>& arguments, const std::string& output) : output_(output)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // The pointers refer to the strings in the caller's list, which outlives the spawn call;
        // the null entry ends the list as exec requires.
        std::vector<char*> argv;
        for (const std::string& word : arguments) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // A pidfd turns readable when the process ends, which lets wait() poll with a time-out
        // instead of blocking in waitpid.
        if (pid_ > 0) pidfd_ = int(syscall(SYS_pidfd_open, pid_, 0));
    }
    ~CrashProgramRun()
    {
        // A run whose exit was already collected has pid -1 here, so a number the system may have
        // reused is not signalled.
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        wait(10.0);
    }
    bool started() const { return pid_ > 0 && pidfd_ >= 0; }
    void signal(int number) const { kill(pid_, number); }
    // The exit status once it ended within the time-out, else -1.
    int wait(double seconds)
    {
        // Once the exit has been collected, further calls return the stored status; it is -1 if
        // the program never started.
        if (pid_ <= 0) return status_;
        pollfd entry{pidfd_, POLLIN, 0};
        // A time-out leaves the process and the descriptor as they were, so the caller can wait
        // again.
        if (poll(&entry, 1, int(seconds * 1000)) != 1) return -1;
        int raw = 0;
        waitpid(pid_, &raw, 0);
        close(pidfd_);
        pid_ = -1;
        // Death by signal is reported the shell's way, as 128 plus the number: SIGKILL, 9, gives
        // 137.
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status_;
    }
    std::string output() const { return readWholeFile(output_); }
    // Woken by each change of the output file.
    bool waitForText(const std::string& text, double seconds = 60.0) const
    {
        // The watch is in place before the first read of the file. A write that falls between a
        // read and the poll leaves an event queued, so the poll returns at once and the text is
        // not missed.
        const int watch = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(watch, output_.c_str(), IN_MODIFY);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        bool found = false;
        // The whole file is searched each time, so text that arrived in two writes is still found.
        while (!(found = output().find(text) != std::string::npos)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd entry{watch, POLLIN, 0};
            if (poll(&entry, 1, int(left.count())) == 1) {
                // Reading takes the queued events away; left there, they would make each later
                // poll return immediately.
                char events[4096];
                (void)!read(watch, events, sizeof events);
            }
        }
        close(watch);
        return found;
    }

private:
    std::string output_;
    pid_t pid_ = -1;
    int pidfd_ = -1;
    int status_ = -1;
};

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
        // The XDG runtime folder has to be accessible to its owner alone, hence mode 0700.
        mkdir(runtime_.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        setenv("DISPLAY", display_.display().c_str(), 1);
        // Makes Qt use the X11 display started above even if the tests are run from a Wayland
        // session.
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    void TearDown() override
    {
        // The variables are process-wide and would leak into later tests. SSL_CERT_FILE is set by
        // the test body, not by SetUp, but is cleared here so that it goes even when the test
        // stops early.
        for (const char* name : {"XDG_RUNTIME_DIR", "DISPLAY", "QT_QPA_PLATFORM", "SSL_CERT_FILE"}) unsetenv(name);
    }
    // The settings the program reads: the update feed on a closed loopback port, and the crash
    // reports' address.
    void writeSettings(const std::string& reportURL)
    {
        const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Halvane";
        mkdir(folder.c_str(), 0700);
        // Python writes the binary property list; the path, the feed address and the report
        // address reach it as arguments 1 to 3. They stand in single quotes for the shell, so none
        // of them may contain one.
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
        // With the error code overload a folder that does not exist yet gives an empty range
        // instead of an exception, and so an empty list.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().extension() == ".crash") found.push_back(entry.path().string());
        return found;
    }
    // Gives the first window whose title matches, cut to one line so that it can be put into later
    // command lines. The 60 seconds are checked between tries, so the last search may run past
    // them.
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
    // The certificate is self-signed and names only localhost, so the report address below must
    // use that name and not 127.0.0.1. The key has no passphrase, so the receiver can start
    // unattended.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
                             " -addext subjectAltName=DNS:localhost -keyout '" + receiver.path("key.pem") +
                             "' -out '" + receiver.path("cert.pem") + "' 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::string script = sourcePath("Tests/CrashReportReceiver/crash_report_receiver.py").string();
    ASSERT_EQ(receiver.start({"python3", script, "--port", std::to_string(port), "--out", receiver.dir(), "--answer", "ok",
                              "--tls", receiver.path("cert.pem"), receiver.path("key.pem")},
                             port),
              "");
    // Spawned programs inherit this environment, so it is set before the first run; it makes the
    // receiver's own certificate a trusted root for OpenSSL.
    setenv("SSL_CERT_FILE", receiver.path("cert.pem").c_str(), 1);
    // A failed assertion inside the helper only leaves the helper; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(writeSettings("https://localhost:" + std::to_string(port) + "/crash/submit"));

    {
        // Debug level is needed for the line awaited below, and it gives the later check on the
        // sent log debug lines to look for.
        CrashProgramRun run({program_, "--yloglevel=debug"}, output("crashing"));
        ASSERT_TRUE(run.started());
        // Logged once start-up is done, the crash handler set up before it.
        ASSERT_TRUE(run.waitForText("processing delayed command line arguments.")) << run.output();
        run.signal(SIGSEGV);
        // Status 1 shows that the handler ended the process itself; dying of SIGSEGV, signal 11,
        // would give 139.
        EXPECT_EQ(run.wait(120.0), 1) << run.output();
        EXPECT_NE(run.output().find("[CrashHandler] signal 11, report written."), std::string::npos) << run.output();
    }
    ASSERT_EQ(reports().size(), 1u);
    struct stat status {};
    ASSERT_EQ(stat(reports()[0].c_str(), &status), 0);
    // The mask drops the file type bits from the mode and keeps the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string written = readWholeFile(reports()[0]);
    EXPECT_TRUE(std::regex_search(written, std::regex("\nReport ID: [0-9a-f]{32}\n"))) << written.substr(0, 600);
    EXPECT_EQ(written.find("UUID"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(receiver.path("request-1.done")));

    {
        CrashProgramRun run({program_, "--yloglevel=info"}, output("next"));
        ASSERT_TRUE(run.started());
        std::string window;
        ASSERT_TRUE(findWindow("Halvane quit unexpectedly", &window)) << run.output();
        // The question is on screen but unanswered, so no request may have reached the receiver
        // yet.
        EXPECT_FALSE(std::filesystem::exists(receiver.path("request-1.done")));
        display_.run("import -window " + window + " '" + screenshotFolder() + "/program-crash-report-question.png'", 20);
        // The window is activated first because the key goes to whatever has the focus; Return
        // then has to trigger Send.
        ASSERT_EQ(display_.run("xdotool windowactivate --sync " + window + " key Return", 20), 0);
        ASSERT_TRUE(receiver.waitForText("request-1.fields", "report\n", 60)) << run.output();
        const std::string sent = receiver.readFile("request-1.field-report");
        EXPECT_TRUE(std::regex_search(sent, std::regex("\nReport ID: [0-9a-f]{32}\n")));
        EXPECT_EQ(sent.find(std::getenv("HOME")), std::string::npos);
        EXPECT_NE(sent.find("Exception type: SIGSEGV"), std::string::npos);
        // The kept lines: info ones the run wrote, none of its debug ones although it wrote them.
        const size_t log = sent.find("\nLog:\n");
        // The searches below start at this offset, so a match in an earlier part of the report
        // does not count.
        ASSERT_NE(log, std::string::npos) << sent.substr(0, 400);
        EXPECT_NE(sent.find("applicationDidFinishLaunching.", log), std::string::npos) << sent.substr(log);
        EXPECT_EQ(sent.find("processing delayed command line arguments.", log), std::string::npos) << sent.substr(log);
        EXPECT_TRUE(run.waitForText("crash report sent.")) << run.output();
        // Looked at after the line about sending was awaited; the report must be gone from disk,
        // or the next start would ask again.
        EXPECT_TRUE(reports().empty());
        run.signal(SIGTERM);
        // SIGTERM has to lead to an ordinary exit with 0; an unhandled one would show as 128 + 15
        // = 143.
        EXPECT_EQ(run.wait(120.0), 0) << run.output();
    }
    {
        CrashProgramRun run({program_, "--yloglevel=info"}, output("after"));
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.waitForText("applicationDidFinishLaunching.")) << run.output();
        run.signal(SIGTERM);
        EXPECT_EQ(run.wait(120.0), 0) << run.output();
        // Checked after the process has ended, when the output is complete and a late line could
        // not slip by.
        EXPECT_EQ(run.output().find("crash reports from an earlier run"), std::string::npos) << run.output();
    }
    // Over all three runs the receiver got one request and no second.
    EXPECT_FALSE(std::filesystem::exists(receiver.path("request-2.done")));
}
