#pragma once
// The connection dialog's window controller on the user-interface roles. Its window shows one
// thing at a time (the progress message with Stop, the progress bar, an error with Reconnect or
// Close, a credential requester under the shaded header, the Apple session choice, the HVP
// session list) over one action button whose title and action follow what is shown; a
// certificate question opens a window of its own. The user's decisions go back to the bridge as
// answer dictionaries, or as a cancel or close. Registered ahead of the recording stand-in.

#include "Client/Desktop/Sources/Models/Controls/HVImageView.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogWindowController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialog.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogProgressBar.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogTextField.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogView.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPCertificateWindowController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowControllerCredentials.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowControllerPages.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVVNCCertificateWindowController.h"

#include <functional>

class YClassFactory;
class YMutableDictionary;

class HVRolesInitDialogWindowController : public HVInitDialogWindowController,
                                          public HVInitDialogRequesterDelegate,
                                          public HVRDPCertificateWindowDelegate,
                                          public HVWindowDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass(YClassFactory* factory);
    static YObject* create();
    HVRolesInitDialogWindowController();
    ~HVRolesInitDialogWindowController() override;
    void* cast(YClassName name) const override;

    // From the bridge.
    void initWithController(HVCocoaInitDialogController* bridge, RFBServerSettings* settings) override;
    void close() override;
    void makeKeyAndOrderFront() override;
    void orderOut() override;
    void showConnectingMessage() override;
    void showReconnectingMessage() override;
    void showProgressBar(YString* text) override;
    void changeProgressBarValue(int32_t percent) override;
    void showError(YString* text, bool allowReconnect) override;
    void showAuthError(YResult code, YString* extendedSecurityError) override;
    void requestSecurityType(YArray* types) override;
    void requestSSHKeyPassphrase() override;
    void requestSSHPassword() override;
    void requestSSHHostKey(YString* question, std::function<void(bool accepted)> answered) override;
    void requestSessionSelect(YString* consoleUser, YString* userLoggingIn, bool wouldAsk, bool wouldLogin) override;
    void showSessionSelectError() override;
    void requestRDPAuth(YString* userName, YString* password, YString* domain, bool needStore, bool isGateway) override;
    void requestRDPCertificateAcceptance(YString* host, YObject* certificate, bool isChanged) override;
    // The VNC server's identity in a window of its own (the dialog steps aside until answered);
    // weaker security than before as a sheet on the dialog with Continue and Cancel.
    void requestVNCServerIdentity(YString* server, YData* certificate,
                                  std::function<void(ServerApproval)> answered) override;
    void requestSecurityLowering(YString* question, std::function<void(bool accepted)> answered) override;
    void requestHVPAuth(YArray* types) override;
    void requestHVPSessionSelect(YArray* sessions) override;

    // Its own actions.
    void rightButtonAction();
    void reconnectAction();
    void securityDataReadyAction();
    void sshKeyPassphraseReadyAction();
    void sshPasswordReadyAction();
    void sessionSelectGuestAction();
    void sessionSelectVirtualAction();
    void sessionSelectRetryAction();
    void rdpAuthDataReadyAction();
    void rdpCertificateAcceptedAction();
    void hvpAuthDataReadyAction();
    void hvpSessionSelectAction();

    void requesterHeightChanged() override;
    void requesterValid(bool valid) override;
    void requesterEnterPressed() override;
    void requesterEscPressed() override;
    void certificateAccepted(HVRDPCertificateWindowController* controller) override;
    void certificateNotAccepted(HVRDPCertificateWindowController* controller) override;
    void windowWillClose(HVUIWindow* window) override;

    // What the window holds, for its tests.
    HVInitDialog* window() const { return m_window.get(); }
    HVInitDialogView* dialogView() const { return m_dialogView.get(); }
    HVButton* actionButton() const { return m_actionButton.get(); }
    // Beside the action button while credentials are asked for; it cancels as Escape does.
    HVButton* cancelButton() const { return m_cancelButton.get(); }
    HVView* contentView() const { return m_contentView.get(); }
    HVView* authHeaderView() const { return m_authHeaderView.get(); }
    HVInitDialogTextField* authLabel() const { return m_authLabel.get(); }
    HVView* connectingView() const { return m_pages.connectingView(); }
    HVTextField* connectingLabel() const { return m_pages.connectingLabel(); }
    HVInitDialogProgressBar* connectingBar() const { return m_pages.connectingBar(); }
    HVButton* connectingButton() const { return m_pages.connectingButton(); }
    HVView* progressView() const { return m_pages.progressView(); }
    HVTextField* progressLabel() const { return m_pages.progressLabel(); }
    HVInitDialogProgressBar* progressBar() const { return m_pages.progressBar(); }
    HVView* errorView() const { return m_pages.errorView(); }
    HVInitDialogTextField* errorLabel() const { return m_pages.errorLabel(); }
    HVView* sessionSelectView() const { return m_pages.sessionSelectView(); }
    HVTextField* sessionSelectLabel() const { return m_pages.sessionSelectLabel(); }
    HVButton* sessionSelectGuestButton() const { return m_pages.sessionSelectGuestButton(); }
    HVTextField* sessionSelectGuestHint() const { return m_pages.sessionSelectGuestHint(); }
    HVButton* sessionSelectVirtualButton() const { return m_pages.sessionSelectVirtualButton(); }
    HVTextField* sessionSelectVirtualHint() const { return m_pages.sessionSelectVirtualHint(); }
    HVImageView* sessionSelectVirtualImage() const { return m_pages.sessionSelectVirtualImage(); }
    HVView* activeView() const { return m_activeView.get(); }
    HVInitDialogRequesterViewController* activeRequester() const { return m_activeRequester.get(); }
    HVRDPCertificateWindowController* certificateWindowController() const { return m_certificateWindowController.get(); }
    HVVNCCertificateWindowController* vncCertificateWindowController() const { return m_vncCertificateWindowController.get(); }
    int32_t closeAction() const { return m_closeAction; }
    bool isAuthDialog() const { return m_isAuthDialog; }

    // The steps every message ends with: the title ("%@: %@" of the entry name and the text, the
    // name alone without a text), the view shown with or without the auth header, and the window
    // laid out around it with its top edge kept.
    void setWindowTitle(const YString* text);
    void setActiveView(HVView* view, bool isAuthDialog);
    void updateLayout();

private:
    void loadWindow();
    // The action button, close action, shade and title every message and request starts with.
    void present(bool buttonShown, const char* buttonTitle, std::function<void()> action, int32_t closeAction, int32_t shade,
                 bool cancelShown = false);
    void showConnecting(const char* text);
    void showErrorText(const YString* text);
    YSmartPtr<YMutableDictionary> typedRequesterProperties(const char* typesKey, YArray* types) const;
    void requestSSH(bool keyPassphrase);
    void sendSSHAnswer(int32_t action);
    void showRequester(HVInitDialogRequesterViewController* requester, bool isAuthDialog, const char* authText);
    YSmartPtr<YMutableDictionary> answer(int32_t action) const;
    void send(YMutableDictionary* answer);
    void finishCredentialAnswer(bool keepUsername);
    void keepWindowOnScreen();
    // Puts a question's own window where the certificate windows go: centred, two thirds up.
    void placeQuestionWindow(HVUIWindow* window) const;
    void dismissVNCCertificateWindow();
    // The certificate questions end with the dialog: no answer of theirs reaches it.
    void endQuestions();

    HVCocoaInitDialogController* m_controller = nullptr;
    YSmartPtr<RFBServerSettings> m_settings;
    int32_t m_closeAction = 0;
    YSmartPtr<HVInitDialog> m_window;
    YSmartPtr<HVInitDialogView> m_dialogView;
    YSmartPtr<HVButton> m_actionButton;
    YSmartPtr<HVButton> m_cancelButton;
    YSmartPtr<HVView> m_contentView;
    bool m_isAuthDialog = false;
    YSmartPtr<HVView> m_authHeaderView;
    YSmartPtr<HVInitDialogTextField> m_authLabel;
    YSmartPtr<HVView> m_activeView;
    YSmartPtr<HVInitDialogRequesterViewController> m_activeRequester;
    YSmartPtr<HVRDPCertificateWindowController> m_certificateWindowController;
    YSmartPtr<HVVNCCertificateWindowController> m_vncCertificateWindowController;
    bool m_skipCloseHandling = false;
    HVRolesInitDialogWindowControllerPages m_pages;
    HVRolesInitDialogWindowControllerCredentials m_credentials;
};
