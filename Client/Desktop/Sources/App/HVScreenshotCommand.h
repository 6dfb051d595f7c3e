#pragma once
// The program's first job, until the application shell takes its place: connect to the VNC
// server of a URL headless, wait for the first complete frame, write it as an opaque PNG and
// exit. The password is asked for on the terminal, without echo, when the server wants one and
// the URL holds none; without a terminal the command fails at once rather than wait.
//
// Every failure ends the command with one line on standard error and a non-zero exit status.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <string>

class HVRemoteConnection;
class YArray;
class YString;

class HVScreenshotCommand : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kFirstFrameTimeout = 30.0;

    HVScreenshotCommand(std::string url, std::string outputPath);
    void* cast(YClassName name) const override;

    // Runs the main run loop until the picture is written or the session failed: 0, or 1.
    int run(double timeout = kFirstFrameTimeout);

    // Session events, on the main thread.
    void sessionError(HVRemoteConnection* session, int32_t code);
    void sessionAuthResult(HVRemoteConnection* session, int32_t code);
    void sessionValidated(HVRemoteConnection* session);
    void sessionNeedsAuthentication(HVRemoteConnection* session, YArray* offered);
    // Nobody can look at a certificate here: an identity the peer check refused is not accepted.
    void sessionNeedsServerApproval(HVRemoteConnection* session, YString* fingerprint, int32_t code);

private:
    void fail(const std::string& line);
    bool writePicture();

    std::string url_;
    std::string outputPath_;
    // The password the URL holds (vnc://:password@host), or null.
    YSmartPtr<YString> urlPassword_;
    YSmartPtr<HVRemoteConnection> session_;
    YSmartPtr<YObject> renderer_;
    bool done_ = false;
    int status_ = 1;
};

// The arguments after the logging options: the URL and the output path. -1 when the command
// line names no URL (the program then goes on as before), else the exit status.
int HVRunScreenshotCommand(int argc, char** argv);
