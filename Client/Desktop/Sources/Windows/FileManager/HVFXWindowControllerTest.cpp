// The file manager's window on the recording fake toolkit over a real controller whose local
// pane works on a tree of the test (the remote pane without an agent fails at once).

#include "Client/Desktop/Sources/Windows/FileManager/HVFXWindowController.h"

#include "Client/Desktop/Sources/Shell/FileManager/HVFXControllerRig.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFXPreviewWindow.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "ZoduDideruz/Image/YImageEncoder.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuController.h"
#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

using namespace hvfx_test;

namespace {

class FXWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        backend_ = HVFakeBackend::install();
        backend_->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1}});
    }
    void TearDown() override
    {
        rig_.reset();
        window_ = nullptr;
        HVUIBackend::setShared(nullptr);
    }
    void start(bool withAgent = false)
    {
        window_ = YMake<HVFXWindowController>();
        rig_ = std::make_unique<ControllerRig>(withAgent, false, window_.get());
        ASSERT_TRUE(rig_->localIdle());
    }
    std::string text(HVTableView* table, const char* column, int64_t row)
    {
        YSmartPtr<YString> value = window_->cellText(table, column, row);
        return value ? value->UTF8String() : "<none>";
    }
    std::vector<std::string> enabledItems()
    {
        window_->updateActionsMenu();
        std::vector<std::string> titles;
        for (const YSmartPtr<HVMenuItem>& item : window_->actionsMenu()->items())
            if (!item->isSeparatorItem() && item->isEnabled() && !item->action().empty())
                titles.push_back(item->title()->UTF8String());
        return titles;
    }

    YSmartPtr<HVFakeBackend> backend_;
    YSmartPtr<HVFXWindowController> window_;
    std::unique_ptr<ControllerRig> rig_;
};

TEST_F(FXWindowTest, SetUpTextsAndTheSharesListControls)
{
    start();
    HVFXWindowController::Pane& local = window_->localPane();
    EXPECT_STREQ(window_->window()->title()->UTF8String(), "File Manager - Office PC");
    EXPECT_NE(std::string(local.nameLabel->stringValue()->UTF8String()).find(" (local)"), std::string::npos);
    EXPECT_STREQ(window_->remotePane().nameLabel->stringValue()->UTF8String(), "Office PC (remote)");
    EXPECT_STREQ(window_->tabSelector()->labelForSegment(0)->UTF8String(), "Tasks");
    EXPECT_STREQ(window_->tabSelector()->labelForSegment(1)->UTF8String(), "Events");
    EXPECT_STREQ(window_->clearTasksButton()->title()->UTF8String(), "Clear finished");
    EXPECT_STREQ(window_->copyEventsButton()->title()->UTF8String(), "Copy to clipboard");
    // On the shares list with nothing selected and no history.
    EXPECT_FALSE(local.home->isEnabled());
    EXPECT_FALSE(local.up->isEnabled());
    EXPECT_FALSE(local.back->isEnabled());
    EXPECT_FALSE(local.createDir->isEnabled());
    EXPECT_FALSE(local.remove->isEnabled());
    EXPECT_TRUE(local.table->isTableEnabled());
    EXPECT_EQ(local.pathSelector->numberOfItems(), 1);
    EXPECT_STREQ(local.pathSelector->stringValue()->UTF8String(), "All Shares");
    // The local table is first responder: only Home, Reload and the hidden-files item.
    EXPECT_EQ(enabledItems(), (std::vector<std::string>{"Home", "Reload", "Show System Files"}));
    window_->window()->makeFirstResponder(window_->eventsTable());
    EXPECT_EQ(enabledItems(), (std::vector<std::string>{"Show System Files"}));
}

TEST_F(FXWindowTest, KeyEquivalentsOfTheActionsMenu)
{
    start();
    window_->updateActionsMenu();
    std::vector<std::tuple<std::string, std::string, uint32_t>> keys;
    for (const YSmartPtr<HVMenuItem>& item : window_->actionsMenu()->items())
        if (!item->isSeparatorItem())
            keys.emplace_back(item->title()->UTF8String(), item->keyEquivalent(), item->keyEquivalentModifierMask());
    // As the Linux desktop's file managers have them: Alt+Left back, Alt+Up to the enclosing
    // folder, Alt+Down into the selected one, Alt+Home, Delete, F3 to preview, Ctrl+H.
    const uint32_t cmd = kHVEventModifierCommand, shift = kHVEventModifierShift, alt = kHVEventModifierOption;
    const std::vector<std::tuple<std::string, std::string, uint32_t>> expected = {
        {"Open", "o", cmd}, {"Back", "\xEF\x9C\x82", alt}, {"Enclosing Folder", "\xEF\x9C\x80", alt},
        {"Selected Folder", "\xEF\x9C\x81", alt}, {"Home", "\xEF\x9C\xA9", alt}, {"Reload", "r", cmd},
        {"Create Folder", "n", cmd | shift}, {"Delete", "\xEF\x9C\xA8", 0}, {"Send Selected", "", cmd},
        {"QuickLook", "\xEF\x9C\x86", 0}, {"Show System Files", "h", cmd}};
    EXPECT_EQ(keys, expected);
}

TEST_F(FXWindowTest, PathSelectorRunsFromTheFolderDownToAllShares)
{
    start();
    ASSERT_TRUE(rig_->enterLocal());
    rig_->controller->localDown(rig_->localRow("docs"));
    ASSERT_TRUE(rig_->localIdle());
    HVFXWindowController::Pane& local = window_->localPane();
    ASSERT_EQ(local.pathSelector->numberOfItems(), 3);
    EXPECT_EQ(std::string(local.pathSelector->itemObjectValueAtIndex(0)->UTF8String()), rig_->local + "/docs");
    EXPECT_EQ(std::string(local.pathSelector->itemObjectValueAtIndex(1)->UTF8String()), rig_->local);
    EXPECT_STREQ(local.pathSelector->itemObjectValueAtIndex(2)->UTF8String(), "All Shares");
    EXPECT_TRUE(local.home->isEnabled());
    EXPECT_TRUE(local.back->isEnabled());
    // The table's selection and sort order reach the pane.
    local.table->selectRowIndexes({0}, false);
    EXPECT_EQ(rig_->localPane()->selection, (std::set<uint64_t>{0}));
    window_->sortDescriptorsChanged(true, hvpft_test::str("Size").get(), false);
    EXPECT_EQ(rig_->localPane()->sortKey, 0);
    EXPECT_EQ(rig_->localPane()->sortAscending, 0);
    window_->sortDescriptorsChanged(true, hvpft_test::str("Name").get(), true);
    EXPECT_EQ(rig_->localPane()->sortKey, 1);
    // A click on a column header sorts through the same handler: another column ascending, the
    // sorted one the other way; the icon column does not sort.
    HVFXTableHeaderView* header = local.header.get();
    auto clickHeader = [&](const char* column) {
        HVTableColumn* found = local.table->tableColumnWithIdentifier(hvpft_test::str(column).get());
        double x = 0;
        for (const auto& c : local.table->tableColumns()) {
            if (c.get() == found) break;
            x += c->width();
        }
        HVEvent click;
        click.locationInWindow = header->convertPointToWindow(YPoint{x + 10, header->frame().height / 2});
        HVView* hit = window_->window()->contentView()->hitTest(click.locationInWindow);
        ASSERT_EQ(hit, header) << column;
        hit->mouseDown(click);
    };
    EXPECT_EQ(header->sortedColumn(), "Name");
    clickHeader("Size");
    EXPECT_EQ(rig_->localPane()->sortKey, 0);
    EXPECT_EQ(rig_->localPane()->sortAscending, 1);
    clickHeader("Size");
    EXPECT_EQ(rig_->localPane()->sortAscending, 0);
    EXPECT_FALSE(header->isAscending());
    clickHeader("Icon");
    EXPECT_EQ(header->sortedColumn(), "Size");
    clickHeader("Name");
    EXPECT_EQ(rig_->localPane()->sortKey, 1);
    EXPECT_EQ(rig_->localPane()->sortAscending, 1);
    // The remote header sorts the remote pane only.
    window_->remotePane().header->clickColumn("Size");
    EXPECT_EQ(rig_->localPane()->sortKey, 1);
    EXPECT_EQ(rig_->remotePane()->sortKey, 0);
    // Item 1 of 3 from the top is the share's root, the controller's item 1.
    local.pathSelector->userSelectedItem(1);
    ASSERT_TRUE(rig_->localIdle());
    EXPECT_GE(rig_->localRow("docs"), 0u);
    EXPECT_EQ(local.pathSelector->numberOfItems(), 2);
}

TEST_F(FXWindowTest, RowsIconsAndRenameInPlace)
{
    start();
    HVFXWindowController::Pane& local = window_->localPane();
    // The shares list: the volume first, then the well-known folders; Music shows the folder.
    HVFXPaneRows* rows = rig_->controller->localRows();
    for (uint64_t i = 0; i < rows->count(); ++i) {
        auto* row = YCastPtr<YDictionary>(rows->objectAtIndex(i));
        if (rowName(rows, i) == "Music") {
            ASSERT_TRUE(row->objectForKey(hvpft_test::str("shareIndex").get()));
            EXPECT_STREQ(window_->rowIcon(true, int64_t(i))->name()->UTF8String(), "FXFolder");
        }
    }
    ASSERT_TRUE(rig_->enterLocal());
    rows = rig_->controller->localRows();
    const int64_t a = int64_t(rig_->localRow("a.txt"));
    EXPECT_EQ(text(local.table.get(), "Name", a), "a.txt");
    EXPECT_EQ(text(local.table.get(), "Size", a), rowText(rows, a, "sizeString"));
    EXPECT_TRUE(local.nameEditable);
    // A row without an icon asks for one; data that is no image is not cached.
    window_->rowIcon(true, a);
    EXPECT_TRUE(rig_->localIdle());
    window_->newIcon(YData::dataWithBytes("nope", 4).get(), 99, true);
    EXPECT_EQ(local.icons.count(99), 0u);

    // Escape puts the old name back; an empty name renames nothing; a new one renames.
    YSmartPtr<HVView> cell = window_->tableViewViewForTableColumnRow(
        local.table.get(), local.table->tableColumnWithIdentifier(hvpft_test::str("Name").get()), a);
    auto* field = YCastPtr<HVTextField>(cell.get());
    ASSERT_TRUE(field);
    local.table->addSubview(field);
    field->setStringValue(hvpft_test::str("zzz").get());
    EXPECT_TRUE(window_->controlTextViewDoCommandBySelector(field, "cancelOperation:"));
    EXPECT_STREQ(field->stringValue()->UTF8String(), "a.txt");
    field->setStringValue(YString::string().get());
    window_->controlTextDidEndEditing(field);
    EXPECT_TRUE(rig_->localIdle());
    EXPECT_TRUE(std::filesystem::exists(rig_->local + "/a.txt"));
    field->setStringValue(hvpft_test::str("renamed.txt").get());
    window_->controlTextDidEndEditing(field);
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return std::filesystem::exists(rig_->local + "/renamed.txt"); }));
    field->removeFromSuperview();
}

TEST_F(FXWindowTest, DeleteConfirmationsAndTheContextMenu)
{
    start();
    ASSERT_TRUE(rig_->enterLocal());
    HVFXWindowController::Pane& local = window_->localPane();
    struct Case {
        std::vector<std::string> names;
        std::string message;
        std::string informative;
    };
    for (const Case& c : {Case{{"docs"}, "Delete local directory", "docs"}, Case{{"a.txt"}, "Delete local file", "a.txt"},
                          Case{{"a.txt", "b.bin"}, "Delete local items", ""}}) {
        std::vector<int64_t> rows;
        for (const std::string& name : c.names) rows.push_back(int64_t(rig_->localRow(name)));
        local.table->selectRowIndexes(rows, false);
        window_->localDeleteAction();
        ASSERT_TRUE(backend_->hasPendingAlertSheet());
        EXPECT_EQ(backend_->alerts().back().message, c.message);
        EXPECT_EQ(backend_->alerts().back().informative, c.informative);
        backend_->answerAlertSheet(1);
    }
    EXPECT_TRUE(std::filesystem::exists(rig_->local + "/b.bin"));
    // A right click on an unselected row selects it, and the menu reveals it.
    local.table->deselectAll();
    const int64_t b = int64_t(rig_->localRow("b.bin"));
    HVEvent click;
    click.buttonNumber = 1;
    const YRect band = local.table->rectOfRow(b);
    click.locationInWindow = local.table->convertPointToWindow(YPoint{band.x + 5, band.y + band.height / 2});
    YSmartPtr<HVMenu> menu = local.table->menuForEvent(click);
    EXPECT_EQ(local.table->selectedRowIndexes(), std::vector<int64_t>{b});
    ASSERT_TRUE(menu);
    EXPECT_STREQ(menu->items().front()->title()->UTF8String(), "Show in File Manager");
    EXPECT_FALSE(window_->tableViewContextMenu(window_->remotePane().table.get()));
    // The Delete key asks the same question; the confirmed delete removes the file.
    HVEvent key;
    key.keyCode = YmTableView::kDeleteKeyCode;
    local.table->keyDown(key);
    local.table->keyUp(key);
    ASSERT_TRUE(backend_->hasPendingAlertSheet());
    EXPECT_EQ(backend_->alerts().back().message, "Delete local file");
    backend_->answerAlertSheet(0);
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return !std::filesystem::exists(rig_->local + "/b.bin"); }));
}

TEST_F(FXWindowTest, FailureClosesTheWindowAndTabMovesBetweenTables)
{
    start();
    HVFXWindowController::Pane& local = window_->localPane();
    HVEvent tab;
    tab.keyCode = HVFXTableView::kTabKeyCode;
    local.table->keyDown(tab);
    EXPECT_EQ(window_->window()->firstResponder(), window_->remotePane().table.get());
    window_->failWithMessage(hvpft_test::str("broken").get());
    ASSERT_TRUE(backend_->hasPendingAlertSheet());
    EXPECT_EQ(backend_->alerts().back().message, "Error");
    EXPECT_EQ(backend_->alerts().back().informative, "broken");
    window_->show();
    EXPECT_TRUE(window_->window()->isVisible());
    backend_->answerAlertSheet(0);
    EXPECT_FALSE(window_->window()->isVisible());
}

// Keys typed in another window after the file manager closed validate the menus that window
// shows: none of them reaches the closed window's controller, by its X or by its own end.
TEST_F(FXWindowTest, AClosedWindowsActionsMenuNeverReachesItsController)
{
    for (const bool byItsX : {true, false}) {
        SCOPED_TRACE(byItsX ? "closed by its X" : "closed by the file manager");
        start();
        YSmartPtr<HVUIWindow> other = YMake<HVUIWindow>(YRect{0, 0, 400, 300});
        other->makeKeyAndOrderFront();
        window_->show();
        HVMenu* application = HVCocoaMenuController::shared()->menu();
        YSmartPtr<HVMenu> actions = window_->actionsMenu();
        ASSERT_TRUE(actions);
        // The menu is its own window's: the others never show it.
        EXPECT_EQ(window_->window()->menuBarSubmenu(HVCocoaMenuController::kActions), actions.get());
        EXPECT_NE(HVCocoaMenuController::shared()->submenu(HVCocoaMenuController::kActions), actions.get());

        HVResponder::Weak controller(window_.get());
        YSmartPtr<HVUIWindow> closed = window_->window();
        if (byItsX) closed->performClose();
        else window_->close();
        EXPECT_FALSE(closed->isVisible());
        rig_.reset();
        window_ = nullptr;
        ASSERT_EQ(controller.get(), nullptr);

        // The other window's key, and a rendering that still held the closed window's menu.
        other->makeKeyAndOrderFront();
        application->update(other->firstResponder());
        actions->update(other->firstResponder());
        for (const YSmartPtr<HVMenuItem>& item : actions->items()) {
            EXPECT_EQ(item->target(), nullptr);
            if (!item->action().empty()) EXPECT_FALSE(item->isEnabled()) << item->action();
        }
        EXPECT_FALSE(closed->firstResponder()->validateAlongChain("localOpenAction:"));
        other->close();
    }
}

TEST_F(FXWindowTest, TheEventLogFollowsNewLinesOnlyFromItsBottom)
{
    start();
    YMutableArray* events = rig_->controller->events();
    auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
            entry->setObjectForKey(YString::stringWithFormat("line %d", int(events->count())).get(),
                                   hvpft_test::str("logLine").get());
            events->addObject(entry.get());
        }
        window_->updateEvents();
    };
    HVTableView* table = window_->eventsTable();
    add(60);
    const double bottom = table->scrollOffset();
    EXPECT_GT(bottom, 0);
    add(5);
    EXPECT_GT(table->scrollOffset(), bottom);
    // A reader who scrolled up stays where he is.
    table->setScrollOffset(0);
    add(5);
    EXPECT_EQ(table->scrollOffset(), 0);
    EXPECT_EQ(text(table, "Event", int64_t(events->count()) - 1), "line " + std::to_string(events->count() - 1));
}

TEST_F(FXWindowTest, PreviewOfDownloadedCopiesDeletesThem)
{
    start();
    const std::string copy = rig_->base + "/tmp/copy.txt";
    hvpft_test::writeFile(copy, "c");
    const std::string kept = rig_->local + "/a.txt";
    window_->quickLookLocalFiles(YArray::arrayWithObject(hvpft_test::str(kept).get()).get());
    window_->endPreview();
    EXPECT_TRUE(std::filesystem::exists(kept));
    window_->quickLookFilesReady(YArray::arrayWithObject(hvpft_test::str(copy).get()).get());
    EXPECT_TRUE(window_->shouldRemovePreviewItems());
    ASSERT_TRUE(window_->previewWindow());
    // Closing the preview's window is the end of the preview.
    window_->previewWindow()->window()->performClose();
    EXPECT_FALSE(window_->previewWindow());
    EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(FXWindowTest, PreviewShowsImagesTextOrASummaryOneAfterAnother)
{
    start();
    YSmartPtr<YBitmap> bitmap = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
    ASSERT_EQ(bitmap->setSize(8, 6), kYResultOK);
    YSmartPtr<YMutableData> png = YMutableData::data();
    ASSERT_EQ(YImageEncoder::encodeBitmap(bitmap.get(), png.get(), kYImageTypePNG), kYResultOK);
    const std::string image = rig_->base + "/picture.png";
    hvpft_test::writeFile(image, std::string(static_cast<const char*>(png->bytes()), png->length()));
    const std::string broken = rig_->base + "/broken.png";
    hvpft_test::writeFile(broken, std::string("\x89PNG\0\0garbage", 14));
    const std::string gone = rig_->base + "/gone.txt";
    YSmartPtr<YArray> paths = YArray::arrayWithObjects({hvpft_test::str(image).get(), hvpft_test::str(rig_->local + "/a.txt").get(),
                                                        hvpft_test::str(broken).get(), hvpft_test::str(gone).get()});
    window_->quickLookLocalFiles(paths.get());
    HVFXPreviewWindow* preview = window_->previewWindow();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->currentKind(), HVFXPreviewWindow::Kind::image);
    preview->showItem(1);
    EXPECT_EQ(preview->currentKind(), HVFXPreviewWindow::Kind::text);
    EXPECT_STREQ(preview->textView()->stringValue()->UTF8String(), "alpha");
    // Data that is no image and holds a NUL byte: the name and size.
    preview->showItem(2);
    EXPECT_EQ(preview->currentKind(), HVFXPreviewWindow::Kind::summary);
    EXPECT_STREQ(preview->textView()->stringValue()->UTF8String(), "broken.png\n14 bytes");
    // A file removed meanwhile.
    preview->showItem(3);
    EXPECT_EQ(preview->currentKind(), HVFXPreviewWindow::Kind::summary);
    EXPECT_STREQ(preview->textView()->stringValue()->UTF8String(), "gone.txt\nThe file is no longer there.");
    EXPECT_STREQ(preview->counter()->stringValue()->UTF8String(), "gone.txt (4 / 4)");
    preview->showItem(4);
    EXPECT_EQ(preview->currentIndex(), 3);
    window_->endPreview();
    EXPECT_TRUE(std::filesystem::exists(image));
}

} // namespace

namespace {

TEST_F(FXWindowTest, TheBridgeMakesThisWindowThroughTheClassFactory)
{
    YSmartPtr<YObject> made = YClassFactory::sharedFactory()->createInstance(true, MHVFXWindowController::kClassName, 0);
    ASSERT_TRUE(made);
    EXPECT_TRUE(YCastPtr<HVFXWindowController>(made.get()));
    auto* window = YCastPtr<MHVFXWindowController>(made.get());
    ASSERT_TRUE(window);
    EXPECT_EQ(static_cast<void*>(window),
              static_cast<void*>(static_cast<MHVFXWindowController*>(YCastPtr<HVFXWindowController>(made.get()))));
}

} // namespace
