// The file manager's window on Qt offscreen, light and dark, over a real controller: the local
// pane on a tree of the test and the remote pane on the agent's FILE peer; both shares lists,
// both panes in folders, the task list with done and failed tasks and with a copy running while
// a folder size still counts, the event log, the folder-name sheet and the warnings before a
// large remote file is fetched; each written into the build's screenshot folder. And "Copy to
// clipboard" read back from the desktop's clipboard.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXControllerRig.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXSessionTask.h"
#include "Client/Desktop/Sources/Qt/FileManager/FileManagerScreenshotFixture.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFXPreviewWindow.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFXWindowController.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/HeapWatch.h"
#include "Tests/Support/LogCapture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTest>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace halvane::test;
using namespace hvfx_test;

class FXWindowScreenshot : public FileManagerScreenshotFixture {
protected:
    void SetUp() override
    {
        FileManagerScreenshotFixture::SetUp();
        window = YMake<HVFXWindowController>();
        rig = std::make_unique<ControllerRig>(true, false, window.get());
        ASSERT_TRUE(rig->started);
        ASSERT_TRUE(rig->localIdle());
        ASSERT_TRUE(rig->remoteIdle());
        window->show();
        // Shown at its own size: the test's 800 x 600 screen is narrower than the window, which
        // opened shrunk to it.
        window->window()->setFrame(YRect{0, 0, HVFXWindowController::kContentWidth, HVFXWindowController::kContentHeight});
    }
    void TearDown() override
    {
        rig.reset();
        if (window && window->window()) window->window()->close();
        window = nullptr;
        FileManagerScreenshotFixture::TearDown();
    }
    void shot(const std::string& state)
    {
        ASSERT_TRUE(rig->localIdle() && rig->remoteIdle()) << state;
        driver->settle();
        QWidget* widget = HVQtBackend::widgetOf(window->window());
        processQtUntil([&] { return widget && widget->isVisible(); });
        processQtPending();
        QImage image = writeScreenshot(widget, "file-manager-" + state + (dark ? "-dark" : "-light"));
        ASSERT_FALSE(image.isNull()) << state;
        EXPECT_EQ(image.width(), int(HVFXWindowController::kContentWidth)) << state;
    }

    YSmartPtr<HVFXWindowController> window;
    std::unique_ptr<ControllerRig> rig;
};

TEST_P(FXWindowScreenshot, SharesLists) { shot("shares"); }

TEST_P(FXWindowScreenshot, BothPanesInFolders)
{
    ASSERT_TRUE(rig->enterLocal());
    ASSERT_TRUE(rig->enterRemote());
    // A row selected in each.
    window->remotePane().table->selectRowIndexes({int64_t(rig->remoteRow("sub"))}, false);
    window->localPane().table->selectRowIndexes({int64_t(rig->localRow("a.txt"))}, false);
    shot("folders");
}

TEST_P(FXWindowScreenshot, TasksAndEvents)
{
    ASSERT_TRUE(rig->enterLocal());
    ASSERT_TRUE(rig->enterRemote());
    rig->controller->remoteCreateFolder(hvpft_test::str("made").get());
    ASSERT_TRUE(rig->remoteIdle());
    rig->controller->remoteCreateFolder(hvpft_test::str("made").get());
    ASSERT_TRUE(rig->remoteIdle());
    rig->controller->localCreateFolder(hvpft_test::str("new local").get());
    ASSERT_TRUE(rig->localIdle());
    // Both listings again, with the new folders.
    ASSERT_TRUE(processQtUntil([&] { return rig->remoteRow("made") != uint64_t(-1) && rig->localRow("new local") != uint64_t(-1); }, 30));
    window->selectTab(0);
    shot("tasks");
    window->selectTab(1);
    ASSERT_TRUE(processQtUntil([&] { return window->eventsTable()->numberOfRows() > 0; }, 30));
    shot("events");
}

TEST_P(FXWindowScreenshot, PreviewOfTextAndOfAFileRemovedMeanwhile)
{
    ASSERT_TRUE(rig->enterLocal());
    hvpft_test::writeFile(rig->local + "/notes.txt", "Quarterly figures\n\n- sales up\n- costs down\n");
    window->quickLookLocalFiles(YArray::arrayWithObjects({hvpft_test::str(rig->local + "/notes.txt").get(),
                                                          hvpft_test::str(rig->local + "/gone.bin").get()})
                                    .get());
    HVFXPreviewWindow* preview = window->previewWindow();
    ASSERT_TRUE(preview);
    for (int item = 0; item < 2; ++item) {
        preview->showItem(item);
        driver->settle();
        QWidget* widget = HVQtBackend::widgetOf(preview->window());
        processQtUntil([&] { return widget && widget->isVisible(); });
        processQtPending();
        QImage image = writeScreenshot(widget, std::string("file-manager-preview-") + (item ? "gone" : "text") +
                                                   (dark ? "-dark" : "-light"));
        ASSERT_FALSE(image.isNull());
    }
    window->endPreview();
}

// Every line of the event log, as the events table shows them, joined with CR LF on the clipboard.
TEST_P(FXWindowScreenshot, CopyToClipboardPutsTheEventLog)
{
    ASSERT_TRUE(rig->enterLocal());
    ASSERT_TRUE(rig->enterRemote());
    window->selectTab(1);
    HVTableView* events = window->eventsTable();
    // Both panes' loading ends with the remote listing; copying before its line is in would race with it.
    auto browsed = [&] {
        for (int64_t row = 0; row < events->numberOfRows(); ++row) {
            YSmartPtr<YString> line = window->cellText(events, "Event", row);
            if (line && std::string(line->UTF8String()).find("Browse: done") != std::string::npos) return true;
        }
        return false;
    };
    ASSERT_TRUE(processQtUntil(browsed, 30));
    processQtPending();
    QApplication::clipboard()->setText("before");
    window->copyEventsButton()->performClick();
    std::string expected;
    for (int64_t row = 0; row < events->numberOfRows(); ++row) {
        YSmartPtr<YString> line = window->cellText(events, "Event", row);
        ASSERT_TRUE(line) << row;
        expected += (row ? "\r\n" : "") + std::string(line->UTF8String());
    }
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
    EXPECT_NE(expected.find("\r\n"), std::string::npos);
}

// A copy to the remote computer under way (its session is the test's and does not end) and the
// size of the selected remote folder still counting.
TEST_P(FXWindowScreenshot, ARunningCopyAndASizeStillCounting)
{
    ASSERT_TRUE(rig->enterLocal());
    ASSERT_TRUE(rig->enterRemote());
    window->localPane().table->selectRowIndexes({int64_t(rig->localRow("docs"))}, false);
    window->localSendAction();
    ASSERT_EQ(rig->transfers.sessions.size(), 1u);
    HVPFileSessionStatistics& figures = rig->transfers.sessions[0]->statistics;
    figures.totalsKnown = 1;
    figures.totalFiles = 1;
    figures.totalBytes = 3000;
    figures.bytesDone = 1200;
    figures.speed = 48000;
    figures.currentItem = hvpft_test::str("docs/x.txt");
    window->remotePane().table->selectRowIndexes({int64_t(rig->remoteRow("sub"))}, false);
    window->selectTab(0);
    HVFXPane* remote = rig->remotePane();
    ASSERT_TRUE(processQtUntil([&] {
        return window->tasksTable()->numberOfRows() > 0 && !rig->controller->canClose();
    }, 30));
    driver->settle();
    // The folder's size is asked for; the picture is taken before its answer can be served.
    window->remoteQuickLookAction();
    EXPECT_EQ(rowText(remote->rows.get(), rowIndex(remote->rows.get(), "sub"), "sizeString"), "...");
    QWidget* widget = HVQtBackend::widgetOf(window->window());
    EXPECT_FALSE(writeScreenshot(widget, std::string("file-manager-running-") + (dark ? "dark" : "light")).isNull());
    rig->transfers.sessions[0]->finish(0);
    ASSERT_TRUE(processQtUntil([&] { return rig->controller->canClose(); }, 30));
}

// The sheet that asks for a new folder's name, over the window; Escape ends it.
TEST_P(FXWindowScreenshot, TheFolderNameSheet)
{
    ASSERT_TRUE(rig->enterLocal());
    window->localCreateDirAction();
    HVUIWindow* sheet = window->window()->attachedSheet();
    ASSERT_TRUE(sheet);
    driver->settle();
    QWidget* widget = HVQtBackend::widgetOf(sheet);
    ASSERT_TRUE(processQtUntil([&] { return widget && widget->isVisible(); }));
    processQtPending();
    EXPECT_FALSE(writeScreenshot(widget, std::string("file-manager-folder-name-") + (dark ? "dark" : "light")).isNull());
    EXPECT_TRUE(sheet->performKeyEquivalent("\x1b"));
    EXPECT_TRUE(processQtUntil([&] { return !window->window()->attachedSheet(); }));
}

// The alert box on screen, clicked away with the button of that title after its picture.
void shootAlert(const std::string& name, const QString& answer)
{
    QMessageBox* box = nullptr;
    processQtUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QMessageBox*>(top); found && found->isVisible()) box = found;
        return box != nullptr;
    });
    ASSERT_NE(box, nullptr) << name;
    processQtPending();
    EXPECT_FALSE(writeScreenshot(box, name).isNull());
    for (QAbstractButton* button : box->buttons())
        if (button->text() == answer) return button->click();
    ADD_FAILURE() << "no button " << answer.toStdString() << " in " << name;
}

TEST_P(FXWindowScreenshot, DeleteConfirmationAndError)
{
    ASSERT_TRUE(rig->enterLocal());
    window->localPane().table->selectRowIndexes({int64_t(rig->localRow("docs"))}, false);
    window->localDeleteAction();
    shootAlert(std::string("file-manager-alert-delete-") + (dark ? "dark" : "light"), "Cancel");
    processQtPending();
    EXPECT_TRUE(std::filesystem::exists(rig->local + "/docs"));
    window->failWithMessage(hvpft_test::str("The remote computer closed the file channel.").get());
    shootAlert(std::string("file-manager-alert-error-") + (dark ? "dark" : "light"), "Close");
    // Dismissing the error closes the window.
    EXPECT_TRUE(processQtUntil([&] { return !window->window()->isVisible(); }));
}

// Previewing or opening a remote file above 1 MiB asks first; Cancel fetches nothing.
TEST_P(FXWindowScreenshot, LargeRemoteFileWarnings)
{
    hvpft_test::writeFile(rig->served + "/big.iso", std::string(1048577, 'b'));
    ASSERT_TRUE(rig->enterRemote());
    window->remotePane().table->selectRowIndexes({int64_t(rig->remoteRow("big.iso"))}, false);
    window->remoteQuickLookAction();
    shootAlert(std::string("file-manager-alert-large-preview-") + (dark ? "dark" : "light"), "Cancel");
    window->remoteOpenAction();
    shootAlert(std::string("file-manager-alert-large-open-") + (dark ? "dark" : "light"), "Cancel");
    processQtPending();
    EXPECT_TRUE(rig->transfers.sessions.empty());
}

// The Actions menu's keys reach the window through its bar: Alt+Up leaves the folder, as Linux
// file managers take it, and the Delete key asks its confirmation once.
TEST_P(FXWindowScreenshot, TheActionsMenusKeysFromTheKeyboard)
{
    ASSERT_TRUE(rig->enterLocal());
    rig->controller->localDown(rig->localRow("docs"));
    ASSERT_TRUE(rig->localIdle());
    HVFXWindowController::Pane& local = window->localPane();
    ASSERT_EQ(local.pathSelector->numberOfItems(), 3);
    window->window()->makeFirstResponder(local.table.get());
    QWidget* table = HVQtBackend::widgetOf(local.table.get());
    ASSERT_TRUE(table);
    table->window()->activateWindow();
    ASSERT_TRUE(processQtUntil([&] { return table->window()->isActiveWindow(); }));
    window->updateActionsMenu();
    processQtPending();
    QTest::keyClick(table, Qt::Key_Up, Qt::AltModifier);
    ASSERT_TRUE(processQtUntil([&] { return !rig->localPane()->busy && local.pathSelector->numberOfItems() == 2; }, 30));

    local.table->selectRowIndexes({int64_t(rig->localRow("a.txt"))}, false);
    window->updateActionsMenu();
    processQtPending();
    QTest::keyClick(table, Qt::Key_Delete);
    processQtPending();
    int boxes = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        boxes += qobject_cast<QMessageBox*>(top) && top->isVisible();
    EXPECT_EQ(boxes, 1);
    shootAlert(std::string("file-manager-alert-delete-key-") + (dark ? "dark" : "light"), "Cancel");
    processQtPending();
    // No second question waited behind the first.
    EXPECT_FALSE(window->window()->attachedSheet());
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMessageBox*>(top) && top->isVisible());
    EXPECT_TRUE(std::filesystem::exists(rig->local + "/a.txt"));
}

// Every shortcut the file manager's menus show (the application's and its own Actions menu, as
// the menu model has them) is the one enabled action of its window that takes it, in a folder of
// each pane with a row selected.
TEST_P(FXWindowScreenshot, EveryShortcutTheMenusShowIsTakenByOneAction)
{
    ASSERT_TRUE(rig->enterLocal());
    ASSERT_TRUE(rig->enterRemote());
    QWidget* widget = HVQtBackend::widgetOf(window->window());
    ASSERT_TRUE(widget);
    for (HVFXWindowController::Pane* pane : {&window->localPane(), &window->remotePane()}) {
        SCOPED_TRACE(pane == &window->localPane() ? "local" : "remote");
        pane->table->selectRowIndexes({0}, false);
        window->window()->makeFirstResponder(pane->table.get());
        window->updateActionsMenu();
        processQtPending();
        const std::vector<std::string> shortcuts = menuBarShortcuts(widget);
        EXPECT_TRUE(std::any_of(shortcuts.begin(), shortcuts.end(),
                                [](const std::string& line) { return line.rfind("Actions > ", 0) == 0; }))
            << ::testing::PrintToString(shortcuts);
        EXPECT_EQ(menuBarShortcutFaults(widget), std::vector<std::string>{}) << ::testing::PrintToString(shortcuts);
    }
}

// A running task's Stop button, and Delete on a selected running task, cancel it ("cancel task."
// logged, its session cancelled, no Stop left on it); the content follows the window's size, so
// the Stop buttons stay in view in a larger window.
TEST_P(FXWindowScreenshot, StopAndDeleteCancelRunningTasksAndTheContentFollowsTheSize)
{
    ASSERT_TRUE(rig->enterLocal());
    ASSERT_TRUE(rig->enterRemote());
    halvane::test::LogCapture log;
    for (const char* name : {"docs", "a.txt"}) {
        window->localPane().table->selectRowIndexes({int64_t(rig->localRow(name))}, false);
        window->localSendAction();
    }
    ASSERT_EQ(rig->transfers.sessions.size(), 2u);
    window->selectTab(0);
    QWidget* widget = HVQtBackend::widgetOf(window->window());
    QWidget* tasks = HVQtBackend::widgetOf(window->tasksTable());
    ASSERT_TRUE(widget && tasks);
    // The visible Stop buttons of the task list, top row first.
    auto stops = [&] {
        std::vector<QAbstractButton*> found;
        for (QAbstractButton* button : tasks->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text() == "Stop") found.push_back(button);
        std::sort(found.begin(), found.end(), [tasks](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(tasks, QPoint(0, 0)).y() < b->mapTo(tasks, QPoint(0, 0)).y();
        });
        return found;
    };
    ASSERT_TRUE(processQtUntil([&] { return stops().size() == 2; }, 30));
    for (QAbstractButton* button : stops())
        EXPECT_LE(button->mapTo(widget, QPoint(button->width(), 0)).x(), widget->width());
    // Newest first: the bottom row is the copy of "docs".
    QTest::mouseClick(stops().back(), Qt::LeftButton);
    ASSERT_TRUE(processQtUntil([&] { return rig->transfers.sessions[0]->cancelled; }, 30));
    EXPECT_FALSE(rig->transfers.sessions[1]->cancelled);
    EXPECT_TRUE(log.contains("FXController", kYLogLevelInfo, "action: cancel task."));
    ASSERT_TRUE(processQtUntil([&] { return stops().size() == 1; }, 30));
    YSmartPtr<YString> progress = window->cellText(window->tasksTable(), "Progress", 1);
    EXPECT_STREQ(progress ? progress->UTF8String() : "", "Canceled");

    window->tasksTable()->selectRowIndexes({0}, false);
    window->window()->makeFirstResponder(window->tasksTable());
    tasks->window()->activateWindow();
    ASSERT_TRUE(processQtUntil([&] { return tasks->window()->isActiveWindow(); }));
    tasks->setFocus();
    QTest::keyClick(tasks, Qt::Key_Delete);
    ASSERT_TRUE(processQtUntil([&] { return rig->transfers.sessions[1]->cancelled; }, 30));
    ASSERT_TRUE(processQtUntil([&] { return stops().empty(); }, 30));
    EXPECT_TRUE(rig->controller->canClose());

    // A transfer the remote computer cut short reads as its sentence in the list.
    window->localPane().table->selectRowIndexes({int64_t(rig->localRow("b.bin"))}, false);
    window->localSendAction();
    ASSERT_EQ(rig->transfers.sessions.size(), 3u);
    rig->transfers.sessions[2]->finish(kYResultIncomplete, "'liar' ended at 1.0 MB of 4.0 GB");
    ASSERT_TRUE(processQtUntil([&] {
        YSmartPtr<YString> shown = window->cellText(window->tasksTable(), "Progress", 0);
        return shown && std::string(shown->UTF8String()) == "error: 'liar' ended at 1.0 MB of 4.0 GB";
    }, 30));
    driver->settle();
    processQtPending();
    EXPECT_FALSE(writeScreenshot(widget, std::string("file-manager-stopped-") + (dark ? "dark" : "light")).isNull());

    widget->resize(1200, 800);
    ASSERT_TRUE(processQtUntil([&] { return window->tasksTable()->frame().width == 1200 - 16 - 150; }, 30));
    EXPECT_EQ(window->localPane().table->frame().width, (1200 - 24) / 2.0);
    driver->settle();
    processQtPending();
    EXPECT_EQ(writeScreenshot(widget, std::string("file-manager-resized-") + (dark ? "dark" : "light")).width(), 1200);
}

class FXWindowDeepFetch : public FileManagerScreenshotFixture {};

// A tree 10,000 folders deep fetched through the window: the window's lists and the event log of
// every folder take memory in line with the folders (whole paths in every event made it grow
// with the square of the depth), each event shows the end of its path, and the memory goes with
// the window.
TEST_P(FXWindowDeepFetch, ATreeTenThousandDeepFitsInTheWindowsMemory)
{
    constexpr int kDepth = 10000;
    std::string local;
    HeapWatch heap;
    {
        YSmartPtr<HVFXWindowController> window = YMake<HVFXWindowController>();
        ControllerRig rig(true, true, window.get(), deepTreeScript(kDepth));
        local = rig.local;
        ASSERT_TRUE(rig.started);
        window->show();
        ASSERT_TRUE(rig.enterLocal());
        ASSERT_TRUE(rig.enterRemote());
        window->remotePane().table->selectRowIndexes({int64_t(rig.remoteRow("a.txt"))}, false);
        window->remoteSendAction();
        HVFXSessionTask* fetch = rig.last<HVFXSessionTask>();
        ASSERT_TRUE(fetch);
        window->selectTab(1);
        ASSERT_TRUE(processQtUntil([&] { heap.sample(); return fetch->isFinished; }, 120));
        EXPECT_EQ(fetch->state(), kHVFXTaskStateSuccess);
        EXPECT_EQ(fetch->statistics.foldersDone, uint64_t(kDepth));
        ASSERT_TRUE(processQtUntil([&] { return window->eventsTable()->numberOfRows() > kDepth; }, 60));
        driver->settle();
        processQtPending();
        QWidget* widget = HVQtBackend::widgetOf(window->window());
        EXPECT_FALSE(writeScreenshot(widget, "file-manager-deep-tree-events").isNull());
        const std::string last = rig.events().back();
        EXPECT_LT(last.size(), 200u) << last;
        window->window()->close();
        processQtPending();
    }
    processQtPending();
    const int64_t peak = heap.peakGrowth();
    const int64_t after = heap.growth();
    printf("heap for the window's fetch of %d folders: %.1f MB at most, %.1f MB after\n", kDepth, peak / 1e6, after / 1e6);
    EXPECT_LT(peak, 96 << 20);
    EXPECT_LT(after, 4 << 20);
    EXPECT_EQ(commandOutput("find '" + local + "/folder1' -name bottom -size 6c | wc -l"), "1\n");
    commandOutput("rm -rf '" + local + "/folder1'");
}

INSTANTIATE_TEST_SUITE_P(Appearance, FXWindowDeepFetch, testing::Values(false),
                         [](const testing::TestParamInfo<bool>&) { return "Light"; });

INSTANTIATE_TEST_SUITE_P(Appearance, FXWindowScreenshot, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

} // namespace
