#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaGeneral.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsPaneRows.h"

#include "Client/Desktop/Sources/Models/Settings/HVTrayIconHook.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVProductName.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YAutostartHelperMac.h"

#include <string_view>
#include <vector>

namespace {

constexpr const char* kHVPrefsGeneralTag = "AppSettingsWnd";

// The viewer windows open now, found by their window class.
std::vector<YSmartPtr<HVUIWindow>> HVPrefsViewerWindows()
{
    std::vector<YSmartPtr<HVUIWindow>> found;
    for (HVUIWindow* window : HVApplication::shared()->windows())
        if (std::string_view(window->className()) == "HVViewerWindow") found.push_back(window);
    return found;
}

} // namespace

HVAppSettingsWindowControllerCocoaGeneral::HVAppSettingsWindowControllerCocoaGeneral(const void* logContext)
    : m_logContext(logContext)
{
}

HVAppSettingsWindowControllerCocoaGeneral::~HVAppSettingsWindowControllerCocoaGeneral() = default;

void HVAppSettingsWindowControllerCocoaGeneral::build(HVView* pane, std::vector<HVView*>& columnALabels,
                                                      std::vector<HVView*>& columnAControls)
{
    using namespace HVPrefsPaneRows;
    pane->setFrameSize(YSize{500, 206});
    m_systemLabel = label(pane, 168);
    m_showIconInMenubarSwitch = switchButton(pane, 168);
    m_autostartSwitch = switchButton(pane, 144);
    m_serverListLabel = label(pane, 112);
    m_showServerListAtStartSwitch = switchButton(pane, 112);
    m_viewerLabel = label(pane, 80);
    m_autoMergeViewerWindowsSwitch = switchButton(pane, 80);
    m_updatesLabel = label(pane, 48);
    m_autoInstallUpdatesSwitch = switchButton(pane, 48);
    m_receiveBetaUpdatesSwitch = switchButton(pane, 24);
    m_showIconInMenubarSwitch->setAction([this](HVControl*) { showIconInMenubarAction(); });
    m_autostartSwitch->setAction([this](HVControl*) { autostartAction(); });
    m_showServerListAtStartSwitch->setAction([this](HVControl*) { showServerListAtStartAction(); });
    m_autoMergeViewerWindowsSwitch->setAction([this](HVControl*) { autoMergeViewerWindowsAction(); });
    m_autoInstallUpdatesSwitch->setAction([this](HVControl*) { autoInstallUpdatesAction(); });
    m_receiveBetaUpdatesSwitch->setAction([this](HVControl*) { receiveBetaUpdatesAction(); });
    columnALabels.insert(columnALabels.end(), {m_systemLabel.get(), m_serverListLabel.get(),
                                               m_viewerLabel.get(), m_updatesLabel.get()});
    columnAControls.insert(columnAControls.end(),
                           {m_showIconInMenubarSwitch.get(), m_autostartSwitch.get(),
                            m_showServerListAtStartSwitch.get(), m_autoMergeViewerWindowsSwitch.get(),
                            m_autoInstallUpdatesSwitch.get(), m_receiveBetaUpdatesSwitch.get()});
}

void HVAppSettingsWindowControllerCocoaGeneral::localize()
{
    using namespace HVPrefsPaneRows;
    setLabel(m_systemLabel.get(), "System:");
    // The menu bar's status item is an icon in the desktop's system tray here.
    setSwitch(m_showIconInMenubarSwitch.get(), "Show icon in the system tray");
    YSmartPtr<YString> autostart =
        YLocalizedString("Start %@ at system startup", "[Mac] App Settings - switch; product name");
    m_autostartSwitch->setTitle(
        YString::stringWithFormat(autostart->UTF8String(), YStr(kHVProductName).get()).get());
    setLabel(m_serverListLabel.get(), "Computer List:");
    setSwitch(m_showServerListAtStartSwitch.get(), "Show Computer List at startup");
    setLabel(m_viewerLabel.get(), "Viewer:");
    setSwitch(m_autoMergeViewerWindowsSwitch.get(), "Open new viewers as tabs");
    setLabel(m_updatesLabel.get(), "Updates:");
    setSwitch(m_autoInstallUpdatesSwitch.get(), "Install updates automatically");
    setSwitch(m_receiveBetaUpdatesSwitch.get(), "Offer beta updates");
}

void HVAppSettingsWindowControllerCocoaGeneral::refresh()
{
    m_showIconInMenubarSwitch->setState(m_store.boolForKey("isShowingIconInMenubar"));
    m_showServerListAtStartSwitch->setState(m_store.boolForKey("isShowingServerListAtStart"));
    m_autoMergeViewerWindowsSwitch->setState(m_store.boolForKey("isAutoMergingViewerWindows"));
    YSmartPtr<YAppSettings> settings = m_store.settings();
    YSmartPtr<YString> channel =
        settings ? YAppSettings::stringForKey(settings, YStr("appcastChannel").get()) : nullptr;
    m_receiveBetaUpdatesSwitch->setState(channel && channel->isEqualToString(YStr("testing").get()));
}

void HVAppSettingsWindowControllerCocoaGeneral::setAutostartHelper(YAutostartHelperMac* helper)
{
    m_autostartHelper = helper;
}

YSmartPtr<YAutostartHelperMac> HVAppSettingsWindowControllerCocoaGeneral::autostartHelper() const
{
    return m_autostartHelper ? m_autostartHelper : YAutostartHelperMac::sharedHelper();
}

void HVAppSettingsWindowControllerCocoaGeneral::updateAutostartButtonState()
{
    YSmartPtr<YAutostartHelperMac> helper = autostartHelper();
    m_autostartSwitch->setState(helper && helper->isApplicationAdded());
}

void HVAppSettingsWindowControllerCocoaGeneral::showIconInMenubarAction()
{
    bool on = m_showIconInMenubarSwitch->state();
    YLogAction(kHVPrefsGeneralTag, m_logContext, "show icon in menubar: %d.", int(on));
    m_store.setBool(on, YStr("isShowingIconInMenubar").get());
    if (YSmartPtr<HVTrayIconHook> tray = HVTrayIconHook::shared(YClassFactory::sharedFactory()))
        tray->setIconVisible(on);
}

void HVAppSettingsWindowControllerCocoaGeneral::autostartAction()
{
    bool on = m_autostartSwitch->state();
    YLogAction(kHVPrefsGeneralTag, m_logContext, "autostart: %d.", int(on));
    if (YSmartPtr<YAutostartHelperMac> helper = autostartHelper()) {
        if (on)
            helper->addApplication();
        else
            helper->removeApplication();
    }
    updateAutostartButtonState();
}

void HVAppSettingsWindowControllerCocoaGeneral::showServerListAtStartAction()
{
    bool on = m_showServerListAtStartSwitch->state();
    YLogAction(kHVPrefsGeneralTag, m_logContext, "show serverlist at start: %d.", int(on));
    m_store.setBool(on, YStr("isShowingServerListAtStart").get());
}

void HVAppSettingsWindowControllerCocoaGeneral::autoMergeViewerWindowsAction()
{
    const bool on = m_autoMergeViewerWindowsSwitch->state();
    YLogAction(kHVPrefsGeneralTag, m_logContext, "automatically merge viewer windows: %d.", int(on));
    m_store.setBool(on, YStr("isAutoMergingViewerWindows").get());
    const std::vector<YSmartPtr<HVUIWindow>> viewers = HVPrefsViewerWindows();
    if (on) YLog(kHVPrefsGeneralTag, m_logContext, kYLogLevelDebug, "merge viewer windows.");
    // Off, the tabs shown stay tabs; only later windows open on their own.
    for (const YSmartPtr<HVUIWindow>& window : viewers)
        window->setTabbingMode(on ? HVUIWindow::TabbingMode::Preferred : HVUIWindow::TabbingMode::Disallowed);
    // Merging gathers every viewer window: one is asked.
    if (on && !viewers.empty()) viewers.front()->mergeAllWindows();
}

void HVAppSettingsWindowControllerCocoaGeneral::autoInstallUpdatesAction()
{
    YLogAction(kHVPrefsGeneralTag, m_logContext, "auto install updates: %d.",
               int(m_autoInstallUpdatesSwitch->state()));
}

void HVAppSettingsWindowControllerCocoaGeneral::receiveBetaUpdatesAction()
{
    bool on = m_receiveBetaUpdatesSwitch->state();
    YLogAction(kHVPrefsGeneralTag, m_logContext, "receive beta updates: %d.", int(on));
    if (YSmartPtr<YAppSettings> settings = m_store.settings()) {
        settings->setObjectForKey(YStr(on ? "testing" : "standard").get(), YStr("appcastChannel").get());
        settings->synchronize();
    }
    if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance()) helper->applyAppcastChannel();
}
