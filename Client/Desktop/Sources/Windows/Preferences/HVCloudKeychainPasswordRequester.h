#pragma once
// The sheet that asks for the cloud keychain password another device created, and the "current
// password" step before a change. The server list checks the password against the keychain in the
// cloud and, when it opens it, keeps it on this computer. Ends with 0 once the password was
// accepted, 1 when cancelled. Log tag "KeychainPWReq".

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

class HVServerList;

class HVCloudKeychainPasswordRequester : public YObject, public HVTextFieldDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    // The result of a password the keychain does not open.
    static constexpr int64_t kWrongPassword = -16;

    explicit HVCloudKeychainPasswordRequester(HVServerList* serverList);
    ~HVCloudKeychainPasswordRequester() override;
    void* cast(YClassName name) const override;

    HVUIWindow* window() const { return m_window.get(); }
    void okAction();
    void cancelAction();
    void controlTextDidChange(HVTextField* field) override;
    bool controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector) override;

    HVTextField* titleLabel() const { return m_titleLabel.get(); }
    HVTextField* passwordField() const { return m_passwordField.get(); }
    HVTextField* validateLabel() const { return m_validateLabel.get(); }
    HVButton* okButton() const { return m_okButton.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }

private:
    void buildWindow();
    void localizeThis();
    void validateControls();

    YSmartPtr<HVServerList> m_serverList;
    YSmartPtr<HVUIWindow> m_window;
    YSmartPtr<HVTextField> m_titleLabel, m_passwordLabel, m_validateLabel, m_passwordField;
    YSmartPtr<HVButton> m_okButton, m_cancelButton;
};
