#pragma once
// The application's crash reporter: when the program dies from a fatal signal or an uncaught
// exception it writes a report of the process into a file of the report folder, private to the
// user, and ends the process with status 1. Nothing is sent from the dying process: the next
// start asks the user. The work after the fault is done by the CrashReport functions, which need
// nothing of a process that may be broken.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YPrivateFolder.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportWriter.h"

#include <string>

class YData;
class YDictionary;
class YString;

class YmImmediateCrashHandler : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The application setting that says what the next start does with a report: ask (0, also
    // when unset), send without asking (1) or remove it unsent (2).
    static constexpr const char* kSendingSettingKey = "HVCrashReportSending";
    enum Sending : int32_t { kSendingAsk = 0, kSendingAlways = 1, kSendingNever = 2 };

    void* cast(YClassName name) const override;

    static YSmartPtr<YmImmediateCrashHandler> sharedInstance();

    // Makes the folder (0700; refused when a link, no folder, another user's or open to others:
    // then a crash writes nothing), keeps it open, names this run's report file in it after a new random report ID,
    // gathers the process's values and installs the handlers; false when a signal handler could
    // not be installed. Without a folder a crash writes nothing. The identifier is the program's
    // (its "Identifier:" line).
    bool setupCrashHandlerWithReportFolder(const YString* folder, const YString* identifier = nullptr);
    // The function whose text ends the report; it must append without allocating.
    void setExtraLogsGenerator(YmExtraLogsGenerator generator);
    // The folder given at set-up, and this run's report file (null before set-up).
    YSmartPtr<YString> reportFolder() const { return m_reportFolder; }
    YSmartPtr<YString> reportPath() const { return m_reportPath; }

    // The multipart body of the fields (string or number values) in the dictionary's order; empty
    // without a dictionary or a boundary.
    static YSmartPtr<YData> generateFormData(const YDictionary* fields, const YString* boundary);

    // The process's values the report shows (program, OS, a new random report ID; never the
    // device's identifier).
    static YmCrashProcessValues processValues();

    // The report folder at `place` (its parents made when missing), checked and open.
    static bool openReportFolder(const std::string& place, YPrivateFolder* folder);

private:
    YmImmediateCrashHandler() = default;
    YSmartPtr<YString> m_reportFolder;
    YSmartPtr<YString> m_reportPath;
    YPrivateFolder m_folder;
};
