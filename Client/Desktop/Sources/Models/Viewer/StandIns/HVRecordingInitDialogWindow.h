#pragma once
// The connection dialog's window until the toolkit's one exists: it shows nothing and keeps the
// messages it was sent, one line each ("showError <text> 1"), so that the shell runs and its
// tests see what the dialog would show. Secrets are kept as "***". Registered behind any real
// window.

#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogWindowController.h"

#include <string>
#include <vector>

class YClassFactory;

class HVRecordingInitDialogWindow : public HVInitDialogWindowController {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass(YClassFactory* factory);
    static YObject* create();
    void* cast(YClassName name) const override;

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
    // Kept until the test answers it (answerSSHHostKey).
    void requestSSHHostKey(YString* question, std::function<void(bool accepted)> answered) override;
    void requestSessionSelect(YString* consoleUser, YString* userLoggingIn, bool wouldAsk, bool wouldLogin) override;
    void showSessionSelectError() override;
    void requestRDPAuth(YString* userName, YString* password, YString* domain, bool needStore,
                        bool isGateway) override;
    void requestRDPCertificateAcceptance(YString* host, YObject* certificate, bool isChanged) override;
    // Both kept until the test answers them (answerVNCServerIdentity, answerSecurityLowering).
    void requestVNCServerIdentity(YString* server, YData* certificate,
                                  std::function<void(ServerApproval)> answered) override;
    void requestSecurityLowering(YString* question, std::function<void(bool accepted)> answered) override;
    void requestHVPAuth(YArray* types) override;
    void requestHVPSessionSelect(YArray* sessions) override;

    HVCocoaInitDialogController* bridge() const { return bridge_; }
    // Answers the SSH host key question asked last; false when none is waiting.
    bool answerSSHHostKey(bool accepted);
    // Answer the question of their kind asked last; false when none is waiting.
    bool answerVNCServerIdentity(ServerApproval approval);
    bool answerSecurityLowering(bool accepted);
    const std::vector<std::string>& messages() const { return messages_; }
    const std::string& lastMessage() const;
    bool isVisible() const { return visible_; }
    // The last session list the window was asked to show.
    YArray* sessions() const { return sessions_; }

private:
    void note(const std::string& message, bool shows = true);

    HVCocoaInitDialogController* bridge_ = nullptr;
    std::vector<std::string> messages_;
    bool visible_ = false;
    YSmartPtr<YArray> sessions_;
    std::function<void(bool)> hostKeyAnswer_;
    std::function<void(ServerApproval)> identityAnswer_;
    std::function<void(bool)> loweringAnswer_;
};
