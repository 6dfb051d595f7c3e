#pragma once
// The window half of a session's connection dialog: it shows what the session is doing and asks
// what the session needs, and hands the user's answers back to its bridge. Made by the class
// factory under this class's name; the toolkit's window registers ahead of the stand-in.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <functional>

class HVCocoaInitDialogController;
class RFBServerSettings;
class YArray;
class YData;
class YString;

class HVInitDialogWindowController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    ~HVInitDialogWindowController() override;
    void* cast(YClassName name) const override;

    // A new window controller from the class factory, or null.
    static YSmartPtr<HVInitDialogWindowController> create();

    // The bridge is not retained: it owns this object. The window is loaded, not shown.
    virtual void initWithController(HVCocoaInitDialogController* bridge, RFBServerSettings* settings) = 0;
    virtual void close() = 0;
    virtual void makeKeyAndOrderFront() = 0;
    virtual void orderOut() = 0;
    virtual void showConnectingMessage() = 0;
    virtual void showReconnectingMessage() = 0;
    virtual void showProgressBar(YString* text) = 0;
    virtual void changeProgressBarValue(int32_t percent) = 0;
    virtual void showError(YString* text, bool allowReconnect) = 0;
    virtual void showAuthError(YResult code, YString* extendedSecurityError) = 0;
    virtual void requestSecurityType(YArray* types) = 0;
    virtual void requestSSHKeyPassphrase() = 0;
    virtual void requestSSHPassword() = 0;
    // Asks whether an SSH host key not seen before is accepted (the question's text in full); the
    // answer comes once through `answered`.
    virtual void requestSSHHostKey(YString* question, std::function<void(bool accepted)> answered) = 0;
    virtual void requestSessionSelect(YString* consoleUser, YString* userLoggingIn, bool wouldAsk,
                                      bool wouldLogin) = 0;
    virtual void showSessionSelectError() = 0;
    virtual void requestRDPAuth(YString* userName, YString* password, YString* domain, bool needStore,
                                bool isGateway) = 0;
    virtual void requestRDPCertificateAcceptance(YString* host, YObject* certificate, bool isChanged) = 0;
    // The user's answer to a VNC server's identity question.
    enum class ServerApproval { cancel, acceptOnce, acceptAlways };
    // Asks about a VNC server whose identity is not established: a certificate the peer check
    // refused (its DER bytes) or anonymous TLS (null), at "host:port"; the answer comes once
    // through `answered`, Cancel also when the question's window is closed.
    virtual void requestVNCServerIdentity(YString* server, YData* certificate,
                                          std::function<void(ServerApproval)> answered) = 0;
    // Asks whether to go on with a server that offers weaker security than it did before (the
    // question's text in full); the answer comes once through `answered`.
    virtual void requestSecurityLowering(YString* question, std::function<void(bool accepted)> answered) = 0;
    virtual void requestHVPAuth(YArray* types) = 0;
    virtual void requestHVPSessionSelect(YArray* sessions) = 0;

protected:
    HVInitDialogWindowController() = default;
};
