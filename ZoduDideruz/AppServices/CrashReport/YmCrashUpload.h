#pragma once
// Sending a crash report: the report address, the form fields made from the report, the request,
// and the uploader process. The uploader is started at set-up, before anything is broken; the
// dying process hands it the report through a pipe and waits for it a bounded time.

#include "ZoduDideruz/AppServices/CrashReport/YmMultipartForm.h"

#include <string>
#include <sys/types.h>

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

class YmCrashUploader {
public:
    // Forks the uploader; false when it could not start.
    bool start(const YmCrashUploadAddress& address);
    bool running() const { return pid_ > 0; }
    // Async-signal-safe: hands over the report and waits until the uploader is done or the limit
    // passes, then ends it. Once only.
    void deliver(const char* report, size_t length, int limitMilliseconds);
    // Lets the uploader end without a report and reaps it.
    void stop();

private:
    pid_t pid_ = -1;
    int reportFd_ = -1;
    int doneFd_ = -1;
};
