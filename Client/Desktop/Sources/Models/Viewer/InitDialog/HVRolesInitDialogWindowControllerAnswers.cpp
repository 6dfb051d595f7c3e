// The user's answers as dictionaries for the bridge, and what the requesters report.

#include "Client/Desktop/Sources/Models/Viewer/HVCocoaInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVHVPPasswordRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVHVPSSRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVPasswordRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowController.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"

namespace {

constexpr const char* kHVInitDlgWndAnswersTag = "InitDlgWnd";

YSmartPtr<YString> HVInitDlgWndAnswersKey(const char* key) { return YString::stringWithUTF8String(key); }

void HVInitDlgWndAnswersSetText(YMutableDictionary* answer, const char* key, const YSmartPtr<YString>& text)
{
    answer->setObjectForKey(text ? text.get() : YString::string().get(), HVInitDlgWndAnswersKey(key).get());
}

void HVInitDlgWndAnswersSetInt(YMutableDictionary* answer, const char* key, int32_t value)
{
    answer->setObjectForKey(YNumber::numberWithInt(value).get(), HVInitDlgWndAnswersKey(key).get());
}

} // namespace

YSmartPtr<YMutableDictionary> HVRolesInitDialogWindowController::answer(int32_t action) const
{
    YSmartPtr<YMutableDictionary> answer = YMutableDictionary::dictionary();
    HVInitDlgWndAnswersSetInt(answer.get(), "action", action);
    return answer;
}

void HVRolesInitDialogWindowController::send(YMutableDictionary* answer)
{
    YSmartPtr<HVRolesInitDialogWindowController> keep(this);
    if (m_controller) m_controller->dialogAction(answer);
}

void HVRolesInitDialogWindowController::finishCredentialAnswer(bool keepUsername)
{
    if (!activeRequester()) return;
    // An empty user name (a type without fields) is no name to propose next time.
    YSmartPtr<YString> username = activeRequester()->username();
    if (keepUsername) m_credentials.keepUsername(username.get());
    activeRequester()->disableControls();
    actionButton()->setEnabled(false);
}

void HVRolesInitDialogWindowController::reconnectAction() { send(answer(0).get()); }

void HVRolesInitDialogWindowController::securityDataReadyAction()
{
    auto* requester = YCastPtr<HVPasswordRequesterViewController>(activeRequester());
    if (!requester) return;
    finishCredentialAnswer(true);
    YSmartPtr<YMutableDictionary> reply = answer(1);
    HVInitDlgWndAnswersSetInt(reply.get(), "selectedSecurityType", requester->selectedSecurityType());
    HVInitDlgWndAnswersSetText(reply.get(), "username", requester->username());
    HVInitDlgWndAnswersSetText(reply.get(), "password", requester->password());
    reply->setBoolForKey(requester->storeAuth(), HVInitDlgWndAnswersKey("storeAuth").get());
    send(reply.get());
}

void HVRolesInitDialogWindowController::sendSSHAnswer(int32_t action)
{
    if (!activeRequester()) return;
    finishCredentialAnswer(false);
    YSmartPtr<YMutableDictionary> reply = answer(action);
    HVInitDlgWndAnswersSetText(reply.get(), "password", activeRequester()->password());
    reply->setBoolForKey(activeRequester()->storeAuth(), HVInitDlgWndAnswersKey("storeAuth").get());
    send(reply.get());
}

void HVRolesInitDialogWindowController::sshKeyPassphraseReadyAction() { sendSSHAnswer(2); }

void HVRolesInitDialogWindowController::sshPasswordReadyAction() { sendSSHAnswer(3); }

void HVRolesInitDialogWindowController::sessionSelectGuestAction()
{
    YLogAction(kHVInitDlgWndAnswersTag, nullptr, "SS: guest.");
    sessionSelectGuestButton()->setEnabled(false);
    sessionSelectVirtualButton()->setEnabled(false);
    send(answer(5).get());
}

void HVRolesInitDialogWindowController::sessionSelectVirtualAction()
{
    YLogAction(kHVInitDlgWndAnswersTag, nullptr, "SS: virtual.");
    sessionSelectGuestButton()->setEnabled(false);
    sessionSelectVirtualButton()->setEnabled(false);
    send(answer(6).get());
}

void HVRolesInitDialogWindowController::sessionSelectRetryAction()
{
    YLogAction(kHVInitDlgWndAnswersTag, nullptr, "SS: retry.");
    send(answer(7).get());
}

void HVRolesInitDialogWindowController::rdpAuthDataReadyAction()
{
    if (!activeRequester()) return;
    finishCredentialAnswer(true);
    YSmartPtr<YMutableDictionary> reply = answer(m_credentials.rdpAnswerAction());
    HVInitDlgWndAnswersSetText(reply.get(), "username", activeRequester()->username());
    HVInitDlgWndAnswersSetText(reply.get(), "password", activeRequester()->password());
    HVInitDlgWndAnswersSetText(reply.get(), "domain", activeRequester()->domain());
    reply->setBoolForKey(activeRequester()->storeAuth(), HVInitDlgWndAnswersKey("storeAuth").get());
    send(reply.get());
}

void HVRolesInitDialogWindowController::rdpCertificateAcceptedAction()
{
    YLogAction(kHVInitDlgWndAnswersTag, nullptr, "RDP cert accepted.");
    actionButton()->setEnabled(false);
    send(answer(9).get());
}

void HVRolesInitDialogWindowController::hvpAuthDataReadyAction()
{
    auto* requester = YCastPtr<HVHVPPasswordRequesterViewController>(activeRequester());
    if (!requester) return;
    finishCredentialAnswer(true);
    YSmartPtr<YMutableDictionary> reply = answer(11);
    HVInitDlgWndAnswersSetInt(reply.get(), "selectedAuthType", requester->selectedAuthType());
    HVInitDlgWndAnswersSetText(reply.get(), "username", requester->username());
    HVInitDlgWndAnswersSetText(reply.get(), "password", requester->password());
    reply->setBoolForKey(requester->storeAuth(), HVInitDlgWndAnswersKey("storeAuth").get());
    send(reply.get());
}

void HVRolesInitDialogWindowController::hvpSessionSelectAction()
{
    auto* requester = YCastPtr<HVHVPSSRequesterViewController>(activeRequester());
    YSmartPtr<YString> sessionID = requester ? requester->selectedSessionID() : nullptr;
    YLog(kHVInitDlgWndAnswersTag, nullptr, kYLogLevelDebug, "selected session: %s.", sessionID ? sessionID->UTF8String() : "NULL");
    YSmartPtr<YMutableDictionary> reply = answer(12);
    if (sessionID) reply->setObjectForKey(sessionID.get(), HVInitDlgWndAnswersKey("sessionID").get());
    send(reply.get());
}

void HVRolesInitDialogWindowController::requesterHeightChanged()
{
    YLog(kHVInitDlgWndAnswersTag, nullptr, kYLogLevelDebug, "requester: height changed.");
    // A requester lays itself out before it is shown; only the shown one moves the window.
    if (activeRequester() && activeView() == activeRequester()->view()) {
        contentView()->setFrameSize(YSize{contentView()->frame().width, activeView()->frame().height});
        updateLayout();
    }
}

void HVRolesInitDialogWindowController::requesterValid(bool valid)
{
    YLog(kHVInitDlgWndAnswersTag, nullptr, kYLogLevelDebug, "requester valid: %d.", valid ? 1 : 0);
    actionButton()->setEnabled(valid);
}

void HVRolesInitDialogWindowController::requesterEnterPressed()
{
    YLog(kHVInitDlgWndAnswersTag, nullptr, kYLogLevelDebug, "requester: enter pressed.");
    // Also while the button is hidden, as for the HVP session list.
    if (actionButton()->isEnabled()) actionButton()->performClick();
}

void HVRolesInitDialogWindowController::requesterEscPressed()
{
    YLog(kHVInitDlgWndAnswersTag, nullptr, kYLogLevelDebug, "requester: esc pressed.");
    window()->performClose();
}
