#include "Client/Desktop/Sources/Shell/HVCrashReportController.h"

#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPrivateFolder.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportFile.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashUpload.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YmImmediateCrashHandler.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <thread>

const YClassName HVCrashReportController::kClassName = "HVCrashReportController";

namespace {

const char* const kHVCrashReportTag = "CrashReports";

// The store given, else the shared one.
YSmartPtr<YAppSettings> crashReportSettings(YAppSettings* given)
{
    return given ? YSmartPtr<YAppSettings>(given) : YAppSettings::sharedSettings();
}

int32_t sendingSetting(YAppSettings* settings)
{
    return settings ? YAppSettings::intForKey(settings, YStr(YmImmediateCrashHandler::kSendingSettingKey).get())
                    : int32_t(YmImmediateCrashHandler::kSendingAsk);
}

void rememberSending(YAppSettings* settings, int32_t sending)
{
    if (settings) YAppSettings::setIntForKey(settings, sending, YStr(YmImmediateCrashHandler::kSendingSettingKey).get());
}

// The report files' names in the folder, oldest first (the names begin with the time).
std::vector<std::string> reportNames(const YPrivateFolder& folder)
{
    const std::string extension = kYmCrashReportFileExtension;
    std::vector<std::string> names;
    for (const std::string& name : folder.entryNames(""))
        if (name[0] != '.' && name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// The user's answer: true to send. A checked box makes the answer the setting.
bool askToSend(const std::vector<std::string>& reports, YAppSettings* settings)
{
    std::string shown;
    for (const std::string& report : reports)
        shown += (shown.empty() ? "" : "\n\n") + report;
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    alert->setMessageText(YLocalizedString("Halvane quit unexpectedly", "[Desktop] Crash report alert - title"));
    alert->setInformativeText(YLocalizedString(
        "A report of the problem was kept on this computer. Send it to the developers to help them fix it? "
        "The report holds no passwords, and user names, home folders and computer addresses were removed; "
        "Show Details shows the whole text that would be sent.",
        "[Desktop] Crash report alert - message"));
    alert->setDetailedText(YStr(shown.c_str()).get());
    // The safe answer is the one Return and Escape give: the report leaves only on a click on Send.
    alert->addButtonWithTitle(YLocalizedString("Don't Send", "[Desktop] Crash report alert - button"));
    alert->addButtonWithTitle(YLocalizedString("Send", "[Desktop] Crash report alert - button"));
    alert->setEscapeButtonIndex(0);
    alert->setShowsSuppressionButton(true);
    alert->setSuppressionButtonTitle(
        YLocalizedString("Remember my choice (Preferences, Security)", "[Desktop] Crash report alert - check box"));
    const bool send = alert->runModal() == kHVAlertSecondButtonReturn;
    if (alert->suppressionButtonState())
        rememberSending(settings, send ? YmImmediateCrashHandler::kSendingAlways : YmImmediateCrashHandler::kSendingNever);
    return send;
}

} // namespace

void* HVCrashReportController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HVCrashReportController::reportFolder()
{
    YSmartPtr<YSystemDirectories> directories = YSystemDirectories::instance();
    YSmartPtr<YString> logs = directories ? directories->logsDirectory() : nullptr;
    return logs ? YString::stringWithFormat("%s/Crash Reports", logs->UTF8String()) : nullptr;
}

std::string HVCrashReportController::reportAddress(YAppSettings* given)
{
    YSmartPtr<YAppSettings> settings = crashReportSettings(given);
    YSmartPtr<YString> chosen = settings ? YAppSettings::stringForKey(settings, YStr(kReportURLSettingKey).get()) : nullptr;
    YmCrashUploadAddress address;
    std::string error;
    if (chosen && ymParseCrashUploadAddress(chosen->UTF8String(), &address, &error) && address.tls)
        return chosen->UTF8String();
    if (chosen) YLog(kHVCrashReportTag, nullptr, kYLogLevelWarn, "the report address is not https; the default is used.");
    return kDefaultReportURL;
}

std::vector<std::string> HVCrashReportController::handlePendingReports(const YString* folder, YAppSettings* given)
{
    std::vector<std::string> reports;
    if (!folder) return reports;
    // Only the user's own private folder is read, and only by its descriptor.
    YPrivateFolder checked;
    if (!YmImmediateCrashHandler::openReportFolder(folder->UTF8String(), &checked)) return reports;
    const YmCrashReportPrivacy privacy = ymCurrentCrashReportPrivacy();
    // The reports' files stay until the user has answered: a start that ends before keeps them.
    std::vector<std::string> answered;
    for (const std::string& name : reportNames(checked)) {
        std::string report;
        if (ymReadCrashReportFileAt(checked.fd(), name, &report)) {
            reports.push_back(ymScrubCrashReport(report, privacy));
            answered.push_back(name);
        } else {
            YLog(kHVCrashReportTag, nullptr, kYLogLevelWarn, "a crash report file that is damaged or not ours is removed unsent.");
            unlinkat(checked.fd(), name.c_str(), 0);
        }
    }
    if (reports.empty()) return reports;
    YSmartPtr<YAppSettings> settings = crashReportSettings(given);
    const int32_t sending = sendingSetting(settings);
    YLog(kHVCrashReportTag, nullptr, kYLogLevelInfo, "%d crash reports from an earlier run, sending setting %d.",
         int(reports.size()), int(sending));
    bool send = sending == YmImmediateCrashHandler::kSendingAlways;
    if (sending != YmImmediateCrashHandler::kSendingAlways && sending != YmImmediateCrashHandler::kSendingNever)
        send = askToSend(reports, settings);
    for (const std::string& name : answered) unlinkat(checked.fd(), name.c_str(), 0);
    if (send) sendReports(reports, reportAddress(settings));
    else YLog(kHVCrashReportTag, nullptr, kYLogLevelInfo, "crash reports removed unsent.");
    return reports;
}

void HVCrashReportController::sendReports(const std::vector<std::string>& reports, const std::string& url)
{
    YmCrashUploadAddress address;
    std::string error;
    if (!ymParseCrashUploadAddress(url, &address, &error) || !address.tls) {
        YLog(kHVCrashReportTag, nullptr, kYLogLevelWarn, "crash reports are sent over https only.");
        return;
    }
    // The post waits on the network: never on the main thread.
    std::thread([reports, address] {
        for (const std::string& report : reports) {
            const bool taken = ymSendCrashReport(address, report);
            YLog(kHVCrashReportTag, nullptr, taken ? kYLogLevelInfo : kYLogLevelWarn,
                 taken ? "crash report sent." : "the crash report could not be sent.");
        }
    }).detach();
}
