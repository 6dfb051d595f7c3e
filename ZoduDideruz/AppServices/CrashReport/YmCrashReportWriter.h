#pragma once
// Writes the crash report of the process it runs in, from inside a fatal signal's handler: only
// async-signal-safe calls, the values that need more gathered beforehand by `prepare`.

#include "ZoduDideruz/AppServices/CrashReport/YmCrashText.h"

#include <csignal>
#include <string>

using YmExtraLogsGenerator = void (*)(YmCrashText& report);

struct YmCrashProcessValues {
    std::string path;         // of the executable; empty is written "NULL"
    std::string identifier;
    std::string version;
    std::string reportID;     // random, one per run; no "Report ID: " line when empty
    std::string osVersion;    // "(unknown)" when empty
};

namespace YmCrashReportWriter {

// Copies the values into storage of its own and notes the local time's offset from UTC.
void prepare(const YmCrashProcessValues& values);
// The name and reason of the uncaught exception; the report shows them from now on.
void setException(const char* name, const char* reason);
void setExtraLogsGenerator(YmExtraLogsGenerator generator);
YmExtraLogsGenerator extraLogsGenerator();

// The whole report; every other thread is stopped while its stack is walked.
void write(YmCrashText& report, const siginfo_t* info, const ucontext_t* context);

// The parts of the report, each appended.
void writeProcessLines(YmCrashText& report);
void writeDateLines(YmCrashText& report, int64_t unixSeconds);
void writeExceptionLines(YmCrashText& report, const siginfo_t* info);
void writeRegisters(YmCrashText& report, const ucontext_t* context);
void writeThreads(YmCrashText& report, const ucontext_t* context);
void writeBinaryImages(YmCrashText& report);

} // namespace YmCrashReportWriter
