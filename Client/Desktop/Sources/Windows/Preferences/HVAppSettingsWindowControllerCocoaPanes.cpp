// The panes of the preferences window as the window resource lays them out: rows from the top of
// each pane, a label column and a control column (their x is the shared layout's), and the
// texts of the general, security, viewer and keyboard panes.

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoa.h"

#include "Client/Desktop/Sources/Models/UI/HVProductName.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

constexpr double kHVPrefsRowHeight = 18;
constexpr double kHVPrefsPopUpHeight = 26;
// The labels' text, as large as the controls' own.
constexpr double kHVPrefsFontSize = 10;

YSmartPtr<HVTextField> HVPrefsLabel(HVView* pane, double y)
{
    YSmartPtr<HVTextField> label = YMake<HVTextField>(YRect{0, y + 1, 100, 17});
    label->setEditable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    HVTextStyle right;
    right.alignment = HVTextAlignment::right;
    right.fontSize = kHVPrefsFontSize;
    label->setTextStyle(right);
    pane->addSubview(label.get());
    return label;
}

YSmartPtr<HVButton> HVPrefsSwitch(HVView* pane, double y, HVButtonType type = HVButtonType::switchButton)
{
    YSmartPtr<HVButton> button = YMake<HVButton>(YRect{0, y, 200, kHVPrefsRowHeight});
    button->setButtonType(type);
    pane->addSubview(button.get());
    return button;
}

YSmartPtr<HVPopUpButton> HVPrefsPopUp(HVView* pane, double y)
{
    YSmartPtr<HVPopUpButton> button = YMake<HVPopUpButton>(YRect{0, y - 4, 200, kHVPrefsPopUpHeight});
    pane->addSubview(button.get());
    return button;
}

void HVPrefsAddTitles(HVPopUpButton* button, std::initializer_list<const char*> titles, const char* comment)
{
    button->removeAllItems();
    for (const char* title : titles) button->addItemWithTitle(YLocalizedString(title, comment).get());
}

void HVPrefsSetLabel(HVTextField* label, const char* text)
{
    label->setStringValue(YLocalizedString(text, "[Mac] App Settings - label").get());
}

void HVPrefsSetSwitch(HVButton* button, const char* text)
{
    button->setTitle(YLocalizedString(text, "[Mac] App Settings - switch").get());
}

} // namespace

void HVAppSettingsWindowControllerCocoa::buildGeneralPane()
{
    HVView* pane = m_panes[kGeneral].get();
    pane->setFrameSize(YSize{500, 206});
    m_systemLabel = HVPrefsLabel(pane, 168);
    m_showIconInMenubarSwitch = HVPrefsSwitch(pane, 168);
    m_autostartSwitch = HVPrefsSwitch(pane, 144);
    m_serverListLabel = HVPrefsLabel(pane, 112);
    m_showServerListAtStartSwitch = HVPrefsSwitch(pane, 112);
    m_viewerLabel = HVPrefsLabel(pane, 80);
    m_autoMergeViewerWindowsSwitch = HVPrefsSwitch(pane, 80);
    m_updatesLabel = HVPrefsLabel(pane, 48);
    m_autoInstallUpdatesSwitch = HVPrefsSwitch(pane, 48);
    m_receiveBetaUpdatesSwitch = HVPrefsSwitch(pane, 24);
    m_showIconInMenubarSwitch->setAction([this](HVControl*) { showIconInMenubarAction(); });
    m_autostartSwitch->setAction([this](HVControl*) { autostartAction(); });
    m_showServerListAtStartSwitch->setAction([this](HVControl*) { showServerListAtStartAction(); });
    m_autoMergeViewerWindowsSwitch->setAction([this](HVControl*) { autoMergeViewerWindowsAction(); });
    m_autoInstallUpdatesSwitch->setAction([this](HVControl*) { autoInstallUpdatesAction(); });
    m_receiveBetaUpdatesSwitch->setAction([this](HVControl*) { receiveBetaUpdatesAction(); });
    m_aLabels.insert(m_aLabels.end(), {m_systemLabel.get(), m_serverListLabel.get(), m_viewerLabel.get(), m_updatesLabel.get()});
    m_aControls.insert(m_aControls.end(), {m_showIconInMenubarSwitch.get(), m_autostartSwitch.get(),
                                           m_showServerListAtStartSwitch.get(), m_autoMergeViewerWindowsSwitch.get(),
                                           m_autoInstallUpdatesSwitch.get(), m_receiveBetaUpdatesSwitch.get()});
}

void HVAppSettingsWindowControllerCocoa::buildSecurityPane()
{
    HVView* pane = m_panes[kSecurity].get();
    pane->setFrameSize(YSize{500, 190});
    buildSecurityRows(pane);
    m_crashReportsLabel = HVPrefsLabel(pane, 160);
    m_crashReportSendingSelector = HVPrefsPopUp(pane, 160);
    m_crashReportSendingSelector->setAction([this](HVControl*) { crashReportSendingAction(); });
    m_securityPaneConnectionsLabel = HVPrefsLabel(pane, 24);
    m_offerSavingCredentialsSwitch = HVPrefsSwitch(pane, 24);
    m_offerSavingCredentialsSwitch->setAction([this](HVControl*) { offerSavingCredentialsAction(); });
    m_aLabels.insert(m_aLabels.end(), {m_crashReportsLabel.get(), m_securityPaneConnectionsLabel.get()});
    m_aControls.insert(m_aControls.end(), {m_crashReportSendingSelector.get(), m_offerSavingCredentialsSwitch.get()});
}

void HVAppSettingsWindowControllerCocoa::buildViewerPane()
{
    HVView* pane = m_panes[kViewer].get();
    pane->setFrameSize(YSize{500, 330});
    m_defaultConnectionModeLabel = HVPrefsLabel(pane, 290);
    m_defaultConnectionModeSelector = HVPrefsPopUp(pane, 290);
    m_controlAssistModeLabel = HVPrefsLabel(pane, 258);
    m_controlAssistModeSelector = HVPrefsPopUp(pane, 258);
    m_pauseViewerOnHideLabel = HVPrefsLabel(pane, 226);
    m_pauseViewerOnHideSelector = HVPrefsPopUp(pane, 226);
    m_indicatorsLabel = HVPrefsLabel(pane, 190);
    m_enableClipboardNotifierSwitch = HVPrefsSwitch(pane, 190);
    m_enableKeyboardModeIndicatorSwitch = HVPrefsSwitch(pane, 166);
    m_clipboardLabel = HVPrefsLabel(pane, 134);
    m_defaultAutosyncClipboardSwitch = HVPrefsSwitch(pane, 134);
    m_autofocusLabel = HVPrefsLabel(pane, 102);
    m_autofocusSelector = HVPrefsPopUp(pane, 102);
    m_backgroundColorLabel = HVPrefsLabel(pane, 70);
    m_backgroundColorSelector = HVPrefsPopUp(pane, 70);
    m_autoReconnectLabel = HVPrefsLabel(pane, 30);
    m_enableAutoreconnectSwitch = HVPrefsSwitch(pane, 30);
    m_defaultConnectionModeSelector->setAction([this](HVControl*) { defaultConnectionModeAction(); });
    m_controlAssistModeSelector->setAction([this](HVControl*) { controlAssistModeAction(); });
    m_pauseViewerOnHideSelector->setAction([this](HVControl*) { pauseViewerOnHideAction(); });
    m_enableClipboardNotifierSwitch->setAction([this](HVControl*) { enableClipboardNotifierAction(); });
    m_enableKeyboardModeIndicatorSwitch->setAction([this](HVControl*) { enableLockIndicatorAction(); });
    m_defaultAutosyncClipboardSwitch->setAction([this](HVControl*) { defaultAutosyncClipboardAction(); });
    m_autofocusSelector->setAction([this](HVControl*) { enableAutofocusAction(); });
    m_backgroundColorSelector->setAction([this](HVControl*) { backgroundColorAction(); });
    m_enableAutoreconnectSwitch->setAction([this](HVControl*) { enableAutoreconnectAction(); });
    m_aLabels.insert(m_aLabels.end(), {m_defaultConnectionModeLabel.get(), m_controlAssistModeLabel.get(),
                                       m_pauseViewerOnHideLabel.get(), m_indicatorsLabel.get(), m_clipboardLabel.get(),
                                       m_autofocusLabel.get(), m_backgroundColorLabel.get(), m_autoReconnectLabel.get()});
    m_aControls.insert(m_aControls.end(),
                       {m_defaultConnectionModeSelector.get(), m_controlAssistModeSelector.get(),
                        m_pauseViewerOnHideSelector.get(), m_enableClipboardNotifierSwitch.get(),
                        m_enableKeyboardModeIndicatorSwitch.get(), m_defaultAutosyncClipboardSwitch.get(),
                        m_autofocusSelector.get(), m_backgroundColorSelector.get(), m_enableAutoreconnectSwitch.get()});
}

void HVAppSettingsWindowControllerCocoa::buildKeyboardPane()
{
    // The profile selector on top; the box under it holds the mode, its hint, the table with
    // its add and remove segments and the two buttons.
    HVView* pane = m_panes[kKeyboard].get();
    pane->setFrameSize(YSize{500, 440});
    m_keyboardProfileSelector = YMake<HVPopUpButton>(YRect{0, 394, 200, kHVPrefsPopUpHeight});
    m_keyboardProfileSelector->setAction([this](HVControl*) { mappingProfileSelectorAction(); });
    pane->addSubview(m_keyboardProfileSelector.get());
    m_keyboardProfileBox = YMake<HVView>(YRect{16, 20, 468, 362});
    pane->addSubview(m_keyboardProfileBox.get());
    YSmartPtr<HVView> boxContent = YMake<HVView>(YRect{0, 0, 468, 362});
    m_keyboardProfileBox->addSubview(boxContent.get());
    m_keyboardModeLabel = HVPrefsLabel(boxContent.get(), 326);
    m_keyboardModeSmart = HVPrefsSwitch(boxContent.get(), 326, HVButtonType::radio);
    m_keyboardModeKeysym = HVPrefsSwitch(boxContent.get(), 304, HVButtonType::radio);
    m_keyboardModeRaw = HVPrefsSwitch(boxContent.get(), 282, HVButtonType::radio);
    for (HVButton* radio : {m_keyboardModeSmart.get(), m_keyboardModeKeysym.get(), m_keyboardModeRaw.get()})
        radio->setAction([this](HVControl* sender) { keyboardModeAction(static_cast<HVButton*>(sender)); });
    m_keyboardModeHint = YMake<HVTextField>(YRect{23, 214, 422, 62});
    m_keyboardModeHint->setEditable(false);
    m_keyboardModeHint->setBezeled(false);
    m_keyboardModeHint->setDrawsBackground(false);
    HVTextStyle wrapping;
    wrapping.wraps = true;
    wrapping.fontSize = kHVPrefsFontSize;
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
    HVPrefsSetLabel(m_systemLabel.get(), "System:");
    // The menu bar's status item is an icon in the desktop's system tray here.
    HVPrefsSetSwitch(m_showIconInMenubarSwitch.get(), "Show icon in the system tray");
    YSmartPtr<YString> autostart = YLocalizedString("Start %@ at system startup", "[Mac] App Settings - switch; product name");
    m_autostartSwitch->setTitle(YString::stringWithFormat(autostart->UTF8String(), YStr(kHVProductName).get()).get());
    HVPrefsSetLabel(m_serverListLabel.get(), "Computer List:");
    HVPrefsSetSwitch(m_showServerListAtStartSwitch.get(), "Show Computer List at startup");
    HVPrefsSetLabel(m_viewerLabel.get(), "Viewer:");
    HVPrefsSetSwitch(m_autoMergeViewerWindowsSwitch.get(), "Open new viewers as tabs");
    HVPrefsSetLabel(m_updatesLabel.get(), "Updates:");
    HVPrefsSetSwitch(m_autoInstallUpdatesSwitch.get(), "Install updates automatically");
    HVPrefsSetSwitch(m_receiveBetaUpdatesSwitch.get(), "Offer beta updates");
    HVPrefsSetLabel(m_securityPaneConnectionsLabel.get(), "Connections:");
    HVPrefsSetSwitch(m_offerSavingCredentialsSwitch.get(), "Offer saving credentials by default");
    HVPrefsSetLabel(m_crashReportsLabel.get(), "Crash reports:");
    // In the order of the setting's values.
    HVPrefsAddTitles(m_crashReportSendingSelector.get(), {"Ask before sending", "Always send", "Never send"},
                     "[Desktop] App Settings - crash report selector");
    const char* selector = "[Mac] App Settings - selector";
    HVPrefsSetLabel(m_defaultConnectionModeLabel.get(), "When connected use:");
    HVPrefsAddTitles(m_defaultConnectionModeSelector.get(), {"Observe Mode", "Control Mode", "Curtain Mode"}, selector);
    HVPrefsSetLabel(m_controlAssistModeLabel.get(), "When controlling:");
    HVPrefsAddTitles(m_controlAssistModeSelector.get(), {"Share control with user", "Take complete control"}, selector);
    HVPrefsSetLabel(m_pauseViewerOnHideLabel.get(), "When minimized:");
    HVPrefsAddTitles(m_pauseViewerOnHideSelector.get(), {"Do nothing", "Suspend connection"}, selector);
    HVPrefsSetLabel(m_indicatorsLabel.get(), "Indicators:");
    HVPrefsSetSwitch(m_enableClipboardNotifierSwitch.get(), "Clipboard Transfer");
    HVPrefsSetSwitch(m_enableKeyboardModeIndicatorSwitch.get(), "Keyboard Mode");
    HVPrefsSetLabel(m_clipboardLabel.get(), "Clipboard:");
    HVPrefsSetSwitch(m_defaultAutosyncClipboardSwitch.get(), "Auto Synchronize Clipboard by default");
    HVPrefsSetLabel(m_autofocusLabel.get(), "Send keyboard events:");
    HVPrefsAddTitles(m_autofocusSelector.get(), {"When window is focused", "When mouse is over focused window"},
                     "[Mac] App Settings - keyboard focus selector");
    HVPrefsSetLabel(m_backgroundColorLabel.get(), "Background color:");
    HVPrefsAddTitles(m_backgroundColorSelector.get(), {"Gray", "Black"}, "[Mac] App Settings - background color selector");
    HVPrefsSetLabel(m_autoReconnectLabel.get(), "Autoreconnect:");
    HVPrefsSetSwitch(m_enableAutoreconnectSwitch.get(), "Enable automatic reconnect");
}

void HVAppSettingsWindowControllerCocoa::localizeKeyboard()
{
    HVPrefsAddTitles(m_keyboardProfileSelector.get(),
                     {"Mac (VESK)", "Mac (Screen Sharing)", "Windows (VESK)", "Windows (RDP)", "Other VNC"},
                     "[Mac] App Settings - selector");
    HVPrefsSetLabel(m_keyboardModeLabel.get(), "Input mode:");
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
