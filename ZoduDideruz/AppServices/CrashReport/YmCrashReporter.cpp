/*
 * Set-up does the work that allocates or may fail and leaves the results in globals, since the
 * signal handler can rely only on what is already there. A fault then takes one path: the thread
 * claims the crash, arms the timer, puts the signals back to default, flushes the log, builds the
 * report in one buffer, scrubs it into a second and writes that one. An uncaught exception joins
 * this path by raising SIGTRAP once its name and reason are stored.
 */
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReporter.h"

#include "ZoduDideruz/AppServices/CrashReport/YmCrashPrivacyScrubber.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportFile.h"

#include "RizuDuvadudova/YLogFileBuffer.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <typeinfo>
#include <unistd.h>

namespace {

constexpr size_t kAlternateStackSize = 256 * 1024;

// Filled at set-up, read by the handler.
char g_reportPath[4096];
// The report folder's descriptor and the file's name in it; without a folder, the path itself.
int g_reportFolder = AT_FDCWD;
char g_reportName[256];
char* g_reportStorage = nullptr;
// The report as it goes to disk: without the user's, the machine's and the home folder's names.
char* g_scrubbedStorage = nullptr;
YmCrashPrivacyScrubber g_scrubber;
void* g_alternateStack = nullptr;
// Zero until a thread claims the crash. Nothing sets it back, so a process reports once.
std::atomic<pid_t> g_crashingThread{0};
std::terminate_handler g_previousTerminate = nullptr;
// What the six signals did before, given back by uninstall.
struct sigaction g_previousActions[6];
bool g_havePrevious[6] = {};
stack_t g_previousStack{};
bool g_haveStack = false;

void logText(YmCrashText& line)
{
    // The line end goes into the same buffer, so that the message leaves in a single write call.
    line.appendChar('\n');
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.length());
    (void)ignored;
}

void logSignalLine(const char* before, int signal, const char* after)
{
    char storage[128];
    YmCrashText line(storage, sizeof storage);
    line.append("[CrashHandler] ");
    line.append(before);
    line.appendDecimal(signal);
    line.append(after);
    logText(line);
}

void resetFatalSignals()
{
    // From here on a further fault ends the process by the default action instead of entering the
    // handler again.
    for (int signal : YmCrashReporter::kFatalSignals) {
        struct sigaction action{};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

// Ends the dying process with status 1 by the system call itself: a run-time that wraps _exit
// (a sanitizer's leak check stops every thread) must not run in a broken process.
[[noreturn]] void endProcess()
{
    for (;;)
        syscall(SYS_exit_group, 1);
}

// Whatever the report's writing meets (a lock the fault left held, a disk that does not answer),
// the process ends this soon after the fault: the timer's signal, left at its default, ends it.
void armWatchdog()
{
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    // The faulting thread may have had SIGALRM blocked, and a blocked timer signal would stay
    // pending instead of ending the process.
    pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
    itimerval timer{};
    // 1800 milliseconds become 1 second and 800000 microseconds. The interval stays zero, so the
    // timer fires once.
    timer.it_value.tv_sec = YmCrashReporter::kWatchdogMilliseconds / 1000;
    timer.it_value.tv_usec = YmCrashReporter::kWatchdogMilliseconds % 1000 * 1000;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

void crashSignalHandler(int signal, siginfo_t* info, void* context)
{
    pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    pid_t expected = 0;
    // The first thread swaps 0 for its own id and goes on; for a later one the exchange fails.
    if (!g_crashingThread.compare_exchange_strong(expected, self)) {
        // Another thread is already reporting and ends the process; this one waits for that.
        for (;;)
            pause();
    }
    // Comes before the first step that could block, so that the flush and the report both run
    // against the clock.
    armWatchdog();
    logSignalLine("catched fatal signal: ", signal, ".");
    resetFatalSignals();
    // The log file's lines held back in memory go out before anything that could fault again.
    YLogFileBuffer::flushAllForCrash();
    logSignalLine("signal ", signal, ", generating report.");
    YmCrashText report(g_reportStorage, g_reportStorage ? YmCrashReporter::kReportCapacity + 1 : 0);
    YmCrashReportWriter::write(report, info, static_cast<const ucontext_t*>(context));
    YmCrashText scrubbed(g_scrubbedStorage, g_scrubbedStorage ? YmCrashReporter::kReportCapacity + 1 : 0);
    g_scrubber.scrub(report.data(), report.length(), scrubbed);
    // With a folder descriptor the bare name is opened relative to it; otherwise the full path is
    // used with AT_FDCWD.
    const bool inFolder = g_reportFolder != AT_FDCWD && g_reportName[0];
    if (ymWriteCrashReportFile(inFolder ? g_reportName : g_reportPath, scrubbed.data(), scrubbed.length(), g_reportFolder))
        logSignalLine("signal ", signal, ", report written.");
    else
        logSignalLine("signal ", signal, ", no report written.");
    endProcess();
}

std::string demangled(const char* name)
{
    int status = 0;
    // Turns "St13runtime_error" into "std::runtime_error". The result comes from malloc, hence the
    // free below; a name that can't be demangled is kept as it is.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && readable ? readable : name;
    free(readable);
    return result;
}

void terminateHandler()
{
    std::string name = "unknown";
    std::string reason;
    // Names and logins in the reason are removed here, where allocating is still possible.
    if (std::type_info* type = abi::__cxa_current_exception_type())
        name = demangled(type->name());
    if (std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrowing is how the message is reached: an exception not derived from
            // std::exception leaves the reason empty.
            std::rethrow_exception(current);
        } catch (const std::exception& exception) {
            reason = exception.what();
        } catch (...) {
        }
    }
    reason = ymScrubCrashLogText(reason);
    std::string line = "[CrashHandler] exception: " + name + ", " + reason + ", (call stack in the report)\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    YmCrashReportWriter::setException(name.c_str(), reason.c_str());
    // The handler runs on this thread before raise returns and ends the process itself. The call
    // after it covers a raise that does return, for instance with SIGTRAP blocked, as a terminate
    // handler must not return.
    raise(SIGTRAP);
    endProcess();
}

bool registerHandler(int index)
{
    int signal = YmCrashReporter::kFatalSignals[index];
    struct sigaction action{};
    action.sa_sigaction = crashSignalHandler;
    // SA_ONSTACK is what lets a stack overflow be reported: the thread's own stack has no room
    // left for the handler's frame.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    struct sigaction previous{};
    if (sigaction(signal, &action, &previous) == 0) {
        // Registering twice must not save our own handler as the previous one, or uninstall would
        // put it back.
        if (!g_havePrevious[index] && previous.sa_sigaction != crashSignalHandler) {
            g_previousActions[index] = previous;
            g_havePrevious[index] = true;
        }
        return true;
    }
    // Copied at once, because the calls that build the message may change errno.
    int error = errno;
    std::string line = std::string("[CrashHandler] error: signal handler setup for ") + strsignal(signal)
                     + " failed with: " + strerror(error) + " (" + std::to_string(error) + ").\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    return false;
}

void* mapPages(size_t size)
{
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null; the callers test for null.
    return pages == MAP_FAILED ? nullptr : pages;
}

} // namespace

namespace YmCrashReporter {

bool registerHandlers()
{
    if (!g_alternateStack)
        g_alternateStack = mapPages(kAlternateStackSize);
    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = kAlternateStackSize;
    stack_t previous{};
    if (!g_alternateStack || sigaltstack(&stack, &previous) != 0)
        return false;
    if (!g_haveStack && previous.ss_sp != g_alternateStack) {
        g_previousStack = previous;
        g_haveStack = true;
    }
    for (int index = 0; index < 6; ++index)
        if (!registerHandler(index))
            return false;
    return true;
}

bool install(const std::string& reportPath, const YmCrashProcessValues& values, int folder)
{
    const size_t slash = reportPath.rfind('/');
    const std::string name = slash == std::string::npos ? reportPath : reportPath.substr(slash + 1);
    // For "/a/b/report.crash" the name is "report.crash". It must leave room for the final zero,
    // so one of 256 bytes or more falls back to the full path.
    const bool named = folder >= 0 && name.size() < sizeof g_reportName;
    memcpy(g_reportName, name.data(), named ? name.size() : 0);
    g_reportName[named ? name.size() : 0] = 0;
    g_reportFolder = named ? folder : AT_FDCWD;
    YmCrashReportWriter::prepare(values);
    if (!g_reportStorage)
        g_reportStorage = static_cast<char*>(mapPages(kReportCapacity + 1));
    if (!g_scrubbedStorage)
        g_scrubbedStorage = static_cast<char*>(mapPages(kReportCapacity + 1));
    g_scrubber.prepare(ymCurrentCrashReportPrivacy());
    // A path of 4095 bytes or more is dropped whole, as a shortened one would name a different
    // file.
    const size_t length = reportPath.size() < sizeof g_reportPath - 1 ? reportPath.size() : 0;
    memcpy(g_reportPath, reportPath.data(), length);
    g_reportPath[length] = 0;
    if (!g_reportPath[0]) {
        // 57 is the message's length in bytes with its line end, and has to change with the text.
        ssize_t ignored = write(STDERR_FILENO, "[CrashHandler] no report file: a crash writes no report.\n", 57);
        (void)ignored;
    }
    // Registered after the paths, buffers and scrubber are filled, so that a crash right
    // afterwards finds them ready.
    bool registered = registerHandlers();
    std::terminate_handler previous = std::set_terminate(terminateHandler);
    if (previous != terminateHandler)
        g_previousTerminate = previous;
    return registered;
}

void uninstall()
{
    // Signals without a saved action are left alone. The mapped buffers and the stack stay for a
    // later install, which reuses them.
    for (int index = 0; index < 6; ++index) {
        if (g_havePrevious[index])
            sigaction(kFatalSignals[index], &g_previousActions[index], nullptr);
        g_havePrevious[index] = false;
    }
    if (g_previousTerminate)
        std::set_terminate(g_previousTerminate);
    g_reportPath[0] = 0;
    g_reportName[0] = 0;
    g_reportFolder = AT_FDCWD;
    stack_t stack{};
    stack.ss_flags = SS_DISABLE;
    // Without an earlier stack, or with a disabled one, the alternate stack is switched off.
    if (g_haveStack && !(g_previousStack.ss_flags & SS_DISABLE))
        stack = g_previousStack;
    stack.ss_flags &= ~SS_ONSTACK;
    sigaltstack(&stack, nullptr);
    g_haveStack = false;
}

std::string reportPath()
{
    return g_reportPath;
}

} // namespace YmCrashReporter
