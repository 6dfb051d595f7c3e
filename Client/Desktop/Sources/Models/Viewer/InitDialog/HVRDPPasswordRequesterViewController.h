#pragma once
// RDP or RD-gateway credentials: a fixed form of user name, password and domain with the save
// and show-password switches in a 440 by 134 view. The keyboard goes to the first field whose
// value was not given.

#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogRequesterViewController.h"

class HVRDPPasswordRequesterViewController : public HVInitDialogRequesterViewController {
    Y_DECLARE_CLASS_NAME()
public:
    // Each text may be null (not given).
    HVRDPPasswordRequesterViewController(const YString* username, const YString* password, const YString* domain,
                                         bool needStoreAuth);
    ~HVRDPPasswordRequesterViewController() override;
    void* cast(YClassName name) const override;

    void disableControls() override;
    bool validateControls() const override;
    YSmartPtr<YString> username() const override;
    YSmartPtr<YString> domain() const override;
    HVTextField* usernameField() const { return m_usernameField.get(); }
    HVTextField* domainField() const { return m_domainField.get(); }

protected:
    void loadView() override;

private:
    YSmartPtr<YString> m_username;
    YSmartPtr<YString> m_password;
    YSmartPtr<YString> m_domain;
    bool m_needStoreAuth = false;
    YSmartPtr<HVTextField> m_usernameField;
    YSmartPtr<HVTextField> m_domainField;
};
