/*
 * Looks names up in constant tables, without allocating or locking, so a signal handler can call
 * it. A signal's number indexes its table directly, while a code is searched for together with its
 * signal.
 */
#include "ZoduDideruz/AppServices/CrashReport/YmCrashNames.h"

#include <csignal>

namespace {

// The position is the signal number: entry 11 is SIGSEGV. Entry 0 is null because no signal has
// that number.
const char* const kSignalNames[32] = {
    nullptr,   "SIGHUP",  "SIGINT",    "SIGQUIT", "SIGILL",    "SIGTRAP",   "SIGABRT",  "SIGBUS",
    "SIGFPE",  "SIGKILL", "SIGUSR1",   "SIGSEGV", "SIGUSR2",   "SIGPIPE",   "SIGALRM",  "SIGTERM",
    "SIGSTKFLT", "SIGCHLD", "SIGCONT", "SIGSTOP", "SIGTSTP",   "SIGTTIN",   "SIGTTOU",  "SIGURG",
    "SIGXCPU", "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGWINCH",  "SIGIO",     "SIGPWR",   "SIGSYS",
};

// A code means nothing without its signal: ILL_ILLOPC, FPE_INTDIV and SEGV_MAPERR are all 1.
struct CodeName {
    int signal;
    int code;
    const char* name;
};

// The kernel's codes for faults it raises itself; codes of signals sent by a process
// (SI_USER, SI_TKILL, ...) have no name here.
const CodeName kCodeNames[] = {
    {SIGILL, ILL_ILLOPC, "ILL_ILLOPC"}, {SIGILL, ILL_ILLOPN, "ILL_ILLOPN"},
    {SIGILL, ILL_ILLADR, "ILL_ILLADR"}, {SIGILL, ILL_ILLTRP, "ILL_ILLTRP"},
    {SIGILL, ILL_PRVOPC, "ILL_PRVOPC"}, {SIGILL, ILL_PRVREG, "ILL_PRVREG"},
    {SIGILL, ILL_COPROC, "ILL_COPROC"}, {SIGILL, ILL_BADSTK, "ILL_BADSTK"},
    {SIGFPE, FPE_INTDIV, "FPE_INTDIV"}, {SIGFPE, FPE_INTOVF, "FPE_INTOVF"},
    {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV"}, {SIGFPE, FPE_FLTOVF, "FPE_FLTOVF"},
    {SIGFPE, FPE_FLTUND, "FPE_FLTUND"}, {SIGFPE, FPE_FLTRES, "FPE_FLTRES"},
    {SIGFPE, FPE_FLTINV, "FPE_FLTINV"}, {SIGFPE, FPE_FLTSUB, "FPE_FLTSUB"},
    {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR"}, {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR"},
    {SIGBUS, BUS_ADRALN, "BUS_ADRALN"}, {SIGBUS, BUS_ADRERR, "BUS_ADRERR"},
    {SIGBUS, BUS_OBJERR, "BUS_OBJERR"},
    {SIGTRAP, TRAP_BRKPT, "TRAP_BRKPT"}, {SIGTRAP, TRAP_TRACE, "TRAP_TRACE"},
};

} // namespace

const char* ymCrashSignalName(int signal)
{
    // The range is checked before the table is read; real-time signals, from 32 up, give null.
    return signal > 0 && signal < 32 ? kSignalNames[signal] : nullptr;
}

const char* ymCrashSignalCodeName(int signal, int code)
{
    for (const CodeName& entry : kCodeNames)
        if (entry.signal == signal && entry.code == code)
            return entry.name;
    // A SIGSEGV sent with kill() carries SI_USER, matches no entry and ends here.
    return nullptr;
}
