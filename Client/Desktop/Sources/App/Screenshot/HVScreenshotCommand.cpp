/*
 * Takes one picture of a remote screen and returns an exit status. HVRunScreenshotProgram sets up
 * logging and calls HVRunScreenshotCommand, which hands the sorted arguments to
 * HVScreenshotCommand::run. That method turns the target into a settings entry, builds a session,
 * registers handlers and spins the main run loop until done_ is set. The handlers share done_ and
 * status_ with the loop: a written picture gives status 0, while fail prints one line and gives 1.
 * VNC and HVP pictures are written from the validated event, RDP ones from the loop itself.
 */
#include "HVScreenshotCommand.h"
#include "HVTerminal.h"

#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/RFB/Session/MHVRemoteConnectionRFB.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/RemoteConnection/MHVRemoteConnectionPaints.h"
#include "Engine/RemoteConnection/MHVRemoteConnectionRDP.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/HVServerPort.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "HalvaneVersion.h"
#include "RizuDuvadudova/Platform/Linux/YIOLoop.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YError.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YLogger.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTime.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/AppServices/YCommandLine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

const YClassName HVScreenshotCommand::kClassName = "HVScreenshotCommand";

namespace {

bool offers(const YArray* types, int32_t type)
{
    for (uint64_t i = 0; types && i < types->count(); ++i)
        if (YNumber* n = YCastPtr<YNumber>(types->objectAtIndex(i)); n && n->intValue() == type) return true;
    return false;
}

// Several codes may share one sentence, as an end of stream and a reset by the peer do. A code
// without a case is logged by number and described by YResultReason, with a bare sentence as the
// last resort.
std::string failureText(int32_t code)
{
    switch (code) {
    case kYResultSocketConnectionRefused:
        return "the connection was refused";
    case kYResultSocketHostUnreachable:
    case kYResultNetworkUnreachable:
        return "the host cannot be reached";
    case kYResultTimeout:
        return "the connection timed out";
    case kYResultEOF:
    case kYResultSocketResetByPeer:
        return "the server closed the connection";
    case kYResultNotImplemented:
        return "the server asks for something this program cannot do yet";
    case RFBConnection::kResultPinnedIdentityChanged:
        return "the server's certificate is not the one accepted before for this host and port";
    case kYResultRFBClientConnectionError:
        return "the connection to the server failed";
    case kYResultRFBClientAuthFailed:
        return "authentication failed";
    case MHVRemoteConnectionRDP::kResultTlsError:
        return "the secure connection to the server failed";
    case kYResultRFBClientAddressResolveError:
        return "the address of the host cannot be found";
    case kYResultRFBClientConnectionTimeout:
        return "the connection timed out";
    case kYResultSocketHostDown:
        return "the host is down";
    case kYResultNetworkDown:
        return "the network is down";
    default:
        break;
    }
    // The code itself goes to the log only: the line is for people.
    YLog("Screenshot", nullptr, kYLogLevelWarn, "the session failed with %d.", int(code));
    if (const char* reason = YResultReason(code)) return std::string("the connection failed: ") + reason;
    return "the connection failed";
}

constexpr size_t kLongestHostName = 253;

// The port the URL's text names, or -1 without one (the text read as far as its authority).
long long namedPort(const std::string& url)
{
    const std::string digits = HVServerPort::portTextInURL(url);
    // Anything but plain decimal digits counts as no port, which keeps std::stoll from throwing on
    // other text.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    // Any number of more than six digits is out of range; only its being so matters.
    return digits.size() > 6 ? 1000000 : std::stoll(digits);
}

// Why the URL cannot name a server this job can reach, or "".
std::string urlRefusal(const std::string& url, const YURL* parsed)
{
    // Without a port the value is -1, which matches neither test, so the URL passes; 0 and 70000
    // are both refused.
    if (long long port = namedPort(url); port == 0 || port > 65535)
        return "the port is outside 1 to 65535";
    YSmartPtr<YString> host = parsed ? parsed->host() : nullptr;
    if (host && host->length() > kLongestHostName)
        return "the host name is longer than " + std::to_string(kLongestHostName) + " characters";
    return "";
}

// What the URL reader said about the URL, in its words; "" when it said nothing readable.
std::string urlErrorText(const YError* error)
{
    // With no error, no user info or no readable text the result is empty, and run then leaves out
    // the colon and the reason.
    YSmartPtr<YDictionary> info = error ? error->userInfo() : nullptr;
    YSmartPtr<YString> text =
        info ? info->stringForKey(YString::stringWithUTF8String(kYErrorHumanReadableTag)) : nullptr;
    if (!text) return "";
    std::string line = text->UTF8String();
    // A failure must stay one line on standard error, so line breaks inside the text become
    // blanks.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    // "Host is not set" reads as the rest of a sentence.
    if (!line.empty() && line.size() > 1 && std::isupper(static_cast<unsigned char>(line[0])) &&
        std::islower(static_cast<unsigned char>(line[1])))
        line[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
    return line;
}

} // namespace

HVScreenshotCommand::HVScreenshotCommand(std::string url, std::string outputPath)
    : url_(std::move(url)), picture_(std::move(outputPath)), paints_(kQuietTime)
{
}

HVScreenshotCommand::~HVScreenshotCommand() = default;

void* HVScreenshotCommand::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

std::string HVScreenshotCommand::shownURL() const
{
    // A URL as long as a page would bury the reason; its password is never shown.
    constexpr size_t kLongestShown = 120;
    std::string shown = url_;
    if (size_t start = shown.find("://"); start != std::string::npos) {
        start += 3;
        // Only the authority is searched, so an "@" later in a path or query does not count as the
        // end of the password.
        const size_t end = std::min(shown.find_first_of("/?#", start), shown.size());
        const size_t at = shown.rfind('@', end);
        // Without an "@" in the authority there is no password, and the colon in "host:5901" is
        // left alone.
        const size_t colon = at != std::string::npos && at >= start ? shown.find(':', start) : std::string::npos;
        if (colon != std::string::npos && colon < at) shown.replace(colon + 1, at - colon - 1, "***");
    }
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, and
    // non-ASCII letters would turn into "?".
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    if (shown.size() > kLongestShown) shown = shown.substr(0, kLongestShown) + "...";
    return shown;
}

// The first failure wins: later calls find done_ set and print nothing, even when refusing a
// question makes the session report an error too. After a written picture it is silent as well,
// and status 0 stands. Setting done_ only stops run's loop, so callers must still return by
// themselves.
void HVScreenshotCommand::fail(const std::string& line)
{
    if (done_) return;
    std::fprintf(stderr, "halvane: %s\n", line.c_str());
    status_ = 1;
    done_ = true;
}

// Works in three stages: read the target into settings, build and start the session, then loop
// until a handler or the deadline sets done_. status_ starts at 1, so an early return reports
// failure.
int HVScreenshotCommand::run(double timeout)
{
    YSmartPtr<YString> text = YString::stringWithUTF8String(url_.c_str());
    YSmartPtr<YURL> url = text ? YURL::URLWithString(text.get()) : nullptr;
    YSmartPtr<YError> error;
    // Tells recording_ what the target is, so it comes before the first isPlayback question. A
    // null url does not matter for a recording, whose settings come from recording_.
    recording_.takeTarget(url_);
    // The parameters a link from elsewhere would have to have accepted (an SSH tunnel among them)
    // apply at once: whoever runs the command typed them.
    YSmartPtr<YDictionary> heldBack;
    std::string playbackFailure;
    YSmartPtr<RFBServerSettings> settings =
        recording_.isPlayback() ? recording_.playbackSettings(&playbackFailure)
        : url                   ? HVSettingsFromURL::settingsFromURL(url.get(), &error, nullptr, &heldBack)
                                : nullptr;
    if (settings && heldBack) settings->applyURLParameters(heldBack);
    if (recording_.isPlayback() && !settings) {
        fail(playbackFailure);
        return status_;
    }
    // These checks come before the test for missing settings, so that a bad port or host name gets
    // its own reason. A recording is no URL and skips them.
    if (!recording_.isPlayback()) {
        if (const std::string refusal = urlRefusal(url_, url.get()); !refusal.empty()) {
            fail("cannot use the URL \"" + shownURL() + "\": " + refusal);
            return status_;
        }
    }
    // Only a URL gets here without settings, since a failed playback has returned above. error may
    // still be null when the text did not become a URL at all.
    if (!settings) {
        const std::string reason = urlErrorText(error.get());
        fail("cannot read the URL \"" + shownURL() + "\"" + (reason.empty() ? "" : ": " + reason));
        return status_;
    }
    RFBSettings* vnc = YCastPtr<RFBSettings>(settings.get());
    RDPSettings* rdp = YCastPtr<RDPSettings>(settings.get());
    HVPSettings* hvp = YCastPtr<HVPSettings>(settings.get());
    if (!vnc && !rdp && !hvp) {
        fail("the URL \"" + shownURL() + "\" does not name a VNC or RDP server or an HVP agent");
        return status_;
    }
    if (!hvp && recording_.isRecording()) {
        fail("only HVP sessions can be recorded");
        return status_;
    }
    if (hvp) {
        if (!recording_.isPlayback() && !prepareHVP(hvp)) return status_;
        isHVP_ = true;
        picture_.setTakesVideo(true);
    } else if (vnc) {
        askForFullColour(vnc);
        // The URL holds the password percent-escaped (an "@" or ":" in it has to be); one whose
        // escapes do not decode is taken as written.
        urlPassword_ = url->password();
        // For example, "a%40b" becomes "a@b".
        if (YSmartPtr<YString> decoded =
                urlPassword_ ? urlPassword_->stringByReplacingPercentEscapes() : nullptr)
            urlPassword_ = decoded;
    } else {
        isRDP_ = true;
        if (!prepareRDP(rdp, url.get())) return status_;
    }
    YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
    args->settings = settings;
    args->sshServer = settings->sshTunnelSettings();
    session_ = HVRemoteConnection::create(args.get());
    if (!session_) {
        fail(vnc   ? "no VNC session is available"
             : rdp ? "no RDP session is available"
                   : "no HVP session is available");
        return status_;
    }
    // The picture and the session get the same renderer: it links what the session draws to what
    // writePicture saves.
    YSmartPtr<HVGLRenderer> renderer = YMake<HVGLRenderer>();
    picture_.setRenderer(renderer.get());
    session_->setRenderer(renderer.get());
    // Handlers, paint watch and recording are all set up before start, so that no early event or
    // question is missed.
    if (!addHandlers()) return status_;
    if (isRDP_) watchPaints();
    if (isHVP_ && !startHVPRecordingOrPlayback()) return status_;
    if (session_->start() < 0) {
        fail("the session could not start");
        return status_;
    }
    YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop();
    YIOLoop* ioLoop = YCastPtr<YIOLoop>(loop.get());
    // The limit covers everything up to the picture, including time spent waiting for an answer on
    // the terminal. The monotonic clock keeps changes of the system time from moving it; 30
    // seconds become 30,000,000 microseconds.
    const uint64_t deadline = YMonotonicMicroseconds() + static_cast<uint64_t>(timeout * 1e6);
    while (!done_) {
        if (YMonotonicMicroseconds() >= deadline) {
            fail("no complete picture arrived within " + std::to_string(static_cast<int>(timeout)) +
                 " seconds");
            break;
        }
        // One pass at a time, so that the command ends as soon as a handler has decided it
        // rather than at the end of a fixed slice of waiting.
        if (ioLoop)
            ioLoop->runOnce(50000);
        else
            loop->runWithTimeout(0.05);
        // RDP readiness depends on time passing without a paint, which raises no event, so it is
        // tested after each pass. A failed write has already called fail, which ends the loop with
        // status 1.
        if (isRDP_ && !done_ && rdpPictureReady() && writePicture()) {
            status_ = 0;
            done_ = true;
        }
    }
    // Nothing of the session reaches this command once it has returned.
    if (MHVRemoteConnectionPaints* paints = YCastPtr<MHVRemoteConnectionPaints>(session_.get()))
        paints->setPaintObserver({});
    session_->cancel();
    return status_;
}

// Returns false only after fail has given the reason. The lock is held until the method returns,
// so the SSH and HVP helpers also run under the session mutex.
bool HVScreenshotCommand::addHandlers()
{
    std::lock_guard<YMutexInline> lock(session_->sessionMutex());
    session_->onError.add(this, &HVScreenshotCommand::sessionError);
    session_->onAuthResult.add(this, &HVScreenshotCommand::sessionAuthResult);
    session_->onFramebufferValidated.add(this, &HVScreenshotCommand::sessionValidated);
    addSSHHandlers();
    if (isHVP_) return addHVPHandlers();
    if (MHVRemoteConnectionRFB* rfb = YCastPtr<MHVRemoteConnectionRFB>(session_.get())) {
        rfb->needsAuthentication.add(this, &HVScreenshotCommand::sessionNeedsAuthentication);
        rfb->needsServerApproval.add(this, &HVScreenshotCommand::sessionNeedsServerApproval);
        rfb->needsSecurityLoweringApproval.add(this,
                                               &HVScreenshotCommand::sessionNeedsSecurityLoweringApproval);
        return true;
    }
    // What is not RFB must be RDP here, and must also report its paints, since the moment for the
    // picture is worked out from them.
    MHVRemoteConnectionRDP* rdp = YCastPtr<MHVRemoteConnectionRDP>(session_.get());
    if (!rdp || !YCastPtr<MHVRemoteConnectionPaints>(session_.get())) {
        fail("the session is not of the URL's kind");
        return false;
    }
    rdp->onCertificateCheck.add(this, &HVScreenshotCommand::sessionCertificateCheck);
    rdp->onCredentialsRequest.add(this, &HVScreenshotCommand::sessionCredentialsRequest);
    session_->onSizeChanged.add(this, &HVScreenshotCommand::sessionSizeChanged);
    return true;
}

// Picks the most specific text: a refused SSH host key first, then an RDP session's own message,
// then the sentence for the code. An HVP session's message is added to that sentence after a
// colon, while VNC shows the sentence alone.
void HVScreenshotCommand::sessionError(HVRemoteConnection* session, int32_t code)
{
    const std::string hostKey = sshHostKeyFailure(code);
    if (!hostKey.empty()) {
        fail(hostKey);
        return;
    }
    // An RDP session that knows why it ended says it in its own words.
    YSmartPtr<YString> reason = isRDP_ && session ? session->errorMessage() : nullptr;
    if (reason && reason->length() > 0) {
        fail(reason->UTF8String());
        return;
    }
    std::string line = failureText(code);
    // An HVP session keeps what the agent or the failing channel said about the failure; of an
    // agent that did not answer, the line above already says all.
    YSmartPtr<YString> detail = isHVP_ && session && !HVRemoteConnectionHVP::nothingAnswered(code)
                                    ? session->errorMessage()
                                    : nullptr;
    if (detail && detail->length() > 0) line += std::string(": ") + detail->UTF8String();
    fail(line);
}

// Code 0 is a successful login, after which the session is told to go on. Any other code ends the
// job, with the session's own message if there is one.
void HVScreenshotCommand::sessionAuthResult(HVRemoteConnection* session, int32_t code)
{
    if (code == 0) {
        session->continueWithInit();
        return;
    }
    YSmartPtr<YString> reason = session->errorMessage();
    std::string line = "authentication failed";
    if (reason && reason->length() > 0)
        line += std::string(": ") + reason->UTF8String();
    else if (code == RFBConnection::kResultAuthChoiceAbandoned)
        line += ": no usable security type was chosen";
    fail(line);
}

// For RDP this only informs the paint watch, as the first frame may still have unpainted parts;
// the loop takes the picture later. Otherwise the picture is written at once, before
// continueWithInit lets the session move on. If the write fails, status_ stays 1.
void HVScreenshotCommand::sessionValidated(HVRemoteConnection* session)
{
    if (done_) return;
    if (isRDP_) {
        paints_.validated();
    } else if (writePicture()) {
        status_ = 0;
        done_ = true;
    }
    session->continueWithInit();
}

// Prefers no authentication when it is offered, then the VNC password type, and fails on anything
// else. The password comes from the settings entry, then the URL, then the terminal, so the user
// is asked only when neither of the first two holds one.
void HVScreenshotCommand::sessionNeedsAuthentication(HVRemoteConnection* session, YArray* offered)
{
    MHVRemoteConnectionRFB* rfb = YCastPtr<MHVRemoteConnectionRFB>(session);
    if (!rfb || done_) return;
    if (offers(offered, RFBSettings::kSecurityTypeNone)) {
        rfb->setSecurityChoice(RFBSettings::kSecurityTypeNone, nullptr, nullptr, false);
        return;
    }
    if (!offers(offered, RFBSettings::kSecurityTypeVNC)) {
        fail("the server offers no security type this command can answer");
        return;
    }
    YSmartPtr<RFBServerSettings> copy = session->settingsCopy();
    RFBSettings* entry = YCastPtr<RFBSettings>(copy.get());
    YSmartPtr<YString> password = entry && entry->hasVncPassword() ? entry->vncPassword() : urlPassword_;
    if (!password) {
        std::string typed;
        if (!HVTerminal::askHidden("Password: ", &typed)) {
            fail("the server wants a password and there is no terminal to ask for it");
            return;
        }
        // The typed buffer is wiped right after the conversion and before the null test, so both
        // paths clear it. explicit_bzero is not optimised away, as a memset of a string about to
        // go out of use may be.
        password = YString::stringWithUTF8String(typed.c_str());
        ::explicit_bzero(typed.data(), typed.size());
        if (!password) {
            fail("the password is not valid UTF-8");
            return;
        }
    }
    rfb->setSecurityChoice(RFBSettings::kSecurityTypeVNC, nullptr, password.get(), false);
}

// Both branches fail the job and then refuse the server. A null fingerprint means there is no
// certificate to show. fail comes first, so that an error caused by the refusal cannot print a
// different line.
void HVScreenshotCommand::sessionNeedsServerApproval(HVRemoteConnection* session, YString* fingerprint,
                                                     int32_t, YData*)
{
    if (fingerprint)
        fail(std::string("the server's certificate is not trusted for this host (SHA-256 ") +
             fingerprint->UTF8String() + "); not accepted");
    else
        fail("the server cannot prove who it is (anonymous TLS); the password is not sent");
    if (MHVRemoteConnectionRFB* rfb = YCastPtr<MHVRemoteConnectionRFB>(session))
        rfb->setServerApproval(false, false);
}

// Only the whole word "yes", in any letter case, goes on; "y" or an empty line is a refusal. The
// session gets its answer on refusal too, after fail has recorded the reason.
void HVScreenshotCommand::sessionNeedsSecurityLoweringApproval(HVRemoteConnection* session, int32_t strongest,
                                                               int32_t now)
{
    MHVRemoteConnectionRFB* rfb = YCastPtr<MHVRemoteConnectionRFB>(session);
    if (!rfb || done_) return;
    YSmartPtr<RFBServerSettings> copy = session->settingsCopy();
    YSmartPtr<YString> question =
        RFBConnection::securityLoweringQuestion(YCastPtr<RFBSettings>(copy.get()), strongest, now);
    std::string answer;
    bool accepted = false;
    if (!HVTerminal::askLine(question ? question->UTF8String() : "",
                             "Type yes to go on with the weaker security: ", &answer))
        fail("the server's security is weaker than before and there is no terminal to ask; nothing was sent");
    else if (strcasecmp(answer.c_str(), "yes") != 0)
        fail("the weaker security was not accepted; nothing was sent");
    else
        accepted = true;
    rfb->setServerApproval(accepted, false);
}

// The depth is set first and the resulting one is then checked, because an entry's Apple quality
// level can still mean fewer bits. The level is raised only in that case.
void HVScreenshotCommand::askForFullColour(RFBSettings* entry)
{
    entry->setPreferredBpp(YNumber::numberWithInt(32).get());
    if (RFBConnection::serverPixelDepthFor(entry) != 32)
        entry->setAppleQualityLevel(YString::stringWithUTF8String(kAppleFullColourLevel).get());
}

// An empty string from picture_ means success. On true the caller sets status_ and done_; on false
// fail has already ended the job.
bool HVScreenshotCommand::writePicture()
{
    const std::string failure = picture_.write();
    if (failure.empty()) return true;
    fail(failure);
    return false;
}

// run calls this for every HVP session, also one that is neither played nor recorded; recording_
// decides what there is to do.
bool HVScreenshotCommand::startHVPRecordingOrPlayback()
{
    HVRemoteConnectionHVP* hvp = YCastPtr<HVRemoteConnectionHVP>(session_.get());
    if (!hvp) {
        fail("the session is not of the URL's kind");
        return false;
    }
    const std::string failure = recording_.start(hvp);
    if (failure.empty()) return true;
    fail(failure);
    return false;
}

namespace {

constexpr const char* kRecordOption = "--record";

// The arguments that are not options (logging options, "--record FILE").
std::vector<std::string> positionalArguments(int argc, char** argv)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kRecordOption) == 0) {
            ++i;
            continue;
        }
        if (std::strncmp(argv[i], "--", 2) != 0) positional.emplace_back(argv[i]);
    }
    return positional;
}

// The file after "--record", or "" (also when the option has no file after it).
std::string recordingArgument(int argc, char** argv)
{
    // The bound keeps a trailing "--record" from being paired with the null entry at argv[argc].
    // The first "--record" wins if there are several.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], kRecordOption) == 0) return argv[i + 1];
    return "";
}

} // namespace

// The number of arguments is not tested: "a.png" alone counts as a request, and
// HVRunScreenshotCommand then answers it with the usage line.
bool HVScreenshotCommandRequested(int argc, char** argv)
{
    // Only a ".png" path at the end makes the run headless; a URL or a file alone opens in the
    // application.
    const std::vector<std::string> positional = positionalArguments(argc, argv);
    if (positional.empty()) return false;
    const std::string& last = positional.back();
    // The length test keeps the pointer inside the string and also rejects a bare ".png"; "a.PNG"
    // is accepted.
    return last.size() > 4 && strcasecmp(last.c_str() + last.size() - 4, ".png") == 0;
}

int HVRunScreenshotCommand(int argc, char** argv)
{
    const std::vector<std::string> positional = positionalArguments(argc, argv);
    if (positional.empty()) return -1;
    // Status 2 tells wrong usage apart from 1, a job that ran and failed.
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: halvane [logging options] [--record FILE] <vnc, rdp or hvp URL | "
                             "recording> <output.png>\n");
        return 2;
    }
    // The recording path must be set before run, which acts on it. The command is released on
    // return, before HVRunScreenshotProgram ends the session threads.
    YSmartPtr<HVScreenshotCommand> command = YMake<HVScreenshotCommand>(positional[0], positional[1]);
    command->setRecordingPath(recordingArgument(argc, argv));
    return command->run();
}

int HVRunScreenshotProgram(int argc, char** argv)
{
    // The order matters: the console is silenced first, so that the log options applied next can
    // turn it on again.
    YSmartPtr<YLogger> logger = YLogger::sharedLogger();
    // The screenshot command prints nothing on success: the console log only when asked for.
    logger->setConsoleOutput(nullptr);
    if (YSmartPtr<YCommandLine> commandLine = YCommandLine::sharedInstance()) {
        commandLine->setArguments(argc, argv);
        commandLine->applyLogOptions(logger, nullptr);
    }
    YLog("Main", nullptr, kYLogLevelInfo, "starting: %s.", HALVANE_NAME " " HALVANE_VERSION);
    const int status = HVRunScreenshotCommand(argc, argv);
    // The session's thread ends now, while the log is as the options made it: left to the exit
    // handlers, it would end after the logger is released and log through a new one with the
    // default console output.
    YClassFactory::sharedFactory()->terminate();
    return status;
}
