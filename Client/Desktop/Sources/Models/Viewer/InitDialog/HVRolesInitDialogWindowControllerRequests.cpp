// The messages and requests the dialog shows, each starting from the action button, the close
// action, the shade and the title of its row.

#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVHVPPasswordRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVHVPSSRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogImages.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVPasswordRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPPasswordRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPServerIdentity.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVSSHPasswordRequesterViewController.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <algorithm>

namespace {

constexpr const char* kHVInitDlgWndRequestsTag = "InitDlgWnd";
constexpr const char* kHVInitDlgWndLabelComment = "Init Dialog - label";
constexpr const char* kHVInitDlgWndButtonComment = "Init Dialog - button";

YSmartPtr<YString> HVInitDlgWndRequestsKey(const char* key) { return YString::stringWithUTF8String(key); }

// The application setting "kHVSettingsKeySaveCredentialsByDefault", true while it is unset.
bool HVInitDlgWndSaveCredentialsByDefault()
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    YSmartPtr<YString> key = HVInitDlgWndRequestsKey("kHVSettingsKeySaveCredentialsByDefault");
    if (!settings || !settings->hasKey(key.get())) return true;
    return YAppSettings::boolForKey(settings.get(), key.get());
}

YSmartPtr<YString> HVInitDlgWndText(const char* text, const char* comment) { return YLocalizedString(text, comment); }

} // namespace

void HVRolesInitDialogWindowController::present(bool buttonShown, const char* buttonTitle, std::function<void()> action,
                                                int32_t closeAction, int32_t shade, bool cancelShown)
{
    actionButton()->setHidden(!buttonShown);
    cancelButton()->setHidden(!cancelShown);
    // Beside a message's action the second button closes; beside a request it cancels.
    cancelButton()->setTitle(HVInitDlgWndText(closeAction == 1 ? "Close" : "Cancel", kHVInitDlgWndButtonComment).get());
    if (buttonTitle) actionButton()->setTitle(HVInitDlgWndText(buttonTitle, kHVInitDlgWndButtonComment).get());
    actionButton()->setAction(action ? [action](HVControl*) { action(); } : HVControl::Action());
    m_closeAction = closeAction;
    dialogView()->setShadeType(shade);
}

void HVRolesInitDialogWindowController::showConnecting(const char* text)
{
    present(false, nullptr, nullptr, 0, 1);
    setWindowTitle(nullptr);
    connectingLabel()->setStringValue(HVInitDlgWndText(text, kHVInitDlgWndLabelComment).get());
    connectingBar()->startAnimation();
    connectingButton()->setTitle(HVInitDlgWndText("Stop", kHVInitDlgWndButtonComment).get());
    connectingButton()->setAction([this](HVControl*) { rightButtonAction(); });
    setActiveView(connectingView(), false);
}

void HVRolesInitDialogWindowController::showConnectingMessage()
{
    YLog(kHVInitDlgWndRequestsTag, nullptr, kYLogLevelDebug, "showing Connecting message.");
    showConnecting("Connecting...");
}

void HVRolesInitDialogWindowController::showReconnectingMessage()
{
    YLog(kHVInitDlgWndRequestsTag, nullptr, kYLogLevelDebug, "showing Reconnecting message.");
    showConnecting("Reconnecting...");
}

void HVRolesInitDialogWindowController::showProgressBar(YString* text)
{
    YLog(kHVInitDlgWndRequestsTag, nullptr, kYLogLevelDebug, "showing Progress Bar.");
    present(false, nullptr, nullptr, 0, 1);
    setWindowTitle(nullptr);
    progressLabel()->setStringValue(text ? text : YString::string().get());
    setActiveView(progressView(), false);
}

void HVRolesInitDialogWindowController::changeProgressBarValue(int32_t percent)
{
    YLog(kHVInitDlgWndRequestsTag, nullptr, kYLogLevelDebug, "changing Progress Bar value to %d.", percent);
    present(false, nullptr, nullptr, 0, 1);
    progressBar()->setDoubleValue(percent);
}

void HVRolesInitDialogWindowController::showErrorText(const YString* text)
{
    errorLabel()->setStringValue(text ? text : YString::string().get());
    // The label wraps at its width; the view grows with its lines.
    errorLabel()->setFrameSize(YSize{376, errorLabel()->frame().height});
    float labelHeight = static_cast<float>(errorLabel()->intrinsicContentSize().height);
    YRect frame = errorView()->frame();
    float viewHeight = std::max(labelHeight + 4.0f, 48.0f);
    errorView()->setFrame(YRect{frame.x, frame.y, frame.width, viewHeight});
    errorLabel()->setFrame(YRect{66, (viewHeight - labelHeight + 4.0f) / 2.0f, 376, labelHeight});
    setActiveView(errorView(), false);
}

void HVRolesInitDialogWindowController::showError(YString* text, bool allowReconnect)
{
    YLog(kHVInitDlgWndRequestsTag, nullptr, kYLogLevelDebug, "showing Error.");
    if (allowReconnect)
        present(true, "Reconnect", [this] { reconnectAction(); }, 1, 0, true);
    else
        present(true, "Close", [this] { rightButtonAction(); }, 1, 0);
    actionButton()->setEnabled(true);
    setWindowTitle(HVInitDlgWndText("Error", kHVInitDlgWndLabelComment).get());
    showErrorText(text);
}

void HVRolesInitDialogWindowController::showAuthError(YResult code, YString* extendedSecurityError)
{
    YLog(kHVInitDlgWndRequestsTag, nullptr, kYLogLevelDebug, "showing Auth Error.");
    present(true, "Reconnect", [this] { reconnectAction(); }, 1, 0, true);
    actionButton()->setEnabled(true);
    setWindowTitle(HVInitDlgWndText("Authentication failed", kHVInitDlgWndLabelComment).get());
    // The server's own reason ("Authentication failure") says little: the text says what failed
    // and what Reconnect does (it asks for the credentials again).
    YSmartPtr<YString> reason = HVKeyStrings::errorDescription(static_cast<int32_t>(code), extendedSecurityError);
    YSmartPtr<YString> text = HVInitDlgWndText("The server did not accept the user name or password.", kHVInitDlgWndLabelComment);
    if (reason && reason->length() > 0) text = text->stringByAppendingFormat(" (%s)", reason->UTF8String());
    text = text->stringByAppendingFormat("\n");
    text = text->stringByAppendingString(
        HVInitDlgWndText("Click Reconnect to enter them again, or Close to stop.", kHVInitDlgWndLabelComment).get());
    showErrorText(text.get());
}

void HVRolesInitDialogWindowController::showRequester(HVInitDialogRequesterViewController* requester, bool isAuthDialog,
                                                     const char* authText)
{
    YSmartPtr<HVInitDialogRequesterViewController> keep(requester);
    if (m_activeRequester) m_activeRequester->setDelegate(nullptr);
    requester->setDelegate(this);
    if (authText) authLabel()->setStringValue(HVInitDlgWndText(authText, kHVInitDlgWndLabelComment).get());
    authLabel()->setFrameSize(YSize{376, authLabel()->frame().height});
    m_activeRequester = requester;
    setActiveView(requester->view(), isAuthDialog);
    if (isAuthDialog) {
        requester->focusTextField();
        actionButton()->setEnabled(requester->validateControls());
    }
}

YSmartPtr<YMutableDictionary> HVRolesInitDialogWindowController::typedRequesterProperties(const char* typesKey, YArray* types) const
{
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
    properties->setObjectForKey(types ? static_cast<YObject*>(types) : YArray::array().get(), HVInitDlgWndRequestsKey(typesKey).get());
    if (m_credentials.oldUsername()) properties->setObjectForKey(m_credentials.oldUsername(), HVInitDlgWndRequestsKey("oldUsername").get());
    properties->setBoolForKey(false, HVInitDlgWndRequestsKey("isMultiViewer").get());
    bool doNotSave = m_settings && m_settings->boolForKey(HVInitDlgWndRequestsKey("settings.doNotSaveSettings").get());
    properties->setBoolForKey(!doNotSave, HVInitDlgWndRequestsKey("showSaveCredentialsSwitch").get());
    properties->setBoolForKey(HVInitDlgWndSaveCredentialsByDefault(), HVInitDlgWndRequestsKey("shouldSaveCredentials").get());
    return properties;
}

void HVRolesInitDialogWindowController::requestSecurityType(YArray* types)
{
    YLog(kHVInitDlgWndRequestsTag, nullptr, kYLogLevelDebug, "requesting Security Type.");
    present(true, "Connect", [this] { securityDataReadyAction(); }, 0, 2, true);
    setWindowTitle(HVInitDlgWndText("Authentication", kHVInitDlgWndLabelComment).get());
    YSmartPtr<YMutableDictionary> properties = typedRequesterProperties("availableTypes", types);
    if (m_settings) properties->setObjectForKey(m_settings.get(), HVInitDlgWndRequestsKey("settings").get());
    YSmartPtr<HVPasswordRequesterViewController> requester = YMake<HVPasswordRequesterViewController>(properties.get());
    showRequester(requester.get(), true, requester->promptText());
}

void HVRolesInitDialogWindowController::requestHVPAuth(YArray* types)
{
    YLog(kHVInitDlgWndRequestsTag, nullptr, kYLogLevelDebug, "requesting HVP Auth Type.");
    present(true, "Connect", [this] { hvpAuthDataReadyAction(); }, 0, 2, true);
    setWindowTitle(HVInitDlgWndText("Authentication", kHVInitDlgWndLabelComment).get());
    YSmartPtr<YMutableDictionary> properties = typedRequesterProperties("authTypes", types);
    YSmartPtr<HVHVPPasswordRequesterViewController> requester = YMake<HVHVPPasswordRequesterViewController>(properties.get());
    showRequester(requester.get(), true, requester->promptText());
}

void HVRolesInitDialogWindowController::requestSSH(bool keyPassphrase)
{
    present(true, "Connect", [this, keyPassphrase] { sendSSHAnswer(keyPassphrase ? 2 : 3); }, 0, 2, true);
    setWindowTitle(HVInitDlgWndText("SSH Authentication", kHVInitDlgWndLabelComment).get());
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
    properties->setBoolForKey(keyPassphrase, HVInitDlgWndRequestsKey("isKeyPassphraseRequester").get());
    properties->setBoolForKey(false, HVInitDlgWndRequestsKey("isMultiViewer").get());
    properties->setBoolForKey(HVInitDlgWndSaveCredentialsByDefault(), HVInitDlgWndRequestsKey("needStoreAuth").get());
    YSmartPtr<HVSSHPasswordRequesterViewController> requester = YMake<HVSSHPasswordRequesterViewController>(properties.get());
    showRequester(requester.get(), true,
                  keyPassphrase ? "Please enter SSH key passphrase to proceed." : "Please enter SSH password to proceed.");
}

void HVRolesInitDialogWindowController::requestSSHKeyPassphrase()
{
    YLog(kHVInitDlgWndRequestsTag, nullptr, kYLogLevelDebug, "requesting SSH Key Passphrase.");
    requestSSH(true);
}

void HVRolesInitDialogWindowController::requestSSHPassword()
{
    YLog(kHVInitDlgWndRequestsTag, nullptr, kYLogLevelDebug, "requesting SSH Password.");
    requestSSH(false);
}

void HVRolesInitDialogWindowController::requestSSHHostKey(YString* question, std::function<void(bool)> answered)
{
    YLog(kHVInitDlgWndRequestsTag, nullptr, kYLogLevelDebug, "requesting SSH host key acceptance.");
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    alert->setMessageText(YLocalizedString("Unknown SSH host key", "[Desktop] Init Dialog - SSH host key question").get());
    YSmartPtr<YString> text = question ? YSmartPtr<YString>(question) : YString::string();
    alert->setInformativeText(
        text->stringByAppendingString(
                YLocalizedString("\n\nAre you sure you want to continue connecting?",
                                 "[Desktop] Init Dialog - SSH host key question")
                    .get())
            .get());
    alert->addButtonWithTitle(YLocalizedString("Connect", "[Desktop] Init Dialog - SSH host key question").get());
    alert->addButtonWithTitle(YLocalizedString("Cancel", "[Desktop] Init Dialog - SSH host key question").get());
    alert->beginSheetModalForWindow(window(), [answered = std::move(answered)](int64_t code) {
        if (answered) answered(code == kHVAlertFirstButtonReturn);
    });
}

void HVRolesInitDialogWindowController::requestRDPAuth(YString* userName, YString* password, YString* domain, bool,
                                                       bool isGateway)
{
    present(true, "Connect", [this] { rdpAuthDataReadyAction(); }, 0, 2, true);
    setWindowTitle(HVInitDlgWndText(isGateway ? "RDP Gateway Authentication" : "RDP Authentication", kHVInitDlgWndLabelComment).get());
    // The request's own store flag is not consulted: the application's default decides.
    YSmartPtr<HVRDPPasswordRequesterViewController> requester = YMake<HVRDPPasswordRequesterViewController>(
        m_credentials.oldUsername() ? m_credentials.oldUsername() : userName, password, domain, HVInitDlgWndSaveCredentialsByDefault());
    m_credentials.setRDPGateway(isGateway);
    showRequester(requester.get(), true,
                  isGateway ? "Please provide RDP Gateway credentials to proceed." : "Please provide RDP credentials to proceed.");
}

void HVRolesInitDialogWindowController::requestHVPSessionSelect(YArray* sessions)
{
    YLog(kHVInitDlgWndRequestsTag, nullptr, kYLogLevelDebug, "requesting HVP session.");
    YSmartPtr<YString> description = sessions ? sessions->description() : YString::string();
    YLog(kHVInitDlgWndRequestsTag, nullptr, kYLogLevelDebug, "%s", description->UTF8String());
    present(false, nullptr, [this] { hvpSessionSelectAction(); }, 0, 0);
    actionButton()->setEnabled(true);
    setWindowTitle(YLocalizedString("Session Select", "[Mac] Init Dialog - label").get());
    YSmartPtr<YDictionary> properties = YDictionary::dictionaryWithObjectForKey(
        sessions ? static_cast<YObject*>(sessions) : YArray::array().get(), HVInitDlgWndRequestsKey("sessions").get());
    YSmartPtr<HVHVPSSRequesterViewController> requester = YMake<HVHVPSSRequesterViewController>(properties.get());
    showRequester(requester.get(), false, nullptr);
}

void HVRolesInitDialogWindowController::requestSessionSelect(YString* consoleUser, YString* userLoggingIn, bool wouldAsk,
                                                             bool wouldLogin)
{
    YLog(kHVInitDlgWndRequestsTag, nullptr, kYLogLevelDebug, "requesting Session Select choice.");
    present(false, nullptr, nullptr, 0, 0);
    setWindowTitle(HVInitDlgWndText("Session Select", kHVInitDlgWndLabelComment).get());
    YSmartPtr<YString> user = consoleUser && consoleUser->length() > 0
                                  ? YString::stringWithFormat("\"%@\"", consoleUser)
                                  : HVInitDlgWndText("Remote user", "Init Dialog - remote user name if no name from server");
    YSmartPtr<YString> name = m_settings ? m_settings->name() : YString::string();
    YSmartPtr<YString> loggingIn = userLoggingIn ? YSmartPtr<YString>(userLoggingIn) : YString::string();
    sessionSelectLabel()->setStringValue(YString::stringWithFormat(
        HVInitDlgWndText("%@ is currently using the display on \"%@\"", "Init Dialog - label; %@ - username, %@ - computer name").get(),
        user.get(), name ? name.get() : YString::string().get()).get());
    const char* guest = wouldAsk ? "%@ will be asked to grant permission and will be able to see all activity."
                                 : "Share display with %@ and see all activity.";
    sessionSelectGuestHint()->setStringValue(
        YString::stringWithFormat(HVInitDlgWndText(guest, "Init Dialog - hint; %@ - username").get(), user.get()).get());
    if (wouldLogin)
        sessionSelectVirtualHint()->setStringValue(YString::stringWithFormat(
            HVInitDlgWndText("Log in without interrupting %@.", "Init Dialog - hint; %@ - username").get(), user.get()).get());
    else
        sessionSelectVirtualHint()->setStringValue(YString::stringWithFormat(
            HVInitDlgWndText("Log in as \"%@\" without interrupting %@ and view your desktop.", "Init Dialog - hint; %@ - usernames").get(),
            loggingIn.get(), user.get()).get());
    YSmartPtr<HVImage> image = HVInitDialogImages::imageNamed(wouldLogin ? "IDSessionSelectVirtualLogin" : "IDSessionSelectVirtual");
    if (image) image->setName(HVInitDlgWndRequestsKey(wouldLogin ? "IDSessionSelectVirtualLogin" : "IDSessionSelectVirtual").get());
    sessionSelectVirtualImage()->setImage(image.get());
    sessionSelectGuestButton()->setEnabled(true);
    sessionSelectVirtualButton()->setEnabled(true);
    setActiveView(sessionSelectView(), false);
}

void HVRolesInitDialogWindowController::showSessionSelectError()
{
    present(true, "Retry", [this] { sessionSelectRetryAction(); }, 1, 1, true);
    actionButton()->setEnabled(true);
    setWindowTitle(HVInitDlgWndText("Error", kHVInitDlgWndLabelComment).get());
    YSmartPtr<HVTextField> declined = YMake<HVTextField>(YRect{0, 0, 440, 22});
    declined->setEditable(false);
    declined->setBezeled(false);
    declined->setDrawsBackground(false);
    HVTextStyle style;
    style.fontSize = 14;
    style.alignment = HVTextAlignment::center;
    declined->setTextStyle(style);
    declined->setStringValue(HVInitDlgWndText("Your request was declined", "Init Dialog - Session select declined").get());
    setActiveView(declined.get(), false);
}
