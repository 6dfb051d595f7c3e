/*
 * Puts together the text of a crash report in a buffer handed in by the caller. prepare() has to
 * run before a crash: it stores the strings and the time zone offset and installs the handler of
 * the stop signal. write() then runs in the crashing thread, adds section after section and goes
 * through the process's threads, stopping one at a time. A stopped thread leaves its registers in
 * g_stoppedRegisters and waits until its stack is written; g_stopTarget and g_stopState carry that
 * exchange. Output of the extra logs generator comes last.
 */
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportWriter.h"

#include "ZoduDideruz/AppServices/CrashReport/YmCrashNames.h"
#include "ZoduDideruz/AppServices/CrashReport/YmFrameCursor.h"

#include <atomic>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Storage filled at set-up, so that the handler needs no allocation.
struct Values {
    char path[1024];
    char identifier[256];
    char version[256];
    char reportID[128];
    char osVersion[256];
    char exceptionName[512];
    char exceptionReason[1024];
    // Seconds east of UTC, taken once in prepare(), so that the date can be worked out during a
    // crash without the C library's time zone code, which may take locks.
    long utcOffsetSeconds;
};
Values g_values;
// Atomic because the generator may be set in one thread while another one crashes.
std::atomic<YmExtraLogsGenerator> g_extraLogs{nullptr};

// The stop of one other thread: the crashing thread names it, it copies its registers and waits.
std::atomic<pid_t> g_stopTarget{0};
std::atomic<int> g_stopState{0};   // 0 idle, 1 registers copied, 2 released
// Plain memory, guarded by g_stopState: the stopped thread fills it before it stores 1, and the
// crashing thread reads it after it has seen the 1.
greg_t g_stoppedRegisters[NGREG];
int g_stopSignal = 0;
// A thread that can take the signal answers within microseconds; one that does not (stopped, or
// stuck in the kernel) costs this once, and all of them together no more than the budget, so that
// the dying process ends quickly, its windows with it.
constexpr int kStopWaitMilliseconds = 100;
// Six threads that use up their full 100 ms exhaust this; further ones are then listed without a
// stack.
constexpr int kStopBudgetMilliseconds = 600;
int g_stopBudgetLeft = kStopBudgetMilliseconds;
// A runaway recursion has tens of thousands of frames; the first ones tell the story, and the
// rest of the report must still fit.
constexpr int kMaximumFrames = 512;

// Text that is too long is cut to leave room for the terminator: an array of 128 takes 127
// characters.
template <size_t N> void copyInto(char (&target)[N], const std::string& text)
{
    size_t length = text.size() < N - 1 ? text.size() : N - 1;
    for (size_t i = 0; i < length; ++i)
        target[i] = text[i];
    target[length] = 0;
}

template <size_t N> void copyInto(char (&target)[N], const char* text)
{
    // A null text is stored as an empty one, which later counts as not set.
    copyInto(target, std::string(text ? text : ""));
}

pid_t currentThreadID()
{
    // This is the kernel's thread number, the same kind that /proc/self/task lists and tgkill
    // takes, not a pthread_t.
    return static_cast<pid_t>(syscall(SYS_gettid));
}

void sleepMilliseconds(long count)
{
    // The whole pause goes into the nanoseconds, which must stay below one second, so count has to
    // be under 1000.
    timespec pause{0, count * 1000000};
    nanosleep(&pause, nullptr);
}

// The short command name of a process from /proc ("???" when it can't be read).
void appendProcessName(YmCrashText& report, pid_t pid)
{
    char path[64];
    // The path is built with YmCrashText because snprintf is not among the functions that may be
    // called in a signal handler.
    YmCrashText pathText(path, sizeof path);
    pathText.append("/proc/");
    pathText.appendDecimal(pid);
    pathText.append("/comm");
    char name[32];
    ssize_t length = -1;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        length = read(fd, name, sizeof name);
        close(fd);
    }
    if (length <= 0) {
        report.append("???");
        return;
    }
    // The kernel ends the name with a line break, which would split the report's line.
    while (length > 0 && (name[length - 1] == '\n' || name[length - 1] == 0))
        --length;
    report.append(name, static_cast<size_t>(length));
}

void appendOrNull(YmCrashText& report, const char* text)
{
    // An empty string is what becomes "NULL"; the pointer itself is read and must not be null.
    report.append(*text ? text : "NULL");
}

// Days since 1970-01-01 to the civil date (proleptic Gregorian).
void civilFromDays(int64_t days, int64_t* year, unsigned* month, unsigned* day)
{
    // Moves day 0 to 1 March of year 0. With years that start in March the leap day comes last, so
    // it doesn't shift the months before it.
    days += 719468;
    // An era is 400 years or 146097 days. Division cuts toward zero, so negative days are lowered
    // first to get the era below.
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Takes the leap days out before dividing by 365. For 1970-01-01 the era is 4 and dayOfEra
    // 135080, so this is (135080 - 92 + 3 - 0) / 365 = 369, and dayOfYear comes to 306.
    unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Five months from March on have 153 days, and index 0 is March. Day 306 gives 1532 / 153 =
    // 10, which is January, day 1; January and February belong to the next calendar year, hence
    // 1600 + 369 + 1 = 1970.
    unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    *day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    *month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    *year = static_cast<int64_t>(yearOfEra) + era * 400 + (*month <= 2);
}

void appendTwoDigits(YmCrashText& report, unsigned value)
{
    report.appendChar(static_cast<char>('0' + value / 10 % 10));
    report.appendChar(static_cast<char>('0' + value % 10));
}

const char* baseName(const char* path)
{
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/')
            name = c + 1;
    return name;
}

// "<position> 0x<address> <image> + 0x<offset>", the offset being the address in the image's own
// file that addr2line or llvm-symbolizer take, then "(<symbol> + <distance>)" when the image
// exports one there.
void appendFrameLine(YmCrashText& report, int position, uint64_t rip)
{
    report.appendDecimal(position, 3);
    report.append(" 0x");
    report.appendHex(rip, 8);
    report.appendChar(' ');
    Dl_info info{};
    link_map* image = nullptr;
    // The link map is asked for because it has the load offset and the file name. An address
    // outside the loaded images has none and is written as it is.
    if (!dladdr1(reinterpret_cast<void*>(rip), &info, reinterpret_cast<void**>(&image), RTLD_DL_LINKMAP) || !image) {
        report.append("??? + 0x");
        report.appendHex(rip);
        report.appendChar('\n');
        return;
    }
    // The main program's entry has an empty name, so the path stored at set-up stands in for it.
    const char* path = image->l_name && *image->l_name ? image->l_name : g_values.path;
    report.append(*path ? baseName(path) : "???");
    report.append(" + 0x");
    // Taking away the load offset gives the address as the file has it: 0x7f0000012345 in an image
    // loaded at 0x7f0000000000 becomes 0x12345.
    report.appendHex(rip - image->l_addr);
    if (info.dli_sname && info.dli_saddr) {
        report.append(" (");
        report.append(info.dli_sname);
        report.append(" + ");
        report.appendDecimal(static_cast<int64_t>(rip - reinterpret_cast<uint64_t>(info.dli_saddr)));
        report.appendChar(')');
    }
    report.appendChar('\n');
}

// The stop signal's bit in the thread's blocked mask (the "SigBlk" line of its status): a thread
// that blocks every signal, as GLib's do, would never answer.
bool blocksStopSignal(pid_t thread)
{
    char path[64];
    YmCrashText pathText(path, sizeof path);
    pathText.append("/proc/self/task/");
    pathText.appendDecimal(thread);
    pathText.append("/status");
    char status[4096];
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    // Whatever can't be found out counts as blocked, here and below: such a thread is not
    // signalled, and no waiting time is spent on it.
    if (fd < 0)
        return true;
    ssize_t length = read(fd, status, sizeof status - 1);
    close(fd);
    if (length <= 0)
        return true;
    status[length] = 0;
    // The line break in front ties the match to the start of a line, and the colon to the whole
    // name.
    const char* key = "\nSigBlk:";
    const char* line = nullptr;
    for (const char* c = status; *c && !line; ++c) {
        const char* k = key;
        const char* at = c;
        while (*k && *at == *k)
            ++k, ++at;
        if (!*k)
            line = at;
    }
    if (!line)
        return true;
    while (*line == ' ' || *line == '\t')
        ++line;
    uint64_t mask = 0;
    for (; (*line >= '0' && *line <= '9') || (*line >= 'a' && *line <= 'f'); ++line)
        mask = mask << 4 | static_cast<uint64_t>(*line <= '9' ? *line - '0' : *line - 'a' + 10);
    // Signal n is bit n - 1 of the mask, so signal 37 would be bit 36.
    return (mask >> (g_stopSignal - 1)) & 1;
}

void writeStack(YmCrashText& report, const greg_t (&registers)[NGREG])
{
    YmFrameCursor cursor;
    cursor.initWithRegisters(registers);
    for (int position = 0; cursor.next() == kYmFrameOK; ++position) {
        // Positions 0 to 511 are written before this line takes the place of the rest.
        if (position == kMaximumFrames) {
            report.append("... more frames not shown\n");
            return;
        }
        uint64_t rip = 0;
        if (cursor.getRegister(kYmCrashRegisterRIP, &rip) == kYmFrameOK)
            appendFrameLine(report, position, rip);
    }
}

void stopHandler(int, siginfo_t*, void* context)
{
    // A signal that arrives after the crashing thread has given up finds another target, or 0, and
    // the thread simply goes on.
    if (g_stopTarget.load() != currentThreadID())
        return;
    const greg_t* registers = static_cast<const ucontext_t*>(context)->uc_mcontext.gregs;
    for (int i = 0; i < NGREG; ++i)
        g_stoppedRegisters[i] = registers[i];
    g_stopState.store(1);
    // The thread has to stay in here while its stack is read; if it returned, the frames would
    // change under the walk.
    while (g_stopState.load() == 1)
        sleepMilliseconds(1);
}

// Stops the thread and takes its registers; false when it did not answer in time.
bool stopThread(pid_t thread)
{
    if (g_stopBudgetLeft <= 0 || blocksStopSignal(thread))
        return false;
    // The state is cleared before the target is named, so that a 1 left from before can't be taken
    // for this thread's answer.
    g_stopState.store(0);
    g_stopTarget.store(thread);
    if (syscall(SYS_tgkill, getpid(), thread, g_stopSignal) != 0)
        return false;
    // Each turn takes about a millisecond and counts against both this thread's wait and the
    // budget shared by the threads.
    for (int waited = 0; waited < kStopWaitMilliseconds && g_stopBudgetLeft > 0; ++waited, --g_stopBudgetLeft) {
        if (g_stopState.load() == 1)
            return true;
        sleepMilliseconds(1);
    }
    // Withdraws the request, so a handler that starts after this returns at once instead of
    // waiting.
    g_stopTarget.store(0);
    return false;
}

void releaseThread()
{
    g_stopTarget.store(0);
    g_stopState.store(2);
}

void writeThreadHeader(YmCrashText& report, int number, pid_t thread, bool crashed)
{
    report.append("\nThread ");
    report.appendDecimal(number);
    report.append(" (");
    // The thread number is written in hex, so thread 4660 appears as "(1234)".
    report.appendHex(static_cast<uint64_t>(thread));
    report.append(crashed ? ") Crashed:\n" : "):\n");
}

struct ImageWalk {
    YmCrashText* report;
};

int appendImage(dl_phdr_info* info, size_t, void* data)
{
    YmCrashText& report = *static_cast<ImageWalk*>(data)->report;
    // Stays at this value if there is no loadable segment, which the check after the loop uses to
    // leave the image out.
    uint64_t start = UINT64_MAX;
    uint64_t textEnd = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        if (header.p_vaddr < start)
            start = header.p_vaddr;
        // The end is that of the highest executable segment, so data behind the code is not
        // counted in the range.
        if ((header.p_flags & PF_X) && header.p_vaddr + header.p_memsz > textEnd)
            textEnd = header.p_vaddr + header.p_memsz;
    }
    if (start == UINT64_MAX || textEnd == 0)
        return 0;
    const char* name = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : g_values.path;
    report.append("0x");
    report.appendHex(info->dlpi_addr + start);
    report.append(" - 0x");
    // The range includes its last byte: code that ends at offset 0x1500 in an image loaded at
    // 0x10000 is shown up to 0x114ff.
    report.appendHex(info->dlpi_addr + textEnd - 1);
    report.appendChar(' ');
    appendOrNull(report, name);
    report.appendChar('\n');
    return 0;
}

} // namespace

namespace YmCrashReportWriter {

void prepare(const YmCrashProcessValues& values)
{
    copyInto(g_values.path, values.path);
    copyInto(g_values.identifier, values.identifier);
    copyInto(g_values.version, values.version);
    copyInto(g_values.reportID, values.reportID);
    // The date section prints this without a check for empty text, so the filler is put in here.
    copyInto(g_values.osVersion, values.osVersion.empty() ? std::string("(unknown)") : values.osVersion);
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    g_values.utcOffsetSeconds = local.tm_gmtoff;
    // SIGRTMIN is found at run time, as the C library keeps some real-time signals for itself, so
    // the number can't be a constant.
    g_stopSignal = SIGRTMIN + 3;
    struct sigaction action{};
    action.sa_sigaction = stopHandler;
    // SA_SIGINFO hands the handler the registers. SA_RESTART lets many system calls that the
    // signal interrupts carry on instead of failing with EINTR.
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(g_stopSignal, &action, nullptr);
}

void setException(const char* name, const char* reason)
{
    // An empty or null name leaves the exception section out of the report, reason included.
    copyInto(g_values.exceptionName, name);
    copyInto(g_values.exceptionReason, reason);
}

void setExtraLogsGenerator(YmExtraLogsGenerator generator)
{
    g_extraLogs.store(generator);
}

YmExtraLogsGenerator extraLogsGenerator()
{
    return g_extraLogs.load();
}

void writeProcessLines(YmCrashText& report)
{
    report.append("Process:         ");
    appendProcessName(report, getpid());
    report.appendChar('[');
    report.appendDecimal(getpid());
    report.append("]\nPath:            ");
    appendOrNull(report, g_values.path);
    report.append("\nIdentifier:      ");
    appendOrNull(report, g_values.identifier);
    report.append("\nVersion:         ");
    appendOrNull(report, g_values.version);
    report.append("\nCode type:       X86-64 (Native)\nParent process:  ");
    appendProcessName(report, getppid());
    report.appendChar('[');
    report.appendDecimal(getppid());
    report.append("]\n\n");
    if (g_values.reportID[0]) {
        report.append("Report ID: ");
        report.append(g_values.reportID);
        report.appendChar('\n');
    }
}

void writeDateLines(YmCrashText& report, int64_t unixSeconds)
{
    int64_t local = unixSeconds + g_values.utcOffsetSeconds;
    // Rounds down for times before 1970 too: -1 gives day -1 and second 86399, which is 23:59:59
    // of the day before.
    int64_t days = (local >= 0 ? local : local - 86399) / 86400;
    int64_t secondsOfDay = local - days * 86400;
    int64_t year;
    unsigned month, day;
    civilFromDays(days, &year, &month, &day);
    report.append("Date/Time: ");
    report.appendDecimal(year);
    report.appendChar('-');
    appendTwoDigits(report, month);
    report.appendChar('-');
    appendTwoDigits(report, day);
    report.appendChar(' ');
    appendTwoDigits(report, static_cast<unsigned>(secondsOfDay / 3600));
    report.appendChar(':');
    appendTwoDigits(report, static_cast<unsigned>(secondsOfDay / 60 % 60));
    report.appendChar(':');
    appendTwoDigits(report, static_cast<unsigned>(secondsOfDay % 60));
    long offset = g_values.utcOffsetSeconds;
    // The sign is written before the offset is made positive. An offset of -12600 seconds comes
    // out as " -0330".
    report.append(offset < 0 ? " -" : " +");
    offset = offset < 0 ? -offset : offset;
    appendTwoDigits(report, static_cast<unsigned>(offset / 3600));
    appendTwoDigits(report, static_cast<unsigned>(offset / 60 % 60));
    report.append("\nOS Version: ");
    report.append(g_values.osVersion);
    report.append("\n\n");
}

void writeExceptionLines(YmCrashText& report, const siginfo_t* info)
{
    if (g_values.exceptionName[0]) {
        report.append("Exception: ");
        report.append(g_values.exceptionName);
        report.append("\nReason: ");
        report.append(g_values.exceptionReason);
        report.append("\n\n");
    }
    report.append("Exception type: ");
    if (const char* name = ymCrashSignalName(info->si_signo)) {
        report.append(name);
    } else {
        // A signal without a known name is still told by its number, as "#" and the digits; codes
        // are treated the same way below.
        report.appendChar('#');
        report.appendDecimal(info->si_signo);
    }
    report.append("\nException Codes: ");
    if (const char* name = ymCrashSignalCodeName(info->si_signo, info->si_code)) {
        report.append(name);
    } else {
        report.appendChar('#');
        report.appendDecimal(info->si_code);
    }
    report.append(" at 0x");
    report.appendHex(reinterpret_cast<uint64_t>(info->si_addr), 16);
    report.append("\n\n");
}

void writeRegisters(YmCrashText& report, const ucontext_t* context)
{
    YmFrameCursor cursor;
    // The cursor is not stepped here: the registers are read straight from the crash context.
    cursor.initWithRegisters(context->uc_mcontext.gregs);
    report.append("Crashed thread registers:\n");
    for (int i = 0; i < kYmCrashRegisterCount; ++i) {
        uint64_t value = 0;
        // A register that can't be read is shown as 0, so the section has a line for each name
        // whatever happens.
        if (cursor.getRegister(i, &value) != kYmFrameOK)
            value = 0;
        report.append(kYmCrashRegisterNames[i]);
        report.append(": 0x");
        report.appendHex(value);
        report.appendChar('\n');
    }
}

void writeThreads(YmCrashText& report, const ucontext_t* context)
{
    // The folder is read with the plain system call because opendir and readdir allocate memory,
    // and the crash may have happened inside the allocator.
    int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // Without the list the crashed thread is still told.
        writeThreadHeader(report, 0, currentThreadID(), true);
        writeStack(report, context->uc_mcontext.gregs);
        return;
    }
    pid_t self = currentThreadID();
    int number = 0;
    // Aligned to 8 because the kernel's entries are read in place as dirent64.
    alignas(8) char entries[4096];
    for (;;) {
        long count = syscall(SYS_getdents64, fd, entries, sizeof entries);
        if (count <= 0)
            break;
        for (long at = 0; at < count;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
            // The position moves on before the entry is judged, so skipping one can't repeat it.
            at += entry->d_reclen;
            pid_t thread = 0;
            for (const char* c = entry->d_name; *c >= '0' && *c <= '9'; ++c)
                thread = thread * 10 + (*c - '0');
            // "." and ".." have no leading digits, so they give 0 and are passed over.
            if (thread <= 0)
                continue;
            // The crashing thread is busy writing this, so its stack is walked from the registers
            // of the crash, not from its present ones.
            if (thread == self) {
                writeThreadHeader(report, number++, thread, true);
                writeStack(report, context->uc_mcontext.gregs);
            } else if (stopThread(thread)) {
                writeThreadHeader(report, number++, thread, false);
                writeStack(report, g_stoppedRegisters);
                // Let go as soon as its stack is written: the next stop uses the same globals, so
                // two threads can't be held at once.
                releaseThread();
            } else {
                writeThreadHeader(report, number++, thread, false);
                report.append("(not stopped: its stack is not shown)\n");
            }
        }
    }
    close(fd);
}

void writeBinaryImages(YmCrashText& report)
{
    report.append("\nBinary Images:\n");
    ImageWalk walk{&report};
    dl_iterate_phdr(appendImage, &walk);
}

void write(YmCrashText& report, const siginfo_t* info, const ucontext_t* context)
{
    writeProcessLines(report);
    writeDateLines(report, time(nullptr));
    writeExceptionLines(report, info);
    writeRegisters(report, context);
    writeThreads(report, context);
    writeBinaryImages(report);
    // The generator runs last, so when the buffer fills up its output is cut before the sections
    // above it. The pointer is loaded once, so the one tested is the one called.
    if (YmExtraLogsGenerator generator = g_extraLogs.load())
        generator(report);
}

} // namespace YmCrashReportWriter
