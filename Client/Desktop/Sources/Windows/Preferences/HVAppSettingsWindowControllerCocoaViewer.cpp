#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaViewer.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsPaneRows.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

namespace {

constexpr const char* kHVPrefsViewerTag = "AppSettingsWnd";

} // namespace

void HVAppSettingsWindowControllerCocoaViewer::build(HVView* pane, std::vector<HVView*>& columnALabels,
                                                     std::vector<HVView*>& columnAControls)
{
    using namespace HVPrefsPaneRows;
    pane->setFrameSize(YSize{500, 330});
    m_defaultConnectionModeLabel = label(pane, 290);
    m_defaultConnectionModeSelector = popUp(pane, 290);
    m_controlAssistModeLabel = label(pane, 258);
    m_controlAssistModeSelector = popUp(pane, 258);
    m_pauseViewerOnHideLabel = label(pane, 226);
    m_pauseViewerOnHideSelector = popUp(pane, 226);
    m_indicatorsLabel = label(pane, 190);
    m_enableClipboardNotifierSwitch = switchButton(pane, 190);
    m_enableKeyboardModeIndicatorSwitch = switchButton(pane, 166);
    m_clipboardLabel = label(pane, 134);
    m_defaultAutosyncClipboardSwitch = switchButton(pane, 134);
    m_autofocusLabel = label(pane, 102);
    m_autofocusSelector = popUp(pane, 102);
    m_backgroundColorLabel = label(pane, 70);
    m_backgroundColorSelector = popUp(pane, 70);
    m_autoReconnectLabel = label(pane, 30);
    m_enableAutoreconnectSwitch = switchButton(pane, 30);
    m_defaultConnectionModeSelector->setAction([this](HVControl*) { defaultConnectionModeAction(); });
    m_controlAssistModeSelector->setAction([this](HVControl*) { controlAssistModeAction(); });
    m_pauseViewerOnHideSelector->setAction([this](HVControl*) { pauseViewerOnHideAction(); });
    m_enableClipboardNotifierSwitch->setAction([this](HVControl*) { enableClipboardNotifierAction(); });
    m_enableKeyboardModeIndicatorSwitch->setAction([this](HVControl*) { enableLockIndicatorAction(); });
    m_defaultAutosyncClipboardSwitch->setAction([this](HVControl*) { defaultAutosyncClipboardAction(); });
    m_autofocusSelector->setAction([this](HVControl*) { enableAutofocusAction(); });
    m_backgroundColorSelector->setAction([this](HVControl*) { backgroundColorAction(); });
    m_enableAutoreconnectSwitch->setAction([this](HVControl*) { enableAutoreconnectAction(); });
    columnALabels.insert(columnALabels.end(),
                         {m_defaultConnectionModeLabel.get(), m_controlAssistModeLabel.get(),
                          m_pauseViewerOnHideLabel.get(), m_indicatorsLabel.get(), m_clipboardLabel.get(),
                          m_autofocusLabel.get(), m_backgroundColorLabel.get(), m_autoReconnectLabel.get()});
    columnAControls.insert(columnAControls.end(),
                           {m_defaultConnectionModeSelector.get(), m_controlAssistModeSelector.get(),
                            m_pauseViewerOnHideSelector.get(), m_enableClipboardNotifierSwitch.get(),
                            m_enableKeyboardModeIndicatorSwitch.get(), m_defaultAutosyncClipboardSwitch.get(),
                            m_autofocusSelector.get(), m_backgroundColorSelector.get(),
                            m_enableAutoreconnectSwitch.get()});
}

void HVAppSettingsWindowControllerCocoaViewer::localize()
{
    using namespace HVPrefsPaneRows;
    const char* selector = "[Mac] App Settings - selector";
    setLabel(m_defaultConnectionModeLabel.get(), "When connected use:");
    setTitles(m_defaultConnectionModeSelector.get(), {"Observe Mode", "Control Mode", "Curtain Mode"},
              selector);
    setLabel(m_controlAssistModeLabel.get(), "When controlling:");
    setTitles(m_controlAssistModeSelector.get(), {"Share control with user", "Take complete control"},
              selector);
    setLabel(m_pauseViewerOnHideLabel.get(), "When minimized:");
    setTitles(m_pauseViewerOnHideSelector.get(), {"Do nothing", "Suspend connection"}, selector);
    setLabel(m_indicatorsLabel.get(), "Indicators:");
    setSwitch(m_enableClipboardNotifierSwitch.get(), "Clipboard Transfer");
    setSwitch(m_enableKeyboardModeIndicatorSwitch.get(), "Keyboard Mode");
    setLabel(m_clipboardLabel.get(), "Clipboard:");
    setSwitch(m_defaultAutosyncClipboardSwitch.get(), "Auto Synchronize Clipboard by default");
    setLabel(m_autofocusLabel.get(), "Send keyboard events:");
    setTitles(m_autofocusSelector.get(), {"When window is focused", "When mouse is over focused window"},
              "[Mac] App Settings - keyboard focus selector");
    setLabel(m_backgroundColorLabel.get(), "Background color:");
    setTitles(m_backgroundColorSelector.get(), {"Gray", "Black"},
              "[Mac] App Settings - background color selector");
    setLabel(m_autoReconnectLabel.get(), "Autoreconnect:");
    setSwitch(m_enableAutoreconnectSwitch.get(), "Enable automatic reconnect");
}

void HVAppSettingsWindowControllerCocoaViewer::refresh()
{
    m_enableClipboardNotifierSwitch->setState(m_store.boolForKey("isClipboardNotifierEnabled"));
    m_enableKeyboardModeIndicatorSwitch->setState(m_store.boolForKey("isInputLockIndicatorEnabled"));
    m_defaultAutosyncClipboardSwitch->setState(m_store.boolForKey("isDefaultSyncClipboard"));
    // A stored mode that is no number, or no item's index, selects nothing and stays stored.
    YSmartPtr<YAppSettings> settings = m_store.settings();
    YSmartPtr<YNumber> mode =
        settings ? YAppSettings::numberForKey(settings, YStr("kHVSettingsKeyDefaultConnectionMode").get())
                 : nullptr;
    m_defaultConnectionModeSelector->selectItemAtIndex(mode ? mode->intValue() : -1);
    m_controlAssistModeSelector->selectItemAtIndex(m_store.boolForKey("assistMode") ? 0 : 1);
    m_pauseViewerOnHideSelector->selectItemAtIndex(m_store.boolForKey("pauseViewerOnHide") ? 1 : 0);
    m_autofocusSelector->selectItemAtIndex(m_store.boolForKey("isViewerAutofocusEnabled") ? 1 : 0);
    m_backgroundColorSelector->selectItemAtIndex(m_store.boolForKey("viewer.blackBackground") ? 1 : 0);
    m_enableAutoreconnectSwitch->setState(m_store.boolForKey("enableAutoreconnect"));
}

std::vector<HVView*> HVAppSettingsWindowControllerCocoaViewer::popUps() const
{
    return {m_defaultConnectionModeSelector.get(), m_controlAssistModeSelector.get(),
            m_pauseViewerOnHideSelector.get(), m_autofocusSelector.get(), m_backgroundColorSelector.get()};
}

void HVAppSettingsWindowControllerCocoaViewer::defaultConnectionModeAction()
{
    int32_t index = int32_t(m_defaultConnectionModeSelector->indexOfSelectedItem());
    YLogAction(kHVPrefsViewerTag, m_logContext, "default connection mode: %d.", int(index));
    m_store.setInt(index, YStr("kHVSettingsKeyDefaultConnectionMode").get());
}

void HVAppSettingsWindowControllerCocoaViewer::controlAssistModeAction()
{
    bool value = m_controlAssistModeSelector->indexOfSelectedItem() == 0;
    YLogAction(kHVPrefsViewerTag, m_logContext, "control/assist mode: %d.", int(value));
    m_store.setBool(value, YStr("assistMode").get());
}

void HVAppSettingsWindowControllerCocoaViewer::pauseViewerOnHideAction()
{
    bool value = m_pauseViewerOnHideSelector->indexOfSelectedItem() == 1;
    YLogAction(kHVPrefsViewerTag, m_logContext, "pause viewer on hide: %d.", int(value));
    m_store.setBool(value, YStr("pauseViewerOnHide").get());
}

void HVAppSettingsWindowControllerCocoaViewer::enableClipboardNotifierAction()
{
    YLogAction(kHVPrefsViewerTag, m_logContext, "clipboard notifier.");
    m_store.setBool(m_enableClipboardNotifierSwitch->state(), YStr("isClipboardNotifierEnabled").get());
}

void HVAppSettingsWindowControllerCocoaViewer::enableLockIndicatorAction()
{
    YLogAction(kHVPrefsViewerTag, m_logContext, "keyboard mode indicator.");
    m_store.setBool(m_enableKeyboardModeIndicatorSwitch->state(), YStr("isInputLockIndicatorEnabled").get());
}

void HVAppSettingsWindowControllerCocoaViewer::defaultAutosyncClipboardAction()
{
    YLogAction(kHVPrefsViewerTag, m_logContext, "default autosync.");
    m_store.setBool(m_defaultAutosyncClipboardSwitch->state(), YStr("isDefaultSyncClipboard").get());
}

void HVAppSettingsWindowControllerCocoaViewer::enableAutofocusAction()
{
    bool value = m_autofocusSelector->indexOfSelectedItem() == 1;
    YLogAction(kHVPrefsViewerTag, m_logContext, "autofocus: %d.", int(value));
    m_store.setBool(value, YStr("isViewerAutofocusEnabled").get());
}

void HVAppSettingsWindowControllerCocoaViewer::backgroundColorAction()
{
    bool value = m_backgroundColorSelector->indexOfSelectedItem() == 1;
    YLogAction(kHVPrefsViewerTag, m_logContext, "background color: %d.", int(value));
    m_store.setBool(value, YStr("viewer.blackBackground").get());
}

void HVAppSettingsWindowControllerCocoaViewer::enableAutoreconnectAction()
{
    YLogAction(kHVPrefsViewerTag, m_logContext, "autoreconnect.");
    m_store.setBool(m_enableAutoreconnectSwitch->state(), YStr("enableAutoreconnect").get());
}
