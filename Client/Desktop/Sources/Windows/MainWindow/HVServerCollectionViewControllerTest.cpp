// The grid: tile geometry, the packing of short rows, filling a tile from its record, the keys,
// delete and the context menu, renaming in place, the double click, the star, and dragging out
// of a stored group with the server list's payload.

#include "Client/Desktop/Sources/Models/Controls/HVStackView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSLCollectionView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSLCollectionViewFlowLayout.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionItem.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionItemContentView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionItemView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionViewNameTextField.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerImageView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListAddressView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListStarButton.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Client/Desktop/Sources/Windows/MainWindow/ServerListRecordSupport.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "Client/Desktop/Sources/Models/UI/HVProgressIndicator.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

using namespace halvane::test;
using namespace halvane::test::mainwindow;
using halvane::test::serverlist::record;
using halvane::test::serverlist::RecordFields;

namespace {

// Stands in for the controller on the grid's side. Only the actions and the menu request are
// noted; the two questions, whether tiles can be deleted or dragged, leave no trace in calls.
class RecordingGridDelegate : public HVServerCollectionViewDelegate {
public:
    void collectionViewDefaultAction(HVSLCollectionView*) override { calls.push_back("default"); }
    void collectionViewDeleteAction(HVSLCollectionView*) override { calls.push_back("delete"); }
    bool collectionViewCanDelete(HVSLCollectionView*) override { return canDelete; }
    bool collectionViewCanDrag(HVSLCollectionView*) override { return true; }
    YSmartPtr<HVMenu> collectionViewContextMenu(HVSLCollectionView*) override
    {
        calls.push_back("menu");
        // The menu must not be null, since the right-click test tells a delegate's menu from no
        // menu by that alone.
        return YMake<HVMenu>(YStr("").get());
    }
    std::vector<std::string> calls;
    // Starts as false so that a test sees the refusal first and then switches it on.
    bool canDelete = false;
};

// Notes what a tile reports to its owner, in order. A name edit is stored with its text, so one
// comparison checks both the call and the name passed.
class RecordingTileDelegate : public HVServerCollectionItemDelegate {
public:
    void itemViewDoubleClickAction(HVServerCollectionItem*) override { calls.push_back("double"); }
    void itemViewMatchedAction(HVServerCollectionItem*) override { calls.push_back("matched"); }
    void itemViewSettingsAction(HVServerCollectionItem*) override { calls.push_back("settings"); }
    void itemViewNameEdited(HVServerCollectionItem*, const YString* name) override { calls.push_back("name " + utf8(name)); }
    std::vector<std::string> calls;
};

// A data source of that many tiles.
class CountingSource : public HVCollectionViewDataSource {
public:
    explicit CountingSource(int64_t count) : count(count) {}
    int64_t collectionViewNumberOfItems(HVCollectionView*) override { return count; }
    YSmartPtr<HVCollectionViewItem> collectionViewItemForIndex(HVCollectionView* view, int64_t) override
    {
        // The tiles get no record, which is enough for tests of geometry, keys and selection.
        return view->makeItemWithIdentifier(YStr("item").get());
    }
    int64_t count;
};

// Gives the tests a grid of bare tiles without a controller, or lets them work on a single tile.
// The delegates are members, so they outlive the views a test makes.
class ServerCollectionViewControllerTest : public MainWindowTest {
protected:
    // The view takes the source as a plain pointer, so tests declare the source first and it is
    // destroyed after the view.
    YSmartPtr<HVSLCollectionView> grid(CountingSource* source, double width = 1000, double height = 600)
    {
        YSmartPtr<HVSLCollectionView> view = YMake<HVSLCollectionView>();
        view->setFrame(YRect{0, 0, width, height});
        view->setAllowsMultipleSelection(true);
        // Has to be registered before reloadData, when the source is asked for tiles and requests
        // them under this identifier.
        view->registerItemMaker(YStr("item").get(), [] { return YSmartPtr<HVCollectionViewItem>(YMake<HVServerCollectionItem>().get()); });
        view->setDataSource(source);
        view->setServerDelegate(&gridDelegate_);
        view->reloadData();
        return view;
    }
    // Only the type and the key code are filled in; the position and modifiers keep their
    // defaults.
    static HVEvent key(int32_t code)
    {
        HVEvent event;
        event.type = kHVEventKeyDown;
        event.keyCode = code;
        return event;
    }
    // The tile at {200, 300, 190, 194} gives {295, 397}.
    static YPoint centre(YRect frame) { return YPoint{frame.x + frame.width / 2, frame.y + frame.height / 2}; }
    RecordingGridDelegate gridDelegate_;
    RecordingTileDelegate tileDelegate_;
};

TEST_F(ServerCollectionViewControllerTest, TilesAre190By194WithContentThreeQuartersAsHighAsWidePlus48)
{
    YSmartPtr<HVServerCollectionItem> item = YMake<HVServerCollectionItem>();
    HVServerCollectionItemView* view = item->itemView();
    EXPECT_EQ(view->frame().width, HVSLCollectionViewFlowLayout::kItemWidth);
    EXPECT_EQ(view->frame().height, HVSLCollectionViewFlowLayout::kItemHeight);
    // Frames are set only in a layout pass, so it is run before the content's frame is read.
    view->layoutSubtreeIfNeeded();
    // The height is the limit here: (194 - 64) / 0.75 gives a width of 173.33 and a height of 178,
    // placed at x 8.33 and y 8.
    const YRect content = item->contentView()->frame();
    EXPECT_DOUBLE_EQ(content.height, 0.75 * content.width + 48);
    EXPECT_GE(content.x, 8);
    EXPECT_GE(content.y, 8);
    EXPECT_LE(content.y + content.height, 194 - 8);
    // Half of the tile's 190, so the content is centred although its side margins are wider than
    // 8.
    EXPECT_DOUBLE_EQ(content.x + content.width / 2, 95);
    // Inside: 8, the bottom row of 10, 4, the top row of 18, 4, the thumbnail, 8.
    HVServerCollectionItemContentView* parts = item->contentView();
    EXPECT_EQ(parts->bottomStackView()->frame().y, 8);
    EXPECT_EQ(parts->bottomStackView()->frame().height, 10);
    // 8 + 10 + 4 = 22, and from there 22 + 18 + 4 = 44 for the thumbnail, which is left with 178 -
    // 8 - 44 = 126 of height.
    EXPECT_EQ(parts->topStackView()->frame().y, 22);
    EXPECT_EQ(parts->topStackView()->frame().height, 18);
    EXPECT_EQ(parts->imageView()->frame().y, 44);
    EXPECT_DOUBLE_EQ(parts->imageView()->frame().y + parts->imageView()->frame().height, content.height - 8);
    EXPECT_DOUBLE_EQ(parts->imageView()->frame().width, content.width - 16);
    EXPECT_EQ(parts->imageView()->imageAlignment(), HVImageAlignment::bottom);
}

TEST_F(ServerCollectionViewControllerTest, OneToThreeTilesPackLeftTenPointsApartAndFourOrMoreKeepTheFlow)
{
    // The packing itself, from a flow that spread its rows out.
    const std::vector<YRect> spread = {{15, 300, 190, 194}, {400, 300, 190, 194}, {50, 96, 190, 194}};
    // The first two frames share y 300 and form one row, and the third at y 96 forms another.
    std::vector<YRect> packed = HVSLCollectionViewFlowLayout::layoutAttributesForElements(spread);
    ASSERT_EQ(packed.size(), 3u);
    EXPECT_EQ(packed[0].x, 0);
    // One tile width plus the gap: 190 + 10. The flow had put this tile at 400.
    EXPECT_EQ(packed[1].x, 200);
    // Another row starts at the left again; y, width and height stay.
    EXPECT_EQ(packed[2].x, 0);
    EXPECT_EQ(packed[2].y, 96);
    std::vector<YRect> four = spread;
    // Now there are two rows of two. They stay as they were, so it is the total number of tiles
    // that switches packing off, not the number in a row.
    four.push_back(YRect{300, 96, 190, 194});
    std::vector<YRect> kept = HVSLCollectionViewFlowLayout::layoutAttributesForElements(four);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(kept[i].x, four[i].x) << i;

    // The grid's tiles.
    for (int64_t count : {1, 2, 3, 5}) {
        // The counts lie on both sides of the limit: 1 to 3 are packed and 5 is not.
        CountingSource source(count);
        YSmartPtr<HVSLCollectionView> view = grid(&source);
        for (int64_t i = 0; i < count; ++i) {
            const YRect frame = view->frameForItemAtIndex(i);
            EXPECT_EQ(frame.width, 190);
            EXPECT_EQ(frame.height, 194);
            // In a grid 1000 wide, three packed tiles start at 0, 200 and 400.
            if (count < 4) EXPECT_EQ(frame.x, double(i) * 200) << count << " " << i;
            else EXPECT_EQ(frame.x, view->flowFrameForItemAtIndex(i).x) << count << " " << i;
            ASSERT_TRUE(view->itemAtIndex(i));
            // The tile's real view has to sit where the grid says it does, as clicks are aimed by
            // these frames.
            EXPECT_EQ(view->itemAtIndex(i)->view()->frame().x, frame.x);
        }
    }
}

TEST_F(ServerCollectionViewControllerTest, TheBackgroundFollowsTheAppearance)
{
    CountingSource source(0);
    YSmartPtr<HVSLCollectionView> view = grid(&source);
    // Going back to light at the end shows that the change works in both directions and leaves the
    // light appearance set.
    for (bool dark : {false, true, false}) {
        HVAppearance::setDark(dark);
        std::vector<HVFakeDrawing> drawn = HVFakeBackend::draw(view);
        ASSERT_FALSE(drawn.empty());
        // The background has to be the first thing drawn, or it would cover what came before it.
        EXPECT_EQ(drawn[0].op, "fill");
        // The expected colour is asked for after the switch, so it is the one for the current
        // appearance and a colour kept from the previous pass would fail.
        EXPECT_EQ(drawn[0].color, HVColor::sidebarSelectedRowColor()) << dark;
    }
    // No records: no tiles.
    EXPECT_EQ(view->liveItemCount(), 0u);
}

TEST_F(ServerCollectionViewControllerTest, TheRecordFillsTheTileAndTheGearNeverShows)
{
    YSmartPtr<HVServerCollectionItem> item = YMake<HVServerCollectionItem>();
    // Sets everything the tile can show, so that the plain record further down has something to
    // clear.
    RecordFields fields;
    fields.protocols = {"VNC", "SSH"};
    fields.online = true;
    fields.matched = true;
    fields.cloud = true;
    fields.state = 2;
    fields.thumbnail = RecordFields::Thumb::png;
    item->setupControls(record(fields));
    HVServerCollectionItemContentView* content = item->contentView();
    EXPECT_EQ(utf8(content->nameTextField()->stringValue()), "Design Mac");
    EXPECT_TRUE(content->addressTextField()->isCloud());
    EXPECT_EQ(utf8(content->protocolsTextField()->stringValue()), "VNC SSH");
    EXPECT_FALSE(content->onlineStatusImageView()->isHidden());
    EXPECT_FALSE(content->matchedButton()->isHidden());
    // Stays hidden even with a full record, unlike the star above it, which follows the matched
    // flag.
    EXPECT_TRUE(content->settingsButton()->isHidden());
    EXPECT_TRUE(content->imageView()->drawBorder());
    EXPECT_TRUE(content->imageView()->drawOverlay());
    EXPECT_TRUE(content->imageView()->progressIndicator()->isAnimating());
    // The protocols start at the bottom row's middle or right of it.
    item->itemView()->layoutSubtreeIfNeeded();
    // The position is only meaningful after the layout pass above, because the text has just
    // changed.
    EXPECT_GE(content->protocolsTextField()->frame().x, content->bottomStackView()->frame().width / 2);

    // Refilled with a plain record: nothing of the first stays.
    item->setupControls(record(RecordFields{}));
    EXPECT_FALSE(content->addressTextField()->isCloud());
    EXPECT_TRUE(content->onlineStatusImageView()->isHidden());
    EXPECT_TRUE(content->matchedButton()->isHidden());
    EXPECT_TRUE(content->settingsButton()->isHidden());
    EXPECT_FALSE(content->imageView()->drawBorder());
    // Without a thumbnail in the record the tile falls back to this stock picture, drawn without a
    // border.
    EXPECT_EQ(utf8(content->imageView()->image()->name()), "SLPreviewMac");
    EXPECT_FALSE(content->imageView()->drawOverlay());
    EXPECT_FALSE(content->imageView()->progressIndicator()->isAnimating());
}

TEST_F(ServerCollectionViewControllerTest, ReturnEnterAndDeleteKeysAndTheDeleteCommand)
{
    CountingSource source(3);
    YSmartPtr<HVSLCollectionView> view = grid(&source);
    // Codes 36 and 76 are Return and the keypad's Enter, and both must lead to the same default
    // action.
    view->keyDown(key(36));
    view->keyDown(key(76));
    EXPECT_EQ(gridDelegate_.calls, (std::vector<std::string>{"default", "default"}));
    gridDelegate_.calls.clear();
    // 51 and 117 are the two delete keys. While the delegate says no, the grid must not send the
    // action at all.
    view->keyDown(key(51));
    view->keyDown(key(117));
    EXPECT_TRUE(gridDelegate_.calls.empty());
    // The menu command has to follow the same answer as the keys, so both are checked before and
    // after canDelete changes.
    EXPECT_FALSE(view->validateUserInterfaceItem("delete:"));
    gridDelegate_.canDelete = true;
    view->keyDown(key(51));
    view->keyDown(key(117));
    EXPECT_EQ(gridDelegate_.calls, (std::vector<std::string>{"delete", "delete"}));
    EXPECT_TRUE(view->validateUserInterfaceItem("delete:"));
    EXPECT_TRUE(view->validateUserInterfaceItem("selectAll:"));
    // Selecting all is available in the grid, while a command it does not offer, such as copying,
    // is refused.
    EXPECT_FALSE(view->validateUserInterfaceItem("copy:"));
    // Other keys, and every key without a server delegate, go on as usual.
    gridDelegate_.calls.clear();
    view->keyDown(key(0));
    view->setServerDelegate(nullptr);
    // The same key gave the default action above, so the silence here comes from the missing
    // delegate.
    view->keyDown(key(36));
    EXPECT_TRUE(gridDelegate_.calls.empty());
}

TEST_F(ServerCollectionViewControllerTest, ARightClickLeavesTheTileUnderThePointerAloneSelected)
{
    CountingSource source(5);
    YSmartPtr<HVSLCollectionView> view = grid(&source);
    // Tile 1 starts as part of a larger selection, so the test shows that a right click narrows it
    // to one tile instead of keeping the group.
    view->setSelectionIndexes({0, 1, 2});
    HVEvent click;
    click.type = kHVEventRightMouseDown;
    // Events carry window coordinates, so the tile's centre is converted from the grid's own.
    click.locationInWindow = view->convertPointToWindow(centre(view->frameForItemAtIndex(1)));
    EXPECT_TRUE(view->menuForEvent(click));
    EXPECT_EQ(view->selectionIndexes(), (std::vector<int64_t>{1}));
    // Over no tile: the selection stays and the menu still comes.
    view->setSelectionIndexes({0, 3});
    // Five points from the right edge and from y 0 of the 1000 by 600 grid, where no tile lies.
    click.locationInWindow = view->convertPointToWindow(YPoint{995, 5});
    EXPECT_TRUE(view->menuForEvent(click));
    EXPECT_EQ(view->selectionIndexes(), (std::vector<int64_t>{0, 3}));
    // One request for each click, whether or not it hit a tile.
    EXPECT_EQ(gridDelegate_.calls, (std::vector<std::string>{"menu", "menu"}));
    view->setServerDelegate(nullptr);
    // The menu comes from the server delegate, so without one there is none to show.
    EXPECT_FALSE(view->menuForEvent(click));
}

TEST_F(ServerCollectionViewControllerTest, TheNameEditsOnlyOnASelectedTileOfAStoredGroup)
{
    YSmartPtr<HVServerCollectionItem> item = YMake<HVServerCollectionItem>();
    item->setDelegate(&tileDelegate_);
    HVServerCollectionViewNameTextField* name = item->contentView()->nameTextField();
    // Runs all four combinations; the name may be edited only when both are true. The last pass
    // leaves the tile stored and selected, which is the state the rename below starts from.
    for (bool stored : {false, true})
        for (bool selected : {false, true}) {
            RecordFields fields;
            fields.stored = stored;
            item->setupControls(record(fields));
            item->setSelected(selected);
            EXPECT_EQ(name->isEditable(), stored && selected) << stored << selected;
            // A field that cannot be edited must also refuse the focus, or a click on the name
            // would take the keys away from the grid.
            EXPECT_EQ(name->acceptsFirstResponder(), stored && selected) << stored << selected;
            // The selected tile is filled with the grid's selection colour.
            bool filled = false;
            // Looks through everything drawn instead of at one position, so the order of drawing
            // inside the tile does not matter.
            for (const HVFakeDrawing& d : HVFakeBackend::draw(item->contentView()))
                filled = filled || (d.op == "fill" && d.color == HVColor::serversGridCellColorNormal());
            EXPECT_EQ(filled, selected);
        }
    name->setStringValue(YStr("Lab Mac").get());
    // Ends the editing by hand after the text is set, as the field would do when the user
    // finishes. The tile must then pass the new text to its delegate.
    item->controlTextDidEndEditing(name);
    EXPECT_EQ(tileDelegate_.calls, (std::vector<std::string>{"name Lab Mac"}));
}

TEST_F(ServerCollectionViewControllerTest, ADoubleClickIsLoggedAndTheStarIsPassedOn)
{
    YSmartPtr<HVServerCollectionItem> item = YMake<HVServerCollectionItem>();
    item->setDelegate(&tileDelegate_);
    RecordFields fields;
    fields.matched = true;
    item->setupControls(record(fields));
    // Has to exist before the clicks, since it can only find messages logged while it is
    // capturing.
    LogCapture log;
    HVEvent up;
    up.type = kHVEventLeftMouseUp;
    up.clickCount = 1;
    // The release of a single click reaches the handler too, but the tile must not treat it as an
    // open request.
    item->itemView()->mouseUp(up);
    EXPECT_TRUE(tileDelegate_.calls.empty());
    up.clickCount = 2;
    item->itemView()->mouseUp(up);
    EXPECT_TRUE(log.contains("CollectionItem", kYLogLevelInfo, "double click."));
    // The star can be clicked because the record is matched; for an unmatched one it would be
    // hidden.
    EXPECT_TRUE(HVFakeUser::click(item->contentView()->matchedButton()));
    EXPECT_TRUE(log.contains("CollectionItem", kYLogLevelInfo, "matched."));
    // Exactly one entry for each action, in order, so neither click was reported twice.
    EXPECT_EQ(tileDelegate_.calls, (std::vector<std::string>{"double", "matched"}));
}

TEST_F(ServerCollectionViewControllerTest, TheGridModeShowsTheRecordsAndDragsOnlyOutOfAStoredGroup)
{
    YSmartPtr<HVNetScanner> office = group("Office");
    storedEntry("A", {office->uid().get()});
    storedEntry("B", {office->uid().get()});
    storedEntry("C", {office->uid().get()});
    ASSERT_TRUE(window());
    // Mode 2 is the grid; the checks after it confirm that its collection view exists and is in
    // the window's view tree.
    serverList()->setViewMode(2);
    HVServerCollectionViewController* controller = serverList()->collectionViewController();
    ASSERT_TRUE(controller->collectionView());
    EXPECT_TRUE(controller->collectionView()->superview());
    YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
    show(list()->nearbyScanner());
    // Nearby servers belong to no stored group, so the write is refused before any record is
    // looked at.
    EXPECT_FALSE(controller->writeItemsToPasteboard({0}, pasteboard.get()));

    show(office);
    EXPECT_EQ(controller->collectionView()->numberOfItems(), 3);
    // With nothing selected, the dragged tiles differ from the selection, which forces the path
    // that selects them and tells the parent.
    serverList()->clearSelection();
    ASSERT_TRUE(controller->writeItemsToPasteboard({0, 2}, pasteboard.get()));
    // The dragged tiles became the selection, and the parent heard it.
    EXPECT_EQ(controller->selectedServersCount(), 2);
    // The parent's own count shows that the change was reported, not just made in the grid.
    EXPECT_EQ(serverList()->selectedServersCount(), 2);
    YSmartPtr<YData> payload = pasteboard->dataForType(YStr(HVDragPayloads::kServersType).get());
    YSmartPtr<YDictionary> read = HVDragPayloads::unarchiveServers(payload);
    ASSERT_TRUE(read);
    // The payload names the group the servers were dragged from, next to the servers themselves.
    EXPECT_EQ(utf8(read->objectForKeyAs<YString>(YStr("categoryUID").get()).get()), utf8(office->uid().get()));
    YSmartPtr<YArray> servers = read->objectForKeyAs<YArray>(YStr("servers").get());
    ASSERT_EQ(servers->count(), 2u);
    // Indexes 0 and 2 were written, so the second server in the payload must be the third one
    // shown.
    EXPECT_EQ(utf8(servers->objectAtIndexAs<YDictionary>(1)->objectForKeyAs<YString>(YStr("normalname").get()).get()),
              shownNames()[2]);
    YSmartPtr<YArray> settings = controller->selectedServersSettings();
    // Both selected uids lead to entries in the server list, so none is dropped.
    EXPECT_EQ(settings->count(), 2u);

    // The selection comes back from the records after a reload; a rename reaches the entry.
    controller->collectionView()->setFrame(YRect{0, 0, 800, 500});
    serverList()->reloadServerList();
    // The parent heard of {0, 2} during the drag above, so its records carry the flags and the
    // reload brings back that selection.
    EXPECT_EQ(controller->collectionView()->selectionIndexes(), (std::vector<int64_t>{0, 2}));
    auto* tile = YCastPtr<HVServerCollectionItem>(controller->collectionView()->itemAtIndex(0));
    ASSERT_TRUE(tile);
    // A press on a tile and a drag start the drag of that tile with the payload.
    HVSLCollectionView* gridView = controller->collectionView();
    HVEvent press;
    press.type = kHVEventLeftMouseDown;
    press.clickCount = 1;
    // Tile 1 is the one not selected, so the press shows that dragging it takes that tile alone
    // and not the old selection.
    press.locationInWindow = gridView->convertPointToWindow(centre(gridView->frameForItemAtIndex(1)));
    gridView->mouseDown(press);
    HVEvent drag = press;
    drag.type = kHVEventLeftMouseDragged;
    // 20 points is a clear move from the press, so it counts as a drag and not as a shaky click.
    drag.locationInWindow.x += 20;
    gridView->mouseDragged(drag);
    ASSERT_TRUE(fake_->pendingDrag());
    // The drag must start from the grid itself, not from the tile under the pointer.
    EXPECT_EQ(fake_->pendingDrag()->source, static_cast<HVView*>(gridView));
    EXPECT_EQ(controller->collectionView()->selectionIndexes(), (std::vector<int64_t>{1}));
    YSmartPtr<YDictionary> dragged =
        HVDragPayloads::unarchiveServers(HVDragPasteboard::dragPasteboard()->dataForType(YStr(HVDragPayloads::kServersType).get()));
    ASSERT_TRUE(dragged);
    // Only the pressed tile is in the new payload, which has replaced the one with two servers.
    EXPECT_EQ(dragged->objectForKeyAs<YArray>(YStr("servers").get())->count(), 1u);
    // Finishes the pending drag so that the rename below does not run in the middle of one.
    fake_->endDrag();
    serverList()->reloadSelection();

    YSmartPtr<YString> uid = tile->representedObject()->objectForKeyAs<YString>(YStr("serveruid").get());
    // Called directly in place of typing in the tile. The controller finds the server through the
    // tile's record, and the check then reads the name from the stored entry itself.
    controller->itemViewNameEdited(tile, YStr("Renamed").get());
    EXPECT_EQ(utf8(list()->storedServerWithUID(uid)->name()), "Renamed");
    // Leaves the grid again so that the list does not stay in this mode when the test ends.
    serverList()->setViewMode(0);
}

} // namespace
