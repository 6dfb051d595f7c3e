// The panes of the preferences window as the window resource lays them out: rows from the top of
// each pane, a label column and a control column (their x is the shared layout's), and the
// texts of the security and keyboard panes; the general and viewer panes are parts of their own.

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoa.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsPaneRows.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YStringShortcuts.h"


void HVAppSettingsWindowControllerCocoa::buildGeneralPane() { m_general.build(m_panes[kGeneral].get(), m_aLabels, m_aControls); }

void HVAppSettingsWindowControllerCocoa::buildSecurityPane()
{
    m_security.build(m_panes[kSecurity].get(), m_window.get(), m_aLabels, m_aControls);
}

void HVAppSettingsWindowControllerCocoa::buildViewerPane() { m_viewer.build(m_panes[kViewer].get(), m_aLabels, m_aControls); }

void HVAppSettingsWindowControllerCocoa::buildKeyboardPane()
{
    m_keyboard.build(m_panes[kKeyboard].get(), m_window.get(), this, this, this, m_aLabels, m_aControls);
}

void HVAppSettingsWindowControllerCocoa::localizeGeneralAndViewer()
{
    m_general.localize();
    m_security.localize();
    m_viewer.localize();
}
