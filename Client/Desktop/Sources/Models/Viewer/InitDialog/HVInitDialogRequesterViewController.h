#pragma once
// The part the connection dialog's requesters share: a view built in code on first use, a
// delegate that hears validity, Return and Escape, and the password row with its save and
// show-password switches. The owner reads the answers through the accessors once the user
// confirms; where a requester has no such field they read as the empty string.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogRequesterDelegate.h"
#include "RizuDuvadudova/YObject.h"

class YDictionary;

class HVInitDialogRequesterViewController : public YObject, public HVTextFieldDelegate {
public:
    ~HVInitDialogRequesterViewController() override;

    // The requester's view, built on first use.
    HVView* view();
    // Not retained: the owner keeps the requester.
    void setDelegate(HVInitDialogRequesterDelegate* delegate) { m_delegate = delegate; }

    // Makes the field that should take the keyboard the first responder of the view's window.
    void focusTextField();
    // The control that focusTextField gives the keyboard (null when none).
    HVView* focusTarget() const { return m_focusedField; }
    virtual void disableControls();
    // Whether the input is complete.
    virtual bool validateControls() const { return true; }
    virtual YSmartPtr<YString> username() const { return YString::string(); }
    virtual YSmartPtr<YString> password() const;
    virtual YSmartPtr<YString> domain() const { return YString::string(); }
    // False while no keyring answers, whatever the switch shows.
    bool storeAuth() const { return m_storeAuthSwitch && !m_keyringUnreachable && m_storeAuthSwitch->state(); }
    bool useTheseCredentials() const;

    // The "Show password" switch: the password field is made anew, plain or secure, in the same
    // frame with the same text; it does not take the keyboard.
    void showPasswordAction();

    HVTextField* passwordField() const { return m_passwordField.get(); }
    HVButton* storeAuthSwitch() const { return m_storeAuthSwitch.get(); }
    HVButton* showPasswordSwitch() const { return m_showPasswordSwitch.get(); }
    HVButton* useTheseCredentialsSwitch() const { return m_useTheseCredentialsSwitch.get(); }

    void controlTextDidChange(HVTextField* field) override;
    bool controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector) override;

    // Controls in the dialog's look: labels and fields of font 13, switches.
    static YSmartPtr<HVTextField> makeLabel(const char* text, const char* comment, YRect frame, bool rightAligned);
    static YSmartPtr<HVTextField> makeLabelWithText(const YString* text, YRect frame, bool rightAligned);
    YSmartPtr<HVTextField> makeField(YRect frame, bool secure, const YString* text);
    YSmartPtr<HVButton> makeSwitch(const char* title, const char* comment, YRect frame, bool on);
    // The switch that keeps the password in the keyring: while none answers (no Secret Service
    // running) it is off and disabled, and its title and tool tip say so, since nothing could be
    // kept.
    YSmartPtr<HVButton> makeSaveSwitch(const char* title, const char* comment, YRect frame, bool on);
    // A property of the dictionary; a missing boolean reads as false.
    static bool boolProperty(const YDictionary* properties, const char* key);

protected:
    HVInitDialogRequesterViewController() = default;
    virtual void loadView() = 0;
    // The password field was made anew.
    virtual void passwordFieldReplaced() {}

    HVInitDialogRequesterDelegate* m_delegate = nullptr;
    YSmartPtr<HVView> m_view;
    YSmartPtr<HVTextField> m_passwordField;
    YSmartPtr<HVButton> m_storeAuthSwitch;
    // No keyring answered when the save switch was made: it is off and disabled, and says why.
    bool m_keyringUnreachable = false;
    YSmartPtr<HVButton> m_showPasswordSwitch;
    YSmartPtr<HVButton> m_useTheseCredentialsSwitch;
    HVView* m_focusedField = nullptr;
};
