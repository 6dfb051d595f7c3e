#pragma once
// The sheet that creates the cloud keychain password (initial mode) or sets a new one for the
// open keychain (change mode): the password twice, with its strength as advice. The server list
// applies it and, on success, keeps it on this computer. Initial mode ends with 0 whatever the
// result (the pane shows the keychain's state); change mode stays open on a failure and shows its
// code. Cancel ends with 1. Log tag "KeychainPWEdit".

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

class HVServerList;

class HVCloudKeychainPasswordEditor : public YObject, public HVTextFieldDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    HVCloudKeychainPasswordEditor(HVServerList* serverList, bool isInitial);
    ~HVCloudKeychainPasswordEditor() override;
    void* cast(YClassName name) const override;

    HVUIWindow* window() const { return m_window.get(); }
    bool isInitial() const { return m_isInitial; }
    void okAction();
    void cancelAction();
    void controlTextDidChange(HVTextField* field) override;
    bool controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector) override;

    HVTextField* titleLabel() const { return m_titleLabel.get(); }
    HVTextField* password1Field() const { return m_password1Field.get(); }
    HVTextField* password2Field() const { return m_password2Field.get(); }
    HVTextField* validateLabel() const { return m_validateLabel.get(); }
    HVButton* okButton() const { return m_okButton.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }

private:
    void buildWindow();
    void localizeThis();
    void validateControls();

    YSmartPtr<HVServerList> m_serverList;
    bool m_isInitial;
    YSmartPtr<HVUIWindow> m_window;
    YSmartPtr<HVTextField> m_titleLabel, m_password1Label, m_password2Label, m_validateLabel;
    YSmartPtr<HVTextField> m_password1Field, m_password2Field;
    YSmartPtr<HVButton> m_okButton, m_cancelButton;
};
