#pragma once
// Sending a crash report: the report address, the form fields made from the report, the request
// and its post. A report is only ever sent from a healthy process, after the user agreed.

#include "ZoduDideruz/AppServices/CrashReport/YmMultipartForm.h"

#include <string>

inline constexpr const char* kYmCrashFormBoundary = "0xKhTmLbOuNdArY";

struct YmCrashUploadAddress {
    bool tls = false;
    std::string host;   // without brackets for an IPv6 literal
    std::string port;
    std::string path;   // with its query, "/" at least
    std::string authority;
};

// http or https only; false with the reason otherwise.
bool ymParseCrashUploadAddress(const std::string& url, YmCrashUploadAddress* address, std::string* error);

// "email" from the first line beginning "UUID" (any case) with every "UUID: " removed, when there
// is one; "comment"; "report" when the report is not empty.
YmFormFields ymCrashReportFields(const std::string& report);

// The request's head and body.
std::string ymCrashUploadRequest(const YmCrashUploadAddress& address, const std::string& body);

// Posts the report (a blocking call, each step bounded) and tells on standard error what the
// server answered; true for a 2xx answer.
bool ymSendCrashReport(const YmCrashUploadAddress& address, const std::string& report);
