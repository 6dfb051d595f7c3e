// The file manager's window on the fake toolkit with the agent's FILE peer as the remote
// computer and recorded transfer sessions: drag and drop (rows between the tables, desktop
// files, what a drop from elsewhere must not do), the warning before fetching large remote
// files, and closing while a copy runs.

#include "Client/Desktop/Sources/Windows/FileManager/HVFXWindowController.h"

#include "Client/Desktop/Sources/Shell/FileManager/HVFXControllerRig.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "RizuDuvadudova/YPropertyListWriter.h"

#include <gtest/gtest.h>

using namespace hvfx_test;

namespace {

// The length comes from the string's own size, so the data ends with the last character and
// carries no terminating null.
YSmartPtr<YData> bytes(const std::string& text) { return YData::dataWithBytes(text.data(), text.size()); }

// Gives a test its own fake backend, window and rig. The rig gets the window as a plain pointer
// and does not share ownership through it, which fixes the order in both SetUp and TearDown:
// window before rig when building, rig before window when clearing up.
class FXWindowRemoteTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The backend is installed before the window is made and taken out after the window is
        // released, so the window spends its whole life on the fake toolkit.
        backend_ = HVFakeBackend::install();
        backend_->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1}});
        window_ = YMake<HVFXWindowController>();
        rig_ = std::make_unique<ControllerRig>(true, false, window_.get());
        // A fatal failure here ends SetUp, and gtest then skips the test body but still runs
        // TearDown. The tests can therefore look up rows by name without first waiting for the
        // folders.
        ASSERT_TRUE(rig_->inBothFolders());
        window_->show();
    }
    void TearDown() override
    {
        // The rig still points to the window, so it has to go first.
        rig_.reset();
        window_ = nullptr;
        HVUIBackend::setShared(nullptr);
    }
    // A point of the window on the row, or under the last row (a drop between rows).
    YPoint at(HVTableView* table, int64_t row)
    {
        // Aims 60 points in from the row's left edge and at half its height, so the point stays
        // clear of the borders to the neighbouring rows.
        if (row >= 0) {
            const YRect band = table->rectOfRow(row);
            return table->convertPointToWindow(YPoint{band.x + 60, band.y + band.height / 2});
        }
        const YRect last = table->rectOfRow(table->numberOfRows() - 1);
        // Comparing row 0 with the last row tells which way y runs, so the step leads away from
        // the rows in either direction. With 20-point rows, row 0 at y 0 and the last at y 80, the
        // rectangle starts at 80 + 60 = 140 and the point lies at 150, well past the last row's
        // end at 100. The table needs at least one row to measure from.
        const YRect below = table->rectOfRow(0).y < last.y ? YRect{last.x, last.y + 3 * last.height, last.width, last.height}
                                                           : YRect{last.x, last.y - 3 * last.height, last.width, last.height};
        return table->convertPointToWindow(YPoint{below.x + 60, below.y + below.height / 2});
    }
    // Drops a URI list, one entry a line ended by CR LF, as another program would, and returns the
    // operation that the window answered with. A row of -1 means below the rows.
    uint64_t dropFiles(HVTableView* table, int64_t row, const std::string& uriList)
    {
        return HVFakeUser::dropFromOutside(window_->window(), {at(table, row)},
                                           {{YStr(HVClipboard::kFileURLType), bytes(uriList)}});
    }

    YSmartPtr<HVFakeBackend> backend_;
    YSmartPtr<HVFXWindowController> window_;
    std::unique_ptr<ControllerRig> rig_;
};

TEST_F(FXWindowRemoteTest, LocalRowsDraggedToTheRemoteFolder)
{
    HVTableView* local = window_->localPane().table.get();
    HVTableView* remote = window_->remotePane().table.get();
    // Rows are found by file name, so the test does not depend on how the table sorts them.
    const int64_t a = int64_t(rig_->localRow("a.txt"));
    local->selectRowIndexes({a}, false);
    const YPoint start = at(local, a);
    HVFakeUser::mouseDown(window_->window(), start);
    // The press alone starts nothing; moving 20 points with the button down makes the table begin
    // its drag. The backend then holds it as pending until finishDrag says where it ends.
    HVFakeUser::mouseDragged(window_->window(), YPoint{start.x + 20, start.y});
    ASSERT_TRUE(backend_->pendingDrag());
    EXPECT_STREQ(backend_->pendingDrag()->flavors.front().type->UTF8String(), HVFXWindowController::kLocalPathsType);
    // On a file row the drop is refused; between rows it sends to the current remote folder.
    EXPECT_EQ(HVFakeUser::finishDrag(window_->window(), {at(remote, int64_t(rig_->remoteRow("a.txt")))}),
              uint64_t(kHVDragOperationNone));
    EXPECT_TRUE(rig_->transfers.sessions.empty());
    // Ends the first press, so that the second drag starts from a fresh one instead of the drag
    // already finished.
    HVFakeUser::mouseUp(window_->window(), start);
    HVFakeUser::mouseDown(window_->window(), start);
    HVFakeUser::mouseDragged(window_->window(), YPoint{start.x + 20, start.y});
    ASSERT_TRUE(backend_->pendingDrag());
    EXPECT_EQ(HVFakeUser::finishDrag(window_->window(), {at(remote, -1)}), uint64_t(kHVDragOperationMove));
    ASSERT_EQ(rig_->transfers.sessions.size(), 1u);
    EXPECT_TRUE(rig_->transfers.sessions[0]->sending);
    // The sources are searched as text, so the folder in front of the name does not matter.
    EXPECT_NE(rig_->transfers.sessions[0]->sources.find("a.txt"), std::string::npos);
}

TEST_F(FXWindowRemoteTest, RemoteRowsDroppedOnALocalFolderRow)
{
    HVTableView* local = window_->localPane().table.get();
    HVTableView* remote = window_->remotePane().table.get();
    const int64_t b = int64_t(rig_->remoteRow("b.txt"));
    remote->selectRowIndexes({b}, false);
    const YPoint start = at(remote, b);
    HVFakeUser::mouseDown(window_->window(), start);
    HVFakeUser::mouseDragged(window_->window(), YPoint{start.x + 20, start.y});
    ASSERT_TRUE(backend_->pendingDrag());
    // Unlike a file row, a folder row accepts the drop, and the copy goes into that folder and not
    // into the one the table shows. The destination check on "/docs" below tells the two apart.
    EXPECT_EQ(HVFakeUser::finishDrag(window_->window(), {at(local, int64_t(rig_->localRow("docs")))}),
              uint64_t(kHVDragOperationMove));
    ASSERT_EQ(rig_->transfers.sessions.size(), 1u);
    EXPECT_FALSE(rig_->transfers.sessions[0]->sending);
    EXPECT_NE(rig_->transfers.sessions[0]->destination.find("/docs"), std::string::npos);
}

TEST_F(FXWindowRemoteTest, DesktopFilesOnTheRemoteTableOnly)
{
    const std::string file = rig_->local + "/b.bin";
    HVTableView* local = window_->localPane().table.get();
    HVTableView* remote = window_->remotePane().table.get();
    // The same file list is tried on both tables. The local one refuses it, and the empty session
    // list shows that nothing was started on the side.
    EXPECT_EQ(dropFiles(local, -1, "file://" + file + "\r\n"), uint64_t(kHVDragOperationNone));
    EXPECT_TRUE(rig_->transfers.sessions.empty());
    // A list without a usable file is taken and sends nothing.
    EXPECT_EQ(dropFiles(remote, -1, "# nothing\r\n"), uint64_t(kHVDragOperationMove));
    EXPECT_TRUE(rig_->transfers.sessions.empty());
    EXPECT_EQ(dropFiles(remote, -1, "file://" + file + "\r\n"), uint64_t(kHVDragOperationMove));
    // Exactly one session also proves that the accepted list without a file left none behind.
    ASSERT_EQ(rig_->transfers.sessions.size(), 1u);
    EXPECT_NE(rig_->transfers.sessions[0]->sources.find("b.bin"), std::string::npos);
}

TEST_F(FXWindowRemoteTest, RowsFromAnotherProgramOrPastTheRowsAreRefused)
{
    HVTableView* remote = window_->remotePane().table.get();
    // Row indexes of this window's drag type from outside the window.
    const uint64_t operation = HVFakeUser::dropFromOutside(
        window_->window(), {at(remote, -1)},
        {{YStr(HVFXWindowController::kLocalPathsType), HVFXWindowController::archiveRows({0})}});
    // Row 0 in the same drag type is acceptable when the drag begins in this window, as the first
    // test shows. Here the foreign source alone makes the difference.
    EXPECT_EQ(operation, uint64_t(kHVDragOperationNone));
    EXPECT_TRUE(rig_->transfers.sessions.empty());
    struct Case {
        const char* what;
        YSmartPtr<YData> data;
    };
    // An array holding the string "1" is a valid property list, so this case gets past the parser
    // and has to fail on the element's type.
    YSmartPtr<YMutableArray> words = YMutableArray::array();
    words->addObject(YStr("1").get());
    for (const Case& c : {Case{"past the rows", HVFXWindowController::archiveRows({1, 9})},
                          Case{"negative", HVFXWindowController::archiveRows({-1})},
                          Case{"no property list", bytes("1,2,3")},
                          Case{"no numbers", YPropertyListWriter::binaryDataWithObject(words.get())}})
        EXPECT_FALSE(HVFXWindowController::unarchiveRows(c.data.get(), 3)) << c.what;
    // The result is a set, so {2, 0} comes back in ascending order as {0, 2}.
    EXPECT_EQ(*HVFXWindowController::unarchiveRows(HVFXWindowController::archiveRows({2, 0}).get(), 3),
              (std::set<uint64_t>{0, 2}));
}

TEST_F(FXWindowRemoteTest, LargeRemoteFilesAskBeforeTheyAreFetched)
{
    // 1048577 is 1024 * 1024 + 1, one byte more than a mebibyte.
    hvpft_test::writeFile(rig_->served + "/big.bin", std::string(1048577, 'b'));
    // SetUp listed the folder before this file existed. The reload has to finish before remoteRow
    // can find the new name.
    rig_->controller->remoteReload();
    ASSERT_TRUE(rig_->remoteIdle());
    HVTableView* remote = window_->remotePane().table.get();
    remote->selectRowIndexes({int64_t(rig_->remoteRow("big.bin"))}, false);
    struct Case {
        void (HVFXWindowController::*action)();
        const char* message;
    };
    for (const Case& c : {Case{&HVFXWindowController::remoteQuickLookAction, "Remote QuickLook"},
                          Case{&HVFXWindowController::remoteOpenAction, "Open Remote Files"}}) {
        (window_.get()->*c.action)();
        ASSERT_TRUE(backend_->hasPendingAlertSheet()) << c.message;
        EXPECT_EQ(backend_->alerts().back().message, c.message);
        // Compared with the controller's own text, so the wording is kept in one place.
        EXPECT_EQ(backend_->alerts().back().informative, rig_->controller->largeTransferWarning()->UTF8String());
        EXPECT_EQ(backend_->alerts().back().buttons, (std::vector<std::string>{"Proceed", "Cancel"}));
        // Answers count from 0 in button order, so 1 is "Cancel". The sheet must be answered
        // before the next action can raise its own.
        backend_->answerAlertSheet(1);
    }
    // Both cancelled questions left no session, so the single one found below comes from
    // "Proceed".
    EXPECT_TRUE(rig_->transfers.sessions.empty());
    window_->remoteQuickLookAction();
    backend_->answerAlertSheet(0);
    ASSERT_EQ(rig_->transfers.sessions.size(), 1u);
    EXPECT_FALSE(rig_->transfers.sessions[0]->sending);
    // A small file needs no question.
    remote->selectRowIndexes({int64_t(rig_->remoteRow("a.txt"))}, false);
    window_->remoteOpenAction();
    EXPECT_FALSE(backend_->hasPendingAlertSheet());
}

TEST_F(FXWindowRemoteTest, ClosingWhileACopyRunsAsksFirst)
{
    window_->localPane().table->selectRowIndexes({int64_t(rig_->localRow("a.txt"))}, false);
    window_->localSendAction();
    ASSERT_EQ(rig_->transfers.sessions.size(), 1u);
    // Copying once the totals are known.
    rig_->transfers.sessions[0]->statistics.totalsKnown = 1;
    // The controller notices the changed statistics while the loop runs, not at the assignment, so
    // the test pumps until closing is refused.
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return !rig_->controller->canClose(); }));
    // The answer is queued first because the alert is asked and answered inside performClose.
    // Answer 1 is "Don't Close", so the window stays; answer 0 below lets it go.
    backend_->queueAlertAnswer(1);
    window_->window()->performClose();
    EXPECT_TRUE(window_->window()->isVisible());
    EXPECT_EQ(backend_->alerts().back().message, "A file transfer is in progress");
    EXPECT_EQ(backend_->alerts().back().buttons, (std::vector<std::string>{"Close", "Don't Close"}));
    backend_->queueAlertAnswer(0);
    window_->window()->performClose();
    EXPECT_FALSE(window_->window()->isVisible());
}

} // namespace
