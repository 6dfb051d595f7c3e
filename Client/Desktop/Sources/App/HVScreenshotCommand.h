#pragma once
// The program's first job, until the application shell takes its place: connect to the VNC
// server of a URL headless, wait for the first complete frame, write it as an opaque PNG and
// exit. The password is asked for on the terminal, without echo, when the server wants one and
// the URL holds none; without a terminal the command fails at once rather than wait.
//
// The server is asked for full colour (32 bits a pixel, depth 24) whatever the entry's default,
// so the file holds the screen as the server has it. Success prints nothing; every failure ends
// the command with one line on standard error and a non-zero exit status. The file is written
// beside the target and renamed into place, so a failed write leaves nothing behind.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <string>

class HVRemoteConnection;
class RFBSettings;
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

    // The Apple quality level asked for when the entry's level has fewer bits a pixel.
    static constexpr const char* kAppleFullColourLevel = "apple.qualityLevelHighest";

private:
    // 32 bits a pixel on the wire and in the framebuffer.
    static void askForFullColour(RFBSettings* entry);
    void fail(const std::string& line);
    bool writePicture();

    std::string url_;
    std::string outputPath_;
    // The password the URL holds (vnc://:password@host), or null.
    YSmartPtr<YString> urlPassword_;
    YSmartPtr<HVRemoteConnection> session_;
    YSmartPtr<YObject> renderer_;
    uint32_t fileModeMask_ = 022;
    bool done_ = false;
    int status_ = 1;
};

// Whether the command line ends with a ".png" path after the URL: the program then runs the
// command and keeps quiet unless a logging option asks for the log.
bool HVScreenshotCommandRequested(int argc, char** argv);
// The arguments after the logging options: the URL and the output path. -1 when the command
// line names no URL (the program then goes on as before), else the exit status.
int HVRunScreenshotCommand(int argc, char** argv);
