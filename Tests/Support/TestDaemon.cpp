/*
 * Runs a server program as a child process and watches it from outside, through connection
 * attempts, the files it writes and a pidfd that reports its end. start() forks, then waits for a
 * given port or for one the program announces in a file; the port waits return an empty string on
 * success, else a reason with the captured output. The file waits share one inotify loop that asks
 * its condition again after changes. A pid_ above zero means a child still to be reaped, and
 * reaping sets it back to -1, so a second stop() does nothing.
 */
#include "Tests/Support/TestDaemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace halvane::test {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Rounds up, so that 0 is returned only when the time is over: with 0.0004 s left the product
// truncates to 0 and the result is 1 ms.
int remainingMilliseconds(Clock::time_point start, double timeoutSeconds)
{
    double left = timeoutSeconds - secondsSince(start);
    return left <= 0 ? 0 : static_cast<int>(left * 1000) + 1;
}

} // namespace

TestDaemon::TestDaemon(const std::string& name)
{
    std::string pattern = "/tmp/halvane-" + name + ".XXXXXX";
    // mkdtemp() replaces the X's in place, so it needs a writable, null-terminated copy. If it
    // fails, dir_ stays empty and start() reports that.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) dir_ = buffer.data();
}

TestDaemon::~TestDaemon()
{
    // The program has to be gone before its folder is removed, or it could still write files there
    // during the removal.
    stop();
    if (!dir_.empty()) {
        std::string command = "rm -rf '" + dir_ + "'";
        if (std::system(command.c_str()) != 0) {
        }
    }
}

void TestDaemon::writeFile(const std::string& name, const std::string& content) const
{
    std::ofstream file(path(name), std::ios::binary);
    file << content;
}

std::string TestDaemon::readFile(const std::string& name) const
{
    std::ifstream file(path(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string TestDaemon::start(const std::vector<std::string>& argv, int port, double timeoutSeconds)
{
    if (dir_.empty()) return "no temporary folder";
    if (argv.empty()) return "no program";
    port_ = port;
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    // The path and the argument array are built before fork(), because the child of a process with
    // several threads should not allocate memory before exec.
    const std::string logPath = path("output.log");
    pid_ = fork();
    if (pid_ == 0) {
        // Parent and child both set the group, so it exists whichever runs first: a stop() right
        // after start() must find it, and the program must not run outside it.
        setpgid(0, 0);
        // The signal is tied to the thread that forked, not to the whole process, so start()
        // belongs on a thread that outlives the program.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        // Standard output and error share one open file, so their text lands in output.log in the
        // order it was written.
        dup2(log, 1);
        dup2(log, 2);
        // Done before exec, so a program given by a relative path with a slash is looked up from
        // the temporary folder, not from the test's working directory.
        if (chdir(dir_.c_str()) != 0) _exit(126);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    if (pid_ < 0) return "fork failed";
    setpgid(pid_, pid_);
    pidDescriptor_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (port <= 0) return waitForAnnouncedPort(timeoutSeconds);
    return waitForPort(port, timeoutSeconds);
}

std::string TestDaemon::waitForPort(int port, double timeoutSeconds, const std::string& address)
{
    const Clock::time_point begin = Clock::now();
    // The 20 ms wait for the program's end is also the pause between two attempts, so a crash at
    // start-up is reported at once rather than after the full time-out.
    while (!acceptsConnections(port, address.empty() ? address_ : address)) {
        // Waits on the program's end (it may fail to start) with a short bound, then asks again.
        if (waitForExit(0.02)) return "exited before accepting: " + output();
        if (secondsSince(begin) > timeoutSeconds)
            return "port " + std::to_string(port) + " never accepted: " + output();
    }
    return {};
}

std::string TestDaemon::waitForAnnouncedPort(double timeoutSeconds)
{
    // Requires the closing line end, so a number still being written is not taken: "54" is
    // refused, "5432" with its line end is accepted.
    auto announced = [](const std::string& content) {
        return !content.empty() && content.back() == '\n' && content[0] >= '0' && content[0] <= '9';
    };
    if (!waitForContent("port", announced, timeoutSeconds))
        return waitForExit(0) ? "exited before listening: " + output() : "no port announced: " + output();
    port_ = std::atoi(readFile("port").c_str());
    return {};
}

// A connected stream socket to the port, -1 when nothing accepts there.
int TestDaemon::connectTo(int port, const std::string& address) const
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    // A colon selects IPv6. Text that inet_pton() rejects falls back to the loopback address of
    // the chosen family.
    if (address.find(':') != std::string::npos) {
        auto* six = reinterpret_cast<sockaddr_in6*>(&storage);
        six->sin6_family = AF_INET6;
        six->sin6_port = htons(static_cast<uint16_t>(port));
        if (inet_pton(AF_INET6, address.c_str(), &six->sin6_addr) != 1) six->sin6_addr = in6addr_loopback;
        length = sizeof *six;
    } else {
        auto* four = reinterpret_cast<sockaddr_in*>(&storage);
        four->sin_family = AF_INET;
        four->sin_port = htons(static_cast<uint16_t>(port));
        if (inet_pton(AF_INET, address.c_str(), &four->sin_addr) != 1) four->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *four;
    }
    const int descriptor = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return -1;
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&storage), length) == 0) return descriptor;
    close(descriptor);
    return -1;
}

bool TestDaemon::acceptsConnections(int port, const std::string& address) const
{
    const int descriptor = connectTo(port, address);
    if (descriptor >= 0) close(descriptor);
    return descriptor >= 0;
}

// Opens a new connection for each attempt, since a server may accept and close again before it is
// ready. Too few bytes lead to another attempt; enough bytes that differ from the greeting fail at
// once, because waiting longer would not change them.
std::string TestDaemon::waitForGreeting(int port, const std::string& greeting, double timeoutSeconds,
                                        const std::string& address)
{
    const Clock::time_point begin = Clock::now();
    const std::string where = address.empty() ? address_ : address;
    std::string received;
    while (secondsSince(begin) <= timeoutSeconds) {
        const int descriptor = connectTo(port, where);
        if (descriptor < 0) {
            if (waitForExit(0.02)) return "exited before greeting: " + output();
            continue;
        }
        received.clear();
        char buffer[256];
        while (received.size() < greeting.size() && secondsSince(begin) <= timeoutSeconds) {
            // Waits in slices of 100 ms, so a server that accepts but stays silent cannot hold the
            // loop much past the time-out.
            pollfd entry{descriptor, POLLIN, 0};
            if (poll(&entry, 1, 100) <= 0) continue;
            const ssize_t count = read(descriptor, buffer, sizeof buffer);
            if (count <= 0) break;
            received.append(buffer, static_cast<size_t>(count));
        }
        close(descriptor);
        if (received.compare(0, greeting.size(), greeting) == 0) return {};
        if (received.size() >= greeting.size()) return "port " + std::to_string(port) + " greeted with \"" + received + "\"";
    }
    return "port " + std::to_string(port) + " never greeted with \"" + greeting + "\": " + output();
}

// True once the program has ended (and is reaped).
bool TestDaemon::waitForExit(double timeoutSeconds)
{
    // With no child left the answer is true, so callers need not check first.
    if (pid_ <= 0) return true;
    if (pidDescriptor_ >= 0) {
        pollfd entry{pidDescriptor_, POLLIN, 0};
        // A pidfd becomes readable when the process ends, so after this the blocking waitpid()
        // below returns without delay.
        if (poll(&entry, 1, static_cast<int>(timeoutSeconds * 1000)) <= 0) return false;
    }
    int status = 0;
    pid_t done = waitpid(pid_, &status, pidDescriptor_ >= 0 ? 0 : WNOHANG);
    if (done != pid_) return false;
    pid_ = -1;
    if (pidDescriptor_ >= 0) close(pidDescriptor_);
    pidDescriptor_ = -1;
    return true;
}

void TestDaemon::stop()
{
    if (pid_ <= 0) return;
    // Kept in a local because waitForExit() resets pid_, while the last signal to the group still
    // needs the number.
    const int group = pid_;
    ::kill(-group, SIGTERM);
    if (!waitForExit(5.0)) {
        ::kill(-group, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        if (pidDescriptor_ >= 0) close(pidDescriptor_);
        pidDescriptor_ = -1;
    }
    // Children that stayed in the group go too.
    ::kill(-group, SIGKILL);
}

void TestDaemon::kill()
{
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    // Does the reaping and the clean-up; its SIGTERM changes nothing for processes that SIGKILL is
    // already ending.
    stop();
}

bool TestDaemon::waitForText(const std::string& name, const std::string& text, double timeoutSeconds) const
{
    return waitForContent(
        name, [&text](const std::string& content) { return content.find(text) != std::string::npos; },
        timeoutSeconds);
}

bool TestDaemon::waitForContent(const std::string& name, const std::function<bool(const std::string&)>& done,
                                double timeoutSeconds) const
{
    // The file's folder is watched, so a file made later counts as well, also one renamed into
    // place (the peers write "port" to a temporary file and rename it).
    return waitOnFolder(folderOf(name), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO,
                        [&] { return done(readFile(name)); }, timeoutSeconds);
}

// Also true at once when the file never existed, so the caller has to know that it was there.
bool TestDaemon::waitForRemoval(const std::string& name, double timeoutSeconds) const
{
    const std::string file = path(name);
    return waitOnFolder(folderOf(name), IN_DELETE | IN_MOVED_FROM, [&] { return access(file.c_str(), F_OK) != 0; },
                        timeoutSeconds);
}

std::string TestDaemon::folderOf(const std::string& name) const
{
    // path() puts in a slash, so one is always found: "logs/a.txt" gives the folder "logs" below
    // dir_, and a plain name gives dir_ itself.
    const std::string file = path(name);
    return file.substr(0, file.rfind('/'));
}

// Asks again whenever the folder sees one of the events (or the program's folder changes), until
// the answer is yes or the time is up.
bool TestDaemon::waitOnFolder(const std::string& folder, uint32_t events, const std::function<bool()>& done,
                              double timeoutSeconds) const
{
    // The watches are set before the condition is first asked. A change that comes between the
    // question and poll() is then queued and ends the poll at once instead of being missed.
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // The program's own folder too: the file's folder may not be made yet, and what the program
    // writes there marks its progress.
    inotify_add_watch(watch, dir_.c_str(), events | IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
    if (folder != dir_) inotify_add_watch(watch, folder.c_str(), events);
    const Clock::time_point begin = Clock::now();
    bool found = false;
    for (;;) {
        // Asked before the time is checked, so a time-out of 0 still gets one answer, and a poll
        // that runs out is followed by a last look.
        if (done()) {
            found = true;
            break;
        }
        int left = remainingMilliseconds(begin, timeoutSeconds);
        if (left == 0) break;
        pollfd entry{watch, POLLIN, 0};
        if (poll(&entry, 1, left) > 0) {
            char buffer[4096];
            // Empties the queue until the non-blocking read fails. The events themselves are not
            // examined, so a burst of them costs one new question.
            while (read(watch, buffer, sizeof buffer) > 0) {
            }
        }
    }
    close(watch);
    return found;
}

} // namespace halvane::test
