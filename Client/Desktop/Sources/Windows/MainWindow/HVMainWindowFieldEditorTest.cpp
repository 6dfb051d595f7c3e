// Renaming an entry in place through the main window's field editor: a click on the name of the
// selected row starts the edit once the double-click time has passed, Escape puts the old name
// back and saves nothing, Return saves the typed one; a double click connects instead, and a
// click on a row that was not selected only selects it.

#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowFieldEditor.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableColumn.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewNameTextField.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/RunLoopPump.h"

using namespace halvane::test;
using namespace halvane::test::mainwindow;

namespace {

class MainWindowFieldEditorTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        entries_ = {storedEntry("Alpha"), storedEntry("Beta")};
        ASSERT_TRUE(window());
        window()->setFrame(YRect{0, 0, 1200, 420});
        window()->makeKeyAndOrderFront();
        window()->contentView()->layoutSubtreeIfNeeded();
    }
    HVServerTableView* table() { return serverList()->tableViewController()->tableView(); }
    // The name field of the row (made when not shown yet).
    HVServerTableViewNameTextField* nameField(int64_t row)
    {
        const auto& columns = table()->tableColumns();
        for (size_t i = 0; i < columns.size(); ++i)
            if (utf8(columns[i]->identifier()) == "normalname")
                return YCastPtr<HVServerTableViewNameTextField>(table()->viewAtColumnRow(int64_t(i), row, true));
        return nullptr;
    }
    // A press and release (clickCount 1 or 2) in the middle of the row's name.
    void clickName(int64_t row, int clickCount = 1)
    {
        HVServerTableViewNameTextField* field = nameField(row);
        ASSERT_TRUE(field);
        const YPoint point = field->convertPointToWindow(YPoint{field->frame().width / 2, field->frame().height / 2});
        for (int click = 1; click <= clickCount; ++click) {
            HVEvent event;
            event.locationInWindow = point;
            event.clickCount = click;
            event.type = kHVEventLeftMouseDown;
            field->dispatchEvent(event);
            event.type = kHVEventLeftMouseUp;
            field->dispatchEvent(event);
        }
    }
    // The double-click time passes.
    void waitOutDoubleClick()
    {
        clock_.advanceSeconds(1);
        pumpPending();
    }
    HVMainWindowFieldEditor* editor() { return controller_->bridge()->windowController()->fieldEditor(); }
    std::string storedName(size_t index) { return utf8(list()->storedServerWithUID(entries_[index]->serverUid())->name().get()); }

    FakeClock clock_;
    std::vector<YSmartPtr<HVCommonSettings>> entries_;
};

} // namespace

TEST_F(MainWindowFieldEditorTest, EscapeWhileRenamingRestoresTheOldNameAndReturnCommitsTheTypedOne)
{
    clickName(0);
    ASSERT_EQ(serverList()->selectedServersCount(), 1);
    // The first click only selected the row.
    EXPECT_FALSE(table()->pendingEditField());
    waitOutDoubleClick();
    EXPECT_FALSE(nameField(0)->isBeingEdited());

    // A click on the selected row's name only selects it, as on a Linux desktop; F2 renames.
    auto* peer = dynamic_cast<HVFakeTextFieldPeer*>(HVFakeBackend::peerOf(nameField(0)));
    ASSERT_TRUE(peer);
    clickName(0);
    waitOutDoubleClick();
    EXPECT_FALSE(nameField(0)->isBeingEdited());
    EXPECT_FALSE(table()->pendingEditField());
    HVFakeUser::pressKey(table(), 120, 0, 0);
    HVServerTableViewNameTextField* field = nameField(0);
    ASSERT_TRUE(field->isBeingEdited());
    EXPECT_EQ(window()->editedField(), field);
    ASSERT_TRUE(editor());
    EXPECT_EQ(utf8(editor()->initialString()), "Alpha");
    EXPECT_TRUE(field->drawsBackground());
    EXPECT_TRUE(field->isBezeled());
    // Once the field is placed, the whole name is selected, so that typing replaces it.
    clock_.advanceMicroseconds(1000);
    pumpPending();
    EXPECT_EQ(peer->selectedAll, 1);
    EXPECT_EQ(peer->movedToEnd, 0);

    // Escape: the old name is back, nothing is saved, the table has the keyboard again.
    ASSERT_TRUE(HVFakeUser::replaceText(field, "Typed away"));
    EXPECT_TRUE(HVFakeUser::command(field, "cancelOperation:"));
    EXPECT_FALSE(field->isBeingEdited());
    EXPECT_FALSE(window()->editedField());
    EXPECT_EQ(utf8(field->stringValue()), "Alpha");
    EXPECT_FALSE(field->drawsBackground());
    EXPECT_FALSE(field->isBezeled());
    EXPECT_EQ(window()->firstResponder(), table());
    EXPECT_EQ(peer->keyboardResigned, 1);
    EXPECT_EQ(storedName(0), "Alpha");
    // The toolkit's late report of the lost keyboard ends nothing twice.
    field->userDidEndEditing();
    EXPECT_EQ(storedName(0), "Alpha");

    // Return: the typed name is saved (the Edit menu's Rename Computer this time).
    serverList()->renameAction();
    field = nameField(0);
    ASSERT_TRUE(field->isBeingEdited());
    ASSERT_TRUE(HVFakeUser::replaceText(field, "Alpha Renamed"));
    EXPECT_TRUE(HVFakeUser::command(field, "insertNewline:"));
    EXPECT_FALSE(field->isBeingEdited());
    EXPECT_EQ(storedName(0), "Alpha Renamed");
    EXPECT_EQ(storedName(1), "Beta");
    // Commands of a field that is not being edited are not the editor's.
    EXPECT_FALSE(editor()->doCommandBySelector(nameField(1), "cancelOperation:"));
}

// Another row's name field that reports an end of editing (the toolkit does, when that field loses
// a keyboard it never took) renames nobody: the selected computer keeps its name.
TEST_F(MainWindowFieldEditorTest, AnotherRowsFieldEndingAnEditRenamesNobody)
{
    clickName(0);
    ASSERT_EQ(serverList()->selectedServersCount(), 1);
    HVServerTableViewNameTextField* other = nameField(1);
    ASSERT_TRUE(other);
    other->setStringValue(YStr("Left over"));
    other->userDidEndEditing();
    EXPECT_EQ(storedName(0), "Alpha");
    EXPECT_EQ(storedName(1), "Beta");
}

TEST_F(MainWindowFieldEditorTest, ADoubleClickConnectsAndAClickOnAnotherRowOnlySelectsIt)
{
    clickName(0);
    // A double click on the selected row's name connects and starts no edit.
    clickName(0, 2);
    EXPECT_FALSE(table()->pendingEditField());
    waitOutDoubleClick();
    EXPECT_FALSE(nameField(0)->isBeingEdited());
    EXPECT_TRUE(dispatcher_->hasConnectionFor(entries_[0]->serverUid()));

    // A click on another row's name moves the selection there, and edits nothing.
    clickName(1);
    waitOutDoubleClick();
    EXPECT_FALSE(nameField(1)->isBeingEdited());
    EXPECT_EQ(utf8(serverList()->selectedServerUIDs()->objectAtIndexAs<YString>(0).get()),
              utf8(entries_[1]->serverUid().get()));
    // The name field of a table row takes no clicks of its own until it is edited.
    EXPECT_FALSE(nameField(1)->acceptsClick());
}
