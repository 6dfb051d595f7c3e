// What the user can do with the selected computers: running an action of the list offered for
// the selection, the context and actions menus made from it, the delete key, removal from the
// shown group, renaming in place and selecting the stored twin of a found computer.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVServerAction.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVNewConnectionMenu.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewController.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <string>

namespace {
const char* const kHVServerListActionsTag = "ServerList";

const char* HVServerListActionsText(const YString* text)
{
    return text ? YUTF8OrEmpty(text) : "(null)";
}

bool HVServerListActionIsMenuOnly(const HVServerAction* action)
{
    YSmartPtr<YNumber> flag = action && action->parameters()
                                  ? action->parameters()->objectForKeyAs<YNumber>(YStr("isMenuOnly").get())
                                  : nullptr;
    return flag && flag->boolValue();
}

bool HVServerListActionIs(const HVServerAction* action, const char* type)
{
    return action && action->name() && std::string(YUTF8OrEmpty(action->name())) == type;
}
}

bool HVServerListViewController::hasActionType(const char* type) const
{
    return m_currentActionTypes && m_currentActionTypes->containsObject(YStr(type).get());
}

void HVServerListViewController::performItemAction(int64_t index)
{
    if (m_isDying || !m_currentActionsModel || m_currentActionsModel->count() == 0) return;
    if (index < 0 || uint64_t(index) >= m_currentActionsModel->count()) return;
    HVServerList* list = serverList();
    HVServerAction* action = YCastPtr<HVServerAction>(m_currentActionsModel->objectAtIndex(uint64_t(index)));
    if (!action) return;
    YString* type = action->name();
    YDictionary* params = action->parameters();
    YLogAction(kHVServerListActionsTag, this, "item action: %s.", HVServerListActionsText(type));
    YLogObject(kHVServerListActionsTag, this, kYLogLevelDebug, params);

    YSmartPtr<HVCloudSettings> cloud;
    YSmartPtr<HVCommonSettings> entry =
        entryForActionUID(params ? params->objectForKeyAs<YString>(YStr("serverUID").get()).get() : nullptr, &cloud);
    if (YSmartPtr<YString> machine = params ? params->objectForKeyAs<YString>(YStr("machineUID").get()) : nullptr)
        cloud = list ? list->cloudServerWithMachineUID(machine) : nullptr;
    YSmartPtr<YArray> uids = params ? params->objectForKeyAs<YArray>(YStr("serverUIDs").get()) : nullptr;

    YSmartPtr<HVMainWindowController> main = HVMainWindowController::sharedController();
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    const std::string t = YUTF8OrEmpty(type);
    const char* typeText = HVServerListActionsText(type);
    if (t == "observe" || t == "control" || t == "curtain") {
        if (!entry) {
            YLog(kHVServerListActionsTag, this, kYLogLevelWarn, "item action: %s: no settings.", typeText);
            return;
        }
        YSmartPtr<YString> uid = entry->serverUid();
        YLogAction(kHVServerListActionsTag, this, (t + ": %s").c_str(), HVServerListActionsText(uid.get()));
        if (!main) return;
        if (t == "observe")
            main->observe(entry);
        else if (t == "curtain")
            main->curtain(entry);
        else
            main->control(YArray::arrayWithObject(entry.get()).get());
    } else if (t == "multiView") {
        multiViewAction();
    } else if (t == "chat" || t == "hubReports" || t == "hubActions" || t == "hubLaunchApps") {
        if (!cloud) {
            YLog(kHVServerListActionsTag, this, kYLogLevelWarn, "item action: %s: no cloud settings.", typeText);
            return;
        }
        if (!main) return;
        YSmartPtr<YString> machine = cloud->agentMachineUID();
        if (t == "chat")
            main->showChatForMachineUID(machine);
        else
            main->hubAction(machine, YStr(t == "hubReports" ? "reports/overview"
                                          : t == "hubActions" ? "manage/actions"
                                                              : "manage/launcher").get());
    } else if (t == "fileTransfer") {
        if (!entry) return;
        if (!YCastPtr<RFBServerSettings>(entry.get())) {
            YLog(kHVServerListActionsTag, this, kYLogLevelWarn, "item action: %s: no rfb settings.", typeText);
            return;
        }
        if (dispatcher) dispatcher->connectFileTransfer(entry);
    } else if (t == "duplicate") {
        if (!entry) {
            YLog(kHVServerListActionsTag, this, kYLogLevelWarn, "item action: %s: no settings.", typeText);
            return;
        }
        YLogAction(kHVServerListActionsTag, this, "duplicate: %s", HVServerListActionsText(entry->serverUid().get()));
        if (main) main->duplicateServer(entry);
    } else if (t == "edit") {
        if (main && cloud)
            main->editServer(cloud);
        else if (main && entry)
            main->editServer(entry);
    } else if (t == "remove" || t == "removeFromCloud" || t == "removeFromGroup") {
        if (!uids) {
            YLog(kHVServerListActionsTag, this, kYLogLevelWarn, "item action: %s: no server UIDs.", typeText);
            return;
        }
        if (t == "removeFromGroup")
            removeServersFromCurrentGroup(uids);
        else if (main)
            main->removeServers(uids);
    } else if (t == "makeNewConnection") {
        if (!entry) return;
        if (!YCastPtr<RFBServerSettings>(entry.get())) {
            YLog(kHVServerListActionsTag, this, kYLogLevelWarn, "item action: %s: no rfb settings.", typeText);
            return;
        }
        if (main) main->makeNewConnection(entry);
    }
}

YSmartPtr<HVCommonSettings> HVServerListViewController::entryForActionUID(const YString* uid,
                                                                         YSmartPtr<HVCloudSettings>* owner) const
{
    HVServerList* list = serverList();
    if (!uid || !list) return nullptr;
    if (YSmartPtr<RFBServerSettings> subsetting = list->subsettingWithUID(uid, owner)) return subsetting.get();
    return list->serverWithUID(uid);
}

void HVServerListViewController::defaultConnectionAction()
{
    // The first action opens a session, except for a cloud computer that offers no way in: its
    // list starts with the cloud's own actions, which a double-click should not start unasked.
    HVServerAction* first = m_currentActionsModel && m_currentActionsModel->count() > 0
                                ? YCastPtr<HVServerAction>(m_currentActionsModel->objectAtIndex(0))
                                : nullptr;
    if (first && !HVServerListActionIs(first, "control") && !HVServerListActionIs(first, "observe") &&
        !HVServerListActionIs(first, "curtain") && !HVServerListActionIs(first, "multiView")) {
        tellNoConnection();
        return;
    }
    performItemAction(0);
}

void HVServerListViewController::tellNoConnection()
{
    YSmartPtr<YArray> selected = selectedServersSettings();
    YSmartPtr<HVCommonSettings> entry =
        selected && selected->count() > 0 ? selected->objectAtIndexAs<HVCommonSettings>(0) : nullptr;
    YSmartPtr<YString> name = entry ? entry->name() : nullptr;
    YLog(kHVServerListActionsTag, this, kYLogLevelWarn, "no default connection: %s.", HVServerListActionsText(name));
    if (YSmartPtr<HVMainWindowController> main = HVMainWindowController::sharedController())
        main->showNoConnectionAlert(name);
}

void HVServerListViewController::defaultConnectionEdit(const YString* serverUid)
{
    if (!serverUid) return;
    YSmartPtr<YArray> actions =
        HVServerAction::actionsForServers(YArray::arrayWithObject(const_cast<YString*>(serverUid)).get(), 0);
    for (uint64_t i = 0; actions && i < actions->count(); ++i) {
        HVServerAction* action = YCastPtr<HVServerAction>(actions->objectAtIndex(i));
        if (!HVServerListActionIs(action, "edit")) continue;
        // A cloud computer's edit names its machine, not a server UID.
        YDictionary* params = action->parameters();
        YSmartPtr<YString> uid = params->objectForKeyAs<YString>(YStr("serverUID").get());
        YSmartPtr<YString> machine = params->objectForKeyAs<YString>(YStr("machineUID").get());
        YSmartPtr<HVCommonSettings> entry;
        if (uid && serverList()) entry = serverList()->serverWithUID(uid);
        else if (machine && serverList()) entry = serverList()->cloudServerWithMachineUID(machine).get();
        YSmartPtr<HVMainWindowController> main = HVMainWindowController::sharedController();
        if (entry && main) main->editServer(entry);
        return;
    }
}

YSmartPtr<HVMenuItem> HVServerListViewController::menuItemForAction(HVServerAction* action)
{
    if (!action || HVServerListActionIs(action, "_flex")) return nullptr;
    if (HVServerListActionIs(action, "_separator")) return HVMenuItem::separatorItem();
    YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(HVServerAction::localizedTitle(action).get(), "menuItemAction:", "");
    item->setTag(int64_t(m_currentActionsModel->indexOfObject(action)));
    item->setRepresentedObject(this);
    if (HVServerListActionIs(action, "edit")) item->setKeyEquivalent("e");
    return item;
}

void HVServerListViewController::menuItemAction(HVMenuItem* item)
{
    if (item) performItemAction(item->tag());
}

YSmartPtr<HVMenu> HVServerListViewController::contextMenu()
{
    // Every action the pane and the Actions menu offer for the selection, in their order, so that
    // a right click reaches them all whether the pane is shown or not; then the new connections
    // and Select All.
    const char* comment = "[Mac] Server List - context menuitem";
    YSmartPtr<HVMenu> menu = actionsMenu();
    if (!menu->items().empty()) menu->addItem(HVMenuItem::separatorItem());
    if (!isCurrentScannerNearby()) {
        YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(YLocalizedString("New Connection", comment).get(), "", "");
        item->setSubmenu(HVNewConnectionMenu::newConnectionMenu().get());
        menu->addItem(item);
        menu->addItem(HVMenuItem::separatorItem());
    }
    menu->addItem(YMake<HVMenuItem>(YLocalizedString("Select All", comment).get(), "selectAll:", "a").get());
    return menu;
}

YSmartPtr<HVMenu> HVServerListViewController::actionsMenu()
{
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YStr("").get());
    for (uint64_t i = 0; i < m_currentActionsModel->count(); ++i) {
        HVServerAction* action = YCastPtr<HVServerAction>(m_currentActionsModel->objectAtIndex(i));
        if (HVServerListActionIs(action, "edit") && HVServerListActionIsMenuOnly(action)) continue;
        if (YSmartPtr<HVMenuItem> item = menuItemForAction(action)) menu->addItem(item);
    }
    return menu;
}

void HVServerListViewController::deleteAction()
{
    if (hasActionType("remove"))
        removeAction();
    else if (hasActionType("removeFromGroup"))
        removeFromGroupAction();
    else if (hasActionType("removeFromCloud"))
        removeFromCloudAction();
}

bool HVServerListViewController::isDeleteActionAvailable() const
{
    return hasActionType("remove") || hasActionType("removeFromGroup") || hasActionType("removeFromCloud");
}

bool HVServerListViewController::isControlActionAvailable() const
{
    return hasActionType("control");
}

YSmartPtr<HVCommonSettings> HVServerListViewController::defaultSettingsForActionType(const YString* type) const
{
    YSmartPtr<HVCommonSettings> entry;
    for (uint64_t i = 0; type && i < m_currentActionsModel->count(); ++i) {
        HVServerAction* action = YCastPtr<HVServerAction>(m_currentActionsModel->objectAtIndex(i));
        if (!action || !action->name() || !action->name()->isEqual(type)) continue;
        entry = entryForActionUID(action->parameters()->objectForKeyAs<YString>(YStr("serverUID").get()));
        break;
    }
    if (!entry) YLog(kHVServerListActionsTag, this, kYLogLevelWarn, "no default action: %s.", HVServerListActionsText(type));
    return entry;
}

void HVServerListViewController::observeAction()
{
    YSmartPtr<HVCommonSettings> entry = defaultSettingsForActionType(YStr("observe").get());
    YSmartPtr<HVMainWindowController> main = HVMainWindowController::sharedController();
    if (entry && main) main->observe(entry);
}

void HVServerListViewController::controlAction()
{
    YSmartPtr<HVCommonSettings> entry = defaultSettingsForActionType(YStr("control").get());
    YSmartPtr<HVMainWindowController> main = HVMainWindowController::sharedController();
    if (entry && main) main->control(YArray::arrayWithObject(entry.get()).get());
}

void HVServerListViewController::curtainAction()
{
    YSmartPtr<HVCommonSettings> entry = defaultSettingsForActionType(YStr("curtain").get());
    YSmartPtr<HVMainWindowController> main = HVMainWindowController::sharedController();
    if (entry && main) main->curtain(entry);
}

void HVServerListViewController::multiViewAction()
{
    YLog(kHVServerListActionsTag, this, kYLogLevelDebug, "multi-view of %d computer(s).",
         int(selectedServersCount()));
    YSmartPtr<YArray> entries = selectedServersSettings();
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    if (dispatcher && entries && entries->count() > 0) dispatcher->openMultiViewer(entries.get());
}

void HVServerListViewController::renameAction()
{
    // The grid renames in place; only the table has a rename of its own.
    if (!isGridShown()) m_tableViewController->renameCurrentServer();
}

void HVServerListViewController::removeAction()
{
    if (m_isDying) return;
    YLogAction(kHVServerListActionsTag, this, "remove.");
    YSmartPtr<HVMainWindowController> main = HVMainWindowController::sharedController();
    HVServerList* list = serverList();
    if (!main || !list) return;
    YSmartPtr<HVNetScanner> stored = main->currentStoredScanner();
    YSmartPtr<HVNetScanner> all(list->allServersScanner().get());
    if (stored && all && stored.get() == all.get()) main->removeServers(nSelectedServersUIDs());
}

void HVServerListViewController::removeFromGroupAction()
{
    YLog(kHVServerListActionsTag, this, kYLogLevelDebug, "remove from current group.");
    removeServersFromCurrentGroup(nSelectedServersUIDs());
}

void HVServerListViewController::removeFromCloudAction()
{
    YLogAction(kHVServerListActionsTag, this, "remove from cloud.");
    if (YSmartPtr<HVMainWindowController> main = HVMainWindowController::sharedController())
        main->removeServers(nSelectedServersUIDs());
}

void HVServerListViewController::makeNewConnectionAction()
{
    YLogAction(kHVServerListActionsTag, this, "make new connection.");
    YSmartPtr<HVMainWindowController> main = HVMainWindowController::sharedController();
    YSmartPtr<YArray> selected = selectedServersSettings();
    for (uint64_t i = 0; main && selected && i < selected->count(); ++i)
        if (RFBServerSettings* entry = YCastPtr<RFBServerSettings>(selected->objectAtIndex(i))) main->makeNewConnection(entry);
}

void HVServerListViewController::removeServersFromCurrentGroup(const YArray* serverUids)
{
    YSmartPtr<HVMainWindowController> main = HVMainWindowController::sharedController();
    HVServerList* list = serverList();
    if (!main || !list || !serverUids) return;
    YSmartPtr<HVNetScanner> group = main->currentStoredScanner();
    YSmartPtr<HVNetScanner> all(list->allServersScanner().get());
    if (!group || group.get() == all.get() || !isCurrentScannerStored()) return;
    YSmartPtr<YString> groupUid = group->uid();
    for (uint64_t i = 0; i < serverUids->count(); ++i) {
        YString* uid = YCastPtr<YString>(serverUids->objectAtIndex(i));
        YSmartPtr<HVCommonSettings> entry = uid ? list->storedServerWithUID(uid) : nullptr;
        if (!entry) continue;
        YSmartPtr<YMutableArray> categories = YMutableArray::array();
        YSmartPtr<YArray> old = entry->categories();
        for (uint64_t c = 0; old && c < old->count(); ++c)
            if (!groupUid || !old->objectAtIndex(c)->isEqual(groupUid.get())) categories->addObject(old->objectAtIndex(c));
        list->setServerCategories(categories, uid, true);
    }
}

void HVServerListViewController::serverSelectMatchedStored(const YString* serverUid)
{
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    HVServerList* list = dispatcher ? dispatcher->serverList() : nullptr;
    YSmartPtr<HVCommonSettings> entry = list && serverUid ? list->serverWithUID(serverUid) : nullptr;
    YSmartPtr<HVServerInfoConnection> offer = entry ? entry->scannedServerInfoConnection() : nullptr;
    YSmartPtr<YString> matched = offer ? offer->linkedServerUID() : nullptr;
    YSmartPtr<HVMainWindowController> main = HVMainWindowController::sharedController();
    if (matched && main) main->selectServer(matched);
}

void HVServerListViewController::serverSetName(const YString* serverUid, const YString* name)
{
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    HVServerList* list = dispatcher ? dispatcher->serverList() : nullptr;
    YSmartPtr<HVCommonSettings> entry = list && serverUid ? list->serverWithUID(serverUid) : nullptr;
    YSmartPtr<HVCommonSettings> copy = HVCommonSettingsCopyOf(entry.get());
    if (!copy) return;
    YSmartPtr<YString> old = copy->name();
    if ((old && name && old->isEqual(name)) || (!old && !name)) return;
    copy->setName(name);
    if (YSmartPtr<HVMainWindowController> main = HVMainWindowController::sharedController())
        main->saveServer(copy);
    else
        list->saveServer(copy);
    reloadSelection();
}
