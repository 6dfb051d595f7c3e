// Screenshots of the main window on Qt offscreen, light and dark: rows idle, establishing,
// active and failed; a selection with its actions pane; the removal confirmations, local and of
// cloud computers; a name being edited, with Escape and Return typed into the real field. Each is
// written into the build's screenshot folder and checked at what it must show.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowBridge.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewNameTextField.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVTrayMenuController.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtMenuRenderer.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/MainWindow/MainWindowScreenshotTestSupport.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Adds what the window's own calls do not offer a test: connection states written straight into
// the row data, and an answer to a message box given from inside the event loop that shows it.
class MainWindowScreenshot : public halvane::test::MainWindowShotFixture {
protected:
    // Shows the rows with these simple connection states, in row order.
    void showStates(const std::vector<int32_t>& states)
    {
        YArray* rows = list()->cellData();
        // Stops at the shorter of the two lists, so surplus rows keep their state and surplus
        // states are ignored.
        for (uint64_t i = 0; i < rows->count() && i < states.size(); ++i)
            YCastPtr<YMutableDictionary>(rows->objectAtIndex(i))
                ->setObjectForKey(YNumber::numberWithInt(states[i]).get(), YStr("connectionstate").get());
        // The dictionaries were changed in place behind the table's back; it shows the new states
        // only after a reload, and the selection is applied again after that.
        list()->tableViewController()->reloadTableData();
        list()->tableViewController()->reloadSelectionAndScrollToFirstSelected(false);
    }
    // Waits for the application and then for Qt before drawing, and names the file by state and
    // appearance so that the two runs keep separate pictures.
    QImage shoot(const char* state)
    {
        driver->settle();
        halvane::test::processQtPending();
        return halvane::test::writeScreenshot(HVQtBackend::widgetOf(window()),
                                              std::string("mainwindow-") + state + (dark ? "-dark" : "-light"));
    }
    // Lightness runs from 0 for black to 1 for white; the middle divides the two appearances.
    static bool isDark(QRgb pixel) { return QColor(pixel).lightnessF() < 0.5; }
    // Answers the next message box with the button titled so, after writing its screenshot and
    // noting its texts.
    void answerNextMessageBox(const std::string& name, const char* button, std::string* title, std::string* text)
    {
        // A timer of 0 fires as soon as an event loop runs, which can be the box's own, so this
        // must be called before the action that opens the box. The function has returned by then:
        // name, button and both pointers are captured by value, and the strings they point to must
        // live until the box is answered.
        QTimer::singleShot(0, [=] {
            // A box that is not the active modal widget is looked for among the visible top-level
            // windows instead.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible()) box = found;
            }
            // Without a box nothing is answered and the strings stay empty, which the caller's
            // comparison then reports.
            if (!box) return;
            halvane::test::processQtPending();
            *title = box->text().toStdString();
            *text = box->informativeText().toStdString();
            // Drawn before the click, because the click closes the box.
            halvane::test::writeScreenshot(box, name);
            // Returns right after the click, so the buttons of a box that is closing are not
            // touched again. The title must match exactly.
            for (QAbstractButton* found : box->buttons())
                if (found->text() == button) return found->click();
        });
    }
    // Finds the column by its identifier, so the lookup holds when columns are moved or added.
    // Gives null when the table has no such column.
    HVServerTableViewNameTextField* nameField(int64_t row)
    {
        HVServerTableView* table = list()->tableViewController()->tableView();
        const auto& columns = table->tableColumns();
        for (size_t i = 0; i < columns.size(); ++i)
            if (std::string(columns[i]->identifier()->UTF8String()) == "normalname")
                return YCastPtr<HVServerTableViewNameTextField>(table->viewAtColumnRow(int64_t(i), row, true));
        return nullptr;
    }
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
    // The states are matched to rows by position, so the four rows must be there before they are
    // set.
    ASSERT_EQ(list()->cellData()->count(), 4u);
    // One state for each row from the top, in the order of the test's name: 0 idle, 1
    // establishing, 2 active, 3 failed.
    showStates({0, 1, 2, 3});
    QImage image = shoot("rows");
    ASSERT_FALSE(image.isNull());
    // The picture is as wide as the frame, so one point is one pixel here.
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
    // Selected by uid and not by row number, so the order of the rows does not matter.
    list()->selectServers(YArray::arrayWithObject(desk->serverUid().get()).get());
    QImage image = shoot("selection");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(list()->selectedServersCount(), 1);
}

TEST_P(MainWindowScreenshot, TheRemovalConfirmation)
{
    // Four entries, one more than the confirmation names, so that the shortened list is put to the
    // test.
    std::vector<YSmartPtr<HVCommonSettings>> entries = {entry("Alpha", "10.0.0.1"), entry("Beta", "10.0.0.2"),
                                                        entry("Gamma", "10.0.0.3"), entry("Delta", "10.0.0.4")};
    ASSERT_TRUE(window());
    window()->setFrame(YRect{0, 0, 1200, 420});
    window()->makeKeyAndOrderFront();
    YSmartPtr<YMutableArray> uids = YMutableArray::array();
    for (const auto& e : entries) uids->addObject(e->serverUid().get());
    std::string seenTitle;
    std::string seenText;
    const std::string name = std::string("mainwindow-remove-") + (dark ? "dark" : "light");
    // Set before removeServers(), since the box may run its loop inside that call. Capturing by
    // reference holds here because the test waits below, in the same scope, until the box was
    // seen.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible()) box = found;
        }
        if (!box) return;
        halvane::test::processQtPending();
        seenTitle = box->text().toStdString();
        seenText = box->informativeText().toStdString();
        halvane::test::writeScreenshot(box, name);
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "Cancel") return button->click();
    });
    controller->removeServers(uids);
    // The box may also open only after removeServers() has returned, so the loop gives it up to 50
    // rounds and ends as soon as the title is known.
    for (int i = 0; i < 50 && seenTitle.empty(); ++i) driver->settle();
    EXPECT_EQ(seenTitle, "Do you want to remove these computers?");
    // The first three names are written out and the dots stand for "Delta".
    EXPECT_EQ(seenText, "Alpha, Beta, Gamma,...");
    // Cancel must leave the four entries in place.
    EXPECT_EQ(dispatcher->serverList()->serverCount(), 4u);
}

TEST_P(MainWindowScreenshot, TheWarningBeforeCloudComputersAreRemoved)
{
    YSmartPtr<HVCommonSettings> desk = entry("Design Mac", "10.0.0.15");
    ASSERT_TRUE(window());
    // The test needs the recording scanner, both to deliver machines and to see the removals asked
    // of it; with another scanner in the list the cast gives null and the test ends here.
    auto* cloud = dynamic_cast<sidebar_test::RecordingCloudScanner*>(dispatcher->serverList()->cloudScanner());
    ASSERT_TRUE(cloud);
    YSmartPtr<YMutableArray> machines = YMutableArray::array();
    for (const char* uid : {"M1", "M2"}) {
        // A cloud computer is made from its machine uid: "M1" becomes the name "Cloud M1" and an
        // address derived from the uid, and its entry is later found in the list as "uidM1".
        YSmartPtr<HVServerInfo> info = HVServerInfo::create(
            shotText(std::string("Cloud ") + uid).get(), HVCloudDomain::addressForMachineUID(YStr(uid).get()).get());
        info->addConnection(YStr("connectionTypeHVP").get(), 5850);
        machines->addObject(info.get());
    }
    // Plays the scanner's answer, which puts the two machines into the server list beside the
    // local entry.
    cloud->deliver(true, machines);
    driver->settle();
    window()->setFrame(YRect{0, 0, 1200, 420});
    window()->makeKeyAndOrderFront();
    shoot("cloud-rows");
    YSmartPtr<YMutableArray> uids = YMutableArray::array();
    // One local entry and two cloud entries are removed together, so the warning has to count the
    // two kinds apart.
    uids->addObject(desk->serverUid().get());
    uids->addObject(YStr("uidM1").get());
    uids->addObject(YStr("uidM2").get());
    std::string title, text;
    // Must come before removeServers(), so that the answer is already waiting when the box opens.
    answerNextMessageBox(std::string("mainwindow-remove-cloud-") + (dark ? "dark" : "light"), "Cancel", &title, &text);
    controller->removeServers(uids);
    for (int i = 0; i < 50 && title.empty(); ++i) driver->settle();
    EXPECT_EQ(title, "WARNING!");
    // Only the two counts are looked for; the wording around them may change without breaking the
    // test.
    EXPECT_NE(text.find("Local: 1\nHub: 2"), std::string::npos) << text;
    // One local and two cloud entries: Cancel removed none.
    EXPECT_EQ(dispatcher->serverList()->serverCount(), 3u);
    // The cloud must not have been asked to remove anything either, which the count in the list
    // alone would not show.
    EXPECT_TRUE(cloud->removals.empty());
}

TEST_P(MainWindowScreenshot, ANameBeingEditedAndEscapeAndReturnInItsField)
{
    YSmartPtr<HVCommonSettings> desk = entry("Design Mac", "10.0.0.15");
    entry("Office PC", "172.16.4.9");
    ASSERT_TRUE(window());
    window()->setFrame(YRect{0, 0, 1200, 420});
    window()->makeKeyAndOrderFront();
    list()->selectServers(YArray::arrayWithObject(desk->serverUid().get()).get());
    driver->settle();
    // Looks the field up anew for each edit, so no pointer from before a save is relied on. It
    // uses EXPECT because ASSERT cannot stand in a function that returns a value, and the cast
    // gives both returns the same type, as the deduced return type requires.
    auto edit = [&] {
        HVServerTableViewNameTextField* field = nameField(0);
        EXPECT_TRUE(field);
        if (!field) return (HVServerTableViewNameTextField*)nullptr;
        list()->tableViewController()->tableView()->editField(field);
        // The edit may begin only once Qt's loop has run, so keys are not typed before the field
        // says it is being edited.
        EXPECT_TRUE(halvane::test::processQtUntil([&] { return field->isBeingEdited(); }));
        return field;
    };
    // Reads the name from the stored server and not from the field, which tells a saved name from
    // one that is only shown.
    auto storedName = [&] {
        return std::string(dispatcher->serverList()->storedServerWithUID(desk->serverUid())->name()->UTF8String());
    };
    HVServerTableViewNameTextField* field = edit();
    ASSERT_TRUE(field);
    QWidget* typing = HVQtBackend::widgetOf(field);
    ASSERT_TRUE(typing);
    // The whole name is selected once the field has the keyboard: the typed name replaces it.
    halvane::test::processQtPending();
    // Checked before typing: without the selection the keys would be added to the old name instead
    // of replacing it.
    EXPECT_EQ(qobject_cast<QLineEdit*>(typing)->selectedText().toStdString(), "Design Mac");
    QTest::keyClicks(typing, "Design Mac 2");
    // The typed text has to reach the field while the edit is still open, before Return or Escape.
    EXPECT_EQ(std::string(field->stringValue()->UTF8String()), "Design Mac 2");
    shoot("name-editing");
    // Escape: the old name is back and nothing is saved.
    QTest::keyClick(typing, Qt::Key_Escape);
    EXPECT_FALSE(field->isBeingEdited());
    EXPECT_EQ(std::string(field->stringValue()->UTF8String()), "Design Mac");
    // Together with the field's text this shows that Escape undid the edit on screen and never
    // reached the list.
    EXPECT_EQ(storedName(), "Design Mac");
    // Return: the typed name is saved.
    field = edit();
    ASSERT_TRUE(field);
    // Fetched again, since this edit may have another field and so another widget than the first.
    typing = HVQtBackend::widgetOf(field);
    halvane::test::processQtPending();
    QTest::keyClicks(typing, "Design Mac Pro");
    QTest::keyClick(typing, Qt::Key_Return);
    EXPECT_FALSE(field->isBeingEdited());
    // Return both ends the edit and stores the name; the end of the edit alone would look the same
    // after Escape.
    EXPECT_EQ(storedName(), "Design Mac Pro");
}

// The menu bar's File, Edit, View, Window and Help menus and the tray's menu, each drawn as it opens.
TEST_P(MainWindowScreenshot, TheMenuBarsMenusAndTheTrayMenu)
{
    entry("Design Mac", "10.0.0.15");
    ASSERT_TRUE(window());
    window()->makeKeyAndOrderFront();
    driver->settle();
    // Brings the items up to date by hand, as no menu is really opened here.
    HVCocoaMenuController::shared()->updateControls();
    auto* bar = HVQtBackend::widgetOf(window())->findChild<QMenuBar*>();
    ASSERT_TRUE(bar && bar->isVisible());
    std::vector<std::string> titles;
    for (QAction* action : bar->actions()) titles.push_back(action->text().toStdString());
    // The exact order matters below, where the menus are reached by their index: 0 is File, 4 is
    // Window and 6 is Help.
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "View", "Actions", "Window", "Account", "Help"}));
    auto shootMenu = [&](QMenu* menu, const std::string& name) {
        ASSERT_TRUE(menu);
        // The menu is drawn without being popped up, so its style and size have to be settled by
        // hand first.
        menu->ensurePolished();
        menu->adjustSize();
        QImage shot = halvane::test::writeScreenshot(menu, name + (dark ? "-dark" : "-light"));
        EXPECT_GT(shot.height(), 40);
    };
    // Lists what a user would see in the menu at this index: separators and hidden items are left
    // out, and a shortcut follows its title after a tab, as in "Close\tCtrl+W".
    const auto shown = [&](int top) {
        std::vector<std::string> items;
        for (QAction* action : bar->actions()[top]->menu()->actions())
            if (!action->isSeparator() && action->isVisible())
                items.push_back(action->text().toStdString() +
                                (action->shortcut().isEmpty() ? "" : "\t" + action->shortcut().toString().toStdString()));
        return items;
    };
    // Quit ends File, Preferences Edit and About Help; the Window menu has no Zoom or Bring All to
    // Front; the shortcuts use Ctrl and Alt, never the Super (Meta) key.
    shootMenu(bar->actions()[0]->menu(), "menubar-file");
    // No New Scanner: nothing here adds a scanner but a group (New Group...).
    EXPECT_EQ(shown(0), (std::vector<std::string>{"New Connection", "New Group...", "Import",
                                                  "Export Halvane computers...", "Play recording...",
                                                  "Recent Connections", "Close\tCtrl+W", "Print...\tCtrl+P",
                                                  "Quit Halvane\tCtrl+Q"}));
    shootMenu(bar->actions()[1]->menu(), "menubar-edit");
    // The last visible item, so this also fails when something is added after Preferences.
    EXPECT_EQ(shown(1).back(), "Preferences...\tCtrl+,");
    shootMenu(bar->actions()[2]->menu(), "menubar-view");
    for (const std::string& item : shown(2)) {
        // rfind with position 0 tests whether the item starts with the text. Each sorting item
        // must carry a Ctrl+Alt shortcut, and only the full-screen item is exempt from the check
        // for Meta.
        if (item.rfind("Sort by", 0) == 0) EXPECT_NE(item.find("\tCtrl+Alt+"), std::string::npos) << item;
        if (item.rfind("Enter Full Screen", 0) != 0) EXPECT_EQ(item.find("Meta"), std::string::npos) << item;
    }
    shootMenu(bar->actions()[4]->menu(), "menubar-window");
    for (const std::string& item : shown(4)) {
        EXPECT_EQ(item.find("Zoom"), std::string::npos);
        EXPECT_EQ(item.find("Bring All to Front"), std::string::npos);
    }
    shootMenu(bar->actions()[6]->menu(), "menubar-help");
    EXPECT_EQ(shown(6).back(), "About Halvane");

    YSmartPtr<HVTrayMenuController> tray = HVTrayMenuController::instance();
    ASSERT_TRUE(tray);
    // The tray's menu is built here on request, so that lastMenu() below gives an up-to-date one.
    tray->rebuildMenu();
    QMenu popup;
    // Fills the empty Qt menu from the tray's menu. The function gives no responder, as the items
    // are only listed and drawn, not triggered.
    new HVQtMenuRenderer(tray->itemController()->lastMenu(), &popup, []() -> HVResponder* { return nullptr; });
    std::vector<std::string> items;
    for (QAction* action : popup.actions())
        if (!action->isSeparator()) items.push_back(action->text().toStdString());
    // Unlike in the menu bar's lists, hidden items are not left out here, so a hidden one would
    // show up as a difference.
    EXPECT_EQ(items, (std::vector<std::string>{"Connect", "Preferences", "Show Computer List", "Quit Halvane"}));
    shootMenu(&popup, "tray-menu");
}

// Runs each test in both appearances and ends its name in "Light" or "Dark", which a test filter
// can pick.
INSTANTIATE_TEST_SUITE_P(Appearance, MainWindowScreenshot, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });
