#pragma once
// The viewer pane of the preferences window: the mode a connection starts in, the control shared
// or taken, what a minimised viewer does, the two indicators, the clipboard's default, where
// keyboard events go, the background colour and automatic reconnect. Each control edits one
// application setting through the notifying setters; the refresh selects them from the store.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"

#include <vector>

class HVAppSettingsWindowControllerCocoaViewer {
public:
    // Log lines name the context (the window's controller).
    explicit HVAppSettingsWindowControllerCocoaViewer(const void* logContext) : m_logContext(logContext) {}

    // Fills the pane with its rows and adds its labels and controls to the shared column A.
    void build(HVView* pane, std::vector<HVView*>& columnALabels, std::vector<HVView*>& columnAControls);
    void localize();
    // Selects every control from the store.
    void refresh();
    // The pop-ups, which the layout gives the widest one's width.
    std::vector<HVView*> popUps() const;
    // The settings store the controls are selected from and write to (null: the shared one).
    void setSettings(YAppSettings* settings) { m_store.setSettings(settings); }

    void defaultConnectionModeAction();
    void controlAssistModeAction();
    void pauseViewerOnHideAction();
    void enableClipboardNotifierAction();
    void enableLockIndicatorAction();
    void defaultAutosyncClipboardAction();
    void enableAutofocusAction();
    void backgroundColorAction();
    void enableAutoreconnectAction();

    // The controls (outlets).
    YSmartPtr<HVTextField> m_defaultConnectionModeLabel, m_controlAssistModeLabel, m_pauseViewerOnHideLabel,
        m_indicatorsLabel, m_clipboardLabel, m_autofocusLabel, m_backgroundColorLabel, m_autoReconnectLabel;
    YSmartPtr<HVPopUpButton> m_defaultConnectionModeSelector, m_controlAssistModeSelector,
        m_pauseViewerOnHideSelector, m_autofocusSelector, m_backgroundColorSelector;
    YSmartPtr<HVButton> m_enableClipboardNotifierSwitch, m_enableKeyboardModeIndicatorSwitch,
        m_defaultAutosyncClipboardSwitch, m_enableAutoreconnectSwitch;

private:
    const void* m_logContext;
    HVAppSettingsStore m_store;
};
