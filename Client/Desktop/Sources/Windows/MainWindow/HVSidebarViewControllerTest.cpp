// The sidebar on the recording toolkit, over the shared dispatcher's server list in a temporary
// data folder: the tree and its section, choosing items (also through the main window, which
// shows the pane and stores the choice), the arrow keys between the fixed items and the tree,
// the fixed items' texts, menus and clicks, and renaming and deleting groups.

#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCloudViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVQCViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSBTreeItemView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVScannerListGroupView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Client/Desktop/Sources/Models/UI/HVDraggingInfo.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/Sidebar/HVNetScannerLocal.h"
#include "Engine/ServerList/HVNetScannerView.h"
#include "Engine/ServerList/HVServerListView.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace halvane::test;
using namespace halvane::test::mainwindow;

namespace {

// Drives the sidebar with simulated clicks, keys and drags and checks the tree, the reported
// choices and the server list behind them. Most tests use a sidebar built on demand in its own
// window, whose choices are recorded here in order; those about panes and deletion use the main
// window's sidebar, since they need its controller. Groups and entries are created through the
// fixture, which lets posted events run and rebuilds the tree, so row numbers are valid only after
// that. A second fixture asks the sidebar directly about drops.
class RecordingSidebarDelegate : public HVSidebarControllerDelegate {
public:
    HVServerListView* serverListView() override { return model; }
    void sidebarDidSelectItem(const YString* itemUid) override { chosen.push_back(utf8(itemUid)); }
    HVServerListView* model = nullptr;
    std::vector<std::string> chosen;
};

// Counts the server list's reports of a changed scanner (each follows a save of the groups).
class ScannerUpdateCounter : public YObject {
public:
    void updated(HVServerList*, YObject*) { ++count; }
    int count = 0;
};

// Two sidebars can exist side by side over the same server list: the main window's, and the one
// sidebar() builds on first call. Helpers such as rowNames, press and cellAt speak of the second.
class SidebarTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The main window must exist first: the recorder borrows its view model, without which the
        // test's own sidebar would have no scanner views to show.
        ASSERT_TRUE(window());
        recorder_.model = window()->serverListView();
    }
    void TearDown() override
    {
        // The sidebar is cleaned up and released while the window and the list still live; the
        // base class takes those down last.
        if (sidebar_) sidebar_->cleanup();
        sidebar_ = nullptr;
        if (host_) host_->close();
        // The appearance is shared by the whole program, so a test that stopped halfway must not
        // leave it dark for the next one.
        HVAppearance::setDark(false);
        MainWindowTest::TearDown();
    }
    // Groups and entries reach the view model through posted events: they are let through, and
    // a sidebar of the test's own rebuilds its tree as the main window's would.
    YSmartPtr<HVNetScanner> group(const std::string& name)
    {
        // Hides the base method of the same name and adds the settling, so a test can use row
        // numbers right after the call.
        YSmartPtr<HVNetScanner> made = MainWindowTest::group(name);
        settle();
        return made;
    }
    YSmartPtr<HVCommonSettings> storedEntry(const std::string& name, std::vector<YString*> groups = {})
    {
        YSmartPtr<HVCommonSettings> made = MainWindowTest::storedEntry(name, groups);
        settle();
        return made;
    }
    void settle()
    {
        // Events first, rebuild second: a tree rebuilt before the events ran would still show the
        // old model. Before the test's sidebar exists there is nothing to rebuild.
        pumpPending();
        if (sidebar_) {
            sidebar_->reloadScannerList();
            relayout();
        }
    }
    // A sidebar of its own in a window of its own, reporting to the recorder.
    HVSidebarViewController* sidebar()
    {
        if (sidebar_) return sidebar_;
        sidebar_ = YMake<HVSidebarViewController>(dispatcher_.get());
        // Set before view() is first called, because the delegate supplies the view model the tree
        // is built from.
        sidebar_->setDelegate(&recorder_);
        host_ = YMake<HVUIWindow>(YRect{0, 0, 220, 400});
        host_->contentView()->addSubview(sidebar_->view());
        sidebar_->view()->setFrame(YRect{0, 0, 220, 400});
        // Frames are read by many tests, so the layout is forced here and not left for a later
        // display pass.
        host_->contentView()->layoutSubtreeIfNeeded();
        return sidebar_;
    }
    void relayout() { host_->contentView()->layoutSubtreeIfNeeded(); }
    std::vector<std::string> rowNames()
    {
        // Each row as its name and count, such as "Office 2". The section row is included, with
        // the count 0.
        std::vector<std::string> names;
        YArray* rows = sidebar()->cellData();
        for (uint64_t i = 0; i < rows->count(); ++i) {
            YSmartPtr<YDictionary> row = rows->objectAtIndexAs<YDictionary>(i);
            names.push_back(utf8(row->stringForKey(YStr("name").get()).get()) + " " +
                            std::to_string(row->longLongForKey(YStr("serverscount").get())));
        }
        return names;
    }
    std::string selectedRowUID()
    {
        // Gives "none" both when no row is selected and when the item is no dictionary, which is
        // how the tests see that a fixed item has taken the selection.
        YObject* item = sidebar()->outlineView()->itemAtRow(sidebar()->outlineView()->selectedRow());
        auto* row = item ? YCastPtr<YDictionary>(item) : nullptr;
        return row ? utf8(row->stringForKey(YStr("scanneruid").get()).get()) : "none";
    }
    void press(int32_t keyCode) { HVFakeUser::pressKey(sidebar()->outlineView(), keyCode, 0, 0); }
    std::string lastChosen() const { return recorder_.chosen.empty() ? "none" : recorder_.chosen.back(); }
    std::string nearbyUID() const
    {
        return list()->nearbyScanner() ? utf8(list()->nearbyScanner()->uid().get()) : "<null>";
    }
    HVSBTreeItemView* cellAt(int64_t row)
    {
        // Null for the section's row, whose view is an HVScannerListGroupView.
        return YCastPtr<HVSBTreeItemView>(sidebar()->outlineView()->viewAtColumnRow(0, row, true));
    }
    static std::vector<std::string> described(HVMenu* menu)
    {
        // Keeps a missing menu apart from an empty one: the first reads "<no menu>", the second is
        // an empty list.
        return menu ? HVFakeBackend::describe(menu) : std::vector<std::string>{"<no menu>"};
    }

    RecordingSidebarDelegate recorder_;
    YSmartPtr<HVSidebarViewController> sidebar_;
    YSmartPtr<HVUIWindow> host_;
};

} // namespace

TEST_F(SidebarTest, TheTreeHoldsOneStoredSectionWithAllComputersAndTheGroupsInTheListsOrder)
{
    YSmartPtr<HVNetScanner> office = group("Office");
    group("Home");
    storedEntry("A", {office->uid().get()});
    storedEntry("B", {office->uid().get()});
    // Both entries are filed under Office and also count under All Computers, so the counts are 2,
    // 2 and 0.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Stored 0", "All Computers 2", "Office 2", "Home 0"}));
    auto* section = YCastPtr<HVScannerListGroupView>(sidebar()->outlineView()->viewAtColumnRow(0, 0, true));
    ASSERT_TRUE(section);
    EXPECT_EQ(utf8(section->groupTextField()->stringValue()), "STORED");
    // There is a single section, and its button for hiding the rows is not shown.
    EXPECT_TRUE(section->hideAndShowButton()->isHidden());
    EXPECT_TRUE(cellAt(2)->serverCountBadgeVisible());
    EXPECT_EQ(utf8(cellAt(2)->serverCountBadge()->stringValue()), "2");
    // A count of 0 shows no badge, as for Home.
    EXPECT_FALSE(cellAt(3)->serverCountBadgeVisible());
    EXPECT_FALSE(cellAt(1)->titleField()->isEditable());
    EXPECT_TRUE(cellAt(2)->titleField()->isEditable());

    // The section row is chosen neither by a click nor by the keys nor by a right click.
    sidebar()->selectItem(office->uid());
    HVScannerListView* outline = sidebar()->outlineView();
    const YRect sectionBand = outline->rectOfRow(0);
    // The click lands in the middle of the section's band; the group chosen before must survive
    // it.
    HVFakeUser::click(outline, YPoint{50, sectionBand.y + sectionBand.height / 2}, 0, 1);
    EXPECT_EQ(selectedRowUID(), utf8(office->uid().get()));
    // The event is made by hand to ask for the menu directly, which gives the outline the chance
    // to move the selection to the clicked row, as it must not do here.
    HVEvent right;
    right.type = kHVEventRightMouseDown;
    right.locationInWindow =
        outline->convertPointToWindow(YPoint{50, sectionBand.y + sectionBand.height / 2});
    YSmartPtr<HVMenu> menu = outline->menuForEvent(right);
    EXPECT_EQ(selectedRowUID(), utf8(office->uid().get()));
    // A group with entries can be refreshed (its entries' addresses looked up again), while its
    // settings validate.
    EXPECT_EQ(described(menu), (std::vector<std::string>{"Rename...", "Refresh", "Delete"}));
    // Set on the scanner directly, without going through the list, to make its validation fail;
    // the name is put back below.
    office->setValueForKey(YStr("").get(), YStr(HVNetScanner::kStoredCategoryName).get());
    EXPECT_EQ(described(sidebar()->scannerListContextMenu(outline).get()),
              (std::vector<std::string>{"Rename...", "Refresh (disabled)", "Delete"}));
    office->setValueForKey(YStr("Office").get(), YStr(HVNetScanner::kStoredCategoryName).get());
    sidebar()->selectItem(list()->allServersScanner()->uid());
    // All Computers is the first row that can be chosen, so going up from it leaves the tree for
    // the last fixed item, Nearby, at index 2.
    press(HVScannerListView::kUpArrowKeyCode);
    EXPECT_EQ(sidebar()->selectedFixedItem(), 2);
    EXPECT_EQ(outline->selectedRow(), -1);
    // A click below the rows keeps the selection.
    sidebar()->selectItem(office->uid());
    // Heights count from the bottom, so y 5 lies far below four rows of 22 points in a view 400
    // high.
    HVFakeUser::click(outline, YPoint{50, 5}, 0, 1);
    EXPECT_EQ(selectedRowUID(), utf8(office->uid().get()));
}

TEST_F(SidebarTest, AListWithoutScannersGivesNoRowAndAThousandGroupsScroll)
{
    YSmartPtr<YMutableArray> groups = YMutableArray::array();
    for (int i = 0; i < 1000; ++i)
        groups->addObject(
            HVNetScanner::createStored(list(), nullptr, text("G" + std::to_string(i)).get()).get());
    // Added in one call, followed by one rebuild, not a thousand.
    list()->addScanners(groups);
    settle();
    HVScannerListView* outline = sidebar()->outlineView();
    // The section, All Computers and the 1000 groups.
    ASSERT_EQ(outline->numberOfRows(), 1002);
    EXPECT_GT(outline->contentHeight(), outline->frame().height);
    sidebar()->selectScanner(YCastPtr<HVNetScanner>(list()->scanners()->lastObject().get()), true);
    // Rows count from 0, so the last of 1002 is 1001; being able to see it requires the tree to
    // have scrolled.
    EXPECT_EQ(outline->selectedRow(), 1001);
    EXPECT_GT(outline->scrollOffset(), 0);
    EXPECT_EQ(lastChosen(),
              utf8(YCastPtr<HVNetScanner>(list()->scanners()->lastObject().get())->uid().get()));

    // The scanners array emptied behind the list's back: not even the section row is left.
    YSmartPtr<YArray> kept = YArray::arrayWithArray(list()->scanners());
    list()->scanners()->removeAllObjects();
    settle();
    EXPECT_EQ(outline->numberOfRows(), 0);
    EXPECT_EQ(sidebar()->groupCellData()->count(), 0u);
    list()->scanners()->addObjectsFromArray(kept);
}

TEST_F(SidebarTest, SelectItemTakesTheFixedItemsUIDsAndFallsBackToAllComputers)
{
    YSmartPtr<HVNetScanner> office = group("Office");
    const std::string all = HVNetScannerStored::kAllServersUID;
    struct Case {
        const char* uid;
        int64_t fixedItem;
        std::string row;
        std::string reported;
    };
    // The two long UIDs choose fixed items, yet the delegate hears the short ones. The short ones
    // are no input: given to selectItem they name no scanner and lead to All Computers, like an
    // unknown UID or null.
    const Case cases[] = {
        {"__sidebar_item_uid_cloud__", 0, "none", "CLOUD_MAIN"},
        {"__sidebar_item_uid_qc__", 1, "none", "QC"},
        {"QC", -1, all, all},
        {"CLOUD_MAIN", -1, all, all},
        {"no-such-group", -1, all, all},
        {nullptr, -1, all, all},
    };
    for (const Case& c : cases) {
        // From the other group, so that each choice is a change.
        sidebar()->selectItem(office->uid());
        sidebar()->selectItem(c.uid ? text(c.uid).get() : nullptr);
        EXPECT_EQ(sidebar()->selectedFixedItem(), c.fixedItem) << (c.uid ? c.uid : "null");
        EXPECT_EQ(selectedRowUID(), c.row) << (c.uid ? c.uid : "null");
        // Checks what was reported and not just what is selected; the two use different UIDs for
        // the fixed items.
        EXPECT_EQ(lastChosen(), c.reported) << (c.uid ? c.uid : "null");
    }
    ASSERT_TRUE(list()->nearbyScanner());
    // The Nearby scanner has no row in the tree, so selecting it as a scanner has to end at its
    // fixed item.
    sidebar()->selectScanner(list()->nearbyScanner(), true);
    EXPECT_EQ(sidebar()->selectedFixedItem(), 2);
    EXPECT_TRUE(sidebar()->nearbyItem()->isSelected());
    EXPECT_FALSE(sidebar()->qcItem()->isSelected());
    EXPECT_EQ(lastChosen(), nearbyUID());
    // The scanner of the last row stays the selected scanner while a fixed item is chosen.
    EXPECT_EQ(utf8(sidebar()->selectedScannerUID().get()), all);
}

TEST_F(SidebarTest, TheArrowKeysMoveBetweenTheFixedItemsAndTheTree)
{
    group("Office");
    // Starts from no selection at all, neither a row nor a fixed item, so that the first key press
    // has to enter at the top.
    sidebar()->outlineView()->deselectAll();
    ASSERT_EQ(sidebar()->selectedFixedItem(), -1);
    const std::string all = HVNetScannerStored::kAllServersUID;
    // The path down is Cloud 0, Quick Connect 1, Nearby 2, then row 1 of the tree; row 0, the
    // section, is passed over.
    press(HVScannerListView::kDownArrowKeyCode);
    EXPECT_EQ(sidebar()->selectedFixedItem(), 0);
    EXPECT_EQ(lastChosen(), "CLOUD_MAIN");
    press(HVScannerListView::kDownArrowKeyCode);
    press(HVScannerListView::kDownArrowKeyCode);
    EXPECT_EQ(sidebar()->selectedFixedItem(), 2);
    EXPECT_EQ(lastChosen(), nearbyUID());
    press(HVScannerListView::kDownArrowKeyCode);
    EXPECT_EQ(selectedRowUID(), all);
    EXPECT_EQ(lastChosen(), all);
    // Within the tree the outline moves itself.
    press(HVScannerListView::kDownArrowKeyCode);
    EXPECT_EQ(sidebar()->outlineView()->selectedRow(), 2);
    press(HVScannerListView::kUpArrowKeyCode);
    EXPECT_EQ(selectedRowUID(), all);
    press(HVScannerListView::kUpArrowKeyCode);
    EXPECT_EQ(sidebar()->selectedFixedItem(), 2);
    press(HVScannerListView::kUpArrowKeyCode);
    press(HVScannerListView::kUpArrowKeyCode);
    EXPECT_EQ(sidebar()->selectedFixedItem(), 0);
    // Up from the first item has nowhere to go: the choice stays at 0 but is reported once more,
    // which the count shows and the selected index could not.
    const size_t before = recorder_.chosen.size();
    press(HVScannerListView::kUpArrowKeyCode);
    EXPECT_EQ(sidebar()->selectedFixedItem(), 0);
    ASSERT_EQ(recorder_.chosen.size(), before + 1);
    EXPECT_EQ(lastChosen(), "CLOUD_MAIN");
}

TEST_F(SidebarTest, ChoosingAnItemShowsItsPaneInTheMainWindowAndStoresIt)
{
    YSmartPtr<HVNetScanner> office = group("Office");
    HVSidebarViewController* shown = window()->sidebarController();
    ASSERT_TRUE(shown);
    // Reads the choice back from the application's settings, where the main window keeps it for
    // the next start; null when none is stored.
    auto stored = [this] {
        return utf8(app_->objectForKey(YStr("lastScannerUID").get())
                        ? YCast<YString>(app_->objectForKey(YStr("lastScannerUID").get()).get()).get()
                        : nullptr);
    };
    // From here the main window's own sidebar is used, so each choice runs through its real
    // delegate and swaps the right-hand pane.
    shown->cloudItemAction();
    EXPECT_EQ(window()->splitView()->rightView(), window()->cloudViewController()->view());
    EXPECT_EQ(stored(), "CLOUD_MAIN");
    shown->qcItemAction();
    EXPECT_EQ(window()->splitView()->rightView(), window()->qcViewController()->view());
    EXPECT_EQ(stored(), "QC");
    shown->nearbyItemAction();
    // Nearby has no pane of its own: it shows the server list's view, as a group does.
    EXPECT_EQ(window()->splitView()->rightView(), window()->serverListController()->view());
    EXPECT_EQ(stored(), nearbyUID());
    EXPECT_EQ(utf8(controller_->currentScannerUID().get()), nearbyUID());
    show(office);
    EXPECT_EQ(stored(), utf8(office->uid().get()));
    EXPECT_EQ(utf8(shown->selectedScannerUID().get()), utf8(office->uid().get()));
    // Choosing a group must clear the fixed item, as at most one thing is selected in the whole
    // sidebar.
    EXPECT_EQ(shown->selectedFixedItem(), -1);
    EXPECT_FALSE(shown->nearbyItem()->isSelected());
    // A page shown in the cloud pane chooses the cloud item and keeps the page.
    window()->showCloudPane(YStr("https://hub.example.test/page"));
    EXPECT_EQ(shown->selectedFixedItem(), 0);
    EXPECT_EQ(window()->splitView()->rightView(), window()->cloudViewController()->view());
}

TEST_F(SidebarTest, GroupsAreRenamedInPlaceAndSavedAndAllComputersIsNeitherRenamedNorDeleted)
{
    YSmartPtr<HVNetScanner> office = group("Office");
    YSmartPtr<ScannerUpdateCounter> saves = YMake<ScannerUpdateCounter>();
    // Synchronous, so the count can be checked right after editing ends, without letting events
    // run.
    list()->onScannerUpdated.addSynchronous(saves.get(), &ScannerUpdateCounter::updated);
    // Rebuilt once: the rows' views are reused ones.
    sidebar();
    settle();
    sidebar()->selectItem(office->uid());
    sidebar()->scannerListRenameAction(sidebar()->outlineView());
    // Looked up after the rebuild, because a field is registered for the row view that shows the
    // group at that time.
    HVTextField* field = sidebar()->titleTextField(office->uid());
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isBeingEdited());
    HVFakeUser::replaceText(field, "Work");
    // Ending the edit is what stores the name; the typing alone changes nothing in the list.
    field->endEditing();
    EXPECT_EQ(utf8(list()->storedScannerWithUID(office->uid())->name().get()), "Work");
    EXPECT_EQ(saves->count, 1);
    // Unchanged, it is stored and saved all the same.
    sidebar()->scannerListRenameAction(sidebar()->outlineView());
    field->endEditing();
    EXPECT_EQ(saves->count, 2);
    // An empty name is the group's validation error: refused, the group keeps its name.
    sidebar()->scannerListRenameAction(sidebar()->outlineView());
    HVFakeUser::replaceText(field, "");
    // Starts after the two good renames, so the warning found can come from the refused name
    // alone.
    LogCapture log;
    field->endEditing();
    EXPECT_TRUE(log.contains("Sidebar", kYLogLevelWarn, "group name refused"));
    EXPECT_EQ(utf8(list()->storedScannerWithUID(office->uid())->name().get()), "Work");
    EXPECT_EQ(utf8(field->stringValue()), "Work");
    // Still 2: the refusal returns before the list is told, so nothing is saved.
    EXPECT_EQ(saves->count, 2);
    // Taken off the list before the counter goes out of scope, so that a later report finds no
    // dead target.
    list()->onScannerUpdated.removeTarget(saves.get());

    sidebar()->selectItem(list()->allServersScanner()->uid());
    EXPECT_FALSE(sidebar()->scannerListCanDelete(sidebar()->outlineView()));
    EXPECT_FALSE(sidebar()->canRenameScanner(list()->allServersScanner()));
    bool enabled = true;
    EXPECT_TRUE(sidebar()->outlineView()->validateAction("delete:", &enabled));
    // validateAction returns true because the outline knows the command; whether it may run is in
    // the flag.
    EXPECT_FALSE(enabled);
    // Both delete keys are tried, and no confirmation may appear for All Computers.
    press(HVScannerListView::kDeleteKeyCode);
    press(HVScannerListView::kForwardDeleteKeyCode);
    EXPECT_FALSE(fake_->hasPendingAlertSheet());
    // Empty for three separate reasons: it cannot be renamed or deleted, and without entries there
    // is nothing to refresh.
    EXPECT_EQ(described(sidebar()->scannerListContextMenu(sidebar()->outlineView()).get()),
              std::vector<std::string>{});
}

TEST_F(SidebarTest, GroupsAreDeletedFromTheMenuAndWithBothDeleteKeysAfterTheConfirmation)
{
    YSmartPtr<HVNetScanner> office = group("Office");
    YSmartPtr<HVNetScanner> home = group("Home");
    // The main window's sidebar, because deleting goes through its controller and the question
    // appears on its window.
    HVSidebarViewController* shown = window()->sidebarController();
    show(office);
    ASSERT_EQ(utf8(shown->selectedScannerUID().get()), utf8(office->uid().get()));
    HVFakeUser::pressKey(shown->outlineView(), HVScannerListView::kDeleteKeyCode, 0, 0);
    ASSERT_TRUE(fake_->hasPendingAlertSheet());
    EXPECT_EQ(fake_->alerts().back().message, "Do you really want to remove this group?");
    // Answer 0 confirms the removal, answer 1 below declines it.
    fake_->answerAlertSheet(0);
    pumpPending();
    // All Computers and Home remain; with the section row that makes three rows in the tree.
    EXPECT_EQ(list()->scanners()->count(), 2u);
    // The tree follows, and All Computers is chosen in place of the removed group.
    EXPECT_EQ(shown->cellData()->count(), 3u);
    EXPECT_EQ(utf8(shown->selectedScannerUID().get()), HVNetScannerStored::kAllServersUID);

    show(home);
    HVFakeUser::pressKey(shown->outlineView(), HVScannerListView::kForwardDeleteKeyCode, 0, 0);
    ASSERT_TRUE(fake_->hasPendingAlertSheet());
    fake_->answerAlertSheet(1);
    EXPECT_EQ(list()->scanners()->count(), 2u);
    YSmartPtr<HVMenu> menu = shown->scannerListContextMenu(shown->outlineView());
    // No Refresh here: Home has no entries whose addresses could be looked up.
    ASSERT_EQ(described(menu), (std::vector<std::string>{"Rename...", "Delete"}));
    // Item 1 is Delete. Performed as a menu would do it, which takes the selector through the
    // outline and back to the sidebar's delete action.
    ASSERT_TRUE(HVMenu::performItemAction(menu->items()[1], window()->firstResponder()));
    ASSERT_TRUE(fake_->hasPendingAlertSheet());
    fake_->answerAlertSheet(0);
    EXPECT_EQ(list()->scanners()->count(), 1u);
}

TEST_F(SidebarTest, TheCloudItemShowsTheAccountOrWhatTheStateAsks)
{
    HVSBCloudItem* cloud = sidebar()->cloudItem();
    struct Case {
        int32_t state;
        const char* email;
        std::string label;
        std::string sublabel;
    };
    // The label is the account's address when one is known, otherwise Sign In, except while
    // connecting. The sublabel follows the state alone; 42 is no known state and is shown with its
    // number.
    const Case cases[] = {
        {HVNetScannerInet::kCloudStateWrongLogin, nullptr, "Sign In", "Not logged in"},
        {HVNetScannerInet::kCloudStateNoLogin, nullptr, "Sign In", "Not logged in"},
        {HVNetScannerInet::kCloudStateConnecting, nullptr, "Connecting...",
         utf8(HVNetScannerInet::cloudStateText(6).get())},
        {HVNetScannerInet::kCloudStateListed, nullptr, "Sign In", "Ready"},
        {HVNetScannerInet::kCloudStateServerError, "ann@example.test", "ann@example.test",
         utf8(HVNetScannerInet::cloudStateText(8).get())},
        {HVNetScannerInet::kCloudStateListed, "ann@example.test", "ann@example.test", "Ready"},
        {42, "ann@example.test", "ann@example.test", "Unknown status (42)"},
    };
    YSmartPtr<HVGSConnection> session = HVGSConnection::sharedConnection();
    ASSERT_TRUE(session);
    // Signed out: no account of an earlier session is known.
    session->logout();
    for (const Case& c : cases) {
        // The address is read from the shared session, so it is set there before the control is
        // updated.
        session->setLoginAndPassword(c.email ? text(c.email).get() : nullptr, nullptr);
        sidebar()->updateCloudControl(c.state);
        relayout();
        EXPECT_EQ(utf8(cloud->label()->stringValue()), c.label) << c.state;
        EXPECT_EQ(utf8(cloud->sublabel()->stringValue()), c.sublabel) << c.state;
        // Without an account the sublabel still receives its text but is hidden, leaving the label
        // alone.
        EXPECT_EQ(cloud->sublabel()->isHidden(), c.email == nullptr) << c.state;
        const YRect item = cloud->frame();
        const YRect label = cloud->label()->frame();
        const YRect sub = cloud->sublabel()->frame();
        EXPECT_EQ(item.height, 40);
        if (c.email) {
            // Distances from the top edge: with both lines the label starts 4 points down and the
            // sublabel 2 points under it, while a lone label starts 11 down in the same 40-point
            // item.
            EXPECT_EQ(item.height - (label.y + label.height), 4) << c.state;
            EXPECT_EQ(label.y - (sub.y + sub.height), 2) << c.state;
        } else {
            EXPECT_EQ(item.height - (label.y + label.height), 11) << c.state;
        }
    }
    // The session is shared by the program, so the last case's account is cleared.
    session->setLoginAndPassword(nullptr, nullptr);
    ASSERT_TRUE(cloud->iconView()->image());
    EXPECT_EQ(utf8(cloud->iconView()->image()->name()), "SBCloud");
    // The cloud scanner of these tests is not signed in: its menu offers no Logout.
    if (list()->cloudScanner())
        EXPECT_EQ(described(sidebar()->contextMenuForItem(cloud).get()), std::vector<std::string>{});
    // Quick Connect has no menu at all, unlike the cloud item, whose menu is merely empty.
    EXPECT_EQ(described(sidebar()->contextMenuForItem(sidebar()->qcItem()).get()),
              std::vector<std::string>{"<no menu>"});
    EXPECT_EQ(utf8(sidebar()->qcItem()->label()->stringValue()), "Quick Connect");
}

TEST_F(SidebarTest, TheNearbyItemShowsItsScanModeAndCountAndItsMenuSwitchesTheLANScanner)
{
    auto* nearby = YCastPtr<HVNetScannerLocal>(list()->nearbyScanner());
    ASSERT_TRUE(nearby);
    YSmartPtr<YString> key = YStr(HVNetScannerLocal::kUnifiedUseLAN);
    // Fixes the starting mode, since the rest of the test depends on LAN being on and then
    // switched off.
    nearby->setBool(true, key);
    HVSBNearbyItem* item = sidebar()->nearbyItem();
    sidebar()->updateNearbyControl();
    EXPECT_EQ(utf8(item->label()->stringValue()), "Nearby");
    EXPECT_EQ(utf8(item->sublabel()->stringValue()), "mDNS + LAN");
    // A count of 0 leaves the badge blank, but it keeps its least width of 25 points.
    EXPECT_EQ(utf8(item->badge()->stringValue()), "");
    EXPECT_GE(item->badge()->frame().width, 25);

    // Two computers found: the Nearby scanner's view counts them.
    for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
        YSmartPtr<HVServerInfo> computer = HVServerInfo::create(text(address), text(address));
        computer->addConnection(YStr("connectionTypeVNC").get(), 5900);
        nearby->foundServers()->addObject(computer);
    }
    // The computers were put into the scanner's array directly, so the list has to be asked to
    // match them before the view counts them.
    list()->refreshNearbyMatches();
    YSmartPtr<HVNetScannerView> view = recorder_.model->viewForScanner(nearby);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->servers()->count(), 2u);
    sidebar()->updateCellForScannerView(view);
    EXPECT_EQ(utf8(item->badge()->stringValue()), "2");

    // Whether a scan is running at this point is not fixed by the test, so the expected first
    // title follows the scanner.
    EXPECT_EQ(described(sidebar()->contextMenuForItem(item).get()),
              (std::vector<std::string>{nearby->isScanning() ? "Stop Refresh" : "Refresh",
                                        "Use LAN Scanner [on]"}));
    YSmartPtr<HVMenu> menu = sidebar()->contextMenuForItem(item);
    LogCapture log;
    // Item 1 is the LAN switch. It has the sidebar as its own target, so no first responder is
    // needed.
    ASSERT_TRUE(HVMenu::performItemAction(menu->items()[1], nullptr));
    EXPECT_FALSE(nearby->boolForKey(key));
    EXPECT_EQ(utf8(item->sublabel()->stringValue()), "mDNS");
    // With LAN off, Refresh is disabled even if a scan is running.
    EXPECT_EQ(described(sidebar()->contextMenuForItem(item).get()),
              (std::vector<std::string>{"Refresh (disabled)", "Use LAN Scanner"}));
    // Called directly, not through the menu, as Refresh is disabled now; each still writes its
    // line to the log.
    sidebar()->refreshStartAction();
    sidebar()->refreshStopAction();
    sidebar()->cloudLogoutAction();
    std::vector<std::string> logged;
    for (const LogRecord& record : log.records())
        if (record.tag == "Sidebar") logged.push_back(record.message);
    // The text "action: " in front comes from the logging call, and the order is that of the calls
    // above.
    EXPECT_EQ(logged, (std::vector<std::string>{"action: use LAN.", "action: refresh start.",
                                                "action: refresh stop.", "action: cloud logout."}));
    // Puts the scan mode back to what the test began with.
    nearby->setBool(true, key);
}

TEST_F(SidebarTest, APressAndReleaseFiresAnItemOnceAndLeavingItCancels)
{
    HVSBQuickConnectItem* qc = sidebar()->qcItem();
    // Converts on each call, from the item's own coordinates to the window points the simulated
    // mouse needs.
    auto at = [qc](double x) { return qc->convertPointToWindow(YPoint{x, 12}); };
    HVFakeUser::mouseDown(host_, at(40));
    HVFakeUser::mouseUp(host_, at(40));
    // One press and release reports exactly one choice.
    ASSERT_EQ(recorder_.chosen, std::vector<std::string>{"QC"});
    // A second release without a press fires nothing.
    HVFakeUser::mouseUp(host_, at(40));
    EXPECT_EQ(recorder_.chosen.size(), 1u);
    // Out of the item and back before the release: cancelled.
    sidebar()->selectFixedItem(0);
    recorder_.chosen.clear();
    HVFakeUser::mouseDown(host_, at(40));
    // The item lies in a sidebar 220 points wide, so x 400 is well outside it; coming back does
    // not arm the press again.
    HVFakeUser::mouseDragged(host_, at(400));
    HVFakeUser::mouseDragged(host_, at(40));
    HVFakeUser::mouseUp(host_, at(40));
    EXPECT_TRUE(recorder_.chosen.empty());
    EXPECT_EQ(sidebar()->selectedFixedItem(), 0);
}

TEST_F(SidebarTest, RowsAreNeitherIndentedNorTriangledAndFollowTheSelectionAndTheAppearance)
{
    YSmartPtr<HVNetScanner> office = group("Office");
    storedEntry("A", {office->uid().get()});
    group("A group with a name far too long to be shown in the sidebar's width");
    HVScannerListView* outline = sidebar()->outlineView();
    // Includes the section row: it too starts at x 0, fills the width and is 22 points high.
    for (int64_t row = 0; row < outline->numberOfRows(); ++row) {
        HVView* cell = outline->viewAtColumnRow(0, row, true);
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->frame().x, 0) << row;
        EXPECT_EQ(cell->frame().width, outline->frame().width) << row;
        EXPECT_EQ(outline->rectOfRow(row).height, 22) << row;
    }
    // Without a badge the title ends 17 points before the edge; with one, 8 before the badge.
    HVSBTreeItemView* plain = cellAt(3);
    // An upper bound, since the title may end earlier; the long name must be cut with an ellipsis
    // instead of running past it.
    EXPECT_LE(plain->titleField()->frame().x + plain->titleField()->frame().width, plain->frame().width - 17);
    EXPECT_TRUE(plain->titleField()->textStyle().truncatesTail);
    HVSBTreeItemView* counted = cellAt(2);
    EXPECT_EQ(counted->serverCountBadge()->frame().x -
                  (counted->titleField()->frame().x + counted->titleField()->frame().width),
              8);
    EXPECT_GE(counted->serverCountBadge()->frame().width, 25);

    sidebar()->selectItem(office->uid());
    EXPECT_EQ(counted->backgroundStyle(), kHVBackgroundStyleEmphasized);
    // The selection has to reach the parts of the cell: background, title colour and icon change
    // together, while the other row keeps the plain colour.
    EXPECT_EQ(counted->titleField()->textStyle().color, HVColor::sidebarTreeSelectedTitleColor());
    EXPECT_TRUE(counted->scannerIcon()->isSelected());
    EXPECT_EQ(plain->titleField()->textStyle().color, HVColor::sidebarTreeTitleColor());
    const bool dark = HVAppearance::isDark();
    HVAppearance::setDark(!dark);
    // The expected colour is asked for again after each switch and belongs to the appearance of
    // that moment, so this holds only if the cell has been coloured anew.
    EXPECT_EQ(counted->titleField()->textStyle().color, HVColor::sidebarTreeSelectedTitleColor());
    HVAppearance::setDark(dark);
    EXPECT_EQ(counted->titleField()->textStyle().color, HVColor::sidebarTreeSelectedTitleColor());
    sidebar()->selectFixedItem(1);
    HVAppearance::setDark(!dark);
    // Kept as a value, to be compared with the other appearance's colour at the end.
    const HVColorValue selectedTitle = HVColor::sidebarFixedSelectedTitleColor();
    EXPECT_EQ(sidebar()->qcItem()->label()->textStyle().color, selectedTitle);
    EXPECT_EQ(sidebar()->qcItem()->iconView()->tintColor(), selectedTitle);
    HVAppearance::setDark(dark);
    EXPECT_EQ(sidebar()->qcItem()->label()->textStyle().color, HVColor::sidebarFixedSelectedTitleColor());
    // Shows that the two appearances really use different colours; if they were equal, the checks
    // above would pass without any recolouring.
    EXPECT_NE(selectedTitle, HVColor::sidebarFixedSelectedTitleColor());
}

namespace {

// Drops onto the sidebar's tree: what the outline proposes (an item and a child index) asked of
// the sidebar directly, over the drag pasteboard as a drag of the program leaves it.
class SidebarDropTest : public SidebarTest {
protected:
    HVScannerListView* outline() { return sidebar()->outlineView(); }
    YObject* item(int64_t row) { return outline()->itemAtRow(row); }
    // There is one drag pasteboard in the program, so each call replaces what an earlier one put
    // there, even if its pointer is still held.
    YSmartPtr<HVDragPasteboard> board(const char* type, const YData* data)
    {
        YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
        pasteboard->declareTypes(YArray::arrayWithObject(YStr(type).get()).get(), nullptr);
        pasteboard->setData(data, YStr(type).get());
        return pasteboard;
    }
    YSmartPtr<HVDragPasteboard> draggedRow(int64_t row)
    {
        YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
        // Goes through the sidebar's own writing, so the payload is what a real drag carries.
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(sidebar()->outlineViewWriteItemsToPasteboard(
            outline(), YArray::arrayWithObject(item(row)).get(), pasteboard.get()));
        return pasteboard;
    }
    // The UIDs are taken as plain objects, so a test can also place something that is no string in
    // a record.
    YSmartPtr<HVDragPasteboard> draggedServers(const YString* fromGroup, const std::vector<YObject*>& uids)
    {
        YSmartPtr<YMutableArray> records = YMutableArray::array();
        for (YObject* uid : uids) {
            YSmartPtr<YMutableDictionary> record = YMutableDictionary::dictionary();
            record->setObjectForKey(uid, YStr("serveruid").get());
            records->addObject(record.get());
        }
        return board(HVDragPayloads::kServersType, HVDragPayloads::archiveServers(fromGroup, records).get());
    }
    uint64_t validate(HVDragPasteboard* pasteboard, YObject* target, int64_t childIndex)
    {
        // The source allows every operation, so the answer is the sidebar's alone. The point stays
        // at zero because the place is given by item and child index.
        HVDraggingInfo info(pasteboard, YPoint{}, kHVDragOperationEvery, outline());
        return sidebar()->outlineViewValidateDrop(outline(), info, target, childIndex);
    }
    bool accept(HVDragPasteboard* pasteboard, YObject* target, int64_t childIndex)
    {
        HVDraggingInfo info(pasteboard, YPoint{}, kHVDragOperationEvery, outline());
        return sidebar()->outlineViewAcceptDrop(outline(), info, target, childIndex);
    }
    std::vector<std::string> groupNames()
    {
        std::vector<std::string> names;
        for (uint64_t i = 0; i < list()->scanners()->count(); ++i)
            names.push_back(utf8(YCastPtr<HVNetScanner>(list()->scanners()->objectAtIndex(i))->name().get()));
        return names;
    }
    std::vector<std::string> categoriesOf(const YSmartPtr<HVCommonSettings>& entry)
    {
        std::vector<std::string> names;
        // Reads the entry afresh from the list by UID, so the result is what was stored and not
        // what the caller's object holds.
        YSmartPtr<YArray> categories = list()->storedServerWithUID(entry->serverUid())->categories();
        for (uint64_t i = 0; categories && i < categories->count(); ++i) {
            const std::string uid = utf8(categories->objectAtIndexAs<YString>(i).get());
            YSmartPtr<YString> name = list()->categoryName(text(uid).get());
            // A category without a name in the list appears as its UID, which is how All Computers
            // shows up in the results.
            names.push_back(name ? utf8(name.get()) : uid);
        }
        return names;
    }
    // A point in the upper quarter of a row (a drop above it), in window points.
    YPoint above(int64_t row)
    {
        const YRect band = outline()->rectOfRow(row);
        return outline()->convertPointToWindow(YPoint{60, band.y + band.height - 2});
    }
    YPoint middle(int64_t row)
    {
        const YRect band = outline()->rectOfRow(row);
        return outline()->convertPointToWindow(YPoint{60, band.y + band.height / 2});
    }
};

} // namespace

TEST_F(SidebarDropTest, AGroupDraggedAboveAnotherMovesThereAndTheListSavesTheOrder)
{
    for (const char* name : {"A", "B", "C", "D"})
        group(name);
    ASSERT_EQ(groupNames(), (std::vector<std::string>{"All Computers", "A", "B", "C", "D"}));
    ASSERT_TRUE(sidebar());
    // C (position 3, row 4) dragged by the pointer to child index 1, above A's row.
    HVFakeUser::mouseDown(host_, middle(4));
    HVFakeUser::mouseDragged(host_, YPoint{middle(4).x, middle(4).y + 3});
    ASSERT_TRUE(fake_->pendingDrag());
    HVFakeUser::mouseUp(host_, middle(4));
    // The path passes over row 3 and ends in the upper edge of A's row, which is gap 1. From
    // position 3 to gap 1 no correction is needed, so C lands at 1.
    EXPECT_EQ(HVFakeUser::finishDrag(host_, {middle(3), above(2)}), kHVDragOperationMove);
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"All Computers", "C", "A", "B", "D"}));
    // The rows must be rebuilt here: a payload made from the old order would be matched against a
    // tree that no longer agrees with the list.
    settle();
    // Position 1 (C) to child index 4: from 1 to 3.
    YSmartPtr<HVDragPasteboard> dragged = draggedRow(2);
    EXPECT_EQ(validate(dragged, item(0), 4), kHVDragOperationMove);
    EXPECT_TRUE(accept(dragged, item(0), 4));
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"All Computers", "A", "B", "C", "D"}));
}

TEST_F(SidebarDropTest, AllComputersStaysFirstAndADropNextToItsOwnRowChangesNothing)
{
    for (const char* name : {"A", "B"})
        group(name);
    const std::vector<std::string> order = groupNames();
    // All Computers starts a drag but lands nowhere.
    YSmartPtr<HVDragPasteboard> all = draggedRow(1);
    // Tries each gap of the section: before All Computers, after it, after A and after B.
    for (int64_t index = 0; index <= 3; ++index)
        EXPECT_EQ(validate(all, item(0), index), kHVDragOperationNone) << index;
    EXPECT_FALSE(accept(all, item(0), 2));
    // Nothing lands above All Computers; onto a row (not between rows) nothing lands either.
    YSmartPtr<HVDragPasteboard> a = draggedRow(2);
    EXPECT_EQ(validate(a, item(0), 0), kHVDragOperationNone);
    EXPECT_EQ(validate(a, item(3), -1), kHVDragOperationNone);
    EXPECT_EQ(validate(a, nullptr, 1), kHVDragOperationNone);
    // Just above and just below its own row: a move, carried out as nothing.
    for (int64_t index : {1, 2}) {
        EXPECT_EQ(validate(a, item(0), index), kHVDragOperationMove) << index;
        EXPECT_FALSE(accept(a, item(0), index)) << index;
    }
    // The section row itself cannot be dragged.
    EXPECT_FALSE(sidebar()->outlineViewWriteItemsToPasteboard(
        outline(), YArray::arrayWithObject(item(0)).get(), HVDragPasteboard::dragPasteboard().get()));
    // A row of another tree state, garbage, and a row dictionary from elsewhere are refused.
    YSmartPtr<YMutableDictionary> stale =
        YMutableDictionary::dictionaryWithDictionary(YCastPtr<YDictionary>(item(2)));
    // One changed count is enough: the row no longer equals any child of the tree, though its UID
    // is still that of A.
    stale->setObjectForKey(YNumber::numberWithInt(7).get(), YStr("serverscount").get());
    const char junk[] = "bplist00 not really";
    for (YSmartPtr<YData> payload :
         {HVDragPayloads::archiveScanner(stale), YData::dataWithBytes(junk, sizeof junk - 1),
          YData::dataWithBytes(junk, 0)}) {
        YSmartPtr<HVDragPasteboard> other = board(HVDragPayloads::kScannersType, payload);
        EXPECT_EQ(validate(other, item(0), 3), kHVDragOperationNone);
        // Accepting is tried although validation refused, because acceptance has to hold by
        // itself.
        EXPECT_FALSE(accept(other, item(0), 3));
    }
    // Covers the whole test: after every attempt above the order is the one at the start.
    EXPECT_EQ(groupNames(), order);
}

TEST_F(SidebarDropTest, ComputersAreFiledIntoAnotherGroupOrAllComputersButNeverTheirOwn)
{
    YSmartPtr<HVNetScanner> a = group("A");
    YSmartPtr<HVNetScanner> b = group("B");
    YSmartPtr<HVCommonSettings> x = storedEntry("X", {a->uid().get()});
    YSmartPtr<HVCommonSettings> y = storedEntry("Y", {b->uid().get()});
    YSmartPtr<HVDragPasteboard> fromA = draggedServers(a->uid(), {x->serverUid().get()});
    // Rows: 0 the section, 1 All Computers, 2 A, 3 B.
    EXPECT_EQ(validate(fromA, item(3), -1), kHVDragOperationCopy);
    EXPECT_EQ(validate(fromA, item(1), -1), kHVDragOperationCopy);
    EXPECT_EQ(validate(fromA, item(2), -1), kHVDragOperationNone);
    EXPECT_EQ(validate(fromA, item(0), -1), kHVDragOperationNone);
    // Between rows is a place for groups, so computers are refused there, as on the section row
    // above.
    EXPECT_EQ(validate(fromA, item(0), 2), kHVDragOperationNone);
    YSmartPtr<YMutableDictionary> notStored =
        YMutableDictionary::dictionaryWithDictionary(YCastPtr<YDictionary>(item(3)));
    // Without its category UID the row is no target, for validation and acceptance alike.
    notStored->removeObjectForKey(YStr("categoryuid").get());
    EXPECT_EQ(validate(fromA, notStored, -1), kHVDragOperationNone);
    EXPECT_FALSE(accept(fromA, notStored, -1));
    EXPECT_EQ(validate(draggedServers(a->uid(), {}), item(3), -1), kHVDragOperationNone);

    // The drag pasteboard is one: the drag from A is made again.
    fromA = draggedServers(a->uid(), {x->serverUid().get()});
    EXPECT_TRUE(accept(fromA, item(1), -1));
    // The new category is added behind the old one, and the entry stays in A.
    EXPECT_EQ(categoriesOf(x), (std::vector<std::string>{"A", "__allServers__"}));
    EXPECT_EQ(selectedRowUID(), HVNetScannerStored::kAllServersUID);
    // One already in the target gets its UID once more; the target is chosen and shown.
    settle();
    // X already has A and receives it a second time, while Y gains it as new; both records of one
    // drop are handled.
    EXPECT_TRUE(accept(draggedServers(b->uid(), {x->serverUid().get(), y->serverUid().get()}), item(2), -1));
    EXPECT_EQ(categoriesOf(x), (std::vector<std::string>{"A", "__allServers__", "A"}));
    EXPECT_EQ(categoriesOf(y), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(selectedRowUID(), utf8(a->uid().get()));
    // The target is not just highlighted but reported to the delegate, so its contents are shown.
    EXPECT_EQ(lastChosen(), utf8(a->uid().get()));
}

TEST_F(SidebarDropTest, ServerPayloadsThatAreNoValidListAreRefusedAndUnknownComputersSkipped)
{
    YSmartPtr<HVNetScanner> a = group("A");
    YSmartPtr<HVCommonSettings> x = storedEntry("X");
    const char junk[] = "definitely not a property list";
    YSmartPtr<YMutableDictionary> wrongTypes = YMutableDictionary::dictionary();
    // A number where the group's UID belongs and a string where the list belongs; the archive
    // itself is valid, so the refusal must come from the field types.
    wrongTypes->setObjectForKey(YNumber::numberWithInt(3).get(), YStr("categoryUID").get());
    wrongTypes->setObjectForKey(YStr("servers").get(), YStr("servers").get());
    YSmartPtr<YMutableDictionary> notRecords = YMutableDictionary::dictionary();
    // Here the list is an array, but its element is a string and not a record.
    notRecords->setObjectForKey(YArray::arrayWithObject(YStr("uid").get()).get(), YStr("servers").get());
    for (YSmartPtr<YData> payload :
         {YData::dataWithBytes(junk, sizeof junk - 1), YData::dataWithBytes(junk, 0),
          HVDragPayloads::archiveScanner(wrongTypes), HVDragPayloads::archiveScanner(notRecords)}) {
        YSmartPtr<HVDragPasteboard> pasteboard = board(HVDragPayloads::kServersType, payload);
        EXPECT_EQ(validate(pasteboard, item(2), -1), kHVDragOperationNone);
        EXPECT_FALSE(accept(pasteboard, item(2), -1));
    }
    // Another program's computers: the unknown ones and a UID that is no string are skipped.
    YSmartPtr<HVDragPasteboard> mixed = draggedServers(
        nullptr, {text("no-such-computer").get(), YNumber::numberWithInt(5).get(), x->serverUid().get()});
    EXPECT_EQ(validate(mixed, item(2), -1), kHVDragOperationCopy);
    // One bad record does not spoil the drop: the known computer after the two others is still
    // filed.
    EXPECT_TRUE(accept(mixed, item(2), -1));
    EXPECT_EQ(categoriesOf(x), std::vector<std::string>{"A"});
    // Filing an unknown UID creates no entry, so X remains the one computer.
    EXPECT_EQ(list()->serverCount(), 1u);
}
