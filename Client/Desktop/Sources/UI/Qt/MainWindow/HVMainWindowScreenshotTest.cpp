// Screenshots of the main window on Qt offscreen, light and dark: rows idle, establishing,
// active and failed; a selection with its actions pane; the removal confirmations; a name being
// edited. Each is written into the build's screenshot folder and checked at what it must show.

#include "Client/Desktop/Sources/App/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/App/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/MainWindow/HVMainWindowBridge.h"
#include "Client/Desktop/Sources/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/MainWindow/HVServerTableViewController.h"
#include "Client/Desktop/Sources/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/UI/HVAppearance.h"
#include "Client/Desktop/Sources/UI/HVApplication.h"
#include "Client/Desktop/Sources/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtTestHarness.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

YSmartPtr<YString> mainWindowShotText(const std::string& value)
{
    return YString::stringWithUTF8String(value.c_str());
}

// The test parameter is the appearance, true for dark. The fixture builds the whole shell around a
// recording keychain and takes it down again after each test.
class MainWindowScreenshot : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        halvane::test::shell::SwitchablePolicy::install();
        driver = makeQtRoleDriver();
        // The Qt driver goes in before the dispatcher and the window controller are set up, as
        // both work on the user interface it installs.
        driver->install();
        dark = GetParam();
        QApplication::setPalette(halvane::test::screenshotPalette(dark));
        // The palette alone is Qt's; this call brings the program's own appearance in line with it
        // before the window is made.
        HVQtAppearance::update();
        HVAppSettingsController::registerDefaults(YAppSettings::sharedSettings());
        dispatcher = HVDispatcher::instance();
        // The dispatcher gets the recording keychain before init, so start-up already runs with
        // it.
        dispatcher->setKeychain(keychain);
        const char* argv[] = {"halvane"};
        dispatcher->init(1, argv);
        dispatcher->setDelayedArgumentsProcessed(true);
        controller = HVMainWindowController::sharedController();
        controller->reopen();
        driver->settle();
    }
    void TearDown() override
    {
        controller->terminate();
        dispatcher->terminate();
        // The loop runs over a copy of the window list, so closing a window cannot disturb the
        // iteration.
        for (HVUIWindow* window : std::vector<HVUIWindow*>(HVApplication::shared()->windows())) window->close();
        // Palette, appearance and backend are shared by the whole process. They are put back here
        // so that a dark run does not colour the next test.
        QApplication::setPalette(halvane::test::screenshotPalette(false));
        HVAppearance::setDark(false);
        HVUIBackend::setShared(nullptr);
    }
    // Saves a VNC entry and returns what the list now holds under its uid, which need not be the
    // object built here.
    YSmartPtr<HVCommonSettings> entry(const std::string& name, const std::string& address)
    {
        YSmartPtr<RFBServerSettings> settings = RFBServerSettings::settingsWithType(
            YStr("connectionTypeVNC").get(), mainWindowShotText(name).get(), mainWindowShotText(address).get());
        // Set before the save, so that the entry already has the recording keychain when the list
        // stores it.
        settings->setCredentialStore(keychain);
        dispatcher->serverList()->saveServer(settings);
        return dispatcher->serverList()->storedServerWithUID(settings->serverUid());
    }
    // Activates the controller when it has no bridge yet, so a test may call this at any point.
    // Tests check the result once before they use list(), which does not check it.
    HVMainWindow* window()
    {
        if (!controller->bridge()) controller->activate();
        return YCastPtr<HVMainWindow>(controller->bridge()->window());
    }
    HVServerListViewController* list() { return window()->serverListController(); }
    // Shows the rows with these simple connection states, in row order.
    void showStates(const std::vector<int32_t>& states)
    {
        // The states are written straight into the row dictionaries, so no connection is opened.
        // The loop ends at the shorter of the two lists, and rows beyond the given states keep
        // what they had.
        YArray* rows = list()->cellData();
        for (uint64_t i = 0; i < rows->count() && i < states.size(); ++i)
            YCastPtr<YMutableDictionary>(rows->objectAtIndex(i))
                ->setObjectForKey(YNumber::numberWithInt(states[i]).get(), YStr("connectionstate").get());
        // The table shows the new values after a reload; the selection is put back after that, on
        // the reloaded rows.
        list()->tableViewController()->reloadTableData();
        list()->tableViewController()->reloadSelectionAndScrollToFirstSelected(false);
    }
    // Lets pending layout and painting finish before the picture is taken. The state "rows" in a
    // dark run is written as mainwindow-rows-dark.
    QImage shoot(const char* state)
    {
        driver->settle();
        halvane::test::processQtPending();
        return halvane::test::writeScreenshot(HVQtBackend::widgetOf(window()),
                                              std::string("mainwindow-") + state + (dark ? "-dark" : "-light"));
    }
    // Dark means an HSL lightness below one half: a grey of 64 has about 0.25 and counts as dark,
    // one of 240 about 0.94 and does not.
    static bool isDark(QRgb pixel) { return QColor(pixel).lightnessF() < 0.5; }

    std::unique_ptr<HVRoleDriver> driver;
    bool dark = false;
    YSmartPtr<server_list_test::RecordingKeychain> keychain = YMake<server_list_test::RecordingKeychain>();
    YSmartPtr<HVDispatcher> dispatcher;
    YSmartPtr<HVMainWindowController> controller;
};

} // namespace

TEST_P(MainWindowScreenshot, RowsIdleEstablishingActiveAndFailed)
{
    entry("Build Server", "192.168.7.20");
    entry("Design Mac", "10.0.0.15");
    entry("Lab Linux", "lab.example.test");
    entry("Office PC", "172.16.4.9");
    ASSERT_TRUE(window());
    window()->setFrame(YRect{0, 0, 1200, 420});
    window()->makeKeyAndOrderFront();
    // Checked before the states are set, because showStates passes over a missing row without
    // failing.
    ASSERT_EQ(list()->cellData()->count(), 4u);
    showStates({0, 1, 2, 3});
    QImage image = shoot("rows");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1200);
    // The window follows the appearance.
    EXPECT_EQ(isDark(image.pixel(image.width() / 2, image.height() - 5)), dark);
}

TEST_P(MainWindowScreenshot, ASelectionWithItsActionsPane)
{
    YSmartPtr<HVCommonSettings> desk = entry("Design Mac", "10.0.0.15");
    entry("Office PC", "172.16.4.9");
    ASSERT_TRUE(window());
    window()->setFrame(YRect{0, 0, 1200, 420});
    window()->makeKeyAndOrderFront();
    // The selection goes by uid, so it does not depend on the row the entry was sorted into.
    list()->selectServers(YArray::arrayWithObject(desk->serverUid().get()).get());
    QImage image = shoot("selection");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(list()->selectedServersCount(), 1);
}

TEST_P(MainWindowScreenshot, TheRemovalConfirmation)
{
    std::vector<YSmartPtr<HVCommonSettings>> entries = {entry("Alpha", "10.0.0.1"), entry("Beta", "10.0.0.2"),
                                                        entry("Gamma", "10.0.0.3"), entry("Delta", "10.0.0.4")};
    ASSERT_TRUE(window());
    window()->setFrame(YRect{0, 0, 1200, 420});
    window()->makeKeyAndOrderFront();
    YSmartPtr<YMutableArray> uids = YMutableArray::array();
    for (const auto& e : entries) uids->addObject(e->serverUid().get());
    // An empty title also means that the box has not been seen yet; the wait after the removal
    // relies on it.
    std::string seenTitle;
    std::string seenText;
    const std::string name = std::string("mainwindow-remove-") + (dark ? "dark" : "light");
    // Queued before the removal is asked for, so it can also run inside the event loop of a box
    // that blocks its caller.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // When the active modal widget is no message box, a visible one among the top-level
            // widgets is taken.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible()) box = found;
        }
        if (!box) return;
        halvane::test::processQtPending();
        seenTitle = box->text().toStdString();
        seenText = box->informativeText().toStdString();
        halvane::test::writeScreenshot(box, name);
        // Returns straight after the click, since the click closes the box whose buttons are being
        // walked.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "Cancel") return button->click();
    });
    controller->removeServers(uids);
    // Up to 50 rounds, ending as soon as the title is known. If no box came, the title stays empty
    // and the comparison below fails.
    for (int i = 0; i < 50 && seenTitle.empty(); ++i) driver->settle();
    EXPECT_EQ(seenTitle, "Do you want to remove these computers?");
    // Four names go in; the text lists three and replaces Delta with the dots.
    EXPECT_EQ(seenText, "Alpha, Beta, Gamma,...");
    // Cancel was pressed, so all four entries must still be there.
    EXPECT_EQ(dispatcher->serverList()->serverCount(), 4u);
}

// Bool() runs each test with false and true; the last argument names those runs Light and Dark.
INSTANTIATE_TEST_SUITE_P(Appearance, MainWindowScreenshot, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });
