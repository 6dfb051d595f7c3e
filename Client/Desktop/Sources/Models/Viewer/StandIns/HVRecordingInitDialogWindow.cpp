/*
 * Takes the place of the dialog window by turning the calls it gets into lines of text instead of
 * showing anything. The show and request methods pass through note, which logs the line, appends
 * it to messages_ and can mark the window visible; close and orderOut clear that mark afterwards.
 * Questions that come with a callback park it in a member until the matching answer method is
 * called, so nothing is answered by itself.
 */
#include "Client/Desktop/Sources/Models/Viewer/StandIns/HVRecordingInitDialogWindow.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

const YClassName HVRecordingInitDialogWindow::kClassName = "HVRecordingInitDialogWindow";

namespace {

// Null becomes "(null)", which keeps it apart from an empty string in the recorded line.
std::string utf8(const YString* text)
{
    return text ? std::string(text->UTF8String()) : std::string("(null)");
}
// Records just whether a password was given, because note also writes the line to the log; an
// empty but non-null password gives "***" too.
std::string secret(const YString* text)
{
    return text ? std::string("***") : std::string("(null)");
}

} // namespace

void HVRecordingInitDialogWindow::registerClass(YClassFactory* factory)
{
    // Registered under the abstract window's class name, so that a request for that class can
    // produce this one.
    factory->registerImplementation(kClassName, HVInitDialogWindowController::kClassName, &create, 1);
}

YObject* HVRecordingInitDialogWindow::create()
{
    return new HVRecordingInitDialogWindow;
}

void* HVRecordingInitDialogWindow::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVInitDialogWindowController::cast(name);
}

const std::string& HVRecordingInitDialogWindow::lastMessage() const
{
    // Gives the returned reference something to refer to before the first message. Otherwise it
    // points into messages_, so copy the text if more calls may follow.
    static const std::string none;
    return messages_.empty() ? none : messages_.back();
}

void HVRecordingInitDialogWindow::note(const std::string& message, bool shows)
{
    // The message goes in as an argument, not as the format, since a percent sign in a server's
    // text would otherwise be read as a conversion.
    YLog("InitDlgWnd", this, kYLogLevelDebug, "%s", message.c_str());
    messages_.push_back(message);
    // A false value leaves visible_ as it was and does not hide the window, which is why close and
    // orderOut clear it themselves.
    if (shows) visible_ = true;
}

void HVRecordingInitDialogWindow::initWithController(HVCocoaInitDialogController* bridge, RFBServerSettings*)
{
    // Leaves no message, so the first recorded line belongs to whatever call follows.
    bridge_ = bridge;
}

void HVRecordingInitDialogWindow::close()
{
    note("close", false);
    visible_ = false;
}

void HVRecordingInitDialogWindow::makeKeyAndOrderFront()
{
    note("makeKeyAndOrderFront");
}

void HVRecordingInitDialogWindow::orderOut()
{
    note("orderOut", false);
    visible_ = false;
}

void HVRecordingInitDialogWindow::showConnectingMessage()
{
    note("showConnectingMessage");
}

void HVRecordingInitDialogWindow::showReconnectingMessage()
{
    note("showReconnectingMessage");
}

void HVRecordingInitDialogWindow::showProgressBar(YString* text)
{
    note("showProgressBar " + utf8(text));
}

void HVRecordingInitDialogWindow::changeProgressBarValue(int32_t percent)
{
    note("changeProgressBarValue " + std::to_string(percent));
}

void HVRecordingInitDialogWindow::showError(YString* text, bool allowReconnect)
{
    // Flags are written as 1 or 0: the text "Lost" with reconnect allowed gives "showError Lost
    // 1".
    note("showError " + utf8(text) + " " + std::to_string(int(allowReconnect)));
}

void HVRecordingInitDialogWindow::showAuthError(YResult code, YString* extendedSecurityError)
{
    note("showAuthError " + std::to_string(code) + " " + utf8(extendedSecurityError));
}

void HVRecordingInitDialogWindow::requestSecurityType(YArray* types)
{
    std::string text = "requestSecurityType";
    // A null array leaves the bare method name, and entries that are not numbers are skipped: 2, a
    // string and 30 give "requestSecurityType 2 30".
    for (uint64_t i = 0; types && i < types->count(); ++i)
        if (const YNumber* type = YCastPtr<YNumber>(types->objectAtIndex(i)))
            text += " " + std::to_string(type->intValue());
    note(text);
}

void HVRecordingInitDialogWindow::requestSSHKeyPassphrase()
{
    note("requestSSHKeyPassphrase");
}

void HVRecordingInitDialogWindow::requestSSHPassword()
{
    note("requestSSHPassword");
}

void HVRecordingInitDialogWindow::requestSSHHostKey(YString* question, std::function<void(bool)> answered)
{
    // A null question leaves nothing after the space here, not the "(null)" that utf8 would write.
    note(std::string("requestSSHHostKey ") + (question ? question->UTF8String() : ""));
    // A second question replaces a callback still waiting, which is then dropped without being
    // called.
    hostKeyAnswer_ = std::move(answered);
}

bool HVRecordingInitDialogWindow::answerSSHHostKey(bool accepted)
{
    // Taken out and cleared before the call, so a callback that raises a new question does not
    // have its new callback wiped afterwards. A second answer finds none and returns false.
    std::function<void(bool)> answer = std::move(hostKeyAnswer_);
    hostKeyAnswer_ = nullptr;
    if (!answer) return false;
    answer(accepted);
    return true;
}

void HVRecordingInitDialogWindow::requestSessionSelect(YString* consoleUser, YString* userLoggingIn, bool wouldAsk,
                                                       bool wouldLogin)
{
    note("requestSessionSelect " + utf8(consoleUser) + " " + utf8(userLoggingIn) + " " +
         std::to_string(int(wouldAsk)) + " " + std::to_string(int(wouldLogin)));
}

void HVRecordingInitDialogWindow::showSessionSelectError()
{
    note("showSessionSelectError");
}

void HVRecordingInitDialogWindow::requestRDPAuth(YString* userName, YString* password, YString* domain,
                                                 bool needStore, bool isGateway)
{
    // The last digit tells the gateway's request (1) from the host's (0), as both arrive here.
    note("requestRDPAuth " + utf8(userName) + " " + secret(password) + " " + utf8(domain) + " " +
         std::to_string(int(needStore)) + " " + std::to_string(int(isGateway)));
}

void HVRecordingInitDialogWindow::requestRDPCertificateAcceptance(YString* host, YObject*, bool isChanged)
{
    // The certificate object is left out of the line; just the host and the changed flag can be
    // checked.
    note("requestRDPCertificateAcceptance " + utf8(host) + " " + std::to_string(int(isChanged)));
}

void HVRecordingInitDialogWindow::requestVNCServerIdentity(YString* server, YData* certificate,
                                                           std::function<void(ServerApproval)> answered)
{
    // A null certificate means anonymous TLS; of a real one the line shows that it was there, not
    // its contents.
    note("requestVNCServerIdentity " + utf8(server) + (certificate ? " certificate" : " anonymous"));
    identityAnswer_ = std::move(answered);
}

void HVRecordingInitDialogWindow::requestSecurityLowering(YString* question, std::function<void(bool)> answered)
{
    note("requestSecurityLowering " + utf8(question));
    loweringAnswer_ = std::move(answered);
}

bool HVRecordingInitDialogWindow::answerVNCServerIdentity(ServerApproval approval)
{
    std::function<void(ServerApproval)> answer = std::move(identityAnswer_);
    identityAnswer_ = nullptr;
    if (!answer) return false;
    answer(approval);
    return true;
}

// Uses a slot of its own, so this question and the identity question can both be waiting and be
// answered in either order.
bool HVRecordingInitDialogWindow::answerSecurityLowering(bool accepted)
{
    std::function<void(bool)> answer = std::move(loweringAnswer_);
    loweringAnswer_ = nullptr;
    if (!answer) return false;
    answer(accepted);
    return true;
}

void HVRecordingInitDialogWindow::requestHVPAuth(YArray* types)
{
    // Null counts as 0, so it reads the same as an empty array.
    note("requestHVPAuth " + std::to_string(types ? types->count() : 0));
}

void HVRecordingInitDialogWindow::requestHVPSessionSelect(YArray* sessions)
{
    // Kept beside the message, which gives the count alone; a later request replaces it, also with
    // null.
    sessions_ = sessions;
    note("requestHVPSessionSelect " + std::to_string(sessions ? sessions->count() : 0));
}
