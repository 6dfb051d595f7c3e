#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVNotificator.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatWindowController.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFileTransferSupervisor.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCloudSignIn.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowBridge.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVNetScannerView.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVMainWindowController::kClassName = "HVMainWindowController";

namespace {
const char* const kHVMainWindowControllerTag = "MainWndCtrl";
}

YSmartPtr<HVCommonSettings> HVCommonSettingsCopyOf(const HVCommonSettings* settings)
{
    if (!settings) return nullptr;
    YSmartPtr<YObject> copy = settings->copy();
    return YCast<HVCommonSettings>(copy.get());
}

HVMainWindowController::HVMainWindowController() : HVMainWindowController(nullptr)
{
}

HVMainWindowController::HVMainWindowController(HVDispatcher* dispatcher, HVPlatformHelper* platform)
    : m_dispatcher(dispatcher), m_platformHelper(platform)
{
    YLog(kHVMainWindowControllerTag, this, kYLogLevelDebug, "constructor.");
    YSmartPtr<HVDispatcher> shell = this->dispatcher();
    if (shell && shell->serverList()) m_serverListView = YMake<HVServerListView>(shell->serverList());
    m_initialized = false;
}

HVMainWindowController::~HVMainWindowController()
{
    if (m_serverListView) {
        m_serverListView->didUpdateScannerViews.removeTarget(this);
        m_serverListView->didUpdateScannerView.removeTarget(this);
    }
    m_serverListView = nullptr;
    m_bridge = nullptr;
}

void* HVMainWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* object = YObject::cast(name)) return object;
    if (name == MObject::kClassName || name == HVServerSettingsControllerDelegate::kClassName)
        return const_cast<HVServerSettingsControllerDelegate*>(static_cast<const HVServerSettingsControllerDelegate*>(this));
    if (name == MHVMainWindow::kClassName) return const_cast<MHVMainWindow*>(static_cast<const MHVMainWindow*>(this));
    return nullptr;
}

YObject* HVMainWindowController::create()
{
    return new HVMainWindowController;
}

void HVMainWindowController::registerClass(YClassFactory* factory)
{
    // Registered under its own name, and first among the shell's main windows.
    factory->registerImplementation(kClassName, MHVMainWindow::kClassName, &create, 0);
}

YSmartPtr<HVMainWindowController> HVMainWindowController::sharedController()
{
    YSmartPtr<MHVMainWindow> main = MHVMainWindow::shared();
    return main ? YCast<HVMainWindowController>(main->object()) : nullptr;
}

YSmartPtr<HVDispatcher> HVMainWindowController::dispatcher() const
{
    return m_dispatcher ? m_dispatcher : HVDispatcher::instance();
}

void HVMainWindowController::setDispatcher(HVDispatcher* dispatcher)
{
    m_dispatcher = dispatcher;
}

void HVMainWindowController::setSettings(YAppSettings* settings)
{
    m_settings = settings;
}

YSmartPtr<HVPlatformHelper> HVMainWindowController::platformHelper() const
{
    return m_platformHelper ? m_platformHelper : HVPlatformHelper::instance();
}

HVServerList* HVMainWindowController::serverList() const
{
    return m_serverListView ? m_serverListView->serverList() : nullptr;
}

void HVMainWindowController::initialize()
{
    YLog(kHVMainWindowControllerTag, this, kYLogLevelDebug, "initializing.");
    m_initialized = true;
    // The transfers list hears the file copies of remote sessions from start-up on.
    if (YSmartPtr<HVFileTransferSupervisor> supervisor = HVFileTransferSupervisor::sharedSupervisor())
        supervisor->initialize();
    if (!m_serverListView) return;
    m_bridge = YMake<HVMainWindowBridge>(m_serverListView.get(), m_dispatcher.get(), m_settings.get());
    observeSignInReplies();
    m_serverListView->didUpdateScannerViews.addSynchronous(this, &HVMainWindowController::scannerListChanged);
    m_serverListView->didUpdateScannerView.addSynchronous(this, &HVMainWindowController::scannerViewUpdated);
    if (HVGlobalPolicy::isCloudAllowed())
        if (HVNetScannerInet* cloud = serverList()->cloudScanner())
            cloud->onMachines.addSynchronous(this, &HVMainWindowController::cloudScannerChanged);
    m_bridge->createChatWindow();
    if (!m_notificationsAsked) {
        m_notificationsAsked = true;
        checkVendorNotifications();
    }
}

void HVMainWindowController::checkVendorNotifications()
{
    YSmartPtr<YAppSettings> settings = m_settings ? m_settings : YAppSettings::sharedSettings();
    if (settings && YAppSettings::boolForKey(settings, YStr("disableRemoteNotifications").get())) return;
    if (YSmartPtr<HVNotificator> notificator = HVNotificator::instance()) notificator->checkForMessages();
}

void HVMainWindowController::activate()
{
    YLog(kHVMainWindowControllerTag, this, kYLogLevelDebug, "activating.");
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    if (dispatcher && dispatcher->isHoldingMainWindow()) return;
    if (!m_initialized) initialize();
    if (m_bridge) m_bridge->activate();
}

void HVMainWindowController::terminate()
{
    YLog(kHVMainWindowControllerTag, this, kYLogLevelDebug, "destroying.");
    if (YSmartPtr<YNotificationCenter> center = YNotificationCenter::defaultCenter())
        center->removeObserver(this, nullptr, nullptr);
    if (HVGlobalPolicy::isCloudAllowed() && serverList())
        if (HVNetScannerInet* cloud = serverList()->cloudScanner()) cloud->onMachines.removeTarget(this);
    if (m_serverListView) {
        m_serverListView->didUpdateScannerViews.removeTarget(this);
        m_serverListView->didUpdateScannerView.removeTarget(this);
    }
    m_serverListView = nullptr;
    if (m_cloudSignIn) m_cloudSignIn->close();
    m_cloudSignIn = nullptr;
    if (m_bridge) {
        m_bridge->storeSettings();
        m_bridge = nullptr;
    }
}

void HVMainWindowController::reopen()
{
    terminate();
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    if (dispatcher && dispatcher->serverList()) m_serverListView = YMake<HVServerListView>(dispatcher->serverList());
    m_initialized = false;
}

// Sessions.

void HVMainWindowController::observe(HVCommonSettings* settings)
{
    YLogAction(kHVMainWindowControllerTag, this, "observe.");
    if (YSmartPtr<HVDispatcher> dispatcher = this->dispatcher())
        dispatcher->connectToServer(YCastPtr<RFBServerSettings>(settings), true, false);
}

void HVMainWindowController::control(const YArray* settings)
{
    YLogAction(kHVMainWindowControllerTag, this, "control.");
    if (!settings) return;
    for (uint64_t i = 0; i < settings->count(); ++i)
        if (YSmartPtr<HVDispatcher> dispatcher = this->dispatcher())
            dispatcher->connectToServer(YCastPtr<RFBServerSettings>(settings->objectAtIndex(i)), false, false);
}

void HVMainWindowController::curtain(HVCommonSettings* settings)
{
    YLogAction(kHVMainWindowControllerTag, this, "curtain.");
    if (YSmartPtr<HVDispatcher> dispatcher = this->dispatcher())
        dispatcher->connectToServer(YCastPtr<RFBServerSettings>(settings), false, true);
}

void HVMainWindowController::doubleClick(HVCommonSettings* settings)
{
    YLogAction(kHVMainWindowControllerTag, this, "double-click.");
    if (YSmartPtr<HVDispatcher> dispatcher = this->dispatcher())
        dispatcher->connectToServer(YCastPtr<RFBServerSettings>(settings), false, false);
}

void HVMainWindowController::makeNewConnection(HVCommonSettings* settings)
{
    YLogAction(kHVMainWindowControllerTag, this, "make new connection.");
    if (YSmartPtr<HVDispatcher> dispatcher = this->dispatcher())
        dispatcher->connectToScannedServer(YCastPtr<RFBServerSettings>(settings), 0);
}

void HVMainWindowController::disconnect(HVCommonSettings* settings)
{
    YLogAction(kHVMainWindowControllerTag, this, "disconnect.");
    if (YSmartPtr<HVDispatcher> dispatcher = this->dispatcher())
        dispatcher->disconnect(YCastPtr<RFBServerSettings>(settings));
}

// Forwarding.

void HVMainWindowController::searchServers()
{
    if (m_bridge) m_bridge->searchServers();
}

void HVMainWindowController::renameServer()
{
    if (m_bridge) m_bridge->renameServer();
}

void HVMainWindowController::renameScanner()
{
    if (m_bridge) m_bridge->renameScanner();
}

void HVMainWindowController::refreshScanner()
{
    if (m_bridge) m_bridge->refreshScanner();
}

void HVMainWindowController::logoutScanner()
{
    if (m_bridge) m_bridge->logoutScanner();
}

void HVMainWindowController::showChat()
{
    if (m_bridge) m_bridge->showChat();
}

bool HVMainWindowController::hasUnreadChats()
{
    HVChatWindowController* chat = m_bridge ? m_bridge->chatWindowController() : nullptr;
    return chat && chat->unreadLabel();
}

void HVMainWindowController::showFirstUnreadChat()
{
    if (m_bridge) m_bridge->showFirstUnreadChat();
}

void HVMainWindowController::showChatForMachineUID(const YString* machineUid)
{
    if (m_bridge) m_bridge->showChatForMachineUID(machineUid);
}

void HVMainWindowController::reloadRecentConnections()
{
    if (m_bridge) m_bridge->reloadRecentConnections();
}

void HVMainWindowController::updateAppSettings()
{
    if (m_serverListView && m_bridge) m_bridge->updateAppSettings();
}

void HVMainWindowController::connectionStateChanged(const YString* serverUid)
{
    if (m_serverListView && m_bridge) m_bridge->connectionStateChanged(serverUid);
}

// Model events.

void HVMainWindowController::scannerListChanged(HVServerListView*)
{
    if (m_serverListView && m_bridge) m_bridge->storedScannerListChanged();
}

void HVMainWindowController::scannerViewUpdated(HVServerListView*, HVNetScannerView* scannerView)
{
    if (m_serverListView && m_bridge) m_bridge->scannerViewUpdated(scannerView);
}

void HVMainWindowController::cloudScannerChanged(HVNetScannerInet* scanner, bool, YArray*)
{
    if (m_serverListView && m_bridge) m_bridge->cloudScannerUpdated(scanner);
}
