// A real folder panel on an X display: started as a sheet on the main window, it is a dialog of
// that window on the X server, and the folder the user types comes back through the panel.

#include "Client/Desktop/Sources/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtTestHarness.h"
#include "Client/Desktop/Sources/UI/Qt/X11/HVQtX11Display.h"
#include "RizuDuvadudova/YArray.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/AppServices/YOpenPanel.h"
#include "ZoduDideruz/AppServices/YOpenSavePanelTestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>

using Listener = appservices::test::PanelCompletionListener;

TEST(QtFilePanelX11, AFolderPanelAsASheetChoosesTheTypedFolder)
{
    HALVANE_REQUIRE_TOOL("Xvfb");
    // The display has to be up before the application is made, because Qt picks and connects its
    // platform at that moment.
    ASSERT_TRUE(halvane::test::qtX11Display()) << "Xvfb did not start";
    halvane::test::ensureQtApplication();
    // On another platform, such as offscreen, the checks on X windows below would prove nothing.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The space in the name checks that the path comes back whole.
    std::filesystem::path folder = halvane::test::qtX11Display()->folder() + "/chosen folder";
    std::filesystem::create_directories(folder / "inner");

    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 100, 500, 400});
    // The panel is never handed a window, so the main window is made key before the panel begins.
    window->makeKeyAndOrderFront();
    YSmartPtr<YOpenPanel> panel = YOpenPanel::openPanel();
    ASSERT_TRUE(panel);
    panel->setChoosesDirectories(true);
    // The panel starts in the parent folder, so the bare folder name typed later resolves to the
    // full path.
    panel->setInitialDirectory(YString::stringWithUTF8String(folder.parent_path().c_str()).get());
    YSmartPtr<Listener> listener = YMake<Listener>();
    panel->didComplete.add(listener.get(), &Listener::completed);
    panel->begin();
    // The test gives up its reference while the panel is open; the completion must arrive all the
    // same.
    panel = nullptr;

    QFileDialog* dialog = nullptr;
    // Visible is not enough: the window handle is null until Qt makes the native window, and the
    // exposure shows that the window is up on the display.
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) dialog = found;
        return dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed();
    }, 10.0));
    // A window-modal dialog whose X window is transient for the main window's.
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), HVQtBackend::widgetOf(window.get())->windowHandle());
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);

    // This is the object name of the name field in Qt's own file dialog; a native dialog would
    // have no such child.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setFocus();
    QTest::keyClicks(name, QString::fromStdString(folder.filename().string()));
    QTest::keyClick(name, Qt::Key_Return);
    // The call count is what is waited for, so a completion without a result ends the wait too and
    // then fails at the check of the paths.
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return listener->calls > 0; }, 10.0));
    auto* paths = YCastPtr<YArray>(listener->result.get());
    ASSERT_TRUE(paths);
    ASSERT_EQ(paths->count(), 1u);
    EXPECT_EQ(std::string(paths->objectAtIndexAs<YString>(0)->UTF8String()), folder.string());
    window->close();
}
