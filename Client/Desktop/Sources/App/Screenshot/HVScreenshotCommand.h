#pragma once
// The program's headless job: connect to the VNC or RDP server or the HVP agent of a URL, wait for
// its first complete screen, write it as an opaque PNG and exit. The password is asked for on the terminal,
// without echo, when the server wants one and the URL holds none; without a terminal the command
// fails at once rather than wait. An RDP server's certificate that nothing trusts is shown with
// its SHA-256 fingerprint on the terminal, and the command goes on only once "yes" is typed.
//
// The server is asked for full colour (32 bits a pixel) whatever the entry's default, so the file
// holds the screen as the server has it. A VNC picture is taken at the first complete frame; an
// RDP server paints its first screen in many updates, so its picture is taken once every pixel
// was painted since the connect and kQuietTime passed without a paint. Success prints nothing;
// every failure ends the command with one line on standard error and a non-zero exit status. The
// file is written beside the target and renamed into place, so a failed write leaves nothing
// behind.

#include "RizuDuvadudova/YObject.h"

#include "HVScreenshotCommandPaintWatch.h"
#include "HVScreenshotCommandPicture.h"
#include "HVScreenshotCommandRecording.h"

#include "RizuDuvadudova/YIntRect.h"

#include <cstdint>
#include <string>

class HVConnectorSSH;
class HVPSettings;
class HVRemoteConnection;
class RDPSettings;
class RFBServerSettings;
class RFBSettings;
class YArray;
class YData;
class YString;
class YURL;

class HVScreenshotCommand : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kFirstFrameTimeout = 30.0;
    static constexpr double kQuietTime = 0.5;

    HVScreenshotCommand(std::string url, std::string outputPath);
    ~HVScreenshotCommand() override;
    void* cast(YClassName name) const override;

    // Runs the main run loop until the picture is written or the session failed: 0, or 1.
    int run(double timeout = kFirstFrameTimeout);
    // An HVP session is also recorded into this file (before run).
    void setRecordingPath(std::string path) { recording_.setRecordingPath(std::move(path)); }

    // Session events, on the main thread.
    void sessionError(HVRemoteConnection* session, int32_t code);
    void sessionAuthResult(HVRemoteConnection* session, int32_t code);
    void sessionValidated(HVRemoteConnection* session);
    void sessionNeedsAuthentication(HVRemoteConnection* session, YArray* offered);
    // Nobody can look at a certificate here: an identity the peer check refused is not accepted.
    void sessionNeedsServerApproval(HVRemoteConnection* session, YString* fingerprint, int32_t code,
                                    YData* certificate);
    // The server offers weaker security than it used before: asked on the terminal.
    void sessionNeedsSecurityLoweringApproval(HVRemoteConnection* session, int32_t strongest, int32_t now);

    // RDP session events, on the main thread.
    void sessionCertificateCheck(HVRemoteConnection* session, YString* host, YObject* certificate,
                                 bool changed);
    void sessionCredentialsRequest(HVRemoteConnection* session, YString* username, YString* password,
                                   YString* domain);
    void sessionSizeChanged(HVRemoteConnection* session, int64_t width, int64_t height);

    // HVP session events, on the main thread: the agent lets the command choose nothing.
    void sessionAuthTypesRequested(HVRemoteConnection* session, YArray* offered);
    void sessionSessionsAvailable(HVRemoteConnection* session, YArray* sessions);
    void sessionDesktopSizeRequest(HVRemoteConnection* session);
    // The SSH tunnel's question about a host key not seen before, asked on the terminal.
    void sshHostKeyRequest(HVConnectorSSH* ssh, YString* host, int32_t port, YString* keyType,
                           YString* fingerprint);
    void sshPasswordRequest(HVConnectorSSH* ssh);
    void sshPassphraseRequest(HVConnectorSSH* ssh);
    // A rectangle a paint changed (session thread).
    void painted(const YIntRect& rect);

    // The Apple quality level asked for when the entry's level has fewer bits a pixel.
    static constexpr const char* kAppleFullColourLevel = "apple.qualityLevelHighest";

private:
    // 32 bits a pixel on the wire and in the framebuffer.
    static void askForFullColour(RFBSettings* entry);
    void fail(const std::string& line);
    // The URL as a failure line shows it: password masked, control characters replaced, cut short.
    std::string shownURL() const;
    bool addHandlers();
    // SSH (HVScreenshotCommandSSH.cpp): the tunnel's host key question, and the line that tells
    // why a host key was refused.
    void addSSHHandlers();
    std::string sshHostKeyFailure(int32_t code) const;
    // The secret typed on the terminal; null (the job failed with `wanted`) without a terminal.
    YSmartPtr<YString> askSSHSecret(const char* prompt, const std::string& wanted);
    // The picture written, or the job failed with the reason.
    bool writePicture();
    // The recording played or made in the HVP session.
    bool startHVPRecordingOrPlayback();
    // RDP (HVScreenshotCommandRDP.cpp): the entry's credentials and colour from the URL and the
    // terminal, the paint watch, and whether the picture can be taken now.
    bool prepareRDP(RDPSettings* entry, const YURL* url);
    void watchPaints();
    bool rdpPictureReady();
    // HVP (HVScreenshotCommandHVP.cpp): the password asked for when the URL names a user without
    // one, and the agent's questions.
    bool prepareHVP(HVPSettings* entry);
    bool addHVPHandlers();

    std::string url_;
    // What the command line names may be a recording to play; "--record" records the session.
    HVScreenshotCommandRecording recording_;
    // The password the URL holds (vnc://:password@host), or null.
    YSmartPtr<YString> urlPassword_;
    YSmartPtr<HVRemoteConnection> session_;
    HVScreenshotCommandPicture picture_;
    bool isRDP_ = false;
    bool isHVP_ = false;
    // RDP: when the first screen is whole.
    HVScreenshotCommandPaintWatch paints_;
    bool done_ = false;
    int status_ = 1;
};

// Whether the command line ends with a ".png" path after the URL: the program then runs the
// command and keeps quiet unless a logging option asks for the log.
bool HVScreenshotCommandRequested(int argc, char** argv);
// The arguments after the logging options: the URL and the output path. -1 when the command
// line names no URL (the program then goes on as before), else the exit status.
int HVRunScreenshotCommand(int argc, char** argv);
// The whole screenshot start of either program: quiet logging unless an option asks for the log,
// the command, and the session threads ended while the log is still as the options made it.
int HVRunScreenshotProgram(int argc, char** argv);
