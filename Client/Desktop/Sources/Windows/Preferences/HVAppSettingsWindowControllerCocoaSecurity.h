#pragma once
// The security pane of the preferences window: what the next start does with a crash report, the
// master password (set or changed in its editor's sheet), the reset of every stored password
// (after an alert, through the shell's menu action), and whether saving credentials is offered
// by default. The two settings-bound controls write through the notifying setters.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVMasterPasswordEditor.h"

#include <vector>

class HVAppSettingsWindowControllerCocoaSecurity {
public:
    // The owner (the window's controller) is kept alive while a sheet is open and names the log
    // lines.
    explicit HVAppSettingsWindowControllerCocoaSecurity(YObject* owner) : m_owner(owner) {}

    // Fills the pane; the sheets open on the window, and the labels and controls join the shared
    // column A.
    void build(HVView* pane, HVUIWindow* window, std::vector<HVView*>& columnALabels,
               std::vector<HVView*>& columnAControls);
    void localize();
    // Sets the settings-bound controls from the store.
    void refresh();
    // The settings store the controls are set from and write to (null: the shared one).
    void setSettings(YAppSettings* settings) { m_store.setSettings(settings); }

    void updateMasterPasswordStatus();
    void changeMasterPasswordAction();
    void resetStoredPasswordsAction();
    void offerSavingCredentialsAction();
    // What the next start does with a crash report: ask, send, or never send.
    void crashReportSendingAction();
    HVMasterPasswordEditor* masterPasswordEditor() const { return m_masterPasswordEditor.get(); }

    // The controls (outlets).
    YSmartPtr<HVTextField> m_securityPaneConnectionsLabel, m_crashReportsLabel;
    YSmartPtr<HVButton> m_offerSavingCredentialsSwitch;
    YSmartPtr<HVPopUpButton> m_crashReportSendingSelector;
    YSmartPtr<HVTextField> m_masterPasswordLabel, m_masterPasswordStatusLabel, m_resetStoredPasswordsLabel;
    YSmartPtr<HVButton> m_changeMasterPasswordButton, m_resetStoredPasswordsButton;

private:
    void buildPasswordRows(HVView* pane, std::vector<HVView*>& columnALabels,
                           std::vector<HVView*>& columnAControls);

    YObject* m_owner;
    HVUIWindow* m_window = nullptr;
    YSmartPtr<HVMasterPasswordEditor> m_masterPasswordEditor;
    HVAppSettingsStore m_store;
};
