#pragma once
// The SSH key passphrase or SSH password: one secure field with the save and show-password
// switches, and for the multi-viewer the switch "Use on remaining computers". Properties:
// "isKeyPassphraseRequester", "needStoreAuth", "isMultiViewer", "useTheseCredentials".

#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogRequesterViewController.h"

class HVSSHPasswordRequesterViewController : public HVInitDialogRequesterViewController {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVSSHPasswordRequesterViewController(const YDictionary* properties);
    void* cast(YClassName name) const override;

    bool validateControls() const override;
    HVTextField* label() const { return m_label.get(); }

protected:
    void loadView() override;

private:
    bool m_isKeyPassphraseRequester = false;
    bool m_needStoreAuth = false;
    bool m_isMultiViewer = false;
    bool m_useTheseCredentials = false;
    YSmartPtr<HVTextField> m_label;
};
