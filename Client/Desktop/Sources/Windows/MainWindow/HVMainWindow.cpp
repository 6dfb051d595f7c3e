/*
 * Shows a sidebar beside a right-hand pane that switches between the server list, the cloud pane
 * and the "QC" view, and keeps the layout and last selection in the settings store. initialize()
 * must come before updateAppSettings() and selectInitialScanner(), which use the controllers and
 * split view it creates. The sidebar, list and split view report back through delegate calls:
 * these swap the pane or note the selection, save it, and refresh the menus through
 * updateControlStates(). Cloud states pass through updateCloudPane() to applyCloudState(), which
 * picks a page, a spinner or a text. cleanup() marks the window as dying, and menu updates stop
 * from then on.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVCloudViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowContentView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVNewConnectionMenu.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVQCViewController.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVServerListView.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

const YClassName HVMainWindow::kClassName = "HVMainWindow";

namespace {
const char* const kHVMainWindowTag = "MainWnd";

// Builds one View menu item: the title is localized, and the tag tells the items apart, since they
// all share the same action.
YSmartPtr<HVMenuItem> HVMainWindowMenuItem(const char* title, int64_t tag, const char* key, uint32_t modifiers)
{
    YSmartPtr<HVMenuItem> item =
        YMake<HVMenuItem>(YLocalizedString(title, "[Mac] Main Menu - view menuitem").get(), "menuAction:", key);
    item->setTag(tag);
    // The numbered items are the main menu's, whichever responder has the keyboard.
    item->setTarget(HVCocoaMenuController::shared().get());
    if (*key) item->setKeyEquivalentModifierMask(modifiers);
    return item;
}
}

HVMainWindow::HVMainWindow(YRect frame, HVMainWindowControllerCocoa* controller)
    : HVUIWindow(frame), m_controller(controller)
{
    // The first selection report still reaches the menus but is not written to lastServerUids, so
    // the stored selection outlives it; serverListDidChangeSelection() clears the flag after that
    // one report.
    m_skipFirstSelectionChange = true;
}

HVMainWindow::~HVMainWindow()
{
    YLog(kHVMainWindowTag, this, kYLogLevelDebug, "dealloc.");
}

// Answers for this class's own name and leaves any other name to the base class, so casts to a
// parent type are decided there.
void* HVMainWindow::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVUIWindow::cast(name);
}

// Builds the views in order of need: the split view takes the views of both controllers, and the
// closing updateControlStates() reads the list and the split view. Without a window controller the
// dispatcher and settings handed on are null.
void HVMainWindow::initialize()
{
    YSmartPtr<HVView> content = YMake<HVMainWindowContentView>();
    setContentView(content);
    // The view controllers work for the dispatcher and keep their layout in the settings store the
    // window's controller was handed.
    HVDispatcher* dispatcher = m_controller ? m_controller->dispatcher() : nullptr;
    m_sidebarController = YMake<HVSidebarViewController>(dispatcher);
    m_sidebarController->setDelegate(this);
    m_serverListController =
        YMake<HVServerListViewController>(dispatcher, m_controller ? m_controller->settings() : nullptr);
    m_serverListController->setDelegate(this);
    // The server list is the first right-hand view; sidebarDidSelectItem() and showCloudPane()
    // replace it later.
    m_splitView = YMake<HVSplitView>(m_sidebarController->view(), m_serverListController->view());
    m_splitView->setDelegate(this);
    content->addSubview(m_splitView);
    HVCocoaMenuController::shared()->enableMenuItemsAfterStartup();
    updateControlStates();
}

void HVMainWindow::cleanup()
{
    YLog(kHVMainWindowTag, this, kYLogLevelInfo, "cleanup.");
    // Set before the controllers are cleaned up, so that a delegate call arriving during their
    // cleanup finds updateControlStates() returning at once instead of rebuilding menus from
    // half-closed lists.
    m_isDying = true;
    setDelegate(nullptr);
    if (m_sidebarController) m_sidebarController->cleanup();
    if (m_serverListController) m_serverListController->cleanup();
}

// The settings handed to the window's controller win over the shared ones. The result can still be
// null, so callers test it and fall back to defaults of their own.
YSmartPtr<YAppSettings> HVMainWindow::store() const
{
    YAppSettings* given = m_controller ? m_controller->settings() : nullptr;
    return given ? YSmartPtr<YAppSettings>(given) : YAppSettings::sharedSettings();
}

// Gives the list's model (sort order and entries) rather than something on screen; the visible
// view belongs to m_serverListController. It is null without a window controller, which callers
// must expect.
HVServerListView* HVMainWindow::serverListView()
{
    return m_controller ? m_controller->serverListView() : nullptr;
}

// Brings the window in line with the stored settings. With isInitial everything is applied; later
// calls touch the sort order and the sidebar only where they differ, so an unrelated setting does
// not disturb them. Without a store the defaults are sort 2, table mode, a visible sidebar and
// widths of 200.
void HVMainWindow::updateAppSettings(bool isInitial)
{
    YLog(kHVMainWindowTag, this, kYLogLevelDebug, "app settings changed, isInitial: %d.", int(isInitial));
    YSmartPtr<YAppSettings> settings = store();
    const int32_t sort = settings ? YAppSettings::intForKey(settings, YStr("mac.serversSortType").get()) : 2;
    const int32_t mode = settings ? YAppSettings::intForKey(settings, YStr("mac.serverListMode").get()) : 0;
    m_serverListViewMode = mode;
    const int32_t current = m_serverListController->viewMode();
    // Only a switch into or out of mode 0 matters for sorting, because a descending order is
    // honoured in that mode alone. Going from 1 to 2 changes nothing here; going from 0 to 1 or
    // back does. The current mode must be read before setViewMode() below overwrites it.
    const bool modeCounts = current != mode && (mode == 0 || current == 0);
    if (isInitial || sort != m_serverListSortType || modeCounts) {
        m_serverListSortType = sort;
        // One number holds column and direction: 0 to 4 are the columns ascending, 5 to 9 the same
        // columns descending. A stored 7 gives column 2, descending in mode 0 and ascending in
        // modes 1 and 2.
        const int32_t column = sort % 5;
        const bool descending = sort >= 5 && mode == 0;
        // The remainder of a negative number is negative or zero in C++, so a stored -3 gives
        // column -3 and the model keeps the sort it had.
        if (column >= 0 && column <= 4)
            if (HVServerListView* model = serverListView()) model->setSortType(column, descending);
        m_serverListController->reloadSortSettings();
    }
    const bool showSidebar = !settings || YAppSettings::boolForKey(settings, YStr("mac.showScannerList").get());
    const int32_t sidebarWidth = settings ? YAppSettings::intForKey(settings, YStr("mac.scannerPanelWidth").get()) : 200;
    // The two flags are opposites when all is well, so equal values mean the sidebar must be shown
    // or hidden. The stored width is applied only then: a sidebar already on screen keeps the
    // width it has now.
    if (isInitial || m_splitView->isLeftViewHidden() == showSidebar) {
        if (showSidebar) {
            m_splitView->setLeftViewHidden(false);
            m_splitView->setDividerPosition(sidebarWidth);
        } else {
            m_splitView->setLeftViewHidden(true);
        }
    }
    // The actions panel takes its stored width on the first pass; after that
    // sidebarDidSelectItem() applies it whenever the list is brought back.
    if (isInitial) {
        const int32_t width = settings ? YAppSettings::intForKey(settings, YStr("mac.actionsPanelWidth").get()) : 200;
        YLog(kHVMainWindowTag, this, kYLogLevelDebug, "actions panel width: %d.", int(width));
        m_serverListController->setActionsPanelWidth(width);
    }
    m_serverListController->setViewMode(mode);
    m_serverListController->reloadServerList();
    updateControlStates();
}

// The common end of changes to selection, pane and settings. It must run after the new state is in
// place, since the three updates read the members and settings afresh.
void HVMainWindow::updateControlStates()
{
    if (m_isDying) return;
    updateViewMenu();
    updateActionsMenu();
    updateEditMenuItems();
}

// Works out which of the edit actions apply. An entry counts only while the list is the right-hand
// view and exactly one UID is selected; none or two leave the entry null and both entry actions
// off.
void HVMainWindow::updateEditMenuItems()
{
    HVServerListViewController* list = m_serverListController;
    const bool listShown = list && m_splitView && m_splitView->rightView() == list->view();
    HVServerList* entries = serverListView() ? serverListView()->serverList() : nullptr;
    // The selection the list last reported: its views may show it only after telling.
    YSmartPtr<HVCommonSettings> entry = listShown && entries && m_selectedUIDs && m_selectedUIDs->count() == 1
                                            ? entries->serverWithUID(YCastPtr<YString>(m_selectedUIDs->objectAtIndex(0)))
                                            : nullptr;
    // As the actions themselves require: one computer of a stored group, a VNC, RDP or VESK entry.
    const bool one = entry && list->isCurrentScannerStored() && YCastPtr<RFBServerSettings>(entry.get());
    // Mode 2, the one the View menu calls "Grid", offers no renaming, though the other entry
    // action stays available there.
    const bool renamable = one && list->viewMode() != 2;
    // Depends on the sidebar alone, so a group can be renamed even while the right-hand pane shows
    // no server list.
    const bool group = m_sidebarController && m_sidebarController->canRenameScanner(m_sidebarController->selectedScanner().get());
    HVCocoaMenuController::shared()->updateListItems(one, renamable, group);
}

// Makes the whole View menu anew on each call instead of patching the old one, so ticks, the
// sidebar title and disabled items always come from the state at that moment.
void HVMainWindow::updateViewMenu()
{
    YSmartPtr<YAppSettings> settings = store();
    const uint32_t command = kHVEventModifierCommand;
    // Ctrl+Alt with the digits sorts, as Ctrl with them switches the view: no Super key, which
    // Linux desktops keep for themselves.
    const uint32_t sortModifiers = kHVEventModifierOption | kHVEventModifierCommand;
    // A list that does not exist yet or has no cell data counts as empty, just like one with zero
    // rows.
    const bool noRows = !m_serverListController || !m_serverListController->cellData() ||
                        m_serverListController->cellData()->count() == 0;
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YLocalizedString("View", "[Mac] Main Menu - view menu").get());
    menu->addItem(HVMainWindowMenuItem("Find", 408, "f", command));
    menu->addItem(HVMenuItem::separatorItem());
    static const struct {
        const char* title;
        int64_t tag;
        const char* key;
    } modes[] = {{"Table", 413, "1"}, {"List", 401, "2"}, {"Grid", 402, "3"}};
    // The row index is also the mode number kept in mac.serverListMode: 0 is Table, 1 List and 2
    // Grid. Reordering the rows would tick the wrong item.
    for (int i = 0; i < 3; ++i) {
        YSmartPtr<HVMenuItem> item = HVMainWindowMenuItem(modes[i].title, modes[i].tag, modes[i].key, command);
        if (m_serverListViewMode == i) item->setState(kHVMenuItemStateOn);
        if (noRows) {
            // The action is removed along with the enabled state, so an item for an empty list
            // names nothing to perform.
            item->setAction("");
            item->setEnabled(false);
        }
        menu->addItem(item);
    }
    menu->addItem(HVMenuItem::separatorItem());
    static const struct {
        const char* title;
        int64_t tag;
        const char* key;
    } sorts[] = {{"Sort by Name", 403, "1"}, {"Sort by Address", 404, "2"}, {"Sort by Online Status", 405, "3"},
                 {"Sort by OS", 414, "4"}, {"Sort by Protocols", 415, "5"}};
    const int32_t sort = settings ? YAppSettings::intForKey(settings, YStr("mac.serversSortType").get()) : 2;
    // As with the modes, the index is the stored value: 2, the fallback without a store, ticks
    // "Sort by Online Status".
    for (int i = 0; i < 5; ++i) {
        YSmartPtr<HVMenuItem> item = HVMainWindowMenuItem(sorts[i].title, sorts[i].tag, sorts[i].key, sortModifiers);
        if (sort == i) item->setState(kHVMenuItemStateOn);
        menu->addItem(item);
    }
    menu->addItem(HVMenuItem::separatorItem());
    const bool sidebarShown = !settings || YAppSettings::boolForKey(settings, YStr("mac.showScannerList").get());
    // One place in the menu serves both directions: title and tag change together, 407 while the
    // sidebar is shown and 406 while it is hidden. A missing store counts as shown, as in
    // updateAppSettings().
    menu->addItem(HVMainWindowMenuItem(sidebarShown ? "Hide Sidebar" : "Show Sidebar", sidebarShown ? 407 : 406, "s",
                                       kHVEventModifierOption | kHVEventModifierCommand));
    menu->addItem(HVMenuItem::separatorItem());
    YSmartPtr<HVMenu> columns = YMake<HVMenu>(YLocalizedString("Columns", "[Mac] Main Menu - view submenu").get());
    static const struct {
        const char* title;
        int64_t tag;
        const char* setting;
    } shown[] = {{"OS", 421, "isShowingOSColumn"}, {"Username", 422, "isShowingUsernameColumn"},
                 {"Protocols", 423, "isShowingProtocolsColumn"}};
    // These items have no shortcut and a localization context of their own, so they are made here
    // and not by HVMainWindowMenuItem(). Without a store none is ticked.
    for (const auto& row : shown) {
        YSmartPtr<HVMenuItem> item =
            YMake<HVMenuItem>(YLocalizedString(row.title, "[Mac] Main Menu - columns menuitem").get(), "menuAction:", "");
        item->setTag(row.tag);
        item->setTarget(HVCocoaMenuController::shared().get());
        if (settings && YAppSettings::boolForKey(settings, YStr(row.setting).get())) item->setState(kHVMenuItemStateOn);
        columns->addItem(item);
    }
    // The parent item has an empty action because it only opens the submenu.
    YSmartPtr<HVMenuItem> columnsItem = YMake<HVMenuItem>(columns->title(), "", "");
    columnsItem->setSubmenu(columns);
    menu->addItem(columnsItem);
    m_viewMenu = menu;
    // The window's own bar shows its View menu, whichever window is in front.
    HVCocoaMenuController::shared()->setViewMenu(menu, this);
}

void HVMainWindow::updateActionsMenu()
{
    m_actionsMenu = m_serverListController ? m_serverListController->actionsMenu() : nullptr;
    // When the list has no actions menu to give, nothing is passed on and the menu controller
    // keeps the one it was last handed.
    if (m_actionsMenu) HVCocoaMenuController::shared()->setActionsMenu(m_actionsMenu, this);
}

// Restores what the last run stored. The order matters: the sidebar item decides which scanner
// fills the list, the servers are then selected in that list, and the scroll offset comes last.
// Without a store nothing is selected at all.
void HVMainWindow::selectInitialScanner()
{
    YSmartPtr<YAppSettings> settings = store();
    if (!settings) return;
    YSmartPtr<YObject> last = settings->objectForKey(YStr("lastScannerUID").get());
    if (YString* uid = YCastPtr<YString>(last.get())) {
        YLog(kHVMainWindowTag, this, kYLogLevelDebug, "initial sidebar item: [%s].", YUTF8OrEmpty(uid));
        m_sidebarController->selectItem(uid);
    } else {
        YLog(kHVMainWindowTag, this, kYLogLevelDebug, "no sidebar item, selecting default.");
        m_sidebarController->selectItem(nullptr);
    }
    YSmartPtr<YObject> uids = settings->objectForKey(YStr("lastServerUids").get());
    if (YArray* array = YCastPtr<YArray>(uids.get())) {
        // Only the strings of a stored selection are UIDs.
        YSmartPtr<YMutableArray> strings = YMutableArray::array();
        for (uint64_t i = 0; i < array->count(); ++i)
            if (YString* uid = YCastPtr<YString>(array->objectAtIndex(i))) strings->addObject(uid);
        m_serverListController->selectServers(strings);
    } else {
        m_serverListController->selectServers(nullptr);
    }
    YSmartPtr<YObject> offset = settings->objectForKey(YStr("lastServerTableOffset").get());
    // A missing offset, or one that is not a number, leaves the list where it is.
    if (YNumber* number = YCastPtr<YNumber>(offset.get())) m_serverListController->scrollViewTo(number->doubleValue());
}

// Swaps the right-hand pane for the chosen sidebar item. "CLOUD_MAIN" and "QC" are fixed names
// with panes of their own; any other UID, or null, leads to the server list. The choice is then
// saved so that selectInitialScanner() can return to it.
void HVMainWindow::sidebarDidSelectItem(const YString* itemUid)
{
    YLog(kHVMainWindowTag, this, kYLogLevelDebug, "sidebar: selected item: %s.", itemUid ? YUTF8OrEmpty(itemUid) : "NULL");
    YSmartPtr<YAppSettings> settings = store();
    const std::string uid = itemUid ? YUTF8OrEmpty(itemUid) : "";
    if (uid == "CLOUD_MAIN") {
        m_splitView->setRightView(cloudPane()->view());
        // The flag is set while showCloudPane() moves the sidebar selection itself. Acting on the
        // cloud state then would replace the page that call has just opened.
        if (!m_showingCloudPage) {
            // The user's choice: the pane acts on the state again, whatever it followed before.
            m_cloudPaneState = -1;
            HVServerList* list = serverListView() ? serverListView()->serverList() : nullptr;
            HVNetScannerInet* cloud = list ? list->cloudScanner() : nullptr;
            if (cloud) updateCloudPane(cloud->cloudState());
        }
    } else if (uid == "QC") {
        // Created at the first visit and kept, so later visits return to the same view.
        if (!m_qcViewController)
            m_qcViewController =
                YMake<HVQCViewController>(m_controller ? m_controller->dispatcher() : nullptr);
        m_splitView->setRightView(m_qcViewController->view());
    } else {
        m_splitView->setRightView(m_serverListController->view());
        // Applied again on every return to the list, since the width is otherwise set only in the
        // first updateAppSettings().
        const int32_t width = settings ? YAppSettings::intForKey(settings, YStr("mac.actionsPanelWidth").get()) : 200;
        m_serverListController->setActionsPanelWidth(width);
        HVServerListView* model = serverListView();
        HVServerList* list = model ? model->serverList() : nullptr;
        YSmartPtr<HVNetScanner> scanner = list && itemUid ? list->storedScannerForCategory(itemUid) : nullptr;
        // A UID that names no scanner shows All Computers.
        if (!scanner && list) scanner = list->allServersScanner().get();
        m_serverListController->setScanner(scanner);
    }
    // Comes after the pane swap because the edit items depend on which view is on the right.
    updateControlStates();
    YLog(kHVMainWindowTag, this, kYLogLevelDebug, "saving last sidebar item: [%s].", itemUid ? YUTF8OrEmpty(itemUid) : "(null)");
    if (!settings) return;
    // A null item goes through the same call, which removes the key instead of storing a value;
    // the next start then selects the default.
    settings->setOrRemoveObjectForKey(const_cast<YString*>(itemUid), YStr("lastScannerUID").get());
    settings->synchronize();
}

// Creates the cloud pane on first use and returns that same one afterwards. The window keeps
// ownership. The reload handler holds a plain pointer to the window, so it must not run once the
// window is gone.
HVCloudViewController* HVMainWindow::cloudPane()
{
    if (!m_cloudViewController) {
        m_cloudViewController = YMake<HVCloudViewController>();
        // Reload on a status without a page tries the current state again.
        m_cloudViewController->setReloadHandler([this] {
            HVServerList* list = serverListView() ? serverListView()->serverList() : nullptr;
            // Goes straight to applyCloudState(): updateCloudPane() would ignore a state equal to
            // the last one, and a reload is meant to repeat exactly that.
            if (HVNetScannerInet* cloud = list ? list->cloudScanner() : nullptr) applyCloudState(cloud->cloudState());
        });
        m_cloudViewController->setPageCheck([](const YString* address) {
            YSmartPtr<HVMainWindowController> logic = HVMainWindowController::sharedController();
            // With no shared controller to ask, each address passes; otherwise one reported as an
            // ended sign-in page does not.
            return !logic || !logic->isEndedSignInPage(address);
        });
    }
    return m_cloudViewController;
}

// Opens a given page in the cloud pane, or an error text when the URL is null, and brings pane and
// sidebar to it. m_cloudPaneState stays as it was, so a repeat of the state already handled does
// not replace this page.
void HVMainWindow::showCloudPane(const YString* pageURL)
{
    HVCloudViewController* pane = cloudPane();
    if (pageURL)
        pane->startWebView(pageURL);
    else
        pane->showStatusString(YStr("Server error: bad page URL"));
    m_splitView->setRightView(pane->view());
    // Has to surround the sidebar call: the selection report that arrives during it must not count
    // as the user's choice.
    m_showingCloudPage = true;
    m_sidebarController->selectCloudControl();
    m_showingCloudPage = false;
    YSmartPtr<YAppSettings> settings = store();
    if (settings) {
        settings->setObjectForKey(YStr("CLOUD_MAIN").get(), YStr("lastScannerUID").get());
        settings->synchronize();
    }
}

void HVMainWindow::updateCloudPane(int32_t cloudState)
{
    // Pages open in the browser, so the pane acts only while the user looks at it.
    if (!m_cloudViewController || cloudState == m_cloudPaneState) return;
    // A state that arrives while another pane is shown is not recorded either; choosing the cloud
    // item later reads the current state afresh.
    if (m_splitView->rightView() != m_cloudViewController->view()) return;
    applyCloudState(cloudState);
}

// Turns a cloud state into what the pane shows. The pane must already exist: updateCloudPane()
// checks for it, and the reload handler is the pane's own.
void HVMainWindow::applyCloudState(int32_t cloudState)
{
    // Noted before acting, so that the same state reported again is ignored by updateCloudPane()
    // and does not load the page twice.
    m_cloudPaneState = cloudState;
    HVMainWindowController* logic = HVMainWindowController::sharedController().get();
    // These three states lead to a page: the listed state to the start page, the two login states
    // to the login page. Without a controller or an address the pane shows the error text.
    if (cloudState == HVNetScannerInet::kCloudStateListed || cloudState == HVNetScannerInet::kCloudStateNoLogin ||
        cloudState == HVNetScannerInet::kCloudStateWrongLogin) {
        YSmartPtr<YString> address;
        if (logic)
            address = cloudState == HVNetScannerInet::kCloudStateListed ? logic->cloudStartPageURL() : logic->cloudLoginURL();
        if (address)
            m_cloudViewController->startWebView(address);
        else
            m_cloudViewController->showStatusString(YStr("Server error: bad page URL"));
    } else if (cloudState == HVNetScannerInet::kCloudStateLoadingList || cloudState == HVNetScannerInet::kCloudStateLoggingOut ||
               cloudState == HVNetScannerInet::kCloudStateConnectingLogin ||
               cloudState == HVNetScannerInet::kCloudStateConnecting || cloudState == HVNetScannerInet::kCloudStateWaiting) {
        m_cloudViewController->showSpinner();
    } else {
        YSmartPtr<YString> text = HVNetScannerInet::cloudStateText(cloudState);
        // A state with no text of its own still shows a general error, so the pane is not left
        // with old content.
        m_cloudViewController->showStatusString(text ? text.get() : YStr("Server error").get());
    }
}

void HVMainWindow::serverListDidChangeSelection(HVServerListViewController*, YArray* serverUids)
{
    // Kept before the menus are updated, because updateEditMenuItems() reads the selection from
    // here and not from the list.
    m_selectedUIDs = serverUids;
    updateControlStates();
    if (!m_skipFirstSelectionChange)
        if (YSmartPtr<YAppSettings> settings = store()) {
            settings->setObjectForKey(serverUids, YStr("lastServerUids").get());
            settings->synchronize();
        }
    m_skipFirstSelectionChange = false;
}

void HVMainWindow::splitViewLeftViewVisibilityChanged(HVSplitView* splitView)
{
    YSmartPtr<YAppSettings> settings = store();
    if (!settings || !splitView) return;
    const bool setting = YAppSettings::boolForKey(settings, YStr("mac.showScannerList").get());
    const bool hidden = splitView->isLeftViewHidden();
    // Equal values mean the store already agrees, as when updateAppSettings() itself moved the
    // sidebar, and nothing is written. With the setting true and the sidebar now hidden, true
    // differs from false, so false is stored.
    if (setting == !hidden) return;
    YAppSettings::setBoolForKey(settings, !hidden, YStr("mac.showScannerList").get());
    settings->synchronize();
}

bool HVMainWindow::performAction(std::string_view selector, YObject* sender)
{
    // The items of the actions and context menus: the action of the selection they name.
    if (selector == "menuItemAction:") {
        // The action counts as handled even when the window is dying or has no list, so it is not
        // passed on to the base class.
        if (m_serverListController && !m_isDying) m_serverListController->menuItemAction(YCastPtr<HVMenuItem>(sender));
        return true;
    }
    if (selector == HVNewConnectionMenu::kAction)
        return HVNewConnectionMenu::performItemAction(HVMainWindowController::sharedController().get(), sender);
    return HVUIWindow::performAction(selector, sender);
}

// The return value tells whether the selector is known here, and *enabled whether it may run now.
// The selectors must match those in performAction(), or an item would be judged by the base class
// but run by this one.
bool HVMainWindow::validateAction(std::string_view selector, bool* enabled) const
{
    if (selector == "menuItemAction:") {
        *enabled = !m_isDying && m_serverListController && m_serverListController->currentActionsModel() &&
                   m_serverListController->currentActionsModel()->count() > 0;
        return true;
    }
    // New connections need only a living window, whereas the list's items also need a model with
    // at least one action.
    if (selector != HVNewConnectionMenu::kAction) return HVUIWindow::validateAction(selector, enabled);
    *enabled = !m_isDying;
    return true;
}

// Saves the current pane widths, the counterpart of the widths read in updateAppSettings().
void HVMainWindow::storeSettings()
{
    YSmartPtr<YAppSettings> settings = store();
    const double sidebar = m_sidebarController ? m_sidebarController->view()->frame().width : 0;
    const double actions = m_serverListController ? m_serverListController->actionsPaneWidth() : 0;
    YLog(kHVMainWindowTag, this, kYLogLevelDebug, "scanner panel: %d, actions panel: %d.", int(sidebar), int(actions));
    if (!settings) return;
    // A pane that never got a width (the window was never laid out) keeps the stored one.
    if (int32_t(sidebar) > 0) YAppSettings::setIntForKey(settings, int32_t(sidebar), YStr("mac.scannerPanelWidth").get());
    // Widths are cut to whole numbers before the test: 199.7 is stored as 199, while 0.6 becomes 0
    // and leaves the stored width alone.
    if (int32_t(actions) > 0) YAppSettings::setIntForKey(settings, int32_t(actions), YStr("mac.actionsPanelWidth").get());
    settings->synchronize();
}
