#pragma once
// The sheet that sets, changes or removes the master password. With a password set, the old one
// must be typed (checked on every keystroke); the two new entries must match; the strength of
// the new password is shown as advice. Two empty new entries are accepted: the presenter then
// removes the master password. Ends with 0 (apply, the presenter stores `password`) or 1.
// Log tag "MasterPW".

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

class HVMasterPasswordEditor : public YObject, public HVTextFieldDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    HVMasterPasswordEditor();
    ~HVMasterPasswordEditor() override;
    void* cast(YClassName name) const override;

    HVUIWindow* window() const { return m_window.get(); }
    void okAction();
    void cancelAction();
    void controlTextDidChange(HVTextField* field) override;
    // The first new-password entry.
    YString* password() const { return m_newPassword1Field->stringValue(); }

    HVTextField* oldPasswordLabel() const { return m_oldPasswordLabel.get(); }
    HVTextField* oldPasswordField() const { return m_oldPasswordField.get(); }
    HVTextField* newPassword1Field() const { return m_newPassword1Field.get(); }
    HVTextField* newPassword2Field() const { return m_newPassword2Field.get(); }
    HVTextField* validateLabel() const { return m_validateLabel.get(); }
    HVButton* okButton() const { return m_okButton.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }

private:
    void buildWindow();
    void awakeFromNib();
    void localizeThis();
    void validateControls();
    void showValidation(const YString* text);

    bool m_haveOldPassword = false;
    YSmartPtr<HVUIWindow> m_window;
    YSmartPtr<HVTextField> m_oldPasswordLabel, m_newPassword1Label, m_newPassword2Label;
    YSmartPtr<HVTextField> m_oldPasswordField, m_newPassword1Field, m_newPassword2Field;
    YSmartPtr<HVTextField> m_validateLabel;
    YSmartPtr<HVButton> m_okButton, m_cancelButton;
};
