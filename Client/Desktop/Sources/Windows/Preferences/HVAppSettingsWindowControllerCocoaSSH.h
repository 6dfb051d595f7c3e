#pragma once
// The SSH tunnels pane: the server list's SSH hosts in a table beside a form that edits one of
// them on a private copy (the shared rules of HVPrefsHostEditor), the authentication method that
// swaps the password row for the private key rows, and the key sheet that takes a key.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsHostEditor.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsHostPaneRows.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVSSHKeySheetController.h"
#include "Engine/ServerList/SSHServerSettings.h"

#include <memory>

class HVAppSettingsWindowControllerCocoaSSH {
public:
    // The owner (the window's controller) is kept alive while the key sheet is open and names the
    // log lines.
    explicit HVAppSettingsWindowControllerCocoaSSH(YObject* owner) : m_owner(owner) {}

    // Fills the pane of the context; the editor's alerts, the key sheet and the first field's
    // focus go to the window.
    void build(const HVPrefsHostPaneRows::Context& context, HVUIWindow* window);
    void localize();
    // The editor over the window's server list and the row both host panes last refused.
    void makeEditor(const YSmartPtr<HVServerList>* serverList, uint64_t* lastCheckedRow);
    HVPrefsHostEditor* editor() const { return m_sshEditor.get(); }
    HVView* pane() const { return m_pane; }

    SSHServerSettings* sshSettings() const;
    void sshUpdateControls();
    void sshUpdateSettings();
    bool sshHaveNewSettings() const { return m_sshEditor->haveNewSettings(); }
    YSmartPtr<SSHServerSettings> sshSettingsForRow(uint64_t row) const;
    void sshStartEdit(SSHServerSettings* host);
    void sshAddRemoveAction();
    void sshAuthTypeAction();
    void sshKeyAction();
    void sshKeySheetDidEnd(int64_t returnCode);
    HVSSHKeySheetController* sshKeySheet() const { return m_sshKeySheet.get(); }

    // The controls (outlets).
    YSmartPtr<HVTableView> m_sshTableView;
    YSmartPtr<HVSegmentedControl> m_sshAddRemoveControl;
    YSmartPtr<HVTextField> m_sshHostLabel, m_sshHostField, m_sshPortLabel, m_sshPortField, m_sshAuthTypeLabel,
        m_sshUsernameLabel, m_sshUsernameField, m_sshPasswordLabel, m_sshPasswordField, m_sshKeyLabel,
        m_sshKeyStatusLabel, m_sshKeyPassphraseLabel, m_sshKeyPassphraseField;
    YSmartPtr<HVPopUpButton> m_sshAuthTypeSelector;
    YSmartPtr<HVButton> m_sshKeyButton;

private:
    void placeSSHKeyRows();

    YObject* m_owner;
    HVView* m_pane = nullptr;
    HVUIWindow* m_window = nullptr;
    std::unique_ptr<HVPrefsHostEditor> m_sshEditor;
    YSmartPtr<HVSSHKeySheetController> m_sshKeySheet;
};
