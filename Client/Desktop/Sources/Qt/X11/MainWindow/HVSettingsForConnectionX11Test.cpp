// A computer whose settings do not validate, opened on a real X server under openbox: the
// settings sheet comes up over the main window instead of a connection attempt, the user types
// the missing address with xdotool and clicks Save, and the session then starts with what was
// typed. The screen with the sheet is written as a PNG for review.

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorSign.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowBridge.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "Client/Desktop/Sources/Qt/X11/MainWindow/MainWindowX11TestSupport.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LoopbackPort.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Walks a single session from an unfinished entry to a running connection, using real pointer and
// key events, then compares the session's settings with the stored ones. The fixture starts the
// program, finds a field inside the sheet and runs shell commands on the test display; the test
// strings these together. Order matters: the sheet must be exposed before screen positions are
// read, the field needs focus before typing, and Save must be enabled before it is clicked. The
// commands act on the X server and reach the widgets only through Qt's event processing, so a wait
// follows each of them.
std::string pointText(QPoint point)
{
    return std::to_string(point.x()) + " " + std::to_string(point.y());
}
std::string textOf(const YString* text)
{
    return text ? std::string(text->UTF8String()) : std::string();
}
// xdotool takes screen coordinates, so the local middle is mapped to global ones: a widget 200 by
// 30 gives the local point (100, 15) before mapping.
QPoint middleOf(QWidget* widget)
{
    return widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2));
}

class SettingsForConnectionX11 : public halvane::test::mainwindow_x11::MainWindowX11Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("xdotool");
        startMainWindow();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp ended early with a skip or a fatal failure, so
        // the cleanup depends on started_.
        if (!started_) return;
        YAppSettings::sharedSettings()->removeObjectForKey(YStr("lastScannerUID").get());
        stopMainWindow();
    }
    HVMainWindow* window()
    {
        // The controller is activated only while it has no bridge, so later calls just fetch the
        // window again.
        if (!controller_->bridge()) controller_->activate();
        return YCastPtr<HVMainWindow>(controller_->bridge()->window());
    }
    // The shown text field of the sheet's item with this key (its section chosen first).
    HVTextField* sheetField(HVServerSettingsSheet* sheet, const char* key)
    {
        sheet->focusControlWithItemID(YStr(key).get());
        YMutableArray* model = sheet->form().items();
        // The form's items and the views on screen are separate lists, joined by a number: the
        // item's "__itemIndex__" equals its view's tag. An "address" item with index 7, say, is
        // shown by the view tagged 7.
        for (uint64_t i = 0; i < model->count(); ++i) {
            YMutableDictionary* item = YCastPtr<YMutableDictionary>(model->objectAtIndex(i));
            YSmartPtr<YString> id = item->objectForKeyAs<YString>(YStr("id").get());
            if (!id || std::string(id->UTF8String()) != key) continue;
            const int64_t tag = item->numberForKey(YStr("__itemIndex__").get())->longValue();
            // The tag alone is not enough: the view must also be a text field with an error sign,
            // so another kind of view with the same tag is passed over.
            for (const YSmartPtr<HVView>& view : sheet->views().controlsView()->subviews())
                if (auto* field = YCastPtr<HVTextFieldWithErrorSign>(view.get()); field && view->tag() == tag)
                    return field->textField();
        }
        // Reached when no item has the key or its view is not among the shown ones; the caller has
        // to check for null.
        return nullptr;
    }
    bool runUser(const std::string& command)
    {
        std::string out;
        const int code = halvane::test::qtX11Display()->run(command, 10, &out);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the result lets the caller stop the test.
        EXPECT_EQ(code, 0) << command << ": " << out;
        return code == 0;
    }
};

} // namespace

TEST_F(SettingsForConnectionX11, AComputerWithoutAnAddressOpensItsSheetAndConnectsWithWhatIsTyped)
{
    YSmartPtr<RFBSettings> entry = YCast<RFBSettings>(RFBServerSettings::settingsWithType(
        YStr("connectionTypeVNC").get(), YStr("Front Desk").get(), YStr("").get()).get());
    ASSERT_TRUE(entry);
    entry->setCredentialStore(keychain_);
    // Nothing listens there: the session's attempt ends in its own error, no stranger is reached.
    entry->setPort(halvane::test::freeLoopbackPort());
    // The entry has to be in the list before connecting, because the end of the test looks it up
    // there by its UID.
    dispatcher_->serverList()->saveServer(entry);
    window()->setFrame(YRect{40, 60, 900, 480});

    dispatcher_->connectToServer(entry, false, false);
    // This must hold before index 0 is read on the next line.
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    YSmartPtr<HVConnection> session(dispatcher_->connectionAtIndex(0));
    // The session object already exists but has no remote connection, which shows that no attempt
    // has begun while the sheet waits.
    EXPECT_FALSE(session->serverConnection()->remoteConnection());
    HVServerSettingsSheet* sheet = YCastPtr<HVServerSettingsSheet>(window()->attachedSheet());
    ASSERT_TRUE(sheet);
    QWidget* sheetWidget = HVQtBackend::widgetOf(sheet);
    // A widget has no window handle until its native window is made, so the handle is tested
    // before its exposure.
    ASSERT_TRUE(halvane::test::processQtUntil(
        [&] { return sheetWidget->windowHandle() && sheetWidget->windowHandle()->isExposed(); }, 30));
    driver_->settle();
    // Save starts disabled, so its becoming enabled later can be put down to the typed address.
    EXPECT_FALSE(sheet->views().saveButton()->isEnabled());

    HVTextField* address = sheetField(sheet, "address");
    ASSERT_TRUE(address);
    driver_->settle();
    QWidget* addressWidget = HVQtBackend::widgetOf(address);
    ASSERT_TRUE(addressWidget && addressWidget->isVisible());
    ASSERT_TRUE(runUser("xdotool mousemove " + pointText(middleOf(addressWidget)) + " click 1"));
    // xdotool types into whatever has the keyboard, so typing before the focus arrives could lose
    // characters or send them elsewhere.
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return addressWidget->hasFocus(); }, 30));
    ASSERT_TRUE(runUser("xdotool type --delay 20 127.0.0.1"));
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return sheet->views().saveButton()->isEnabled(); }, 30));
    driver_->settle();
    // Window 0 stands for the whole screen, so the picture holds the main window as well as the
    // sheet.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_FALSE(screen.isNull());
    EXPECT_TRUE(screen.save(QString::fromStdString(halvane::test::screenshotFolder() +
                                                   "/settings-sheet-for-connection-x11.png")));

    QWidget* save = HVQtBackend::widgetOf(sheet->views().saveButton());
    ASSERT_TRUE(runUser("xdotool mousemove " + pointText(middleOf(save)) + " click 1"));
    // The wait is on the session taken before the sheet was filled in, so it proves that this very
    // session went on. The sheet pointer is not used after the click, since saving detaches the
    // sheet.
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return session->serverConnection()->remoteConnection(); }, 30));
    EXPECT_FALSE(window()->attachedSheet());
    // Still one connection: saving continued the waiting session and did not add a second.
    ASSERT_EQ(dispatcher_->connections()->count(), 1u);
    EXPECT_EQ(textOf(session->serverConnection()->remoteConnection()->settingsCopy()->address().get()), "127.0.0.1");
    // The stored computer keeps what it had; the session went on with its own copy.
    auto* stored = YCastPtr<RFBServerSettings>(dispatcher_->serverList()->storedServerWithUID(entry->serverUid()).get());
    ASSERT_TRUE(stored);
    EXPECT_EQ(textOf(stored->address().get()), "");
    dispatcher_->dropConnection(session.get(), nullptr);
}
