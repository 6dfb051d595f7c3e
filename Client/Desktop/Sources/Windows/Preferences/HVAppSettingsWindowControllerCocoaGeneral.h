#pragma once
// The general pane of the preferences window: the tray icon, the start at login, the computer
// list at start, new viewers as tabs and the two update switches. Each switch edits one
// application setting through the notifying setters; the refresh sets them from the store, and
// the autostart switch follows the login items.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"

#include <vector>

class YAutostartHelperMac;

class HVAppSettingsWindowControllerCocoaGeneral {
public:
    // Log lines name the context (the window's controller).
    explicit HVAppSettingsWindowControllerCocoaGeneral(const void* logContext);
    ~HVAppSettingsWindowControllerCocoaGeneral();

    // Fills the pane with its rows and adds its labels and controls to the shared column A.
    void build(HVView* pane, std::vector<HVView*>& columnALabels, std::vector<HVView*>& columnAControls);
    void localize();
    // Sets every settings-bound switch from the store.
    void refresh();
    void updateAutostartButtonState();
    // The login items the autostart switch edits (null: the shared helper's).
    void setAutostartHelper(YAutostartHelperMac* helper);
    // The settings store the switches are set from and write to (null: the shared one).
    void setSettings(YAppSettings* settings) { m_store.setSettings(settings); }

    void showIconInMenubarAction();
    void autostartAction();
    void showServerListAtStartAction();
    void autoMergeViewerWindowsAction();
    void autoInstallUpdatesAction();
    void receiveBetaUpdatesAction();

    // The controls (outlets).
    YSmartPtr<HVTextField> m_systemLabel, m_serverListLabel, m_viewerLabel, m_updatesLabel;
    YSmartPtr<HVButton> m_showIconInMenubarSwitch, m_autostartSwitch, m_showServerListAtStartSwitch,
        m_autoMergeViewerWindowsSwitch, m_autoInstallUpdatesSwitch, m_receiveBetaUpdatesSwitch;

private:
    YSmartPtr<YAutostartHelperMac> autostartHelper() const;

    const void* m_logContext;
    YSmartPtr<YAutostartHelperMac> m_autostartHelper;
    HVAppSettingsStore m_store;
};
