// The VNC server questions of the dialog: an identity that is not established goes to a window of
// its own with the certificate's details, weaker security than the server used before to a sheet
// on the dialog. Each answer goes out once; the dialog's close ends the question with it.

#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowController.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"

namespace {

constexpr const char* kHVInitDlgWndIdentityTag = "InitDlgWnd";
constexpr const char* kHVInitDlgWndIdentityComment = "[Desktop] Init Dialog - VNC server security";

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
        if (m_window) m_window->makeKeyAndOrderFront();
        if (answered) answered(approval);
    };
    m_vncCertificateWindowController =
        YMake<HVVNCCertificateWindowController>(server, certificate, m_window->title(), std::move(back));
    HVUIWindow* window = m_vncCertificateWindowController->window();
    placeQuestionWindow(window);
    window->makeKeyAndOrderFront();
    m_window->orderOut();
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
    alert->setAlertStyle(HVAlertStyle::critical);
    m_window->makeKeyAndOrderFront();
    alert->beginSheetModalForWindow(m_window.get(), [answered = std::move(answered)](int64_t code) {
        if (answered) answered(code == kHVAlertFirstButtonReturn);
    });
}
