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
    // The profile selector on top; the box under it holds the mode, its hint, the table with
    // its add and remove segments and the two buttons.
    HVView* pane = m_panes[kKeyboard].get();
    pane->setFrameSize(YSize{500, 440});
    m_keyboardProfileSelector = YMake<HVPopUpButton>(YRect{0, 394, 200, HVPrefsPaneRows::kPopUpHeight});
    m_keyboardProfileSelector->setAction([this](HVControl*) { mappingProfileSelectorAction(); });
    pane->addSubview(m_keyboardProfileSelector.get());
    m_keyboardProfileBox = YMake<HVView>(YRect{16, 20, 468, 362});
    pane->addSubview(m_keyboardProfileBox.get());
    YSmartPtr<HVView> boxContent = YMake<HVView>(YRect{0, 0, 468, 362});
    m_keyboardProfileBox->addSubview(boxContent.get());
    m_keyboardModeLabel = HVPrefsPaneRows::label(boxContent.get(), 326);
    m_keyboardModeSmart = HVPrefsPaneRows::switchButton(boxContent.get(), 326, HVButtonType::radio);
    m_keyboardModeKeysym = HVPrefsPaneRows::switchButton(boxContent.get(), 304, HVButtonType::radio);
    m_keyboardModeRaw = HVPrefsPaneRows::switchButton(boxContent.get(), 282, HVButtonType::radio);
    for (HVButton* radio : {m_keyboardModeSmart.get(), m_keyboardModeKeysym.get(), m_keyboardModeRaw.get()})
        radio->setAction([this](HVControl* sender) { keyboardModeAction(static_cast<HVButton*>(sender)); });
    m_keyboardModeHint = YMake<HVTextField>(YRect{23, 214, 422, 62});
    m_keyboardModeHint->setEditable(false);
    m_keyboardModeHint->setBezeled(false);
    m_keyboardModeHint->setDrawsBackground(false);
    HVTextStyle wrapping;
    wrapping.wraps = true;
    wrapping.fontSize = HVPrefsPaneRows::kFontSize;
    m_keyboardModeHint->setTextStyle(wrapping);
    boxContent->addSubview(m_keyboardModeHint.get());
    m_keyMapScrollView = YMake<HVKeyMapTableScrollView>(YRect{23, 60, 422, 142});
    m_keyMapTableView = YMake<HVTableView>(YRect{1, 1, 420, 121});
    for (const char* column : {"On", "ClientString", "ServerString"}) {
        YSmartPtr<HVTableColumn> added = YMake<HVTableColumn>(YStr(column).get());
        added->setWidth(std::string(column) == "On" ? 34 : 190);
        m_keyMapTableView->addTableColumn(added.get());
    }
    m_keyMapTableView->setRowHeight(20);
    m_keyMapTableView->setDataSource(this);
    m_keyMapTableView->setDelegate(this);
    m_keyMapTableView->setRemoveActionDelegate(this);
    m_keyMapTableView->setDoubleAction([this](HVTableView* table) { editKeyMappingAtIndex(table->clickedRow()); });
    m_keyMapScrollView->setDocumentView(m_keyMapTableView.get());
    boxContent->addSubview(m_keyMapScrollView.get());
    m_keyMapAddRemoveControl = YMake<HVSegmentedControl>(YRect{23, 30, 64, 24});
    m_keyMapAddRemoveControl->setTrackingMode(HVSegmentSwitchTracking::momentary);
    m_keyMapAddRemoveControl->setSegmentCount(2);
    m_keyMapAddRemoveControl->setLabel(YStr("+").get(), 0);
    m_keyMapAddRemoveControl->setLabel(YStr("\u2212").get(), 1);
    m_keyMapAddRemoveControl->setAction([this](HVControl*) { keyMapAddRemoveAction(); });
    boxContent->addSubview(m_keyMapAddRemoveControl.get());
    m_resetMappingsButton = YMake<HVButton>(YRect{97, 28, 120, 28});
    m_resetMappingsButton->setAction([this](HVControl*) { resetMappingsAction(); });
    m_modMappingButton = YMake<HVButton>(YRect{285, 28, 160, 28});
    m_modMappingButton->setAction([this](HVControl*) { modMappingsAction(); });
    boxContent->addSubview(m_resetMappingsButton.get());
    boxContent->addSubview(m_modMappingButton.get());
    m_aLabels.push_back(m_keyboardModeLabel.get());
    m_aControls.insert(m_aControls.end(), {m_keyboardModeSmart.get(), m_keyboardModeKeysym.get(), m_keyboardModeRaw.get()});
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

void HVAppSettingsWindowControllerCocoa::localizeKeyboard()
{
    HVPrefsPaneRows::setTitles(m_keyboardProfileSelector.get(),
                     {"Mac (VESK)", "Mac (Screen Sharing)", "Windows (VESK)", "Windows (RDP)", "Other VNC"},
                     "[Mac] App Settings - selector");
    HVPrefsPaneRows::setLabel(m_keyboardModeLabel.get(), "Input mode:");
    const char* radio = "[Mac] App Settings - radio button";
    m_keyboardModeSmart->setTitle(YLocalizedString("Smart keyboard", radio).get());
    m_keyboardModeKeysym->setTitle(YLocalizedString("Raw keys", radio).get());
    m_keyboardModeRaw->setTitle(YLocalizedString("Raw keys with all shortcuts", radio).get());
    const char* button = "[Mac] App Settings - button";
    m_modMappingButton->setTitle(YLocalizedString("Modifier mappings", button).get());
    m_resetMappingsButton->setTitle(YLocalizedString("Reset to defaults", button).get());
    m_resetMappingsButton->setFrameSize(YSize{m_resetMappingsButton->intrinsicContentSize().width, 28});
    const char* header = "[Mac] App Settings - table column header";
    m_keyMapTableView->tableColumnWithIdentifier(YStr("On").get())->setTitle(YLocalizedString("On", header).get());
    m_keyMapTableView->tableColumnWithIdentifier(YStr("ClientString").get())
        ->setTitle(YLocalizedString("Local", "[Mac] App Settings - table column header {shortcut on client side}").get());
    m_keyMapTableView->tableColumnWithIdentifier(YStr("ServerString").get())
        ->setTitle(YLocalizedString("Remote", "[Mac] App Settings - table column header {shortcut on server side}").get());
}
