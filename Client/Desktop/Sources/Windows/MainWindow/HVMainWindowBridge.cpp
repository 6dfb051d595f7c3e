#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowBridge.h"

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVTrayMenuController.h"
#include "Client/Desktop/Sources/Models/Controls/HVStringRequester.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/HVNetScannerView.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVServerListView.h"
#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVMainWindowBridge::kClassName = "HVMainWindowBridge";

namespace {
const char* const kHVMainWindowBridgeTag = "MainWndBridge";
}

HVMainWindowBridge::HVMainWindowBridge(HVServerListView* serverListView, HVDispatcher* dispatcher,
                                       YAppSettings* settings)
    : m_dispatcher(dispatcher)
{
    YLog(kHVMainWindowBridgeTag, this, kYLogLevelDebug, "constructor.");
    m_windowController = YMake<HVMainWindowControllerCocoa>(serverListView, dispatcher, settings);
    m_windowController->window();
}

HVMainWindowBridge::~HVMainWindowBridge()
{
    YLog(kHVMainWindowBridgeTag, this, kYLogLevelDebug, "destructor.");
    if (HVMainWindow* window = m_windowController ? m_windowController->mainWindow() : nullptr) window->cleanup();
    if (m_windowController) m_windowController->detachWindow();
    m_windowController = nullptr;
}

void* HVMainWindowBridge::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVDispatcher> HVMainWindowBridge::dispatcher() const
{
    return m_dispatcher ? m_dispatcher : HVDispatcher::instance();
}

void HVMainWindowBridge::updateAppSettings()
{
    if (m_windowController) m_windowController->updateAppSettings(false);
}

void HVMainWindowBridge::activate()
{
    reloadRecentConnections();
    if (m_windowController) m_windowController->activate();
}

// One chat window for the program, over the cloud list's session when the cloud is allowed,
// with the desktop's notifications where the program has them.
void HVMainWindowBridge::createChatWindow()
{
    if (m_chatWindowController) return;
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    HVServerList* list = dispatcher ? dispatcher->serverList() : nullptr;
    HVNetScannerInet* cloud = list && HVGlobalPolicy::isCloudAllowed() ? list->cloudScanner() : nullptr;
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    YSmartPtr<HVChatNotifier> notifier;
    if (factory && factory->implementationCount(true, HVChatNotifier::kClassName) > 0)
        notifier = YCast<HVChatNotifier>(factory->createInstance(true, HVChatNotifier::kClassName).get());
    m_chatWindowController = YMake<HVChatWindowController>(this, cloud, YStr("Halvane"), false, notifier);
}

void HVMainWindowBridge::chatWindowDidChangeUnreadMessages(bool)
{
    YSmartPtr<HVTrayMenuController> tray = HVTrayMenuController::instance();
    if (tray && tray->itemController() && m_chatWindowController)
        tray->itemController()->setUnreadLabel(m_chatWindowController->unreadLabel());
}

void HVMainWindowBridge::chatWindowOpenLink(const std::string& url)
{
    if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance())
        helper->openURL(YString::stringWithUTF8String(url.c_str()).get());
}

void HVMainWindowBridge::storeSettings()
{
    if (m_windowController) m_windowController->storeSettings();
}

YSmartPtr<HVNetScanner> HVMainWindowBridge::currentScanner() const
{
    return m_windowController ? m_windowController->currentScanner() : nullptr;
}

void HVMainWindowBridge::searchServers()
{
    if (m_windowController) m_windowController->searchServersAction();
}

void HVMainWindowBridge::showGroupNameDialog(HVNetScanner* scanner, const YString* proposedName,
                                             const YArray* unallowedNames)
{
    YSmartPtr<HVStringRequester> requester = YMake<HVStringRequester>();
    requester->setDefaultText(proposedName);
    requester->setTitle(scanner ? YLocalizedString("Rename Group", "[Mac] Rename Group Dialog - title; rename group").get()
                                : YLocalizedString("New Group", "[Mac] Rename Group Dialog - title; new group").get());
    requester->setLabelText(scanner ? YLocalizedString("Enter a new name for the group :", "[Mac] Rename Group Dialog - label; rename group").get()
                                    : YLocalizedString("Enter a name for the new group:", "[Mac] Rename Group Dialog - label; new group").get());
    requester->setUnallowedStrings(const_cast<YArray*>(unallowedNames));
    HVUIWindow* parent = HVApplication::shared() ? HVApplication::shared()->keyWindow() : nullptr;
    if (!parent) parent = window();
    YSmartPtr<HVNetScanner> target(scanner);
    YSmartPtr<HVDispatcher> given = m_dispatcher;
    requester->beginSheetForWindow(parent, [requester, target, given](int64_t code) {
        if (code != 1) return;
        YSmartPtr<YString> name = requester->categoryName();
        YSmartPtr<HVDispatcher> dispatcher = given ? given : HVDispatcher::instance();
        HVServerList* list = dispatcher ? dispatcher->serverList() : nullptr;
        if (!list || !name) return;
        if (target) {
            target->setValueForKey(name.get(), YStr("kNetScannerStoredCategoryName").get());
            list->updateScanner(target.get());
            return;
        }
        YSmartPtr<HVNetScanner> group = HVNetScanner::createStored(list, nullptr, name.get());
        if (group) list->addScanners(YArray::arrayWithObject(group.get()).get());
    });
}

void HVMainWindowBridge::connectionStateChanged(const YString* serverUid)
{
    if (serverUid && m_windowController) m_windowController->connectionStateChanged(serverUid);
}

void HVMainWindowBridge::renameScanner()
{
    if (m_windowController) m_windowController->renameScannerAction();
}

void HVMainWindowBridge::refreshScanner()
{
    if (m_windowController) m_windowController->refreshScannerAction();
}

void HVMainWindowBridge::logoutScanner()
{
    if (m_windowController) m_windowController->logoutScannerAction();
}

void HVMainWindowBridge::renameServer()
{
    if (m_windowController) m_windowController->renameServerAction();
}

void HVMainWindowBridge::showChat()
{
    YLog(kHVMainWindowBridgeTag, this, kYLogLevelDebug, "showing chat.");
    createChatWindow();
    m_chatWindowController->showWindow();
}

void HVMainWindowBridge::showFirstUnreadChat()
{
    YLog(kHVMainWindowBridgeTag, this, kYLogLevelDebug, "showing first unread chat.");
    createChatWindow();
    m_chatWindowController->openFirstUnreadChat();
    m_chatWindowController->showWindow();
}

void HVMainWindowBridge::showChatForMachineUID(const YString* machineUid)
{
    YLog(kHVMainWindowBridgeTag, this, kYLogLevelDebug, "showing chat for machineUID: %s.",
         machineUid ? YUTF8OrEmpty(machineUid) : "(null)");
    createChatWindow();
    m_chatWindowController->openChatForMachineUID(machineUid);
    m_chatWindowController->showWindow();
}

void HVMainWindowBridge::hubAction(const YString* machineUid, const YString* action)
{
    if (m_windowController) m_windowController->hubAction(action, machineUid);
}

YSmartPtr<YArray> HVMainWindowBridge::selectedServersSettings() const
{
    HVServerListViewController* list = m_windowController ? m_windowController->serverListController() : nullptr;
    return list ? list->selectedServersSettings() : nullptr;
}

YSmartPtr<YArray> HVMainWindowBridge::selectedServerUIDs() const
{
    HVServerListViewController* list = m_windowController ? m_windowController->serverListController() : nullptr;
    return list ? YSmartPtr<YArray>(list->nSelectedServersUIDs()) : nullptr;
}

void HVMainWindowBridge::selectServer(const YString* serverUid)
{
    HVServerListViewController* list = m_windowController ? m_windowController->serverListController() : nullptr;
    if (!serverUid || !list) return;
    list->selectServers(YArray::arrayWithObject(const_cast<YString*>(serverUid)).get());
    list->focusOnList();
}

void HVMainWindowBridge::selectServers(const YArray* serverUids)
{
    HVServerListViewController* list = m_windowController ? m_windowController->serverListController() : nullptr;
    if (!serverUids || serverUids->count() == 0 || !list) return;
    list->selectServers(serverUids);
}

void HVMainWindowBridge::selectScanner(HVNetScanner* scanner)
{
    if (m_windowController) m_windowController->selectScanner(scanner);
}

void HVMainWindowBridge::storedScannerListChanged()
{
    if (m_windowController) m_windowController->serverListDidUpdateStoredScannerList();
}

void HVMainWindowBridge::scannerViewUpdated(HVNetScannerView* scannerView)
{
    if (!scannerView) return;
    if (scannerView->scanner() && scannerView->scanner()->kind() == 0) reloadRecentConnections();
    if (m_windowController) m_windowController->serverListDidUpdateScannerView(scannerView);
}

void HVMainWindowBridge::cloudScannerUpdated(HVNetScannerInet* cloudScanner)
{
    if (m_windowController) m_windowController->serverListDidUpdateCloudScanner(cloudScanner);
}

void HVMainWindowBridge::reloadRecentConnections()
{
    // The recent-connections menu comes with the application's menus.
}

HVUIWindow* HVMainWindowBridge::window() const
{
    return m_windowController ? m_windowController->mainWindow() : nullptr;
}

YSmartPtr<YString> HVMainWindowBridge::themeName()
{
    return YStr(HVColor::isDarkTheme() ? "dark" : "light");
}

void HVMainWindowBridge::showCloudPane(const YString* pageURL)
{
    if (HVMainWindow* main = m_windowController ? m_windowController->mainWindow() : nullptr) main->showCloudPane(pageURL);
}
