// A real folder panel on an X display: started as a sheet on the main window, it is a dialog of
// that window on the X server, and the folder the user types comes back through the panel.

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11Display.h"
#include "RizuDuvadudova/YArray.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/AppServices/YOpenPanel.h"
#include "ZoduDideruz/AppServices/YOpenSavePanelTestSupport.h"
#include "ZoduDideruz/AppServices/YSavePanel.h"
#include "Tests/Support/ScreenshotFolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using Listener = appservices::test::PanelCompletionListener;

// Drives one panel from start to answer: the dialog is looked up among the application's top-level
// widgets, the folder's name is typed into it as a user would, and the path is read from what the
// listener was handed. The event loop only runs inside processQtUntil, so each wait is also what
// lets the panel make progress.
TEST(QtFilePanelX11, AFolderPanelAsASheetChoosesTheTypedFolder)
{
    HALVANE_REQUIRE_TOOL("Xvfb");
    ASSERT_TRUE(halvane::test::qtX11Display()) << "Xvfb did not start";
    halvane::test::ensureQtApplication();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The space in the name checks that typing and the returned path both keep it whole.
    std::filesystem::path folder = halvane::test::qtX11Display()->folder() + "/chosen folder";
    std::filesystem::create_directories(folder / "inner");

    // begin() is given no window, so this one has to be up first for the panel to attach to; the
    // transient parent is compared with it below.
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 100, 500, 400});
    window->makeKeyAndOrderFront();
    YSmartPtr<YOpenPanel> panel = YOpenPanel::openPanel();
    ASSERT_TRUE(panel);
    panel->setChoosesDirectories(true);
    panel->setInitialDirectory(YString::stringWithUTF8String(folder.parent_path().c_str()).get());
    YSmartPtr<Listener> listener = YMake<Listener>();
    // Connected before begin(), so that no completion can come unheard.
    panel->didComplete.add(listener.get(), &Listener::completed);
    panel->begin();
    // The test lets go of its reference while the dialog is still to come: from here on the panel
    // must last until its completion without the caller's help.
    panel = nullptr;

    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) dialog = found;
        return dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed();
    }, 10.0));
    // A window-modal dialog whose X window is transient for the main window's.
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), HVQtBackend::widgetOf(window.get())->windowHandle());
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);

    // The object name belongs to Qt's own widget dialog; a native dialog would have no such child
    // to type into.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setFocus();
    // Only the last part, "chosen folder", is typed. It leads to the full path only if the dialog
    // really opened in the parent folder set above.
    QTest::keyClicks(name, QString::fromStdString(folder.filename().string()));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return listener->calls > 0; }, 10.0));
    auto* paths = YCastPtr<YArray>(listener->result.get());
    ASSERT_TRUE(paths);
    ASSERT_EQ(paths->count(), 1u);
    EXPECT_EQ(std::string(paths->objectAtIndexAs<YString>(0)->UTF8String()), folder.string());
    window->close();
}

// A save panel asked to start in a folder that is not there (the desktop folder of a fresh
// session) starts in the user's pictures folder, or home without one, never in the program's
// working folder; its list shows the name, size, type and date columns whole.
TEST(QtFilePanelX11, ASavePanelStartsInPicturesOrHomeWithItsColumnsShown)
{
    HALVANE_REQUIRE_TOOL("Xvfb");
    HALVANE_REQUIRE_TOOL("import");
    ASSERT_TRUE(halvane::test::qtX11Display()) << "Xvfb did not start";
    halvane::test::ensureQtApplication();
    // A home of the test's own, with an empty .config: with no user-dirs.dirs to read there, Qt
    // takes the pictures folder to be Pictures under HOME.
    const std::filesystem::path home = halvane::test::qtX11Display()->folder() + "/panel home";
    std::filesystem::create_directories(home / ".config");
    // Copies the variables before they are changed and puts them back on every way out, a failed
    // ASSERT included, since that returns from the test. hadConfig tells an unset variable from an
    // empty one, which the copied string alone cannot.
    struct Restore {
        std::string home = getenv("HOME") ? getenv("HOME") : "", config = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
        bool hadConfig = getenv("XDG_CONFIG_HOME") != nullptr;
        ~Restore()
        {
            setenv("HOME", home.c_str(), 1);
            if (hadConfig) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            else unsetenv("XDG_CONFIG_HOME");
        }
    } restore;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 100, 500, 400});
    window->makeKeyAndOrderFront();
    // The order matters: Pictures stays once it is made, so the pass without it has to come first.
    for (bool pictures : {false, true}) {
        SCOPED_TRACE(pictures ? "with Pictures" : "without Pictures");
        if (pictures) std::filesystem::create_directories(home / "Pictures");
        // A row in each folder, whose size, type and date the columns show whole.
        std::ofstream(home / (pictures ? "Pictures/holiday photo.png" : "notes from the meeting.txt")) << "picture";
        YSmartPtr<YSavePanel> panel = YSavePanel::savePanel();
        ASSERT_TRUE(panel);
        panel->setInitialDirectory(YString::stringWithUTF8String((home / "Desktop").c_str()).get());
        panel->setInitialFilename(YString::stringWithUTF8String("Screenshot.png").get());
        YSmartPtr<Listener> listener = YMake<Listener>();
        panel->didComplete.add(listener.get(), &Listener::completed);
        panel->begin();
        QFileDialog* dialog = nullptr;
        // The second pass cannot pick up the first one's dialog, since a rejected dialog is hidden
        // and only visible ones count.
        ASSERT_TRUE(halvane::test::processQtUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) dialog = found;
            return dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed();
        }, 10.0));
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), (pictures ? home / "Pictures" : home).string());
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(list);
        // Qt's file system model fills in the background. Without a row to look at, the width
        // checks below would pass having compared nothing.
        ASSERT_TRUE(halvane::test::processQtUntil([&] { return list->model()->rowCount(list->rootIndex()) > 0; }, 10.0));
        halvane::test::processQtPending();
        int columns = 0;
        for (int section = 0; section < list->header()->count(); ++section) {
            if (list->header()->isSectionHidden(section)) continue;
            ++columns;
            // The position is relative to the viewport, so a column at 300 that is 120 wide needs
            // a viewport of at least 420.
            EXPECT_LE(list->header()->sectionViewportPosition(section) + list->header()->sectionSize(section),
                      list->viewport()->width()) << "column " << section << " is cut";
            // Each column after the name as wide as its title and what its rows show (a date cut
            // to "30 Dec...:53" is not).
            if (section == 0) continue;
            EXPECT_GE(list->header()->sectionSize(section), list->header()->sectionSizeHint(section)) << "column " << section;
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
                const QString shown = list->model()->index(row, section, list->rootIndex()).data().toString();
                // Strictly wider than the bare text, because a cell also spends some width on its
                // margins.
                EXPECT_GT(list->header()->sectionSize(section), list->fontMetrics().horizontalAdvance(shown))
                    << "column " << section << " cuts " << shown.toStdString();
            }
        }
        // Hidden sections are skipped above, so without this count a list that hid its date column
        // would still pass.
        EXPECT_EQ(columns, 4);
        std::string out;
        // Taken while the dialog is still up. The result is not checked, so a failed screenshot
        // does not fail the test.
        halvane::test::qtX11Display()->run("import -window root png:'" + halvane::test::screenshotFolder() + "/save-panel-" +
                                               (pictures ? "pictures" : "home") + ".png'", 20, &out);
        // Cancelling completes the panel too, and waiting for that keeps this pass's listener
        // alive until it has been called.
        dialog->reject();
        ASSERT_TRUE(halvane::test::processQtUntil([&] { return listener->calls > 0; }, 10.0));
        panel = nullptr;
    }
    window->close();
}
