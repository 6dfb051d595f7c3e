#include "ZoduDideruz/AppServices/YmImmediateCrashHandler.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YLoggerOutputMemory.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportFile.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReporter.h"
#include "ZoduDideruz/AppServices/CrashReport/YmMultipartForm.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

const YClassName YmImmediateCrashHandler::kClassName = "YmImmediateCrashHandler";

namespace {

const char* const kYmImmediateCrashHandlerTag = "CrashHandler";

std::string text(const YString* value)
{
    const char* bytes = value ? value->UTF8String() : nullptr;
    return bytes ? bytes : "";
}

// PRETTY_NAME of os-release, quotes removed; empty when there is none.
std::string prettyOSName()
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);) {
            if (line.rfind("PRETTY_NAME=", 0) != 0)
                continue;
            std::string value = line.substr(12);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return "";
}

std::string executablePath()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

} // namespace

bool YmImmediateCrashHandler::openReportFolder(const std::string& place, YPrivateFolder* folder)
{
    const size_t slash = place.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == place.size()) return false;
    // Its parents too: the logs folder may not be there yet on a first start.
    const std::string parent = place.substr(0, slash);
    for (size_t at = parent.find('/', 1); at != std::string::npos; at = parent.find('/', at + 1))
        mkdir(parent.substr(0, at).c_str(), 0700);
    mkdir(parent.c_str(), 0700);
    const int refused = YPrivateFolder::open(parent, {place.substr(slash + 1)}, folder);
    if (refused)
        YLog(kYmImmediateCrashHandlerTag, nullptr, kYLogLevelWarn, "the crash report folder is refused (%s): a crash writes no report.",
             strerror(refused));
    return refused == 0;
}

void* YmImmediateCrashHandler::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YmImmediateCrashHandler> YmImmediateCrashHandler::sharedInstance()
{
    static YSmartPtr<YmImmediateCrashHandler> shared;
    static std::once_flag once;
    std::call_once(once, [] { shared = new YmImmediateCrashHandler; });
    return shared;
}

YmCrashProcessValues YmImmediateCrashHandler::processValues()
{
    YmCrashProcessValues values;
    values.path = executablePath();
    values.version = HALVANE_APP_VERSION;
    values.reportID = ymNewCrashReportID();
    values.osVersion = prettyOSName();
    return values;
}

bool YmImmediateCrashHandler::setupCrashHandlerWithReportFolder(const YString* folder, const YString* identifier)
{
    m_reportFolder = folder ? YString::stringWithUTF8String(folder->UTF8String()) : nullptr;
    YmCrashProcessValues values = processValues();
    values.identifier = text(identifier);
    std::string path;
    const std::string place = text(folder);
    m_folder = YPrivateFolder();
    if (!place.empty() && !values.reportID.empty() && openReportFolder(place, &m_folder)) {
        // The time first, so that the reports sort in the order they were written.
        char stamp[32];
        snprintf(stamp, sizeof stamp, "%016llx", static_cast<unsigned long long>(time(nullptr)));
        path = place + "/" + stamp + "-" + values.reportID + kYmCrashReportFileExtension;
    }
    m_reportPath = path.empty() ? nullptr : YString::stringWithUTF8String(path.c_str());
    // The lines a report will show lose the computers' names and logins as they are kept: the
    // dying process cannot run the patterns.
    YLoggerOutputMemory::setKeptLineFilter([](const std::string& line) { return ymScrubCrashLogText(line); });
    return YmCrashReporter::install(path, values, m_folder.fd());
}

void YmImmediateCrashHandler::setExtraLogsGenerator(YmExtraLogsGenerator generator)
{
    YmCrashReportWriter::setExtraLogsGenerator(generator);
}

YSmartPtr<YData> YmImmediateCrashHandler::generateFormData(const YDictionary* fields, const YString* boundary)
{
    YmFormFields list;
    if (fields) {
        YSmartPtr<YMutableArray> keys = fields->allKeys();
        for (uint64_t i = 0; i < keys->count(); ++i) {
            YObject* key = keys->objectAtIndex(i);
            YSmartPtr<YObject> value = fields->objectForKey(key);
            std::string valueText;
            if (YSmartPtr<YString> string = YCast<YString>(value.get()))
                valueText = text(string.get());
            else if (YSmartPtr<YNumber> number = YCast<YNumber>(value.get()))
                valueText = text(number->stringValue().get());
            list.emplace_back(text(YCast<YString>(key).get()), valueText);
        }
    }
    std::string body = ymMultipartFormBody(fields ? &list : nullptr, boundary ? boundary->UTF8String() : nullptr);
    return YData::dataWithBytes(body.data(), body.size());
}
