#pragma once
// What the program does at its start with the crash reports an earlier run left: a file that is
// not a whole report of ours is removed unread and never sent; a report, with what names the user,
// this machine and the computers they reached removed, is shown to the user, who sends it or not
// (Send, Don't Send), unless the Preferences setting says to send or not without asking. Each
// report is asked about once: handled, its file goes.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <string>
#include <vector>

class YAppSettings;

class HVCrashReportController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Where a report is sent when the setting names no other https address.
    static constexpr const char* kDefaultReportURL = "https://www.halvane.org/epic-fail";
    // An https address that replaces the default one.
    static constexpr const char* kReportURLSettingKey = "HVCrashReportURL";

    void* cast(YClassName name) const override;

    // "Crash Reports" in the program's logs folder.
    static YSmartPtr<YString> reportFolder();
    // Handles the reports in the folder as the setting says, asking the user when it says so;
    // the sending runs on a thread of its own. The reports that were whole and ours, as they
    // were (or would have been) sent. The settings are read from and a remembered answer is
    // written to the store given, the shared one when none is.
    static std::vector<std::string> handlePendingReports(const YString* folder, YAppSettings* settings = nullptr);
    // The address reports go to: the setting's when it is an https address, else the default.
    static std::string reportAddress(YAppSettings* settings = nullptr);
    // Sends on a thread of its own; nothing when the address is not https.
    static void sendReports(const std::vector<std::string>& reports, const std::string& address);
};
