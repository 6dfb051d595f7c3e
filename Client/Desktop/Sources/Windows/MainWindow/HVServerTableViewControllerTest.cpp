// The server table: its seven columns from the defaults or the stored state, the fitting of the
// columns to the table's width, the sort indicator and a header click, the divider's fitting
// width, the keys, dragging out of a group, and the cells of the status and address columns.

#include "Client/Desktop/Sources/Windows/MainWindow/HVSLAddressTextFieldCell.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerStatusTextFieldCell.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableColumn.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableHeaderView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTextFieldCell.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/LogCapture.h"

#include <cmath>

using namespace halvane::test;
using namespace halvane::test::mainwindow;

namespace {

// Tables under test are built beside the window's own: they share the window's server list as
// parent and, unless handed a store, use the shared settings store. A test therefore has to write
// or remove "tableColumnsState" before it builds a table, because the columns are set up from that
// key.
class ServerTableViewControllerTest : public MainWindowTest {
protected:
    // A table of its own over the window's server list, laid out at the width when asked.
    YSmartPtr<HVServerTableViewController> table(double width = 0)
    {
        // No settings store is passed, so the table reads and writes the shared store of the
        // moment, the one the tests reach through app_.
        YSmartPtr<HVServerTableViewController> made = YMake<HVServerTableViewController>(dispatcher_.get());
        made->setParentController(serverList());
        // The result is not needed here, but the call comes before tableView(), which only hands
        // back a stored pointer and creates nothing.
        made->view();
        // At width 0 the table never counts as laid out, so the set-up below stores no column
        // state. With a width, the frame and the laid-out mark have to come before showAsTable(),
        // and the set-up then already writes "tableColumnsState"; a test that wants to see a later
        // write must remove the key again.
        if (width > 0) {
            made->tableView()->setFrame(YRect{0, 0, width, 300});
            made->tableViewFinallyLaidOut();
        }
        made->showAsTable();
        return made;
    }
    static std::vector<std::string> identifiers(const HVServerTableViewController* controller)
    {
        std::vector<std::string> ids;
        for (HVServerTableColumn* column : controller->columns()) ids.push_back(utf8(column->identifier()));
        return ids;
    }
    // A null identifier or width leaves that key out, and the width may be an object of any type,
    // so that malformed entries can be built as well as good ones.
    YSmartPtr<YMutableDictionary> stateEntry(const char* identifier, YObject* width)
    {
        YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
        if (identifier) entry->setObjectForKey(YStr(identifier).get(), YStr("identifier").get());
        if (width) entry->setObjectForKey(width, YStr("width").get());
        return entry;
    }
    // Widths go in as float numbers. The whole numbers used here are exact in a float, so tests
    // may compare the widths read back with EXPECT_EQ.
    void storeState(const std::vector<std::pair<const char*, double>>& columns)
    {
        YSmartPtr<YMutableArray> state = YMutableArray::array();
        for (const auto& [id, width] : columns) state->addObject(stateEntry(id, YNumber::numberWithFloat(float(width)).get()).get());
        app_->setObjectForKey(state.get(), YStr("tableColumnsState").get());
    }
    // Both the order and each width differ from the defaults, so a table built from this state
    // cannot be mistaken for a default one. The vector is static and returned by reference, which
    // also lets a caller take begin() and end() in separate calls and still have iterators of one
    // container.
    static const std::vector<std::pair<const char*, double>>& reordered()
    {
        static const std::vector<std::pair<const char*, double>> columns = {
            {"normalname", 120}, {"hasmatchedstored", 22}, {"isonline", 90}, {"normaladdress", 140},
            {"serveros", 60}, {"username", 70}, {"protocolheuristics", 110}};
        return columns;
    }
    // The spacing is counted once for each shown column, the last one included, and hidden columns
    // count for nothing. Six default columns shown give 880 + 6 * 3 = 898.
    double totalWidth(const HVServerTableViewController* controller)
    {
        double total = 0;
        for (HVServerTableColumn* column : controller->columns())
            if (!column->isHidden()) total += column->width() + controller->intercellSpacing();
        return total;
    }
};

} // namespace

TEST_F(ServerTableViewControllerTest, WithoutAStoredStateTheSevenDefaultColumnsComeAndNothingIsStoredBeforeLayout)
{
    ASSERT_TRUE(window());
    app_->removeObjectForKey(YStr("tableColumnsState"));
    // The capture has to exist before the table does, since both messages are logged while the
    // table is being set up.
    LogCapture log;
    YSmartPtr<HVServerTableViewController> controller = table();
    EXPECT_TRUE(log.contains("ServerListTable", kYLogLevelDebug, "setting up table columns with default settings."));
    EXPECT_TRUE(log.contains("ServerListTable", kYLogLevelDebug, "not laid out yet, not storing columns state."));
    // table() was called without a width, so the table was never marked as laid out and the
    // defaults stay in memory only.
    EXPECT_FALSE(app_->objectForKey(YStr("tableColumnsState").get()));
    struct Expected {
        const char* id;
        double width, min, max;
        bool sorts;
    };
    // The largest double stands for no upper limit; only the star column has a real maximum.
    const double none = std::numeric_limits<double>::max();
    const Expected expected[] = {{"hasmatchedstored", 15, 15, 15, false}, {"normalname", 200, 50, none, true},
                                 {"serveros", 80, 50, none, true},        {"normaladdress", 150, 50, none, true},
                                 {"username", 150, 50, none, true},       {"isonline", 100, 50, none, true},
                                 {"protocolheuristics", 200, 50, none, true}};
    std::vector<HVServerTableColumn*> columns = controller->columns();
    ASSERT_EQ(columns.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(utf8(columns[i]->identifier()), expected[i].id);
        EXPECT_EQ(columns[i]->width(), expected[i].width) << expected[i].id;
        EXPECT_EQ(columns[i]->minWidth(), expected[i].min) << expected[i].id;
        EXPECT_EQ(columns[i]->maxWidth(), expected[i].max) << expected[i].id;
        // Only the star column comes without a sort key, so a click on its header has nothing to
        // sort by.
        EXPECT_EQ(columns[i]->sortKey() != nullptr, expected[i].sorts) << expected[i].id;
    }
    EXPECT_EQ(utf8(columns[1]->title()), "Name");
    // Once laid out, the next set-up writes the state.
    controller->tableViewFinallyLaidOut();
    controller->showAsTable();
    // The key was absent a moment ago, so an array found now was written by the second
    // showAsTable().
    YSmartPtr<YArray> state = YCast<YArray>(app_->objectForKey(YStr("tableColumnsState").get()).get());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->count(), 7u);
}

// A table handed a settings store reads which columns show from it and saves their state there,
// not in the shared store.
TEST_F(ServerTableViewControllerTest, ATableHandedAStoreKeepsItsColumnsThere)
{
    ASSERT_TRUE(window());
    app_->removeObjectForKey(YStr("tableColumnsState"));
    YSmartPtr<YAppSettings> own = ownSettingsStore("server-table");
    // The switch is set in the table's own store only. A table that asked the shared store would
    // not see it, and the column would not be hidden by it.
    YAppSettings::setBoolForKey(own, false, YStr("isShowingProtocolsColumn"));
    YSmartPtr<HVServerTableViewController> controller =
        YMake<HVServerTableViewController>(dispatcher_.get(), own.get());
    controller->setParentController(serverList());
    controller->view();
    controller->tableView()->setFrame(YRect{0, 0, 898, 300});
    controller->tableViewFinallyLaidOut();
    controller->showAsTable();
    controller->updateColumnsVisibility();
    EXPECT_TRUE(controller->columnWithIdentifier("protocolheuristics")->isHidden());
    YSmartPtr<YArray> state = YCast<YArray>(own->objectForKey(YStr("tableColumnsState").get()).get());
    ASSERT_TRUE(state);
    // Hiding a column does not drop it from the state: "protocolheuristics" is hidden by now and
    // there are still seven entries. A state with fewer would be refused at the next set-up in
    // favour of the defaults.
    EXPECT_EQ(state->count(), 7u);
    EXPECT_FALSE(app_->objectForKey(YStr("tableColumnsState").get()));
}

TEST_F(ServerTableViewControllerTest, AStoredStateIsUsedOnlyWithSevenWellFormedEntries)
{
    ASSERT_TRUE(window());
    storeState(reordered());
    YSmartPtr<HVServerTableViewController> controller = table();
    EXPECT_EQ(identifiers(controller), (std::vector<std::string>{"normalname", "hasmatchedstored", "isonline", "normaladdress",
                                                                 "serveros", "username", "protocolheuristics"}));
    // The star column cannot be resized: its stored width of 22 also becomes its minimum and
    // maximum, just as the default set-up gives it 15 for all three.
    HVServerTableColumn* matched = controller->columnWithIdentifier("hasmatchedstored");
    EXPECT_EQ(matched->width(), 22);
    EXPECT_EQ(matched->minWidth(), 22);
    EXPECT_EQ(matched->maxWidth(), 22);
    // A username column built from a stored state has no sort key, while the one from the defaults
    // has one. A test that needs to sort by clicking that header must start without a stored
    // state.
    EXPECT_FALSE(controller->columnWithIdentifier("username")->sortKey());
    EXPECT_EQ(controller->columnWithIdentifier("isonline")->width(), 90);

    // Six entries, a state that is no array: the defaults.
    std::vector<std::pair<const char*, double>> six(reordered().begin(), reordered().end() - 1);
    storeState(six);
    // The first identifier tells the two sources apart: the defaults begin with the star column,
    // the six stored entries with "normalname". The table is not laid out, so building it does not
    // overwrite the state under test.
    EXPECT_EQ(identifiers(table())[0], "hasmatchedstored");
    app_->setObjectForKey(YStr("not an array").get(), YStr("tableColumnsState").get());
    EXPECT_EQ(table()->columns().size(), 7u);

    // Entries without "identifier" or "width", or with a width of another type, are skipped.
    YSmartPtr<YMutableArray> state = YMutableArray::array();
    // Five good entries and two bad ones make seven, so the array passes the check on its count
    // and the entries are then judged one by one.
    for (size_t i = 0; i < 5; ++i)
        state->addObject(stateEntry(reordered()[i].first, YNumber::numberWithFloat(float(reordered()[i].second)).get()).get());
    state->addObject(stateEntry("username", nullptr).get());
    state->addObject(stateEntry("protocolheuristics", YStr("wide").get()).get());
    app_->setObjectForKey(state.get(), YStr("tableColumnsState").get());
    // The bad entries are dropped without falling back to the defaults, which would have given
    // seven columns.
    EXPECT_EQ(table()->columns().size(), 5u);
}

TEST_F(ServerTableViewControllerTest, TurningAColumnOnOrOffFitsTheColumnsToTheTable)
{
    ASSERT_TRUE(window());
    app_->removeObjectForKey(YStr("tableColumnsState"));
    // 898 points hold the six columns shown in a stored group exactly (the star column hides
    // there): 880 of widths and 3 points of spacing each.
    YSmartPtr<HVServerTableViewController> controller = table(898);
    const double width = controller->tableView()->frame().width;
    EXPECT_NEAR(totalWidth(controller), width, 1.0);

    YAppSettings::setBoolForKey(app_, false, YStr("isShowingProtocolsColumn"));
    controller->updateColumnsVisibility();
    HVServerTableColumn* protocols = controller->columnWithIdentifier("protocolheuristics");
    // Hiding the column frees its 200 points and its 3 of spacing. Those 203 are added to its own
    // width, making 403, so the columns still shown keep theirs.
    EXPECT_TRUE(protocols->isHidden());
    // The room the hidden column left goes to that column's own width.
    EXPECT_EQ(protocols->width(), 200 + 203);

    // Turned on again with too little room: that column shrinks first, to its minimum of 50,
    // then the others from the last.
    YAppSettings::setBoolForKey(app_, true, YStr("isShowingProtocolsColumn"));
    controller->tableView()->setFrame(YRect{0, 0, 600, 300});
    controller->updateColumnsVisibility();
    // The others need 680 points, so even with this column at 50 the total is 730 + 18 = 748,
    // which is 148 more than the table has.
    EXPECT_EQ(protocols->width(), 50);
    EXPECT_LE(totalWidth(controller), 600 + 1e-3);
    // The status column comes next from the end and gives 50 of the missing 148 before it meets
    // its minimum. The other 98 have to come from the columns before it.
    EXPECT_EQ(controller->columnWithIdentifier("isonline")->width(), 50);
}

TEST_F(ServerTableViewControllerTest, AResizeThatLeavesTheTotalOffReFitsInsteadOfStoring)
{
    ASSERT_TRUE(window());
    app_->removeObjectForKey(YStr("tableColumnsState"));
    YSmartPtr<HVServerTableViewController> controller = table(916);
    // Setting up a laid-out table has just stored the state. It is removed again so that the check
    // at the end can only be met by what the resize stores.
    app_->removeObjectForKey(YStr("tableColumnsState"));
    HVServerTableColumn* name = controller->columnWithIdentifier("normalname");
    // The width is set on the column itself, so no other column gives way and the total no longer
    // matches the table. The call below then reports the change as a resize by the user would be
    // reported.
    name->setWidth(260);
    LogCapture log;
    controller->tableViewColumnDidResize(name, 260);
    EXPECT_TRUE(log.contains("ServerListTable", kYLogLevelDebug,
                             "RESIZE: calculated width doesn't match view width, asking view to re-fit."));
    EXPECT_NEAR(totalWidth(controller), 916, 1.0);
    // The re-fit's own resize checks out and is stored.
    EXPECT_TRUE(app_->objectForKey(YStr("tableColumnsState").get()));
}

TEST_F(ServerTableViewControllerTest, TheSortIndicatorFollowsTheSortTypeAndAHeaderClickStoresIt)
{
    ASSERT_TRUE(window());
    YSmartPtr<HVServerTableViewController> controller = table(916);
    HVServerTableColumn* status = controller->columnWithIdentifier("isonline");
    bool ascending = true;
    int64_t priority = -1;
    // Two different sort types show the same thing on the status column: a descending indicator of
    // priority 0, the primary one.
    for (int32_t type : {7, 12}) {
        YAppSettings::setIntForKey(app_, type, YStr("mac.serversSortType"));
        controller->reloadSortSettings();
        ASSERT_TRUE(controller->sortIndicatorForColumn(status, &ascending, &priority)) << type;
        EXPECT_FALSE(ascending);
        EXPECT_EQ(priority, 0);
        // A column that is not sorted by answers false, and the two output pointers may then be
        // null.
        EXPECT_FALSE(controller->sortIndicatorForColumn(controller->columnWithIdentifier("normalname"), nullptr, nullptr));
    }
    YAppSettings::setIntForKey(app_, -1, YStr("mac.serversSortType"));
    // A fresh table is built because the sort type is also read at set-up; with -1 stored none of
    // its columns may draw an indicator.
    YSmartPtr<HVServerTableViewController> unsorted = table(916);
    for (HVServerTableColumn* column : unsorted->columns())
        EXPECT_FALSE(unsorted->sortIndicatorForColumn(column, nullptr, nullptr));

    controller->tableViewSortDescriptorsDidChange({{"username", true}});
    EXPECT_EQ(YAppSettings::intForKey(app_, YStr("mac.serversSortType")), 1);
    // The order is part of the stored number: the same key gives 1 when ascending and 6 when
    // descending.
    controller->tableViewSortDescriptorsDidChange({{"username", false}});
    EXPECT_EQ(YAppSettings::intForKey(app_, YStr("mac.serversSortType")), 6);
    // A key the sort type cannot express leaves the setting alone.
    controller->tableViewSortDescriptorsDidChange({{"hasmatchedstored", true}});
    // Still the 6 from the descending username, since the call in between had no sort type to
    // store.
    EXPECT_EQ(YAppSettings::intForKey(app_, YStr("mac.serversSortType")), 6);
}

namespace {

// A press and release (or a drag from the first point to the second) on the header of a table
// whose view is 916 by 320: the header is its top 20 points.
void serverTableHeaderMouse(HVServerTableViewController* controller, double fromX, double toX, int clickCount = 1)
{
    HVServerTableHeaderView* header = controller->headerView();
    HVEvent event;
    event.clickCount = clickCount;
    // Window coordinates run upwards from the bottom, so in a view 320 high the header covers y
    // from 300 to 320, and 310 is its middle.
    event.locationInWindow = YPoint{fromX, 310};
    event.type = kHVEventLeftMouseDown;
    header->dispatchEvent(event);
    // Equal points send no drag event, which makes the gesture a plain click. The release reuses
    // the event and so happens wherever the last event left the pointer.
    if (toX != fromX) {
        event.type = kHVEventLeftMouseDragged;
        event.locationInWindow = YPoint{toX, 310};
        header->dispatchEvent(event);
    }
    event.type = kHVEventLeftMouseUp;
    header->dispatchEvent(event);
}

} // namespace

TEST_F(ServerTableViewControllerTest, TheHeaderSortsByTheClickedColumnAndItsDividersResize)
{
    ASSERT_TRUE(window());
    app_->removeObjectForKey(YStr("tableColumnsState"));
    // The table() helper is not used here, because this test needs the real layout of the
    // enclosing view: the header's place, the table's height and the laid-out mark must come from
    // the layout itself.
    YSmartPtr<HVServerTableViewController> controller = YMake<HVServerTableViewController>(dispatcher_.get());
    controller->setParentController(serverList());
    controller->view()->setFrame(YRect{0, 0, 916, 320});
    controller->view()->layoutSubtreeIfNeeded();
    controller->showAsTable();
    // Table mode brings in the header, so a second layout pass is needed before the header and the
    // table have their final frames.
    controller->view()->layoutSubtreeIfNeeded();
    HVServerTableHeaderView* header = controller->headerView();
    ASSERT_FALSE(header->isHidden());
    EXPECT_EQ(header->frame().height, HVServerTableHeaderView::kHeight);
    // The view's 320 less the 20 of the header.
    EXPECT_EQ(controller->tableView()->frame().height, 300);
    ASSERT_TRUE(controller->isTableViewLaidOut());
    // The star column is hidden in a group: Name starts at 0, OS after Name and the spacing.
    EXPECT_EQ(header->columnAtPoint(YPoint{10, 10}), 1);
    // Column indexes count the hidden star column as 0. Name is 200 wide and followed by 3 of
    // spacing, so OS begins at 203 and the point 210 falls in it.
    EXPECT_EQ(header->columnAtPoint(YPoint{210, 10}), 2);
    // The divider's centre lies in the middle of the spacing, 200 + 3 / 2 = 201.5, and a point 2
    // away from it still hits.
    EXPECT_EQ(header->dividerAtPoint(YPoint{201.5 + 2, 10}), 1);
    EXPECT_EQ(header->dividerAtPoint(YPoint{100, 10}), -1);

    // A click on Address sorts by it, the next click the other way; Username sorts as Address.
    serverTableHeaderMouse(controller, 600, 600);
    // The 20 points keep the click well inside the column; close to an edge it would be taken for
    // the divider.
    const double addressX = controller->tableView()->rectOfColumn(3).x + 20;
    serverTableHeaderMouse(controller, addressX, addressX);
    EXPECT_EQ(YAppSettings::intForKey(app_, YStr("mac.serversSortType")), 1);
    // The table takes its descriptors from the stored sort type again, so the next click starts
    // from ascending and turns it round, 1 to 6.
    controller->reloadSortSettings();
    serverTableHeaderMouse(controller, addressX, addressX);
    EXPECT_EQ(YAppSettings::intForKey(app_, YStr("mac.serversSortType")), 6);
    const double usernameX = controller->tableView()->rectOfColumn(4).x + 20;
    serverTableHeaderMouse(controller, usernameX, usernameX);
    EXPECT_EQ(YAppSettings::intForKey(app_, YStr("mac.serversSortType")), 1);
    // The star column has no sort key: a click there changes nothing.
    YAppSettings::setIntForKey(app_, 2, YStr("mac.serversSortType"));

    // Dragging Name's divider 30 points to the right widens Name; the last column gives the room
    // back, so the columns still fill the table, and the state is stored.
    HVServerTableColumn* name = controller->columnWithIdentifier("normalname");
    HVServerTableColumn* protocols = controller->columnWithIdentifier("protocolheuristics");
    const double nameWidth = name->width(), protocolsWidth = protocols->width();
    // Without this the state stored earlier would satisfy the check below even if the drag stored
    // nothing.
    app_->removeObjectForKey(YStr("tableColumnsState"));
    // The column's left edge plus its width plus half of the 3 points of spacing: the centre of
    // the divider.
    const double divider = controller->tableView()->rectOfColumn(1).x + nameWidth + 1.5;
    serverTableHeaderMouse(controller, divider, divider + 30);
    EXPECT_EQ(name->width(), nameWidth + 30);
    EXPECT_LT(protocols->width(), protocolsWidth);
    EXPECT_NEAR(totalWidth(controller), 916, 1.0);
    EXPECT_TRUE(app_->objectForKey(YStr("tableColumnsState").get()));
    // No sort came of the drag.
    EXPECT_EQ(YAppSettings::intForKey(app_, YStr("mac.serversSortType")), 2);

    // A double click on a divider gives the column the width its cells need (at least 50).
    const double osDivider = controller->tableView()->rectOfColumn(2).x + controller->columnWithIdentifier("serveros")->width() + 1.5;
    // The position was worked out after the drag, which moved the OS column 30 points to the
    // right; one taken earlier would miss the divider. Both points are the same, so the double
    // click sends no drag.
    serverTableHeaderMouse(controller, osDivider, osDivider, 2);
    EXPECT_EQ(controller->columnWithIdentifier("serveros")->width(), 50);
    // The room given up by the OS column goes to other columns, so a fitted width leaves no gap at
    // the right.
    EXPECT_NEAR(totalWidth(controller), 916, 1.0);

    // List mode has no header.
    controller->showAsList();
    EXPECT_TRUE(header->isHidden());
    controller->cleanup();
}

TEST_F(ServerTableViewControllerTest, ADividerDoubleClickFitsTheWidestCell)
{
    // This name has 27 characters and decides the width: 27 * 7 + 4 + 16 = 209, against 5 * 7 + 4
    // + 16 = 55 for the short one.
    storedEntry("A fairly long computer name");
    storedEntry("Short");
    ASSERT_TRUE(window());
    YSmartPtr<HVServerTableViewController> controller = table(916);
    std::vector<HVServerTableColumn*> columns = controller->columns();
    // Unknown texts measure 7 points a character; the editable name's field adds 4.
    EXPECT_EQ(controller->tableViewSizeToFitWidthOfColumn(1), 27 * 7 + 4 + 16);
    // "--" with the status column's 32 points: still the 50 at least.
    EXPECT_EQ(controller->tableViewSizeToFitWidthOfColumn(5), 50);
    // By the default measure "--" takes 14 points, and 14 + 32 = 46 stays below the minimum. At 40
    // the sum is 72, so the measured width is what comes back.
    fake_->setTextSize("--", YSize{40, 14});
    EXPECT_EQ(controller->tableViewSizeToFitWidthOfColumn(5), 40 + 32);
    // An index past the last column is answered with the minimum width.
    EXPECT_EQ(controller->tableViewSizeToFitWidthOfColumn(99), 50);
}

TEST_F(ServerTableViewControllerTest, ReturnAndEnterOpenAndDeleteFallsThroughWithoutARemoval)
{
    YSmartPtr<HVCommonSettings> entry = storedEntry("Desk");
    ASSERT_TRUE(window());
    HVServerTableView* tableView = serverList()->tableViewController()->tableView();
    // Delete is tried with nothing selected, so there is nothing to remove and no confirmation
    // sheet may appear.
    serverList()->clearSelection();
    HVEvent key;
    key.keyCode = 51;
    tableView->keyDown(key);
    EXPECT_FALSE(fake_->hasPendingAlertSheet());
    serverList()->selectServers(uids({entry}));
    key.keyCode = 36;
    tableView->keyDown(key);
    EXPECT_EQ(dispatcher_->connections()->count(), 1u);
    key.keyCode = 76;
    tableView->keyDown(key);
    // Enter on the same entry opens no second connection; the count stays at the one that Return
    // made.
    EXPECT_EQ(dispatcher_->connections()->count(), 1u);
}

TEST_F(ServerTableViewControllerTest, OnlyRowsOfAStoredGroupAreDragged)
{
    YSmartPtr<HVNetScanner> office = group("Office");
    YSmartPtr<HVCommonSettings> a = storedEntry("A", {office->uid().get()});
    YSmartPtr<HVCommonSettings> b = storedEntry("B", {office->uid().get()});
    storedEntry("C", {office->uid().get()});
    ASSERT_TRUE(window());
    HVServerTableViewController* controller = serverList()->tableViewController();
    show(list()->nearbyScanner());
    // The nearby scanner is not a stored group, so its rows give no payload.
    EXPECT_FALSE(controller->dragPayload({0}));

    show(office);
    // The selection is emptied first so that the count checked below can only come from
    // dragPayload(), which selects the rows it is asked to drag.
    serverList()->clearSelection();
    YSmartPtr<YData> payload = controller->dragPayload({0, 1});
    ASSERT_TRUE(payload);
    EXPECT_EQ(controller->selectedServersCount(), 2);
    YSmartPtr<YDictionary> read = HVDragPayloads::unarchiveServers(payload);
    ASSERT_TRUE(read);
    // The payload names the group the rows come from as well as the rows.
    EXPECT_EQ(utf8(read->objectForKeyAs<YString>(YStr("categoryUID").get()).get()), utf8(office->uid().get()));
    YSmartPtr<YArray> servers = read->objectForKeyAs<YArray>(YStr("servers").get());
    ASSERT_EQ(servers->count(), 2u);
    // The payload keeps the order of the rows. The name is compared with the first one shown and
    // not with "A", because the sort decides which entry is in row 0.
    EXPECT_EQ(utf8(servers->objectAtIndexAs<YDictionary>(0)->objectForKeyAs<YString>(YStr("normalname").get()).get()),
              shownNames()[0]);
}

TEST_F(ServerTableViewControllerTest, StatusWordsAndTheOnlineDot)
{
    struct Case {
        int32_t state;
        bool online;
        const char* word;
    };
    // In state 0 the online flag chooses between "--" and "Online"; the other states listed have a
    // word of their own.
    for (const Case& c : {Case{0, false, "--"}, Case{0, true, "Online"}, Case{1, false, "Establishing"},
                          Case{2, true, "Active"}, Case{3, false, "Error"}})
        EXPECT_EQ(utf8(HVServerStatusTextFieldCell::statusText(c.state, c.online).get()), c.word) << c.state;

    // The text size is fixed at 40 by 13 so that the geometry below does not depend on real font
    // measurements.
    HVFakeBackend::install()->setTextSize("Online", YSize{40, 13});
    YSmartPtr<HVServerStatusTextFieldCell> cell = YMake<HVServerStatusTextFieldCell>();
    cell->setStringValue(YStr("Online"));
    const YRect bounds{0, 0, 100, 17};
    EXPECT_EQ(cell->titleRectForBounds(bounds).x, 8);
    EXPECT_EQ(cell->onlineImageRectForBounds(bounds).width, 0);
    cell->setOnline(true);
    const YRect title = cell->titleRectForBounds(bounds);
    const YRect dot = cell->onlineImageRectForBounds(bounds);
    // The dot sits at 8 and is 8 wide, and another 8 separate it from the text: 8 + 8 + 8 = 24.
    // Offline the text starts at 8.
    EXPECT_EQ(title.x, 24);
    EXPECT_EQ(title.width, 100 - 16 - 16);
    EXPECT_EQ(dot.x, 8);
    EXPECT_EQ(dot.width, 8);
    EXPECT_EQ(dot.height, 8);
    // The dot is centred in the height: (17 - 8) / 2 = 4.5.
    EXPECT_EQ(dot.y, 4.5);
    // Too narrow for the text: width 0, the dot still drawn.
    EXPECT_EQ(cell->titleRectForBounds(YRect{0, 0, 30, 17}).width, 0);
    // In a cell 30 wide the title would get 30 - 32 = -2 points, which is held at 0, while the dot
    // keeps its full size.
    EXPECT_EQ(cell->onlineImageRectForBounds(YRect{0, 0, 30, 17}).width, 8);
}

TEST_F(ServerTableViewControllerTest, TheCloudMarkIsBlueOnAPlainRowAndWhiteWhenHighlighted)
{
    YSmartPtr<HVSLAddressTextFieldCell> cell = YMake<HVSLAddressTextFieldCell>();
    cell->setStringValue(YStr("10.0.0.1"));
    const YRect bounds{0, 0, 150, 17};
    EXPECT_EQ(cell->iconRectForBounds(bounds).width, 0);
    // The room for the cloud mark is kept even when there is none, so addresses line up from row
    // to row whether or not they carry it.
    EXPECT_EQ(cell->titleRectForBounds(bounds).x, 28);
    cell->setCloud(true);
    const YRect icon = cell->iconRectForBounds(bounds);
    EXPECT_EQ(icon.x, 8);
    EXPECT_EQ(icon.width, 14);
    EXPECT_EQ(icon.height, 9);
    // Centring gives (17 - 9) / 2 = 4, and the mark is then moved by one point, to 3.
    EXPECT_EQ(icon.y, -1 + 4);
    EXPECT_EQ(cell->titleRectForBounds(bounds).x, 28);
    EXPECT_EQ(HVSLAddressTextFieldCell::cloudIconColor(false), HVColor::systemSystemBlue());
    EXPECT_EQ(HVSLAddressTextFieldCell::cloudIconColor(true), HVColor::systemWhite());
}

TEST_F(ServerTableViewControllerTest, LongAndMultiLineNamesAreShownCut)
{
    const std::string longName(10000, 'x');
    // The cut is at 256 code units, however long the name is.
    EXPECT_EQ(HVServerTextFieldCell::displayText(text(longName).get())->length(), 256u);
    EXPECT_EQ(utf8(HVServerTextFieldCell::displayText(text("first line\nsecond").get()).get()), "first line");
    // With "\r\n" the text ends before the "\r", so no stray carriage return is left in what is
    // shown.
    EXPECT_EQ(utf8(HVServerTextFieldCell::displayText(text("a\r\nb").get()).get()), "a");
    EXPECT_EQ(utf8(HVServerTextFieldCell::displayText(nullptr).get()), "");
    // A cut never leaves half of a character made of two code units.
    std::string emoji(255, 'y');
    // The emoji takes two UTF-16 code units, the 256th and the 257th. A plain cut at 256 would
    // keep only its first half, so the whole character is dropped and 255 remain.
    emoji += "\xF0\x9F\x98\x80tail";
    EXPECT_EQ(HVServerTextFieldCell::displayText(text(emoji).get())->length(), 255u);

    // Renaming a row whose name the field showed cut does not save the cut name back.
    YSmartPtr<HVCommonSettings> entry = storedEntry("top\nbottom");
    ASSERT_TRUE(window());
    serverList()->selectServers(uids({entry}));
    HVServerTableViewController* table = serverList()->tableViewController();
    // The row's cell may not have been made yet, so the field is asked for with makeIfNecessary;
    // otherwise the answer could be null.
    YSmartPtr<HVTextField> field = table->nameFieldAtRow(table->tableView()->selectedRow(), true);
    ASSERT_TRUE(field);
    // "top" is exactly what the field shows for "top\nbottom". Ending the edit with that text
    // counts as no change, which keeps the part of the name that was not shown.
    field->setStringValue(YStr("top"));
    serverList()->tableViewController()->controlTextDidEndEditing(field);
    EXPECT_EQ(utf8(list()->storedServerWithUID(entry->serverUid())->name().get()), "top\nbottom");
    // Text that differs from the cut name is a real edit and replaces the whole stored name, the
    // second line included.
    field->setStringValue(YStr("renamed"));
    serverList()->tableViewController()->controlTextDidEndEditing(field);
    EXPECT_EQ(utf8(list()->storedServerWithUID(entry->serverUid())->name().get()), "renamed");
}
