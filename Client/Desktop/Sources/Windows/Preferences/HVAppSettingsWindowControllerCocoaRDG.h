#pragma once
// The RD gateways pane: the server list's gateways edited one at a time on a private copy, as
// the SSH tunnels pane edits its hosts; the same-credentials switch hides the gateway's own user
// name, password and domain (their texts stay and are stored) and moves the bypass switch.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsHostEditor.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsHostPaneRows.h"
#include "Engine/ServerList/RDGServerSettings.h"

#include <functional>
#include <memory>

class HVAppSettingsWindowControllerCocoaRDG {
public:
    // The owner (the window's controller) names the log lines.
    explicit HVAppSettingsWindowControllerCocoaRDG(YObject* owner) : m_owner(owner) {}

    // Fills the pane of the context; the editor's alerts and the first field's focus go to the
    // window.
    void build(const HVPrefsHostPaneRows::Context& context, HVUIWindow* window);
    void localize();
    // The editor over the window's server list and the row both host panes last refused.
    void makeEditor(const YSmartPtr<HVServerList>* serverList, uint64_t* lastCheckedRow);
    HVPrefsHostEditor* editor() const { return m_rdgEditor.get(); }
    HVView* pane() const { return m_pane; }

    RDGServerSettings* rdgSettings() const;
    void rdgUpdateControls();
    void rdgUpdateSettings();
    bool rdgHaveNewSettings() const { return m_rdgEditor->haveNewSettings(); }
    YSmartPtr<RDGServerSettings> rdgSettingsForRow(uint64_t row) const;
    void rdgStartEdit(RDGServerSettings* gateway);
    void rdgAddRemoveAction();
    void rdgSameCredentialsAction();

    // The controls (outlets).
    YSmartPtr<HVTableView> m_rdgTableView;
    YSmartPtr<HVSegmentedControl> m_rdgAddRemoveControl;
    YSmartPtr<HVTextField> m_rdgHostLabel, m_rdgHostField, m_rdgPortLabel, m_rdgPortField, m_rdgUsernameLabel,
        m_rdgUsernameField, m_rdgPasswordLabel, m_rdgPasswordField, m_rdgDomainLabel, m_rdgDomainField;
    YSmartPtr<HVButton> m_rdgSameCredentialsSwitch, m_rdgBypassForLocalSwitch;

private:
    YObject* m_owner;
    HVView* m_pane = nullptr;
    HVUIWindow* m_window = nullptr;
    std::unique_ptr<HVPrefsHostEditor> m_rdgEditor;
};
