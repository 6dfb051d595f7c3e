#pragma once
// A crash report on disk: the dying process writes it (private to the user) and nothing else;
// the next start reads it back, takes only a whole report of ours, and removes from its text what
// names the user, the machine and the hosts they worked with before anyone sees or sends it (the
// dying process removed them already; this also holds for a report of an older version).

#include <fcntl.h>
#include <string>
#include <vector>

inline constexpr const char* kYmCrashReportFileHeader = "Halvane crash report 1\n";
inline constexpr const char* kYmCrashReportFileTrailer = "\nEnd of crash report\n";
inline constexpr const char* kYmCrashReportFileExtension = ".crash";
// Where the report's log lines begin.
inline constexpr const char* kYmCrashReportLogHeading = "\nLog:\n";
// The line of an uncaught exception's reason.
inline constexpr const char* kYmCrashReportReasonPrefix = "Reason: ";
// No line of a report of ours is longer (paths and log lines are shorter); longer ones are cut.
inline constexpr size_t kYmCrashReportLineLimit = 4096;
// Larger files are not ours (the report buffer is far smaller).
inline constexpr size_t kYmCrashReportFileLimit = 2 * 1024 * 1024;

// 32 lowercase hexadecimal digits from getrandom(); empty when the system gave none.
std::string ymNewCrashReportID();

// Async-signal-safe: creates the file (mode 0600, never over an existing one, never through a
// link) with the header, the report and the trailer; false when any part could not be written.
// A relative path is taken in the folder of the descriptor given.
bool ymWriteCrashReportFile(const char* path, const char* report, size_t length, int folder = AT_FDCWD);

// The report between the header and the trailer; false (and nothing) for a file that is missing,
// too long, cut short, not a crash report of ours, or not a plain file (a link is not followed).
bool ymReadCrashReportFile(const std::string& path, std::string* report);
// The same for the file `name` in the folder of the descriptor.
bool ymReadCrashReportFileAt(int folder, const std::string& name, std::string* report);

// The crash report files in the folder, oldest name first.
std::vector<std::string> ymCrashReportFiles(const std::string& folder);

// What identifies the user in a report, replaced wherever it appears.
struct YmCrashReportPrivacy {
    std::string home;       // the home folder, shown "~"
    std::string userName;   // shown "<user>"
    std::string hostName;   // this machine's name, shown "<host>"
};

// Longer words of a log line are dropped whole ("<long text>") rather than scrubbed.
inline constexpr size_t kYmCrashReportLongestWord = 256;
// Every address, host name and user part of a URL or login in the text replaced.
std::string ymScrubCrashLogText(std::string text);

// The report with the home folder, the user and machine names removed everywhere, and in its log
// lines also every address, host name and user part of a URL or login.
std::string ymScrubCrashReport(const std::string& report, const YmCrashReportPrivacy& privacy);

// The privacy values of this process (HOME, the account's name, the machine's name).
YmCrashReportPrivacy ymCurrentCrashReportPrivacy();
