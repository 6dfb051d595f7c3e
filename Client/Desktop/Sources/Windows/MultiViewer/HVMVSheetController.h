#pragma once
// The multi-viewer's credential sheet: the one question that the observe-only connections ask at
// a time, with the computer's name at the top. A requester of the connection dialog (security
// type with user and password, SSH key passphrase, SSH password, VESK authentication, VESK
// session) fills the body under a header band with the instruction, or the choice between
// sharing the display and a virtual session fills it without the band. Below: the action button
// ("Connect", hidden for the choices), Cancel, which reads "Cancel All" and cancels every waiting
// question while Alt is held, and Skip when the owner shows it. The window grows and shrinks with
// its body, its top edge kept (on its window, hanging from the window's top). Main thread only.

#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVSheet.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVSheetDelegate.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogRequesterDelegate.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogRequesterViewController.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YObject.h"

class RFBServerSettings;

class HVMVSheetController : public YObject, public HVInitDialogRequesterDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kWidth = 480;
    static constexpr double kHeaderBandHeight = 60;

    // The delegate is not retained: the window controller owns this sheet.
    explicit HVMVSheetController(HVMVSheetDelegate* delegate);
    ~HVMVSheetController() override;
    void* cast(YClassName name) const override;

    HVMVSheet* window() const { return window_.get(); }
    void setName(const YString* name);
    void setShowSkipButton(bool show);

    // --- The questions; the owner then begins the sheet.
    void requestSecurityType(RFBServerSettings* settings, YArray* availableTypes, bool useTheseCredentials);
    void requestSessionSelect(const YString* userOnConsole, const YString* userLoggingIn, bool wouldAsk, bool wouldLogin,
                              const YString* computerName);
    void requestSSHKeyPassphrase(bool needStoreAuth, bool useTheseCredentials);
    void requestSSHPassword(bool needStoreAuth, bool useTheseCredentials);
    void requestHVPAuthType(YArray* authTypes, bool useTheseCredentials);
    void requestHVPSessionSelect(YArray* sessions);

    // Sizes the sheet to its body; on its window it hangs from the window's top.
    void updateLayout();
    // Cancel or Cancel All.
    void altPressed(bool held) { updateCancelButtonState(held); }

    // --- The requester's reports.
    void requesterHeightChanged() override;
    void requesterValid(bool valid) override;
    void requesterEnterPressed() override;
    void requesterEscPressed() override { cancelAction(); }

    // --- The buttons' actions.
    void cancelAction();
    void cancelAllAction();
    void skipAction();
    void sessionSelectGuestAction();
    void sessionSelectVirtualAction();

    // --- For the tests.
    HVTextField* nameLabel() const { return label_.get(); }
    HVButton* actionButton() const { return actionButton_.get(); }
    HVButton* cancelButton() const { return cancelButton_.get(); }
    HVButton* skipButton() const { return skipButton_.get(); }
    HVView* authHeaderView() const { return authHeaderView_.get(); }
    HVTextField* authLabel() const { return authLabel_.get(); }
    HVView* activeView() const { return activeView_.get(); }
    HVInitDialogRequesterViewController* activeRequester() const { return activeRequester_.get(); }
    bool isAuthDialog() const { return isAuthDialog_; }
    HVTextField* sessionSelectLabel() const { return sessionSelectLabel_.get(); }
    HVTextField* sessionSelectGuestHint() const { return sessionSelectGuestHint_.get(); }
    HVTextField* sessionSelectVirtualHint() const { return sessionSelectVirtualHint_.get(); }
    HVButton* sessionSelectGuestButton() const { return sessionSelectGuestButton_.get(); }
    HVButton* sessionSelectVirtualButton() const { return sessionSelectVirtualButton_.get(); }

private:
    enum class Answer { none, securityData, sshKeyPassphrase, sshPassword, hvpAuth, hvpSession };

    void loadWindow();
    void loadSessionSelectView();
    void updateCancelButtonState(bool altHeld);
    // Shows the action button for the answer (hidden for none and the VESK session list).
    void prepareAction(Answer answer);
    void requestSSH(bool keyPassphrase, bool needStoreAuth, bool useTheseCredentials);
    void showRequester(const YSmartPtr<HVInitDialogRequesterViewController>& requester, const char* header);
    void setActiveView(HVView* view, bool isAuthDialog);
    void actionButtonPressed();
    YSmartPtr<YDictionary> credentials(bool withUser, const char* typeKey, int32_t type, const char* secretKey) const;

    HVMVSheetDelegate* delegate_;
    YSmartPtr<HVMVSheet> window_;
    YSmartPtr<HVMVSheetView> content_;
    YSmartPtr<HVTextField> label_;
    YSmartPtr<HVButton> actionButton_;
    YSmartPtr<HVButton> cancelButton_;
    YSmartPtr<HVButton> skipButton_;
    YSmartPtr<HVView> contentView_;
    YSmartPtr<HVView> authHeaderView_;
    YSmartPtr<HVTextField> authLabel_;
    YSmartPtr<HVView> sessionSelectView_;
    YSmartPtr<HVTextField> sessionSelectLabel_;
    YSmartPtr<HVButton> sessionSelectGuestButton_;
    YSmartPtr<HVTextField> sessionSelectGuestHint_;
    YSmartPtr<HVButton> sessionSelectVirtualButton_;
    YSmartPtr<HVTextField> sessionSelectVirtualHint_;
    YSmartPtr<HVView> activeView_;
    YSmartPtr<HVInitDialogRequesterViewController> activeRequester_;
    bool isAuthDialog_ = false;
    bool cancelsAll_ = false;
    Answer answer_ = Answer::none;
};
