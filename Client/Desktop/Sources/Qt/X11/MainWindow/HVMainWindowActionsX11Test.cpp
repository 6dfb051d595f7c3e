// The actions of the computer list where a user looks for them, on a real X server under openbox:
// at the main window's first size (800 x 451) the actions pane shows beside the list, a right
// click on a row (xdotool) opens a menu of every action the pane offers and the rest, all enabled,
// the window's Actions menu (clicked with QTest) offers them enabled too, and Ctrl+A in the list
// selects every row. The screens are written for review.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVServerAction.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsPaneController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowBridge.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewController.h"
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
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/ScreenshotFolder.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ShownItem {
    std::string title;
    bool enabled;
    bool operator==(const ShownItem&) const = default;
};

void PrintTo(const ShownItem& item, std::ostream* out) { *out << item.title << (item.enabled ? "" : " (grey)"); }

// The items a shown menu lists, without its separators, by their titles (a shortcut another item
// of the window takes is shown after a tab).
std::vector<ShownItem> shownItems(const QMenu* menu)
{
    std::vector<ShownItem> items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isVisible())
            items.push_back({action->text().section(QLatin1Char('\t'), 0, 0).toStdString(), action->isEnabled()});
    return items;
}

class MainWindowActionsX11 : public halvane::test::mainwindow_x11::MainWindowX11Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("xdotool", "import");
        startMainWindow();
    }
    void TearDown() override
    {
        if (!started_) return;
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        stopMainWindow();
    }
    YSmartPtr<HVCommonSettings> entry(const char* name)
    {
        YSmartPtr<RFBServerSettings> settings = RFBServerSettings::settingsWithType(
            YStr("connectionTypeVNC").get(), YStr(name).get(), YStr("127.0.0.1").get());
        settings->setCredentialStore(keychain_);
        dispatcher_->serverList()->saveServer(settings);
        return dispatcher_->serverList()->storedServerWithUID(settings->serverUid());
    }
    HVServerListViewController* list() { return window()->serverListController(); }
    HVServerTableView* table() { return list()->tableViewController()->tableView(); }
    // The middle of the row's name, in screen terms.
    QPoint rowPoint(int64_t row)
    {
        HVView* cell = nullptr;
        for (size_t i = 0; i < table()->tableColumns().size(); ++i)
            if (std::string(table()->tableColumns()[i]->identifier()->UTF8String()) == "normalname")
                cell = table()->viewAtColumnRow(int64_t(i), row, true);
        QWidget* widget = cell ? HVQtBackend::widgetOf(cell) : nullptr;
        return widget ? widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2)) : QPoint();
    }
    void shoot(const std::string& name)
    {
        halvane::test::processQtPending();
        std::string out;
        halvane::test::qtX11Display()->run(
            "import -window root png:'" + halvane::test::screenshotFolder() + "/" + name + ".png'", 20, &out);
    }
};

} // namespace

TEST_F(MainWindowActionsX11, AtTheFirstSizeThePaneShowsAndARightClickOffersEveryActionEnabled)
{
    YSmartPtr<HVCommonSettings> desk = entry("Desk");
    openWindow();
    list()->selectServers(YArray::arrayWithObject(desk->serverUid().get()).get());
    driver_->settle();

    // The pane lies wholly inside the window, beside the list.
    QWidget* main = HVQtBackend::widgetOf(window());
    QWidget* pane = HVQtBackend::widgetOf(list()->actionsPaneController()->view());
    ASSERT_TRUE(pane && pane->isVisible());
    const QRect paneRect(pane->mapTo(main, QPoint(0, 0)), pane->size());
    EXPECT_TRUE(main->rect().contains(paneRect)) << paneRect.x() << "," << paneRect.y() << " " << paneRect.width()
                                                 << "x" << paneRect.height() << " in " << main->width();
    EXPECT_GE(paneRect.width(), 200);

    std::string out;
    const QPoint at = rowPoint(0);
    ASSERT_EQ(halvane::test::qtX11Display()->run(
                  "xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 3", 10, &out),
              0)
        << out;
    ASSERT_TRUE(halvane::test::processQtUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 30));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return menu->isVisible() && !menu->actions().isEmpty(); }, 10));
    shoot("main-window-800-context-menu");
    EXPECT_EQ(shownItems(menu), (std::vector<ShownItem>{{"Control (VNC)", true},
                                                        {"Observe (VNC)", true},
                                                        {"Edit", true},
                                                        {"Duplicate", true},
                                                        {"Remove", true},
                                                        {"New Connection", true},
                                                        {"Select All", true}}));
    // Edit, chosen there, opens the entry's settings over the window.
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Edit")) action->trigger();
    menu->close();
    ASSERT_TRUE(halvane::test::processQtUntil(
        [&] { return YCastPtr<HVServerSettingsSheet>(window()->attachedSheet()) != nullptr; }, 30));
    YCastPtr<HVServerSettingsSheet>(window()->attachedSheet())->cancel();
    driver_->settle();
}

TEST_F(MainWindowActionsX11, TheActionsMenuOffersTheSelectionsActionsAndCtrlASelectsEveryRow)
{
    entry("Desk");
    entry("Lab");
    openWindow();
    list()->selectServers(YArray::arrayWithObject(list()->cellData()->objectAtIndexAs<YDictionary>(0)
                                                      ->objectForKeyAs<YString>(YStr("serveruid").get())
                                                      .get())
                              .get());
    driver_->settle();

    QMenuBar* bar = HVQtBackend::widgetOf(window())->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    QAction* actions = nullptr;
    for (QAction* top : bar->actions())
        if (top->text() == QStringLiteral("Actions")) actions = top;
    ASSERT_TRUE(actions && actions->menu());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(actions).center());
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return actions->menu()->isVisible(); }, 10));
    shoot("main-window-800-actions-menu");
    EXPECT_EQ(shownItems(actions->menu()), (std::vector<ShownItem>{{"Control (VNC)", true},
                                                                   {"Observe (VNC)", true},
                                                                   {"Edit", true},
                                                                   {"Duplicate", true},
                                                                   {"Remove", true}}));
    actions->menu()->close();
    driver_->settle();

    // Ctrl+A in the list, as a user types it: both rows, and the pane offers MultiView.
    std::string out;
    window()->makeFirstResponder(table());
    driver_->settle();
    ASSERT_EQ(halvane::test::qtX11Display()->run("xdotool key ctrl+a", 10, &out), 0) << out;
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return list()->selectedServersCount() == 2; }, 20));
    ASSERT_TRUE(list()->currentActionsModel()->count() > 0);
    EXPECT_EQ(std::string(YUTF8OrEmpty(list()->currentActionsModel()->objectAtIndexAs<HVServerAction>(0)->name())),
              "multiView");
}

// Every shortcut the main window's menus show works there: with one computer selected (its
// Edit Computer... and the Actions menu's Edit both show Ctrl+E) and with none, each enabled item
// that shows a key is the one action of the window that takes it. Ctrl+E, typed in the list,
// opens the computer's settings sheet.
TEST_F(MainWindowActionsX11, EveryShortcutTheMenusShowIsTakenByOneActionAndCtrlEEditsTheComputer)
{
    entry("Desk");
    entry("Lab");
    openWindow();
    QWidget* shown = HVQtBackend::widgetOf(window());
    ASSERT_TRUE(shown);
    EXPECT_EQ(halvane::test::menuBarShortcutFaults(shown), std::vector<std::string>{});
    list()->selectServers(YArray::arrayWithObject(list()->cellData()->objectAtIndexAs<YDictionary>(0)
                                                      ->objectForKeyAs<YString>(YStr("serveruid").get())
                                                      .get())
                              .get());
    driver_->settle();
    const std::vector<std::string> shortcuts = halvane::test::menuBarShortcuts(shown);
    EXPECT_NE(std::find(shortcuts.begin(), shortcuts.end(), "Edit > Edit Computer...: Ctrl+E"), shortcuts.end())
        << ::testing::PrintToString(shortcuts);
    EXPECT_NE(std::find(shortcuts.begin(), shortcuts.end(), "Actions > Edit: Ctrl+E"), shortcuts.end())
        << ::testing::PrintToString(shortcuts);
    EXPECT_EQ(halvane::test::menuBarShortcutFaults(shown), std::vector<std::string>{});

    std::string out;
    window()->makeFirstResponder(table());
    driver_->settle();
    ASSERT_EQ(halvane::test::qtX11Display()->run("xdotool key ctrl+e", 10, &out), 0) << out;
    ASSERT_TRUE(halvane::test::processQtUntil(
        [&] { return YCastPtr<HVServerSettingsSheet>(window()->attachedSheet()) != nullptr; }, 20));
    YCastPtr<HVServerSettingsSheet>(window()->attachedSheet())->cancel();
}

TEST_F(MainWindowActionsX11, AClickOnTheChosenNameOnlySelectsAndF2RenamesIt)
{
    YSmartPtr<HVCommonSettings> desk = entry("Desk");
    openWindow();
    std::string out;
    const QPoint at = rowPoint(0);
    const std::string click = "xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1";
    ASSERT_EQ(halvane::test::qtX11Display()->run(click, 10, &out), 0) << out;
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return list()->selectedServersCount() == 1; }, 20));
    // The second click, on the chosen row's name, is one that would have started renaming: it only
    // selects. It lands further along the name than Qt's double-click distance, so it is a click
    // of its own whenever it comes.
    const std::string again =
        "xdotool mousemove " + std::to_string(at.x() + 40) + " " + std::to_string(at.y()) + " click 1";
    ASSERT_EQ(halvane::test::qtX11Display()->run(again, 10, &out), 0) << out;
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return table()->clickedRow() == 0; }, 20));
    EXPECT_FALSE(table()->pendingEditField());
    EXPECT_FALSE(window()->editedField());

    ASSERT_EQ(halvane::test::qtX11Display()->run("xdotool key F2", 10, &out), 0) << out;
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return window()->editedField() != nullptr; }, 20));
    // The whole name is selected, as a rename on a Linux desktop starts: the typed name replaces it.
    auto* editor = qobject_cast<QLineEdit*>(HVQtBackend::widgetOf(window()->editedField()));
    ASSERT_TRUE(editor);
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return editor->selectedText() == QStringLiteral("Desk"); }, 20));
    EXPECT_TRUE(editor->hasFrame());
    EXPECT_TRUE(editor->hasFocus());
    shoot("main-window-800-renaming");
    ASSERT_EQ(halvane::test::qtX11Display()->run("xdotool type 'Studio'", 10, &out), 0) << out;
    ASSERT_EQ(halvane::test::qtX11Display()->run("xdotool key Return", 10, &out), 0) << out;
    ASSERT_TRUE(halvane::test::processQtUntil(
        [&] { return std::string(YUTF8OrEmpty(dispatcher_->serverList()->storedServerWithUID(desk->serverUid())->name())) == "Studio"; },
        20));
}

TEST_F(MainWindowActionsX11, WithAnEmptyListTheEditMenusComputerAndGroupItemsAreGrey)
{
    openWindow();
    QMenuBar* bar = HVQtBackend::widgetOf(window())->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    QAction* edit = nullptr;
    for (QAction* top : bar->actions())
        if (top->text() == QStringLiteral("Edit")) edit = top;
    ASSERT_TRUE(edit && edit->menu());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center());
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return edit->menu()->isVisible(); }, 10));
    shoot("main-window-800-edit-menu-empty");
    std::vector<ShownItem> items = shownItems(edit->menu());
    for (const char* title : {"Rename Group", "Edit Computer...", "Rename Computer"}) {
        auto found = std::find_if(items.begin(), items.end(), [&](const ShownItem& item) { return item.title == title; });
        ASSERT_NE(found, items.end()) << title;
        EXPECT_FALSE(found->enabled) << title;
    }
    // Ctrl+E, Edit Computer's key, does nothing then: no settings sheet comes.
    edit->menu()->close();
    std::string out;
    ASSERT_EQ(halvane::test::qtX11Display()->run("xdotool key ctrl+e", 10, &out), 0) << out;
    halvane::test::processQtPending();
    EXPECT_FALSE(window()->attachedSheet());
}
