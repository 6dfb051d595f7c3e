/*
 * Writes a bus configuration into a fresh folder, forks dbus-daemon and learns its address from a
 * pipe that the daemon prints to. DBUS_SESSION_BUS_ADDRESS is replaced only once an address has
 * come. stop() undoes each step by its own marker (daemon_, saved_, folder_), so it also suits a
 * start() that returned early, and a second call does nothing.
 */
#include "Tests/Support/PrivateSessionBus.h"

#include "Tests/Support/TestHome.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace halvane::test {

// Reads byte by byte so that nothing after the newline is taken from the descriptor. The time-out
// bounds the wait for each byte, and a stream that ends before its newline gives an empty string.
std::string readLineWithin(int fd, int timeoutMilliseconds)
{
    std::string line;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, timeoutMilliseconds) <= 0) return {};
        char c;
        if (read(fd, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line += c;
    }
}

std::string PrivateSessionBus::start()
{
    // Outside the test's own folder, which goes when the test ends.
    std::string pattern = originalTemporaryFolder() + "/halvane-bus-XXXXXX";
    if (!mkdtemp(pattern.data())) return "temporary folder";
    folder_ = pattern;
    std::string config = folder_ + "/session.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << folder_
                          << "/socket</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    int addressPipe[2];
    if (pipe2(addressPipe, O_CLOEXEC) != 0) return "pipe";
    std::vector<std::string> arguments = {"dbus-daemon", "--nofork", "--config-file=" + config,
                                          "--print-address=" + std::to_string(addressPipe[1])};
    // Everything the child needs is made before the fork: the program may have threads.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    daemon_ = fork();
    if (daemon_ == 0) {
        // The kernel sends this signal when the thread that forked ends, so that thread must live
        // as long as the bus is needed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // Both pipe ends are close-on-exec; clearing the flag here lets the write end survive
        // under the number named in --print-address.
        fcntl(addressPipe[1], F_SETFD, 0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // Once the parent's copy is closed, a daemon that exits without printing ends the pipe, and
    // the read returns without waiting out its ten seconds.
    close(addressPipe[1]);
    address_ = readLineWithin(addressPipe[0], 10000);
    close(addressPipe[0]);
    if (address_.empty()) return "dbus-daemon gave no address";
    const char* previous = getenv("DBUS_SESSION_BUS_ADDRESS");
    // An unset variable is kept as an empty string, which stop() answers with unsetenv(); a saved_
    // without a value means the environment was not changed.
    saved_ = previous ? previous : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    return {};
}

void PrivateSessionBus::stop()
{
    if (daemon_ > 0) {
        kill(daemon_, SIGKILL);
        waitpid(daemon_, nullptr, 0);
        daemon_ = -1;
    }
    if (saved_) {
        if (saved_->empty())
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
        saved_.reset();
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

} // namespace halvane::test
