#pragma once
// The application's crash reporter: when the program dies from a fatal signal or an uncaught
// exception it writes a report of the process, posts it at once to the report address and ends
// the process with status 1. The work after the fault is done by the CrashReport functions, which
// need nothing of a process that may be broken.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportWriter.h"

class YData;
class YDictionary;
class YString;

class YmImmediateCrashHandler : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    static YSmartPtr<YmImmediateCrashHandler> sharedInstance();

    // Keeps the address (no upload unless it is an http or https URL), gathers the process's values
    // and installs the handlers; false when a signal handler could not be installed.
    bool setupCrashHandlerWithFacilityURL(const YString* url);
    // The function whose text ends the report; it must append without allocating.
    void setExtraLogsGenerator(YmExtraLogsGenerator generator);
    YSmartPtr<YString> reportFacilityURL() const { return m_reportFacilityURL; }

    // The multipart body of the fields (string or number values) in the dictionary's order; empty
    // without a dictionary or a boundary.
    static YSmartPtr<YData> generateFormData(const YDictionary* fields, const YString* boundary);

    // The process's values the report shows (device identifier, program, OS).
    static YmCrashProcessValues processValues();

private:
    YmImmediateCrashHandler() = default;
    YSmartPtr<YString> m_reportFacilityURL;
};
