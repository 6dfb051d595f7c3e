#pragma once
// The process-wide crash reporter: an alternate signal stack and a report buffer made at set-up,
// and handlers for the fatal signals and for uncaught C++ exceptions that write the report to a
// file of the user's and nowhere else. After a crash the process ends with status 1, or
// by SIGALRM when writing the report took longer than the watchdog allows.

#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportWriter.h"

#include <string>

namespace YmCrashReporter {

inline constexpr int kFatalSignals[6] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP};
inline constexpr size_t kReportCapacity = 512 * 1024;
// The longest a dying process lives after the fault, report or not.
inline constexpr int kWatchdogMilliseconds = 1800;

// Stores the values, this process's privacy values (what the written report leaves out) and the
// path the report will be written to (none: a crash writes nothing) and installs the handlers;
// false when any of the six handlers failed. With the descriptor of the report's folder (kept open
// by the caller) the file is made in that folder, whatever is put in its path's place later.
bool install(const std::string& reportPath, const YmCrashProcessValues& values, int folder = -1);

// Registers the six handlers in order on the alternate stack, stopping at the first failure.
bool registerHandlers();

// Uninstalls everything (for tests that install in their own process).
void uninstall();

// The file a crash would write, empty for none.
std::string reportPath();

} // namespace YmCrashReporter
