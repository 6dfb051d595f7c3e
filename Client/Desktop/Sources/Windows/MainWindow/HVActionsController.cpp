/*
 * Turns the number of a menu item into an operation. performMenuAction offers it to the
 * application, file, edit, view and viewer groups in turn until one returns true, which means that
 * the number belongs to that group, not that the operation succeeded. Window commands go to the
 * shared main window, session commands go by name to the viewer that focusedViewer finds, and view
 * choices are stored through the settings controller. Where the receiver of a command is absent,
 * the command is logged and dropped.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsController.h"

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVEventsHelper.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFileTransferSupervisor.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

const YClassName HVActionsController::kClassName = "HVActionsController";

namespace {

const char* const kHVActionsTag = "Actions";

// The text is passed as an argument to "%s", so a percent sign in it would not be read as a
// format. It must not be null.
void logAction(const char* text) { YLogAction(kHVActionsTag, nullptr, "%s", text); }

// Gets the main window without bringing it forward; activatedMainWindow does both.
YSmartPtr<HVMainWindowController> actionsMainWindow() { return HVMainWindowController::sharedController(); }

// Brings the main window forward.
YSmartPtr<HVMainWindowController> activatedMainWindow()
{
    YSmartPtr<HVMainWindowController> main = actionsMainWindow();
    // The result may be null, so callers that go on to use the window test it first.
    if (main) main->activate();
    return main;
}

// Null without a dispatcher. The plain pointer holds no reference, so callers use it at once and
// do not store it.
HVServerList* actionsServerList()
{
    YSmartPtr<HVDispatcher> dispatcher = HVDispatcher::instance();
    return dispatcher ? dispatcher->serverList() : nullptr;
}

YSmartPtr<HVPlatformHelper> actionsPlatform() { return HVPlatformHelper::instance(); }

// Without a viewer the command is dropped without a message. The viewer is held by a smart pointer
// for the length of the call, so it stays alive even if the action ends its session.
void sendToFocusedViewer(const char* action, YObject* param = nullptr)
{
    if (YSmartPtr<HVViewerWithActions> viewer = HVActionsController::focusedViewer()) viewer->performAction(action, param);
}

} // namespace

// Registers under the same name that instance() asks the factory for; the two must agree for the
// shared object to be found.
void HVActionsController::registerClass(YClassFactory* factory) { factory->registerClass(kClassName, &create); }

YObject* HVActionsController::create() { return new HVActionsController(); }

// Null when there is no class factory, so callers have to allow for that.
YSmartPtr<HVActionsController> HVActionsController::instance()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVActionsController>(factory->sharedInstance(true, kClassName)) : nullptr;
}

HVActionsController::HVActionsController() { YLog(kHVActionsTag, nullptr, kYLogLevelDebug, "constructor."); }

void* HVActionsController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Prefers the viewer of the focused connection. The key window is tried both when no connection
// has the focus and when the focused one has no viewer yet.
YSmartPtr<HVViewerWithActions> HVActionsController::focusedViewer()
{
    YSmartPtr<HVDispatcher> dispatcher = HVDispatcher::instance();
    if (!dispatcher) return nullptr;
    HVConnection* focused = dispatcher->focusedConnection();
    HVViewerWithActions* viewer = focused ? focused->viewer() : nullptr;
    if (!viewer) viewer = keyWindowViewer(dispatcher.get());
    return viewer ? YCast<HVViewerWithActions>(viewer) : nullptr;
}

// The session's focus goes before a menu of the viewer's window gives its item: the menu takes
// the keyboard while it is open, and with autofocus the pointer leaving the view for the menu bar
// gives the focus up. The window stays key meanwhile, so its session is the one meant.
HVViewerWithActions* HVActionsController::keyWindowViewer(HVDispatcher* dispatcher)
{
    HVUIWindow* key = HVApplication::shared()->mainWindow();
    YMutableArray* connections = dispatcher->connections();
    // The loop condition also tests the window and the list, so with either one null the body does
    // not run and the result is null.
    for (uint64_t i = 0; key && connections && i < connections->count(); ++i) {
        // An entry that is not a connection casts to null and is passed over, as is a connection
        // without a viewer.
        auto* record = YCastPtr<HVConnection>(connections->objectAtIndex(i));
        HVViewerWithActions* viewer = record ? record->viewer() : nullptr;
        // Windows are compared by identity, and the first match in list order is returned.
        if (viewer && viewer->window() == key) return viewer;
    }
    return nullptr;
}

// The index travels as a number object because viewer actions take an object parameter. The
// temporary lives until the call returns. No range is checked here.
void HVActionsController::selectDisplay(int32_t index)
{
    YLogAction(kHVActionsTag, nullptr, "set Apple Display index to %d.", int(index));
    sendToFocusedViewer("displaySelect", YNumber::numberWithInt(index).get());
}

void HVActionsController::performMenuAction(int32_t identifier)
{
    // Holds a reference to the controller until the end, so an operation that releases other
    // references to it cannot destroy it halfway through.
    YSmartPtr<HVActionsController> keep(this);
    // The || chain stops at the first group that returns true, so at most one of them acts. The
    // numbers in the groups do not overlap; a number added to two of them would reach just the
    // earlier one.
    if (performApplicationAction(identifier) || performFileAction(identifier) || performEditAction(identifier) ||
        performViewAction(identifier) || performViewerAction(identifier))
        return;
    // Tried after the groups have all declined. Any other number that gets this far is ignored
    // without a log entry.
    if (identifier == 10000) {
        logAction("reset stored passwords.");
        if (HVServerList* list = actionsServerList()) list->forgetAllCredentials();
    }
}

// Returns true for a known number even when the helper or window it needs is null, so that the
// later groups are not asked about it.
bool HVActionsController::performApplicationAction(int32_t identifier)
{
    switch (identifier) {
    case 101:
        logAction("about.");
        if (YSmartPtr<HVPlatformHelper> platform = actionsPlatform()) platform->showAboutPanel();
        return true;
    case 102:
        logAction("leave feedback.");
        if (YSmartPtr<HVPlatformHelper> platform = actionsPlatform()) platform->openSupportPage();
        return true;
    case 103: {
        logAction("preferences.");
        YSmartPtr<HVEventsHelper> keys = HVEventsHelper::instance();
        YSmartPtr<HVAppSettingsController> settings = HVAppSettingsController::sharedController();
        if (!settings) return true;
        // The Option key is read when the command runs and leads to the advanced settings. Without
        // an events helper the ordinary settings open.
        if (keys && keys->isOptionKeyDown()) settings->showAdvancedSettings();
        else settings->showSettings();
        return true;
    }
    case 111:
        logAction("cloud: login.");
        if (YSmartPtr<HVMainWindowController> main = activatedMainWindow()) main->showCloudLogin();
        return true;
    case 112:
        logAction("cloud: logout.");
        // The returned window is not needed: the logout goes through the server list and happens
        // even if there is no main window.
        activatedMainWindow();
        if (HVServerList* list = actionsServerList()) list->logout();
        return true;
    case 113: {
        logAction("cloud: open hub.");
        HVServerList* list = actionsServerList();
        // A null at one step is handed on to the next: no list gives no scanner, no scanner gives
        // no address, and no address means that the platform helper is not asked for. openURL is
        // therefore not reached without an address.
        HVNetScannerInet* cloud = list ? list->cloudScanner() : nullptr;
        YSmartPtr<YString> hub = cloud ? cloud->hubURL(nullptr) : nullptr;
        if (YSmartPtr<HVPlatformHelper> platform = hub ? actionsPlatform() : nullptr) platform->openURL(hub);
        return true;
    }
    case 123:
        logAction("check for updates.");
        if (YSmartPtr<HVPlatformHelper> platform = actionsPlatform()) platform->checkForUpdates();
        return true;
    case 151:
        logAction("twitter.");
        if (YSmartPtr<HVPlatformHelper> platform = actionsPlatform()) platform->openMicroblogPage();
        return true;
    case 152:
        logAction("facebook.");
        if (YSmartPtr<HVPlatformHelper> platform = actionsPlatform()) platform->openSocialNetworkPage();
        return true;
    default:
        return false;
    }
}

// Looks the number up in a table of member functions of the main window. A new command of this
// kind needs just a row with its number, log text and function.
bool HVActionsController::performFileAction(int32_t identifier)
{
    static const struct {
        int32_t identifier;
        const char* text;
        void (HVMainWindowController::*operation)();
    } actions[] = {{203, "new category.", &HVMainWindowController::addGroup},
                   {206, "import RDP.", &HVMainWindowController::importConnectionFiles},
                   {207, "import HV settings.", &HVMainWindowController::importComputers},
                   {208, "export servers.", &HVMainWindowController::exportComputers},
                   {251, "new VNC server.", &HVMainWindowController::newVNCServer},
                   {252, "new RDP server.", &HVMainWindowController::newRDPServer},
                   {253, "new VESK server.", &HVMainWindowController::newHVPServer},
                   {260, "play recording.", &HVMainWindowController::openRecording}};
    for (const auto& action : actions) {
        if (action.identifier != identifier) continue;
        logAction(action.text);
        // A row with a null operation would still be logged and count as handled, but would do
        // nothing. The window is not brought forward here.
        YSmartPtr<HVMainWindowController> main = action.operation ? actionsMainWindow() : nullptr;
        // The outer parentheses are needed because a call binds tighter than the .* operator.
        if (main) ((*main).*action.operation)();
        return true;
    }
    return false;
}

bool HVActionsController::performEditAction(int32_t identifier)
{
    // Declared ahead of the switch because a case label may not be reached by jumping over an
    // initialised variable in the same scope. The doubled parentheses in the conditions below mark
    // the assignment as intended.
    YSmartPtr<HVMainWindowController> main;
    switch (identifier) {
    case 306:
        logAction("rename scanner.");
        if ((main = actionsMainWindow())) main->renameScanner();
        return true;
    case 307:
        logAction("edit server.");
        if ((main = actionsMainWindow())) main->editSelectedServer();
        return true;
    case 308:
        logAction("rename server.");
        if ((main = actionsMainWindow())) main->renameServer();
        return true;
    case 310:
        logAction("send clipboard.");
        // The clipboard commands concern a session, so they go to the focused viewer and not to
        // the main window.
        sendToFocusedViewer("clipboardSend");
        return true;
    case 311:
        logAction("get clipboard.");
        sendToFocusedViewer("clipboardGet");
        return true;
    default:
        return false;
    }
}

bool HVActionsController::performViewAction(int32_t identifier)
{
    // Rows that share a key are alternatives, as each overwrites the same stored value: 401 stores
    // 1 in "mac.serverListMode" and a later 402 replaces it with 2. The order of the rows has no
    // effect, since the numbers are unique.
    static const struct {
        int32_t identifier;
        const char* text;
        const char* key;
        int32_t value;
        // Chooses the setter. For a boolean row, value is 0 for false and anything else for true.
        bool isBool;
    } stored[] = {{413, "table mode.", "mac.serverListMode", 0, false},
                  {401, "list mode.", "mac.serverListMode", 1, false},
                  {402, "grid mode.", "mac.serverListMode", 2, false},
                  {403, "sort by name.", "mac.serversSortType", 0, false},
                  {404, "sort by address.", "mac.serversSortType", 1, false},
                  {405, "sort by online status.", "mac.serversSortType", 2, false},
                  {414, nullptr, "mac.serversSortType", 3, false},
                  {415, "sort by protocols.", "mac.serversSortType", 4, false},
                  {406, "show scanners.", "mac.showScannerList", 1, true},
                  {407, "hide scanners.", "mac.showScannerList", 0, true}};
    YSmartPtr<HVAppSettingsController> settings = HVAppSettingsController::sharedController();
    for (const auto& action : stored) {
        if (action.identifier != identifier) continue;
        // The row for 414 has no text and must not reach logAction, which would pass the null to
        // "%s". It is logged here at info level instead.
        if (action.text) logAction(action.text);
        else YLog(kHVActionsTag, nullptr, kYLogLevelInfo, "sort by OS.");
        // The main window comes forward before the setting is written, and does so even when there
        // is no settings controller to write it.
        activatedMainWindow();
        if (!settings) return true;
        if (action.isBool) settings->setBoolAndNotify(YStr(action.key).get(), action.value != 0);
        else settings->setIntAndNotify(YStr(action.key).get(), action.value);
        return true;
    }
    // These three are switches rather than fixed values: the stored flag is read and its opposite
    // is written.
    static const struct {
        int32_t identifier;
        const char* format;
        const char* key;
    } columns[] = {{421, "show OS column: %d", "isShowingOSColumn"},
                   {422, "show username column: %d.", "isShowingUsernameColumn"},
                   {423, "show protocols column: %d.", "isShowingProtocolsColumn"}};
    for (const auto& column : columns) {
        if (column.identifier != identifier) continue;
        YSmartPtr<YAppSettings> store = YAppSettings::sharedSettings();
        // A missing store reads as hidden. If "isShowingOSColumn" is false, 421 logs 1 and stores
        // true; choosing it again logs 0 and stores false.
        const bool shown = store && YAppSettings::boolForKey(store, YStr(column.key).get());
        // The format comes from the table, so a new row's text must hold exactly one %d for the
        // integer passed here.
        YLogAction(kHVActionsTag, nullptr, column.format, int(!shown));
        if (settings) settings->setBoolAndNotify(YStr(column.key).get(), !shown);
        return true;
    }
    YSmartPtr<HVMainWindowController> main;
    switch (identifier) {
    case 408:
        logAction("search servers.");
        if ((main = actionsMainWindow())) main->searchServers();
        return true;
    case 411:
        logAction("show FT window.");
        if (YSmartPtr<HVFileTransferSupervisor> supervisor = HVFileTransferSupervisor::sharedSupervisor())
            supervisor->showWindow();
        return true;
    case 412:
        logAction("show server list.");
        // Bringing the window forward is the whole command; the result is not needed.
        activatedMainWindow();
        return true;
    case 425:
        logAction("show chat window.");
        if ((main = actionsMainWindow())) main->showChat();
        return true;
    default:
        return false;
    }
}

bool HVActionsController::performViewerAction(int32_t identifier)
{
    // The viewer receives the action by name, with a text parameter where the command needs one.
    // Several numbers can share an action and differ in the parameter: 562 sends "scaleSet" with
    // "rdp.desktopScaleProfile100", and 563 sends the same action with the profile for 125.
    static const struct {
        int32_t identifier;
        const char* text;
        const char* action;
        const char* param;
    } actions[] = {{501, "control mode.", "controlMode", nullptr},
                   {502, "observe mode.", "observeMode", nullptr},
                   {511, "zoom to fit.", "zoomFit", nullptr},
                   {512, "zoom actual.", "zoomActual", nullptr},
                   {527, "send Force Quit sequence.", "forceQuitSequenceSend", nullptr},
                   {528, "lock screen.", "screenLock", nullptr},
                   {529, "unlock screen.", "screenUnlock", nullptr},
                   {541, "set HostOS to macOS.", "serverOSSet", "macosx"},
                   {542, "set HostOS to Windows.", "serverOSSet", "windows"},
                   {543, "set HostOS to Linux.", "serverOSSet", "linux"},
                   {544, "set HostOS to Other.", "serverOSSet", "other"},
                   {547, "send Ctrl+Alt+Del sequence.", "cadSequenceSend", nullptr},
                   {551, "enable automatic clipboard sync.", "clipboardAutosyncEnable", nullptr},
                   {552, "disable automatic clipboard sync.", "clipboardAutosyncDisable", nullptr},
                   {561, "set RDP scale to AUTO.", "scaleSet", "rdp.desktopScaleProfileAuto"},
                   {562, "set RDP scale to 100.", "scaleSet", "rdp.desktopScaleProfile100"},
                   {563, "set RDP scale to 125.", "scaleSet", "rdp.desktopScaleProfile125"},
                   {564, "set RDP scale to 150.", "scaleSet", "rdp.desktopScaleProfile150"},
                   {565, "set RDP scale to 175.", "scaleSet", "rdp.desktopScaleProfile175"},
                   {566, "set RDP scale to 200.", "scaleSet", "rdp.desktopScaleProfile200"},
                   {596, "download dragged files.", "draggedFilesDownload", nullptr},
                   {597, "take screenshot.", "screenshot", nullptr},
                   {598, "show connection info.", "connectionInfoShow", nullptr},
                   {599, "hide connection info.", "connectionInfoHide", nullptr}};
    for (const auto& action : actions) {
        if (action.identifier != identifier) continue;
        logAction(action.text);
        // A row without a parameter passes null. Otherwise the temporary string lasts until the
        // whole call has returned, so its plain pointer stays valid during the action.
        sendToFocusedViewer(action.action, action.param ? YStr(action.param).get() : nullptr);
        // True even if no viewer took the command, since the number was recognised.
        return true;
    }
    return false;
}
