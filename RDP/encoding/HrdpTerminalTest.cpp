#include "RDP/encoding/HrdpTerminal.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr const char* kChildVariable = "HRDP_PTY_CHILD";
constexpr const char* kResultVariable = "HRDP_PTY_RESULT";

// Starts this program's passphrase case again under a pseudo-terminal made by Python's pty module,
// types the passphrase and reports whether the terminal echoed it.
const char* kDriver = "import os, pty, select, sys, time\n"
                      "exe = os.environ[\"HRDP_SELF\"]\n"
                      "pid, fd = pty.fork()\n"
                      "if pid == 0:\n"
                      "    os.environ[\"HRDP_PTY_CHILD\"] = \"1\"\n"
                      "    os.execv(exe, [exe, \"--gtest_filter=HrdpTerminal.PassphraseIsReadWithoutEcho\"])\n"
                      "out = b\"\"\n"
                      "def drain(until, limit):\n"
                      "    global out\n"
                      "    end = time.monotonic() + limit\n"
                      "    while until not in out and time.monotonic() < end:\n"
                      "        ready, _, _ = select.select([fd], [], [], 0.2)\n"
                      "        if not ready:\n"
                      "            continue\n"
                      "        try:\n"
                      "            data = os.read(fd, 4096)\n"
                      "        except OSError:\n"
                      "            break\n"
                      "        if not data:\n"
                      "            break\n"
                      "        out += data\n"
                      "drain(b\"Passphrase: \", 20)\n"
                      "os.write(fd, b\"s3cret-pty\\n\")\n"
                      "drain(b\"tests ran\", 30)\n"
                      "_, status = os.waitpid(pid, 0)\n"
                      "print(\"prompted\" if b\"Passphrase: \" in out else \"no prompt\")\n"
                      "print(\"echoed\" if b\"s3cret-pty\" in out else \"hidden\")\n"
                      "print(os.waitstatus_to_exitcode(status))\n";

} // namespace

TEST(HrdpTerminal, PassphraseIsReadWithoutEcho)
{
    if (const char* result = std::getenv(kResultVariable); std::getenv(kChildVariable) && result) {
        // Inside the pseudo-terminal: read, then record what was read and the restored setting.
        char buffer[64];
        char* read = hrdp_passphrase_read("Passphrase: ", buffer, sizeof buffer, FALSE);
        termios settings{};
        const bool echoRestored = tcgetattr(STDIN_FILENO, &settings) == 0 && (settings.c_lflag & ECHO);
        std::ofstream(result) << (read ? read : "(null)") << "\n" << (echoRestored ? "echo on" : "echo off") << "\n";
        ASSERT_NE(read, nullptr);
        return;
    }
    HALVANE_REQUIRE_TOOL("python3");
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string resultFile = halvane::test::testHome() + "/passphrase.txt";
    setenv("HRDP_SELF", self, 1);
    setenv(kResultVariable, resultFile.c_str(), 1);
    const std::string driver = halvane::test::trimmed(halvane::test::runPython(kDriver, {}));
    unsetenv(kResultVariable);
    EXPECT_EQ(driver, "prompted\nhidden\n0");
    std::ifstream in(resultFile);
    std::stringstream seen;
    seen << in.rdbuf();
    EXPECT_EQ(seen.str(), "s3cret-pty\necho on\n");
}

TEST(HrdpTerminal, PassphraseFromStandardInputKeepsSizeMinusOne)
{
    int pipe_[2];
    ASSERT_EQ(pipe(pipe_), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipe_[0], STDIN_FILENO);
        close(pipe_[1]);
        char buffer[5];
        char* read = hrdp_passphrase_read(nullptr, buffer, sizeof buffer, TRUE);
        char none[1];
        errno = 0;
        const bool refused = !hrdp_passphrase_read(nullptr, none, 0, TRUE) && errno == EINVAL;
        _exit(read && std::string(read) == "abcd" && refused ? 0 : 1);
    }
    close(pipe_[0]);
    ASSERT_EQ(write(pipe_[1], "abcdefgh\n", 9), 9);
    close(pipe_[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(HrdpTerminal, SignalHandlersSkipIgnoredSignalsAndEndTheProcessAsTheSignalWould)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGUSR2, SIG_IGN);
        hrdp_handle_signals();
        struct sigaction term = {}, usr2 = {}, kill = {};
        sigaction(SIGTERM, nullptr, &term);
        sigaction(SIGUSR2, nullptr, &usr2);
        sigaction(SIGKILL, nullptr, &kill);
        if (term.sa_handler == SIG_DFL || usr2.sa_handler != SIG_IGN || kill.sa_handler != SIG_DFL) _exit(3);
        raise(SIGTERM); // the handler puts the default back and raises it again
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}
