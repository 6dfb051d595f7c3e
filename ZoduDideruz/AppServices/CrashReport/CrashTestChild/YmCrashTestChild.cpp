// Installs the crash reporter and then dies the way its first argument names:
//   YmCrashTestChild <way> <report file> <report ID> <maps copy>
// The copy of /proc/self/maps is written just before the fault.

#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportFile.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReporter.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

void copyMaps(const char* target)
{
    std::ifstream in("/proc/self/maps");
    std::ofstream out(target);
    out << in.rdbuf();
}

void appendRecentLogs(YmCrashText& report)
{
    report.append(kYmCrashReportLogHeading);
    report.append("first line of the log\nlast line of the log\n");
}

// A log line naming the home folder, another account's, the user and this machine, made before
// the crash as the logger keeps its lines.
char g_privateLine[2048];

void preparePrivateLine()
{
    const char* home = getenv("HOME");
    const passwd* account = getpwuid(getuid());
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    snprintf(g_privateLine, sizeof g_privateLine, "%s/Documents/plan.txt opened by %s on %s, beside /home/alice/notes\n",
             home ? home : "", account && account->pw_name ? account->pw_name : "", host);
}

void appendPrivateLogs(YmCrashText& report)
{
    report.append(kYmCrashReportLogHeading);
    report.append(g_privateLine);
}

void appendTooMuch(YmCrashText& report)
{
    for (int i = 0; i < 100000; ++i)
        report.append("0123456789abcdef0123456789abcdef\n");
}

void faultWhileWriting(YmCrashText&)
{
    *static_cast<volatile int*>(nullptr) = 2;
}

// What a lock the fault left held does to the report: it never ends.
void hangWhileWriting(YmCrashText&)
{
    for (;;)
        pause();
}

// A thread that blocks every signal, as GLib's threads do; it never answers the stop signal.
std::atomic<bool> g_blockingThreadReady{false};

void blockEverySignal()
{
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    g_blockingThreadReady.store(true);
    for (;;)
        pause();
}

// Holds the C library's main allocator lock for good: malloc_stats prints with it held, and
// its stream is a pipe that is already full.
std::atomic<pid_t> g_lockHolder{0};

void holdAllocatorLock()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    char block[4096] = {};
    while (write(fds[1], block, sizeof block) > 0) {
    }
    fcntl(fds[1], F_SETFL, 0);
    FILE* full = fdopen(fds[1], "w");
    setvbuf(full, nullptr, _IONBF, 0);
    stderr = full;
    g_lockHolder.store(static_cast<pid_t>(syscall(SYS_gettid)));
    malloc_stats();
}

// True once the thread sleeps in write (system call 1), that is inside malloc_stats. Without
// the allocator: once the lock is held, any allocation here would wait for good.
bool blockedInWrite(pid_t thread)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/self/task/%d/syscall", static_cast<int>(thread));
    int fd = open(path, O_RDONLY);
    char text[8] = {};
    ssize_t length = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
    if (fd >= 0)
        close(fd);
    return length >= 2 && text[0] == '1' && text[1] == ' ';
}

extern "C" __attribute__((noinline)) void crashByNullWrite()
{
    *static_cast<volatile int*>(nullptr) = 1;
}

extern "C" __attribute__((noinline)) int crashByDivision(int divisor)
{
    volatile int kept = divisor;
    return 7 / kept;
}

extern "C" __attribute__((noinline)) int crashByRecursion(int depth)
{
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    // Always true; it keeps the compiler from seeing the endless recursion.
    if (frame[0] != 1 || depth >= 0)
        return crashByRecursion(depth + 1) + frame[0];
    return 0;
}

extern "C" __attribute__((noinline)) void crashByException()
{
    throw std::runtime_error("the disk is full");
}

extern "C" __attribute__((noinline)) void crashTheWay(const std::string& way)
{
    if (way == "null" || way == "fault-in-report" || way == "hang-in-report" || way == "long-logs"
        || way == "private-logs") {
        crashByNullWrite();
    } else if (way == "blocked") {
        std::thread(blockEverySignal).detach();
        while (!g_blockingThreadReady.load())
            usleep(1000);
        crashByNullWrite();
    } else if (way == "abort") {
        abort();
    } else if (way == "divide") {
        crashByDivision(0);
    } else if (way == "exception") {
        crashByException();
    } else if (way == "overflow") {
        crashByRecursion(0);
    } else if (way == "locked") {
        std::thread(holdAllocatorLock).detach();
        for (int tries = 0; tries < 5000; ++tries) {
            pid_t holder = g_lockHolder.load();
            if (holder && blockedInWrite(holder))
                break;
            usleep(1000);
        }
        crashByNullWrite();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: %s way report-file report-id maps-copy\n", argv[0]);
        return 2;
    }
    std::string way = argv[1];
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    YmCrashProcessValues values;
    values.path = length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
    values.identifier = "com.halvane.crash-test-child";
    values.version = "1.2 (34)";
    values.reportID = argv[3];
    values.osVersion = "Test OS 1";
    if (!YmCrashReporter::install(argv[2], values))
        return 3;
    YmCrashReportWriter::setExtraLogsGenerator(way == "fault-in-report"  ? faultWhileWriting
                                              : way == "hang-in-report" ? hangWhileWriting
                                              : way == "long-logs"      ? appendTooMuch
                                              : way == "private-logs"   ? appendPrivateLogs
                                                                         : appendRecentLogs);
    preparePrivateLine();
    copyMaps(argv[4]);
    crashTheWay(way);
    return 4;
}
