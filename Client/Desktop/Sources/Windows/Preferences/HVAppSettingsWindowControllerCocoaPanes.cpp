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
    HVView* pane = m_panes[kSecurity].get();
    pane->setFrameSize(YSize{500, 190});
    buildSecurityRows(pane);
    m_crashReportsLabel = HVPrefsPaneRows::label(pane, 160);
    m_crashReportSendingSelector = HVPrefsPaneRows::popUp(pane, 160);
    m_crashReportSendingSelector->setAction([this](HVControl*) { crashReportSendingAction(); });
    m_securityPaneConnectionsLabel = HVPrefsPaneRows::label(pane, 24);
    m_offerSavingCredentialsSwitch = HVPrefsPaneRows::switchButton(pane, 24);
    m_offerSavingCredentialsSwitch->setAction([this](HVControl*) { offerSavingCredentialsAction(); });
    m_aLabels.insert(m_aLabels.end(), {m_crashReportsLabel.get(), m_securityPaneConnectionsLabel.get()});
    m_aControls.insert(m_aControls.end(), {m_crashReportSendingSelector.get(), m_offerSavingCredentialsSwitch.get()});
}

void HVAppSettingsWindowControllerCocoa::buildViewerPane() { m_viewer.build(m_panes[kViewer].get(), m_aLabels, m_aControls); }

void HVAppSettingsWindowControllerCocoa::buildKeyboardPane()
{
    m_keyboard.build(m_panes[kKeyboard].get(), m_window.get(), this, this, this, m_aLabels, m_aControls);
}

void HVAppSettingsWindowControllerCocoa::localizeGeneralAndViewer()
{
    m_general.localize();
    HVPrefsPaneRows::setLabel(m_securityPaneConnectionsLabel.get(), "Connections:");
    HVPrefsPaneRows::setSwitch(m_offerSavingCredentialsSwitch.get(), "Offer saving credentials by default");
    HVPrefsPaneRows::setLabel(m_crashReportsLabel.get(), "Crash reports:");
    // In the order of the setting's values.
    HVPrefsPaneRows::setTitles(m_crashReportSendingSelector.get(), {"Ask before sending", "Always send", "Never send"},
              "[Desktop] App Settings - crash report selector");
    m_viewer.localize();
}
