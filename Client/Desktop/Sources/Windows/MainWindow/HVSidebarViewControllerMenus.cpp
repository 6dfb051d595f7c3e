// The sidebar's fixed items' menus and their actions, the scanner rows' menu and actions, and
// renaming a group in place.

#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarViewController.h"

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerLocal.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <string_view>

namespace {

// Builds the context menus of the fixed items and the scanner rows and carries out what they ask.
// Items of the fixed menus target the sidebar and return through performAction by selector string;
// those of the row menu target the outline that asked, which calls back through the scanner-list
// methods. Cloud and Nearby actions go straight to the server list, while adding, deleting,
// refreshing and logging out of a scanner are left to the shared main-window controller. Renaming
// runs in two steps: the title field is put into editing, and the end of editing stores or takes
// back the name.
const char* const kHVSidebarMenusTag = "Sidebar";

// The action is a selector string matched by the target, so it must be spelled exactly as the
// target's performAction compares it. An empty action is used for items shown disabled.
YSmartPtr<HVMenuItem> HVSidebarMenuItem(const char* title, const char* comment, const char* action,
                                        HVResponder* target)
{
    YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(YLocalizedString(title, comment).get(), action, "");
    item->setTarget(target);
    return item;
}

} // namespace

// The fixed items' menus and their actions.

YSmartPtr<HVMenu> HVSidebarViewController::cloudItemMenu()
{
    HVNetScannerInet* cloud = m_serverList ? m_serverList->cloudScanner() : nullptr;
    // No cloud scanner means no menu at all, whereas a scanner that is not in the listed state
    // yields an empty menu.
    if (!cloud) return nullptr;
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YStr("").get());
    if (cloud->cloudState() == HVNetScannerInet::kCloudStateListed)
        menu->addItem(
            HVSidebarMenuItem("Logout", "[Mac] Cloud context menu - menuitem", "cloudLogoutAction:", this));
    return menu;
}

YSmartPtr<HVMenu> HVSidebarViewController::nearbyItemMenu()
{
    HVNetScanner* nearby = m_serverList ? m_serverList->nearbyScanner() : nullptr;
    if (!nearby) return nullptr;
    const char* const comment = "[Mac] Nearby context menu - menuitem";
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YStr("").get());
    const bool lan = usesLAN(nearby);
    YSmartPtr<HVMenuItem> refresh;
    // Three cases: LAN on and scanning offers Stop Refresh, LAN on and idle offers Refresh, and
    // LAN off shows Refresh disabled with no action.
    if (lan && nearby->isScanning()) {
        refresh = HVSidebarMenuItem("Stop Refresh", comment, "refreshStopAction:", this);
    } else {
        refresh = HVSidebarMenuItem("Refresh", comment, lan ? "refreshStartAction:" : "", this);
        if (!lan) refresh->setEnabled(false);
    }
    menu->addItem(refresh);
    YSmartPtr<HVMenuItem> useLAN = HVSidebarMenuItem("Use LAN Scanner", comment, "useLANAction:", this);
    // The check mark shows the present mode; choosing the item flips it.
    useLAN->setState(lan ? kHVMenuItemStateOn : kHVMenuItemStateOff);
    menu->addItem(useLAN);
    return menu;
}

bool HVSidebarViewController::performAction(std::string_view selector, YObject* sender)
{
    // The selectors here, in validateAction and in the menu builders must stay the same set. One
    // added to a menu alone would fall through to the base class.
    if (selector == "cloudLogoutAction:")
        cloudLogoutAction();
    else if (selector == "refreshStartAction:")
        refreshStartAction();
    else if (selector == "refreshStopAction:")
        refreshStopAction();
    else if (selector == "useLANAction:")
        useLANAction();
    else
        return HVResponder::performAction(selector, sender);
    return true;
}

bool HVSidebarViewController::validateAction(std::string_view selector, bool* enabled) const
{
    // Answers just for the sidebar's own selectors and leaves the others to the base class. These
    // four are enabled whenever there is a server list, whatever the scanner's state.
    if (selector != "cloudLogoutAction:" && selector != "refreshStartAction:" &&
        selector != "refreshStopAction:" && selector != "useLANAction:")
        return HVResponder::validateAction(selector, enabled);
    *enabled = m_serverList != nullptr;
    return true;
}

void HVSidebarViewController::cloudLogoutAction()
{
    if (!m_serverList) return;
    YLogAction(kHVSidebarMenusTag, nullptr, "cloud logout.");
    m_serverList->logout();
}

void HVSidebarViewController::refreshStartAction()
{
    if (!m_serverList) return;
    YLogAction(kHVSidebarMenusTag, nullptr, "refresh start.");
    // The list may have no Nearby scanner; the action is then logged and does nothing more.
    if (HVNetScanner* nearby = m_serverList->nearbyScanner()) nearby->refresh();
}

void HVSidebarViewController::refreshStopAction()
{
    if (!m_serverList) return;
    YLogAction(kHVSidebarMenusTag, nullptr, "refresh stop.");
    if (HVNetScanner* nearby = m_serverList->nearbyScanner()) nearby->stop();
}

void HVSidebarViewController::useLANAction()
{
    if (!m_serverList) return;
    YLogAction(kHVSidebarMenusTag, nullptr, "use LAN.");
    if (HVNetScanner* nearby = m_serverList->nearbyScanner()) {
        YSmartPtr<YString> key = YStr(HVNetScannerLocal::kUnifiedUseLAN);
        // The setting is flipped before the refresh, so that the new scan runs in the new mode.
        nearby->setBool(!nearby->boolForKey(key), key);
        nearby->refresh();
    }
    // Run last, so the item's text reads the setting just stored.
    updateNearbyControl();
}

void HVSidebarViewController::addCategoryAction()
{
    // Held by a smart pointer for the length of the call; without a shared controller the action
    // does nothing.
    if (YSmartPtr<HVMainWindowController> logic = HVMainWindowController::sharedController())
        logic->addGroup();
}

// The scanner rows' menu and actions.

bool HVSidebarViewController::scannerListCanDelete(HVScannerListView*)
{
    if (!m_selectedScanner) return false;
    // A scanner of a kind other than 0 can be deleted without further question. For kind 0 the one
    // exception is All Computers, found by comparing with the list's own scanner.
    if (m_selectedScanner->kind() != 0) return true;
    YSmartPtr<HVNetScannerStored> all = m_serverList ? m_serverList->allServersScanner() : nullptr;
    return !all || !all->isEqual(m_selectedScanner.get());
}

bool HVSidebarViewController::scannerListShouldLogoutFromCloud(HVScannerListView*)
{
    YSmartPtr<YString> type = m_selectedScanner ? m_selectedScanner->type() : nullptr;
    // The type string is compared first and the class checked by the cast after it; both must
    // hold, and the account must be signed in.
    if (std::string_view(YUTF8OrEmpty(type.get())) != HVNetScanner::kTypeInet) return false;
    auto* cloud = YCastPtr<HVNetScannerInet>(m_selectedScanner.get());
    return cloud && cloud->isLoggedIn();
}

YSmartPtr<HVMenu> HVSidebarViewController::scannerListContextMenu(HVScannerListView* sender)
{
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YStr("").get());
    // With nothing selected the menu is empty, not null.
    if (!m_selectedScanner) return menu;
    const char* const comment = "[Mac] Scanner list - context menuitem";
    if (canRenameScanner(m_selectedScanner))
        menu->addItem(HVSidebarMenuItem("Rename...", comment, "rename:", sender));
    if (m_selectedScanner->canRefresh()) {
        // A scanner whose settings fail validation keeps its refresh item, but disabled and
        // without an action. A group with a blank name is such a case.
        YSmartPtr<YMutableArray> errors = m_selectedScanner->validate();
        const bool valid = !errors || errors->count() == 0;
        YSmartPtr<HVMenuItem> refresh = HVSidebarMenuItem(
            m_selectedScanner->isScanning() ? "Stop" : "Refresh", comment, valid ? "refresh:" : "", sender);
        // Disabled by hand, since the empty action gives the target no selector to validate.
        if (!valid) refresh->setEnabled(false);
        menu->addItem(refresh);
    }
    // Asks the same question the outline asks for its delete command, so menu and keys agree on
    // what can go.
    if (scannerListCanDelete(sender)) menu->addItem(HVSidebarMenuItem("Delete", comment, "delete:", sender));
    YSmartPtr<YString> type = m_selectedScanner->type();
    // Logout is offered by type alone, signed in or not, unlike scannerListShouldLogoutFromCloud,
    // which also asks for a login.
    if (std::string_view(YUTF8OrEmpty(type.get())) == HVNetScanner::kTypeInet &&
        YCastPtr<HVNetScannerInet>(m_selectedScanner.get()))
        menu->addItem(HVSidebarMenuItem("Logout", comment, "logout:", sender));
    return menu;
}

void HVSidebarViewController::scannerListDeleteAction(HVScannerListView*)
{
    // The scanner is not passed: the controller works out which one is meant, and the user is
    // asked to confirm there.
    if (YSmartPtr<HVMainWindowController> logic = HVMainWindowController::sharedController())
        logic->removeScanner();
}

void HVSidebarViewController::scannerListRefreshAction(HVScannerListView*)
{
    if (YSmartPtr<HVMainWindowController> logic = HVMainWindowController::sharedController())
        logic->refreshScanner();
}

void HVSidebarViewController::scannerListLogoutAction(HVScannerListView*)
{
    if (YSmartPtr<HVMainWindowController> logic = HVMainWindowController::sharedController())
        logic->logoutScanner();
}

// Renaming a group in place.

void HVSidebarViewController::scannerListRenameAction(HVScannerListView*)
{
    YSmartPtr<YString> uid = selectedScannerUID();
    // The field is found by UID in the fields registered for the tree's rows, so a scanner without
    // a registered row has nothing to edit.
    HVTextField* field = titleTextField(uid);
    if (!field || !m_view || !m_view->window()) return;
    // Moving the focus can run other code, so this reference keeps the field alive until editing
    // has begun.
    YSmartPtr<HVTextField> keep(field);
    m_view->window()->makeFirstResponder(field);
    field->userDidBeginEditing();
}

void HVSidebarViewController::controlTextDidEndEditing(HVTextField* field)
{
    if (!m_selectedScanner || !field || !m_serverList) return;
    // A reference of its own, so the scanner outlives a change of selection set off by the update
    // below.
    YSmartPtr<HVNetScanner> scanner = m_selectedScanner;
    YSmartPtr<YString> key = YStr(HVNetScanner::kStoredCategoryName);
    // Read before the new name is set; it is what a refused name is rolled back to.
    YSmartPtr<YObject> before = scanner->valueForKey(key);
    YSmartPtr<YString> text = field->stringValue() ? field->stringValue() : YStr("").get();
    // The name has to be on the scanner first, because validate() judges the scanner's present
    // values and takes no candidate.
    scanner->setValueForKey(text.get(), key);
    YSmartPtr<YMutableArray> errors = scanner->validate();
    if (errors && errors->count() > 0) {
        // A name the group refuses (an empty one) is not stored: the group keeps its name.
        YLog(kHVSidebarMenusTag, this, kYLogLevelWarn, "group name refused: %s.",
             YUTF8OrEmpty(errors->description().get()));
        scanner->setValueForKey(before.get(), key);
        // The field still shows the refused text, so it is set back as well.
        if (YSmartPtr<YString> name = scanner->name()) field->setStringValue(name);
        return;
    }
    // Reached for an unchanged name too, which is therefore saved again.
    m_serverList->updateScanner(scanner);
}

// The section rows' hide-and-show.

bool HVSidebarViewController::groupViewIsExpanded(HVScannerListGroupView* view)
{
    return view && m_outlineView && m_outlineView->isItemExpanded(view->item());
}

void HVSidebarViewController::groupViewCollapseAction(HVScannerListGroupView* view)
{
    // Works on the item the view stands for, not on a row number, which shifts as sections open
    // and close.
    if (view && m_outlineView) m_outlineView->collapseItem(view->item());
}

void HVSidebarViewController::groupViewExpandAction(HVScannerListGroupView* view)
{
    if (!view || !m_outlineView) return;
    m_outlineView->expandItem(view->item());
    // The selected scanner's row shows again once its section is open.
    if (YDictionary* row = itemForScanner(m_selectedScanner))
        selectRow(m_outlineView->rowForItem(row), false);
}
