// The server questions of the dialog: a VNC server's identity that is not established and an RDP
// server's certificate go to a window of their own with the certificate's details, weaker VNC
// security than the server used before to a sheet on the dialog. Each answer goes out once; the
// dialog's close ends the question with it.

#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPServerIdentity.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowController.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"

namespace {

constexpr const char* kHVInitDlgWndIdentityTag = "InitDlgWnd";
constexpr const char* kHVInitDlgWndIdentityComment = "[Desktop] Init Dialog - VNC server security";
constexpr const char* kHVInitDlgWndIdentityLabelComment = "Init Dialog - label";

// The certificate window's question: a TLS certificate nothing vouches for, a server under
// standard RDP security that cannot prove who it is, or a session nothing would encrypt.
const char* rdpServerQuestion(HVRDPServerIdentity::Kind kind, bool isChanged)
{
    switch (kind) {
    case HVRDPServerIdentity::Kind::unencrypted:
        return "The session with host '%@' would not be encrypted at all: what you type and see could be read and "
               "changed on the way. Do you want to continue?";
    case HVRDPServerIdentity::Kind::standardSecurity:
        return isChanged ? "Warning! The key of host '%@' has changed! It uses standard RDP security, not TLS, and "
                           "cannot prove its identity. Do you want to continue?"
                         : "Host '%@' uses standard RDP security, not TLS: the server cannot prove its identity. Do "
                           "you want to continue?";
    default:
        return isChanged ? "Warning! The certificate for host '%@' has changed! Do you want to continue?"
                         : "The certificate for host '%@' cannot be verified back to root certificate. Do you want to "
                           "continue?";
    }
}

} // namespace

void HVRolesInitDialogWindowController::placeQuestionWindow(HVUIWindow* window) const
{
    // Where the dialog it stands in for is: the dialog is still the key window.
    window->center();
}

void HVRolesInitDialogWindowController::dismissVNCCertificateWindow()
{
    YSmartPtr<HVVNCCertificateWindowController> question = std::move(m_vncCertificateWindowController);
    m_vncCertificateWindowController = nullptr;
    if (question) question->dismiss();
}

void HVRolesInitDialogWindowController::endQuestions()
{
    if (m_certificateWindowController) m_certificateWindowController->setDelegate(nullptr);
    dismissVNCCertificateWindow();
}

void HVRolesInitDialogWindowController::requestVNCServerIdentity(YString* server, YData* certificate,
                                                                 std::function<void(ServerApproval)> answered)
{
    YLog(kHVInitDlgWndIdentityTag, nullptr, kYLogLevelDebug, "requesting VNC server identity acceptance.");
    dismissVNCCertificateWindow();
    setWindowTitle(YLocalizedString(certificate ? "VNC Certificate" : "VNC Server Identity", kHVInitDlgWndIdentityComment).get());
    auto back = [this, answered = std::move(answered)](ServerApproval approval) {
        YSmartPtr<HVRolesInitDialogWindowController> keep(this);
        m_vncCertificateWindowController = nullptr;
        // The dialog comes back with what it showed, until the session's next step.
        if (window()) window()->makeKeyAndOrderFront();
        if (answered) answered(approval);
    };
    m_vncCertificateWindowController =
        YMake<HVVNCCertificateWindowController>(server, certificate, window()->title(), std::move(back));
    HVUIWindow* questionWindow = m_vncCertificateWindowController->window();
    placeQuestionWindow(questionWindow);
    questionWindow->makeKeyAndOrderFront();
    window()->orderOut();
}

void HVRolesInitDialogWindowController::requestSecurityLowering(YString* question, std::function<void(bool)> answered)
{
    YLog(kHVInitDlgWndIdentityTag, nullptr, kYLogLevelDebug, "requesting acceptance of weaker security.");
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    alert->setMessageText(YLocalizedString("The server's security has been lowered", kHVInitDlgWndIdentityComment).get());
    YSmartPtr<YString> text = question ? YSmartPtr<YString>(question) : YString::string();
    alert->setInformativeText(
        text->stringByAppendingString(
                YLocalizedString("\n\nDo you want to continue with the weaker security?", kHVInitDlgWndIdentityComment)
                    .get())
            .get());
    alert->addButtonWithTitle(YLocalizedString("Continue", kHVInitDlgWndIdentityComment).get());
    alert->addButtonWithTitle(YLocalizedString("Cancel", kHVInitDlgWndIdentityComment).get());
    // Return and Escape keep the security the server had: continuing is a click.
    alert->setEscapeButtonIndex(1);
    alert->setDefaultButtonIndex(1);
    alert->setAlertStyle(HVAlertStyle::critical);
    window()->makeKeyAndOrderFront();
    alert->beginSheetModalForWindow(window(), [answered = std::move(answered)](int64_t code) {
        if (answered) answered(code == kHVAlertFirstButtonReturn);
    });
}

void HVRolesInitDialogWindowController::requestRDPCertificateAcceptance(YString* host, YObject* certificate, bool isChanged)
{
    present(true, "Accept", [this] { rdpCertificateAcceptedAction(); }, 0, 2);
    actionButton()->setEnabled(true);
    setWindowTitle(YLocalizedString("RDP Certificate", kHVInitDlgWndIdentityLabelComment).get());
    const HVRDPServerIdentity identity = HVRDPServerIdentity::of(certificate);
    YSmartPtr<YString> text = YString::stringWithFormat(YLocalizedString(rdpServerQuestion(identity.kind, isChanged), "").get(),
                                                        host ? host : YString::string().get());
    if (m_certificateWindowController) m_certificateWindowController->setDelegate(nullptr);
    m_certificateWindowController = YMake<HVRDPCertificateWindowController>(identity, text.get(), window()->title());
    m_certificateWindowController->setDelegate(this);
    HVUIWindow* questionWindow = m_certificateWindowController->window();
    placeQuestionWindow(questionWindow);
    questionWindow->makeKeyAndOrderFront();
    window()->orderOut();
}

void HVRolesInitDialogWindowController::certificateAccepted(HVRDPCertificateWindowController*)
{
    YSmartPtr<HVRolesInitDialogWindowController> keep(this);
    m_certificateWindowController = nullptr;
    rdpCertificateAcceptedAction();
}

void HVRolesInitDialogWindowController::certificateNotAccepted(HVRDPCertificateWindowController*)
{
    YSmartPtr<HVRolesInitDialogWindowController> keep(this);
    m_certificateWindowController = nullptr;
    rightButtonAction();
}
