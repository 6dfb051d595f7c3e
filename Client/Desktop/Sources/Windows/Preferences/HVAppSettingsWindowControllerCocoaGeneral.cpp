// The general and viewer panes (and the credentials switch of the security pane): each control
// edits one application setting through the window's notifying setters, and the refresh sets
// every settings-bound control from the store.

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoa.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Models/Settings/HVTrayIconHook.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YAutostartHelperMac.h"
#include "ZoduDideruz/AppServices/YmImmediateCrashHandler.h"

#include <string_view>
#include <vector>

namespace {

constexpr const char* kHVPrefsGeneralTag = "AppSettingsWnd";

bool HVPrefsBool(const char* key)
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    return settings && YAppSettings::boolForKey(settings, YStr(key).get());
}

// The viewer windows open now, found by their window class.
std::vector<YSmartPtr<HVUIWindow>> HVPrefsViewerWindows()
{
    std::vector<YSmartPtr<HVUIWindow>> found;
    for (HVUIWindow* window : HVApplication::shared()->windows())
        if (std::string_view(window->className()) == "HVViewerWindow") found.push_back(window);
    return found;
}

} // namespace

void HVAppSettingsWindowControllerCocoa::setSwitch(HVButton* button, const char* key) { button->setState(HVPrefsBool(key)); }

void HVAppSettingsWindowControllerCocoa::updateControlsState()
{
    ++m_refreshCount;
    setSwitch(m_showIconInMenubarSwitch.get(), "isShowingIconInMenubar");
    setSwitch(m_showServerListAtStartSwitch.get(), "isShowingServerListAtStart");
    setSwitch(m_autoMergeViewerWindowsSwitch.get(), "isAutoMergingViewerWindows");
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    YSmartPtr<YString> channel = settings ? YAppSettings::stringForKey(settings, YStr("appcastChannel").get()) : nullptr;
    m_receiveBetaUpdatesSwitch->setState(channel && channel->isEqualToString(YStr("testing").get()));
    setSwitch(m_offerSavingCredentialsSwitch.get(), "kHVSettingsKeySaveCredentialsByDefault");
    m_crashReportSendingSelector->selectItemAtIndex(
        settings ? YAppSettings::intForKey(settings, YStr(YmImmediateCrashHandler::kSendingSettingKey).get()) : 0);
    setSwitch(m_enableClipboardNotifierSwitch.get(), "isClipboardNotifierEnabled");
    setSwitch(m_enableKeyboardModeIndicatorSwitch.get(), "isInputLockIndicatorEnabled");
    setSwitch(m_defaultAutosyncClipboardSwitch.get(), "isDefaultSyncClipboard");
    // A stored mode that is no number, or no item's index, selects nothing and stays stored.
    YSmartPtr<YNumber> mode =
        settings ? YAppSettings::numberForKey(settings, YStr("kHVSettingsKeyDefaultConnectionMode").get()) : nullptr;
    m_defaultConnectionModeSelector->selectItemAtIndex(mode ? mode->intValue() : -1);
    m_controlAssistModeSelector->selectItemAtIndex(HVPrefsBool("assistMode") ? 0 : 1);
    m_pauseViewerOnHideSelector->selectItemAtIndex(HVPrefsBool("pauseViewerOnHide") ? 1 : 0);
    m_autofocusSelector->selectItemAtIndex(HVPrefsBool("isViewerAutofocusEnabled") ? 1 : 0);
    m_backgroundColorSelector->selectItemAtIndex(HVPrefsBool("viewer.blackBackground") ? 1 : 0);
    setSwitch(m_enableAutoreconnectSwitch.get(), "enableAutoreconnect");
    updateCloudControls();
}

void HVAppSettingsWindowControllerCocoa::setAutostartHelper(YAutostartHelperMac* helper) { m_autostartHelper = helper; }

YSmartPtr<YAutostartHelperMac> HVAppSettingsWindowControllerCocoa::autostartHelper() const
{
    return m_autostartHelper ? m_autostartHelper : YAutostartHelperMac::sharedHelper();
}

void HVAppSettingsWindowControllerCocoa::updateAutostartButtonState()
{
    YSmartPtr<YAutostartHelperMac> helper = autostartHelper();
    m_autostartSwitch->setState(helper && helper->isApplicationAdded());
}

void HVAppSettingsWindowControllerCocoa::showIconInMenubarAction()
{
    bool on = m_showIconInMenubarSwitch->state();
    YLogAction(kHVPrefsGeneralTag, this, "show icon in menubar: %d.", int(on));
    setBoolSetting(on, YStr("isShowingIconInMenubar").get());
    if (YSmartPtr<HVTrayIconHook> tray = HVTrayIconHook::shared(YClassFactory::sharedFactory())) tray->setIconVisible(on);
}

void HVAppSettingsWindowControllerCocoa::autostartAction()
{
    bool on = m_autostartSwitch->state();
    YLogAction(kHVPrefsGeneralTag, this, "autostart: %d.", int(on));
    if (YSmartPtr<YAutostartHelperMac> helper = autostartHelper()) {
        if (on)
            helper->addApplication();
        else
            helper->removeApplication();
    }
    updateAutostartButtonState();
}

void HVAppSettingsWindowControllerCocoa::showServerListAtStartAction()
{
    bool on = m_showServerListAtStartSwitch->state();
    YLogAction(kHVPrefsGeneralTag, this, "show serverlist at start: %d.", int(on));
    setBoolSetting(on, YStr("isShowingServerListAtStart").get());
}

void HVAppSettingsWindowControllerCocoa::autoMergeViewerWindowsAction()
{
    const bool on = m_autoMergeViewerWindowsSwitch->state();
    YLogAction(kHVPrefsGeneralTag, this, "automatically merge viewer windows: %d.", int(on));
    setBoolSetting(on, YStr("isAutoMergingViewerWindows").get());
    const std::vector<YSmartPtr<HVUIWindow>> viewers = HVPrefsViewerWindows();
    if (on) YLog(kHVPrefsGeneralTag, this, kYLogLevelDebug, "merge viewer windows.");
    // Off, the tabs shown stay tabs; only later windows open on their own.
    for (const YSmartPtr<HVUIWindow>& window : viewers)
        window->setTabbingMode(on ? HVUIWindow::TabbingMode::Preferred : HVUIWindow::TabbingMode::Disallowed);
    // Merging gathers every viewer window: one is asked.
    if (on && !viewers.empty()) viewers.front()->mergeAllWindows();
}

void HVAppSettingsWindowControllerCocoa::autoInstallUpdatesAction()
{
    YLogAction(kHVPrefsGeneralTag, this, "auto install updates: %d.", int(m_autoInstallUpdatesSwitch->state()));
}

void HVAppSettingsWindowControllerCocoa::receiveBetaUpdatesAction()
{
    bool on = m_receiveBetaUpdatesSwitch->state();
    YLogAction(kHVPrefsGeneralTag, this, "receive beta updates: %d.", int(on));
    if (YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings()) {
        settings->setObjectForKey(YStr(on ? "testing" : "standard").get(), YStr("appcastChannel").get());
        settings->synchronize();
    }
    if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance()) helper->applyAppcastChannel();
}

void HVAppSettingsWindowControllerCocoa::offerSavingCredentialsAction()
{
    bool on = m_offerSavingCredentialsSwitch->state();
    YLogAction(kHVPrefsGeneralTag, this, "offer saving credentials: %d.", int(on));
    setBoolSetting(on, YStr("kHVSettingsKeySaveCredentialsByDefault").get());
}

void HVAppSettingsWindowControllerCocoa::crashReportSendingAction()
{
    int32_t index = int32_t(m_crashReportSendingSelector->indexOfSelectedItem());
    YLogAction(kHVPrefsGeneralTag, this, "crash report sending: %d.", int(index));
    setIntSetting(index, YStr(YmImmediateCrashHandler::kSendingSettingKey).get());
}

void HVAppSettingsWindowControllerCocoa::defaultConnectionModeAction()
{
    int32_t index = int32_t(m_defaultConnectionModeSelector->indexOfSelectedItem());
    YLogAction(kHVPrefsGeneralTag, this, "default connection mode: %d.", int(index));
    setIntSetting(index, YStr("kHVSettingsKeyDefaultConnectionMode").get());
}

void HVAppSettingsWindowControllerCocoa::controlAssistModeAction()
{
    bool value = m_controlAssistModeSelector->indexOfSelectedItem() == 0;
    YLogAction(kHVPrefsGeneralTag, this, "control/assist mode: %d.", int(value));
    setBoolSetting(value, YStr("assistMode").get());
}

void HVAppSettingsWindowControllerCocoa::pauseViewerOnHideAction()
{
    bool value = m_pauseViewerOnHideSelector->indexOfSelectedItem() == 1;
    YLogAction(kHVPrefsGeneralTag, this, "pause viewer on hide: %d.", int(value));
    setBoolSetting(value, YStr("pauseViewerOnHide").get());
}

void HVAppSettingsWindowControllerCocoa::enableClipboardNotifierAction()
{
    YLogAction(kHVPrefsGeneralTag, this, "clipboard notifier.");
    setBoolSetting(m_enableClipboardNotifierSwitch->state(), YStr("isClipboardNotifierEnabled").get());
}

void HVAppSettingsWindowControllerCocoa::enableLockIndicatorAction()
{
    YLogAction(kHVPrefsGeneralTag, this, "keyboard mode indicator.");
    setBoolSetting(m_enableKeyboardModeIndicatorSwitch->state(), YStr("isInputLockIndicatorEnabled").get());
}

void HVAppSettingsWindowControllerCocoa::defaultAutosyncClipboardAction()
{
    YLogAction(kHVPrefsGeneralTag, this, "default autosync.");
    setBoolSetting(m_defaultAutosyncClipboardSwitch->state(), YStr("isDefaultSyncClipboard").get());
}

void HVAppSettingsWindowControllerCocoa::enableAutofocusAction()
{
    bool value = m_autofocusSelector->indexOfSelectedItem() == 1;
    YLogAction(kHVPrefsGeneralTag, this, "autofocus: %d.", int(value));
    setBoolSetting(value, YStr("isViewerAutofocusEnabled").get());
}

void HVAppSettingsWindowControllerCocoa::backgroundColorAction()
{
    bool value = m_backgroundColorSelector->indexOfSelectedItem() == 1;
    YLogAction(kHVPrefsGeneralTag, this, "background color: %d.", int(value));
    setBoolSetting(value, YStr("viewer.blackBackground").get());
}

void HVAppSettingsWindowControllerCocoa::enableAutoreconnectAction()
{
    YLogAction(kHVPrefsGeneralTag, this, "autoreconnect.");
    setBoolSetting(m_enableAutoreconnectSwitch->state(), YStr("enableAutoreconnect").get());
}
