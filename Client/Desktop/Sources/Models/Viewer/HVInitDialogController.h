#pragma once
// The platform-neutral side of a session's connection dialog. The dispatcher makes one for each
// session it opens and calls it for every request and progress event of the session; the
// controller passes each on to its window through its bridge. The window's answer comes back as
// a dictionary whose integer "action" picks exactly one operation of the dialog's delegate. The
// controller keeps no record of what was asked: each message replaces what the window shows.

#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogWindowController.h"
#include "Client/Desktop/Sources/Models/Viewer/MHVInitDialogDelegate.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <functional>

class HVCocoaInitDialogController;
class HVInitDialogWindowController;
class RFBServerSettings;
class YArray;
class YData;
class YDictionary;
class YMutableArray;
class YString;

class HVInitDialogController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The answer codes under "action".
    enum Action : int32_t {
        kActionReconnect = 0,
        kActionSecurityData = 1,
        kActionSSHKeyPassphrase = 2,
        kActionSSHPassword = 3,
        kActionSessionSelectGuest = 5,
        kActionSessionSelectVirtual = 6,
        kActionSessionSelectRetry = 7,
        kActionRDPAuth = 8,
        kActionRDPCertificateAccepted = 9,
        kActionRDPGatewayAuth = 10,
        kActionHVPAuth = 11,
        kActionHVPSessionSelected = 12,
    };

    // The delegate is not retained: it outlives its dialogs.
    HVInitDialogController(RFBServerSettings* settings, MHVInitDialogDelegate* delegate);
    ~HVInitDialogController() override;
    void* cast(YClassName name) const override;

    void closeWindow();
    void show();
    void hide();
    void showConnectingMessage();
    void showReconnectingMessage();
    void showProgressBar(YString* text);
    void changeProgressBarValue(int32_t percent);
    void showError(YString* text, bool allowReconnect);
    void showAuthError(YResult code, YString* extendedSecurityError);
    void requestSecurityType(YArray* types);
    void requestSSHKeyPassphrase();
    void requestSSHPassword();
    // Without a window the key is refused at once.
    void requestSSHHostKey(YString* question, std::function<void(bool accepted)> answered);
    // Nothing to show: the view shown before stays.
    void requestAMTPassword() {}
    // A missing user on the console is shown as "N/A".
    void requestSessionSelect(YString* consoleUser, YString* userLoggingIn, bool wouldAsk, bool wouldLogin);
    void showSessionSelectError();
    void requestRDPAuth(YString* userName, YString* password, YString* domain, bool needStore);
    void requestRDPGatewayAuth(YString* userName, YString* password, YString* domain, bool needStore);
    void requestRDPCertificateAcceptance(YString* host, YObject* certificate, bool isChanged);
    // Without a window both are answered with a refusal at once, so that no session waits for
    // an answer that cannot come.
    void requestVNCServerIdentity(YString* server, YData* certificate,
                                  std::function<void(HVInitDialogWindowController::ServerApproval)> answered);
    void requestSecurityLowering(YString* question, std::function<void(bool accepted)> answered);
    void requestHVPAuth(YArray* types);
    void requestHVPSessionSelect(YArray* sessions);

    // The names the session list shows for an agent's sessions, in order: "name", "sessionID",
    // "isConsole" and "isNew" of each. Values of another class count as absent.
    static YSmartPtr<YMutableArray> sessionDescriptions(const YArray* sessions);

    // From the window: the answer goes to the one delegate operation its action names; 4 and
    // unknown actions only log. No "action" means reconnect.
    void dialogAction(YDictionary* answer);
    // The window closes first, then the delegate hears of it.
    void cancel();
    void close();

    RFBServerSettings* settings() const { return settings_; }
    HVCocoaInitDialogController* bridge() const { return bridge_; }
    // The bridge's window controller, or null.
    HVInitDialogWindowController* window() const;

private:
    YSmartPtr<RFBServerSettings> settings_;
    YSmartPtr<HVCocoaInitDialogController> bridge_;
    MHVInitDialogDelegate* delegate_ = nullptr;
};
