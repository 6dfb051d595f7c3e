// The main window: its first size and the saved frame, the search field, the View menu, how
// the sort setting and the view mode re-sort, what it saves and restores of the selection, and
// the dispatcher its view controllers work for.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Shell/HVServerAction.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVQCViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Engine/ServerList/HVServerListView.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>

using namespace halvane::test;
using namespace halvane::test::mainwindow;

namespace {

class MainWindowWindowTest : public MainWindowTest {
protected:
    HVMainWindowControllerCocoa* cocoa() { return window() ? controller_->bridge()->windowController() : nullptr; }
    std::vector<std::string> viewMenu() { return HVFakeBackend::describe(window()->viewMenu()); }
};

} // namespace

TEST_F(MainWindowWindowTest, SmallStoredSizesAreRaisedAndASavedFrameWins)
{
    // An earlier test's window kept its frame when it ended.
    app_->removeObjectForKey(YStr("NSWindow Frame hv.window.autosave").get());
    YAppSettings::setIntForKey(app_, 640, YStr("mac.mainWindowWidth"));
    YAppSettings::setIntForKey(app_, 200, YStr("mac.mainWindowHeight"));
    LogCapture log;
    ASSERT_TRUE(window());
    EXPECT_EQ(window()->frame().width, 800);
    EXPECT_EQ(window()->frame().height, 250);
    EXPECT_TRUE(log.contains("MainWndCtrlCocoa", kYLogLevelDebug, "increasing width to 800."));
    EXPECT_TRUE(log.contains("MainWndCtrlCocoa", kYLogLevelDebug, "increasing height to 250."));
    EXPECT_EQ(utf8(window()->title()), "Computer List");

    window()->setFrame(YRect{40, 60, 1000, 500});
    cocoa()->windowDidResize(window());
    YRect saved;
    ASSERT_TRUE(HVMainWindowControllerCocoa::savedFrame(&saved, app_));
    EXPECT_EQ(saved.width, 1000);
    controller_->reopen();
    ASSERT_TRUE(window());
    EXPECT_EQ(window()->frame().width, 1000);
    EXPECT_EQ(window()->frame().height, 500);
    EXPECT_EQ(window()->frame().x, 40);
}

// A saved frame that lies on the screen comes back as it was; one saved on a screen that is gone or
// larger comes back whole on the screen there is, with room above for its bars and title bar.
TEST(MainWindowRestoredFrame, AFrameThatNoLongerFitsIsKeptWithinTheVisibleArea)
{
    // One screen of 1280 x 1024 with a panel of 24 along its top (toolkit coordinates).
    const HVScreenGeometry screens({HVScreen{YRect{0, 0, 1280, 1024}, YRect{0, 24, 1280, 1000}, 1}});
    struct Row {
        YRect saved, restored;
    };
    const Row rows[] = {
        {{210, 300, 930, 540}, {210, 300, 930, 540}},
        {{0, 0, 1280, 1000}, {0, 0, 1280, 1000}},
        // Off the right and the top of a larger screen: moved in, as large as it was.
        {{2400, 1500, 900, 500}, {376, 438, 900, 500}},
        // Larger than the screen: as large as fits, below the room for the bars.
        {{-300, -200, 3000, 2000}, {4, 32, 1272, 906}},
        // Half off the left edge.
        {{-400, 100, 900, 500}, {4, 100, 900, 500}},
    };
    for (const Row& row : rows) {
        const YRect got = HVMainWindowControllerCocoa::restoredFrame(row.saved, screens, 90);
        EXPECT_TRUE(YEqualRects(got, row.restored))
            << row.saved.x << "," << row.saved.y << " " << row.saved.width << "x" << row.saved.height << " -> " << got.x
            << "," << got.y << " " << got.width << "x" << got.height;
    }
}

TEST_F(MainWindowWindowTest, TheSearchTextIsTrimmedAndSpacesAloneShowEverything)
{
    storedEntry("Alpha");
    storedEntry("Beta");
    ASSERT_TRUE(window());
    HVTextField* search = cocoa()->searchField();
    search->setStringValue(YStr("  bet\t"));
    cocoa()->controlTextDidChange(search);
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Beta"});
    search->setStringValue(YStr("   "));
    cocoa()->controlTextDidChange(search);
    EXPECT_EQ(shownNames().size(), 2u);
    EXPECT_EQ(utf8(controller_->serverListView()->searchString().get()), "");
}

// The toolbar shows the sidebar and new-connection buttons, a flexible space, the view selector
// and the search field, each with its label and tool tip; the sidebar button turns the sidebar's setting over
// and the sidebar with it, the new-connection button opens the new-connection menu below itself.
TEST_F(MainWindowWindowTest, TheToolbarsButtonsShowTheSidebarAndTheNewConnectionMenu)
{
    ASSERT_TRUE(window());
    HVToolbar* toolbar = cocoa()->toolbar();
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->identifier(), "main_window_toolbar");
    std::vector<std::string> shown;
    for (const YSmartPtr<HVToolbarItem>& item : toolbar->items())
        shown.push_back(item->identifier() + (item->label() ? " " + utf8(item->label()) : "") +
                        (item->toolTip() ? " (" + utf8(item->toolTip()) + ")" : ""));
    EXPECT_EQ(shown, (std::vector<std::string>{"sidebar Sidebar (Toggle Sidebar)",
                                               "new_connection New Connection (Create New Connection)",
                                               kHVToolbarFlexibleSpaceItemIdentifier, "view_mode View",
                                               "search Search"}));
    EXPECT_EQ(toolbar->items().back()->view(), cocoa()->searchField());
    EXPECT_EQ(toolbar->items()[3]->view(), cocoa()->viewModeControl());
    EXPECT_EQ(HVFakeBackend::peerOf(window())->toolbarItems.size(), 5u);

    auto* sidebar = YCastPtr<HVButton>(toolbar->items().front()->view());
    ASSERT_TRUE(sidebar);
    const bool before = YAppSettings::boolForKey(app_, YStr("mac.showScannerList").get());
    ASSERT_TRUE(sidebar->performClick());
    EXPECT_EQ(YAppSettings::boolForKey(app_, YStr("mac.showScannerList").get()), !before);
    EXPECT_EQ(window()->splitView()->isLeftViewHidden(), before);
    ASSERT_TRUE(sidebar->performClick());
    EXPECT_EQ(YAppSettings::boolForKey(app_, YStr("mac.showScannerList").get()), before);

    auto* newConnection = YCastPtr<HVButton>(toolbar->items()[1]->view());
    ASSERT_TRUE(newConnection && newConnection->performClick());
    ASSERT_TRUE(fake_->lastContextMenu());
    HVMenu* kinds = fake_->lastContextMenu();
    EXPECT_EQ(HVFakeBackend::describe(kinds), (std::vector<std::string>{"VNC", "RDP", "VESK"}));
    // The items are validated and sent as the toolkit does, from the button the menu drops from:
    // each kind is offered and makes its entry in the settings sheet.
    kinds->update(newConnection);
    const char* types[] = {"connectionTypeVNC", "connectionTypeRDP", "connectionTypeHVP"};
    for (size_t kind = 0; kind < 3; ++kind) {
        EXPECT_TRUE(kinds->items()[kind]->isEnabled()) << kind;
        ASSERT_TRUE(HVMenu::performItemAction(kinds->items()[kind].get(), newConnection)) << kind;
        ASSERT_EQ(openEditorCount(), 1u) << kind;
        EXPECT_EQ(utf8(openEditor()->settings()->connectionType().get()), types[kind]);
        finishEditor(false);
    }
}

// The view selector shows the stored mode; a segment chosen stores its mode and the list takes it,
// the selector following whatever the setting says afterwards.
TEST_F(MainWindowWindowTest, TheViewSelectorShowsAndChoosesTheListsMode)
{
    YAppSettings::setIntForKey(app_, 1, YStr("mac.serverListMode"));
    ASSERT_TRUE(window());
    HVSegmentedControl* selector = cocoa()->viewModeControl();
    ASSERT_TRUE(selector);
    auto* peer = dynamic_cast<HVFakeSegmentedControlPeer*>(HVFakeBackend::peerOf(selector));
    ASSERT_TRUE(peer);
    std::vector<std::string> segments;
    for (const HVSegment& segment : peer->segments)
        segments.push_back(utf8(segment.image ? segment.image->name() : nullptr) + " " + utf8(segment.toolTip.get()) +
                           (segment.selected ? "*" : ""));
    EXPECT_EQ(segments, (std::vector<std::string>{"MTViewTableTemplate Table", "MTViewListTemplate List*",
                                                  "MTViewGridTemplate Grid"}));
    EXPECT_EQ(serverList()->viewMode(), 1);

    ASSERT_TRUE(selector->performClickOnSegment(2));
    EXPECT_EQ(YAppSettings::intForKey(app_, YStr("mac.serverListMode").get()), 2);
    EXPECT_EQ(serverList()->viewMode(), 2);
    EXPECT_EQ(viewMenu()[4], "Grid\tCmd+3 [on] (disabled)");

    YAppSettings::setIntForKey(app_, 0, YStr("mac.serverListMode"));
    controller_->updateAppSettings();
    EXPECT_EQ(selector->selectedSegment(), 0);
    EXPECT_TRUE(selector->isSelectedForSegment(0) && !selector->isSelectedForSegment(2));
    // A mode that no segment shows leaves none selected.
    YAppSettings::setIntForKey(app_, 7, YStr("mac.serverListMode"));
    controller_->updateAppSettings();
    EXPECT_EQ(selector->selectedSegment(), -1);
    // The settings outlive the test: the table again for those after it.
    YAppSettings::setIntForKey(app_, 0, YStr("mac.serverListMode"));
}

TEST_F(MainWindowWindowTest, TheViewMenuFollowsTheSettingsAndTheRows)
{
    ASSERT_TRUE(window());
    EXPECT_EQ(viewMenu(), (std::vector<std::string>{
                              "Find\tCmd+F", "-", "Table\tCmd+1 [on] (disabled)", "List\tCmd+2 (disabled)",
                              "Grid\tCmd+3 (disabled)", "-", "Sort by Name\tOpt+Cmd+1", "Sort by Address\tOpt+Cmd+2",
                              "Sort by Online Status\tOpt+Cmd+3 [on]", "Sort by OS\tOpt+Cmd+4",
                              "Sort by Protocols\tOpt+Cmd+5", "-", "Hide Sidebar\tOpt+Cmd+S", "-", "Columns", "  OS [on]",
                              "  Username [on]", "  Protocols [on]", "-", "Enter Full Screen\t\xEF\x9C\x8E"}));
    std::vector<int64_t> tags;
    for (const auto& item : window()->viewMenu()->items()) tags.push_back(item->tag());
    EXPECT_EQ(tags, (std::vector<int64_t>{408, 0, 413, 401, 402, 0, 403, 404, 405, 414, 415, 0, 407, 0, 0, 0, 5555}));
    // It is the window's own, in its own bar, whether or not the window is key.
    EXPECT_EQ(window()->menuBarSubmenu(HVCocoaMenuController::kView), window()->viewMenu());

    storedEntry("Desk");
    YAppSettings::setIntForKey(app_, 7, YStr("mac.serversSortType"));
    YAppSettings::setBoolForKey(app_, false, YStr("mac.showScannerList"));
    controller_->updateAppSettings();
    std::vector<std::string> menu = viewMenu();
    EXPECT_EQ(menu[2], "Table\tCmd+1 [on]");
    for (size_t i = 6; i <= 10; ++i) EXPECT_EQ(menu[i].find("[on]"), std::string::npos) << menu[i];
    EXPECT_EQ(menu[12], "Show Sidebar\tOpt+Cmd+S");
    EXPECT_EQ(window()->viewMenu()->items()[12]->tag(), 406);
}

TEST_F(MainWindowWindowTest, ADescendingSortHoldsInTableModeOnlyAndOnlyATableChangeReSorts)
{
    ASSERT_TRUE(window());
    HVServerListView* model = controller_->serverListView();
    YAppSettings::setIntForKey(app_, 6, YStr("mac.serversSortType"));
    controller_->updateAppSettings();
    EXPECT_EQ(model->sortType(), 1);
    EXPECT_TRUE(model->isDescending());

    YAppSettings::setIntForKey(app_, 2, YStr("mac.serverListMode"));
    controller_->updateAppSettings();
    EXPECT_EQ(model->sortType(), 1);
    EXPECT_FALSE(model->isDescending());

    // Between list and grid nothing is sorted again.
    model->setSortType(4, true);
    YAppSettings::setIntForKey(app_, 1, YStr("mac.serverListMode"));
    controller_->updateAppSettings();
    EXPECT_EQ(model->sortType(), 4);
    EXPECT_TRUE(model->isDescending());
    YAppSettings::setIntForKey(app_, 0, YStr("mac.serverListMode"));
    controller_->updateAppSettings();
    EXPECT_EQ(model->sortType(), 1);
    EXPECT_TRUE(model->isDescending());
}

TEST_F(MainWindowWindowTest, TheLastSelectionComesBackAndTheFirstChangeIsNotSaved)
{
    YSmartPtr<HVNetScanner> office = group("Office");
    YSmartPtr<HVCommonSettings> a = storedEntry("A", {office->uid().get()});
    YSmartPtr<HVCommonSettings> b = storedEntry("B", {office->uid().get()});
    app_->setObjectForKey(office->uid().get(), YStr("lastScannerUID").get());
    app_->setObjectForKey(uids({b}).get(), YStr("lastServerUids").get());
    app_->setObjectForKey(YNumber::numberWithFloat(12.5f).get(), YStr("lastServerTableOffset").get());
    ASSERT_TRUE(window());
    EXPECT_EQ(utf8(controller_->currentScannerUID().get()), utf8(office->uid().get()));
    ASSERT_EQ(serverList()->selectedServerUIDs()->count(), 1u);
    EXPECT_EQ(utf8(serverList()->selectedServerUIDs()->objectAtIndexAs<YString>(0).get()), utf8(b->serverUid().get()));
    // The restoring selection itself was the first change: the stored UIDs are still those given.
    YSmartPtr<YArray> stored = YCast<YArray>(app_->objectForKey(YStr("lastServerUids").get()).get());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->count(), 1u);
    serverList()->selectServers(uids({a, b}));
    stored = YCast<YArray>(app_->objectForKey(YStr("lastServerUids").get()).get());
    EXPECT_EQ(stored->count(), 2u);

    window()->performClose();
    YSmartPtr<YNumber> offset = YCast<YNumber>(app_->objectForKey(YStr("lastServerTableOffset").get()).get());
    ASSERT_TRUE(offset);
}

TEST_F(MainWindowWindowTest, SavedSelectionsOfAWrongTypeAreIgnored)
{
    storedEntry("A");
    app_->setObjectForKey(YNumber::numberWithInt(7).get(), YStr("lastScannerUID").get());
    app_->setObjectForKey(YStr("not a list").get(), YStr("lastServerUids").get());
    app_->setObjectForKey(YStr("far").get(), YStr("lastServerTableOffset").get());
    LogCapture log;
    ASSERT_TRUE(window());
    EXPECT_TRUE(log.contains("MainWnd", kYLogLevelDebug, "no sidebar item, selecting default."));
    EXPECT_EQ(utf8(controller_->currentScannerUID().get()), HVNetScannerStored::kAllServersUID);
    EXPECT_EQ(serverList()->selectedServersCount(), 0);
    EXPECT_EQ(shownNames(), std::vector<std::string>{"A"});
}

// The window's view controllers work for the dispatcher the main window's controller was handed
// (this test's, not the shared one): the actions offered follow its sessions, the table and the
// grid take the chosen entries from its server list, and the quick connect pane connects through
// it.
TEST_F(MainWindowWindowTest, TheViewControllersWorkForTheDispatcherTheWindowWasHanded)
{
    YSmartPtr<HVCommonSettings> entry = storedEntry("Desk");
    ASSERT_TRUE(window());
    HVServerListViewController* servers = serverList();
    auto actionNames = [&] {
        std::vector<std::string> names;
        for (uint64_t i = 0; i < servers->currentActionsModel()->count(); ++i)
            names.push_back(utf8(servers->currentActionsModel()->objectAtIndexAs<HVServerAction>(i)->name()));
        return names;
    };
    servers->selectServers(uids({entry}));
    std::vector<std::string> offered = actionNames();
    EXPECT_NE(std::find(offered.begin(), offered.end(), "edit"), offered.end());
    dispatcher_->connectToServer(entry, false, false);
    ASSERT_TRUE(dispatcher_->hasConnectionFor(entry->serverUid()));
    servers->serverSelectionChangedTo(uids({entry}));
    offered = actionNames();
    ASSERT_FALSE(offered.empty());
    // A computer with a session is not edited.
    EXPECT_EQ(std::find(offered.begin(), offered.end(), "edit"), offered.end());

    for (int32_t mode : {0, 2}) {
        servers->setViewMode(mode);
        servers->selectServers(uids({entry}));
        YSmartPtr<YArray> chosen = mode == 0 ? servers->tableViewController()->selectedServersSettings()
                                             : servers->collectionViewController()->selectedServersSettings();
        EXPECT_EQ(chosen->count(), 1u) << mode;
        if (chosen->count() == 1)
            EXPECT_EQ(chosen->objectAtIndex(0), list()->storedServerWithUID(entry->serverUid()).get())
                << mode;
    }
    servers->setViewMode(0);
    dispatcher_->disconnect(entry);

    window()->sidebarDidSelectItem(YStr("QC"));
    HVQCViewController* pane = window()->qcViewController();
    ASSERT_TRUE(pane);
    LogCapture log;
    ASSERT_TRUE(HVFakeUser::type(pane->textField(), "m1"));
    pane->connectAction();
    bool fromThisDispatcher = false;
    for (const LogRecord& record : log.records())
        if (record.tag == "Dispatcher" && record.message.find("QC: connecting") != std::string::npos)
            fromThisDispatcher = record.context == dispatcher_.get();
    EXPECT_TRUE(fromThisDispatcher);
    app_->removeObjectForKey(YStr("lastScannerUID").get());
    app_->removeObjectForKey(YStr("qcHistory").get());
}

// A settings store handed to the main window's controller is the one the window, its controller
// and its server list take their layout from and save it to; the shared store is left alone.
TEST_F(MainWindowWindowTest, TheWindowKeepsItsLayoutInTheStoreItWasHanded)
{
    const YSmartPtr<YString> frameKey = YStr("NSWindow Frame hv.window.autosave");
    app_->removeObjectForKey(frameKey.get());
    YSmartPtr<YAppSettings> own = ownSettingsStore("main-window");
    YAppSettings::setIntForKey(own, 1200, YStr("mac.mainWindowWidth"));
    YAppSettings::setIntForKey(own, 600, YStr("mac.mainWindowHeight"));
    YAppSettings::setIntForKey(own, 2, YStr("mac.serverListMode"));
    controller_->setSettings(own);
    controller_->reopen();
    ASSERT_TRUE(window());
    EXPECT_EQ(window()->frame().width, 1200);
    EXPECT_EQ(window()->frame().height, 600);
    EXPECT_EQ(serverList()->viewMode(), 2);

    window()->setFrame(YRect{10, 20, 1100, 550});
    cocoa()->windowDidResize(window());
    YRect saved{};
    EXPECT_TRUE(HVMainWindowControllerCocoa::savedFrame(&saved, own));
    EXPECT_EQ(saved.width, 1100);
    EXPECT_FALSE(HVMainWindowControllerCocoa::savedFrame(&saved, app_));
    window()->sidebarDidSelectItem(YStr("QC"));
    EXPECT_EQ(utf8(YAppSettings::stringForKey(own, YStr("lastScannerUID")).get()), "QC");
    EXPECT_NE(utf8(YAppSettings::stringForKey(app_, YStr("lastScannerUID")).get()), "QC");
}
