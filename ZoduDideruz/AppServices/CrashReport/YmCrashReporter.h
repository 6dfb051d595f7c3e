#pragma once
// The process-wide crash reporter: an alternate signal stack and a report buffer made at set-up,
// handlers for the fatal signals and for uncaught C++ exceptions, and the uploader process that
// sends the report. After a crash the process always ends with _exit(1).

#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportWriter.h"

#include <string>

namespace YmCrashReporter {

inline constexpr int kFatalSignals[6] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP};
inline constexpr size_t kReportCapacity = 512 * 1024;
inline constexpr int kUploadLimitMilliseconds = 15000;

// Stores the values and the address, starts the uploader (only for a usable http or https
// address) and installs the handlers; false when any of the six handlers failed.
bool install(const std::string& reportAddress, const YmCrashProcessValues& values);

// Registers the six handlers in order on the alternate stack, stopping at the first failure.
bool registerHandlers();

// Uninstalls everything and ends the uploader (for tests that install in their own process).
void uninstall();

// The uploader runs (a report would be sent).
bool uploaderRunning();

} // namespace YmCrashReporter
