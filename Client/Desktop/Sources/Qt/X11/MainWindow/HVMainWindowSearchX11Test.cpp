// The toolbar's search field on a real X server under openbox, typed into with xdotool as a user
// types: a click, Ctrl+F and View > Find each give it the keyboard, the list keeps the rows whose
// names hold the text (regular-expression characters are plain text), Ctrl+A there selects the
// field's text and not the rows, Escape empties it and shows every row again; a paste of 10,000
// characters is cut to the field's length and shows no row. The status line under the list keeps
// its whole text as the rows change.

#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowBridge.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Models/Controls/HVServerListStatusView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "Client/Desktop/Sources/Qt/X11/MainWindow/MainWindowX11TestSupport.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/ScreenshotFolder.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MainWindowSearchX11 : public halvane::test::mainwindow_x11::MainWindowX11Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("xdotool", "import");
        startMainWindow();
    }
    void TearDown() override
    {
        if (started_) stopMainWindow();
    }
    void entry(const char* name)
    {
        YSmartPtr<RFBServerSettings> settings = RFBServerSettings::settingsWithType(
            YStr("connectionTypeVNC").get(), YStr(name).get(), YStr("127.0.0.1").get());
        settings->setCredentialStore(keychain_);
        dispatcher_->serverList()->saveServer(settings);
    }
    HVServerListViewController* list() { return window()->serverListController(); }
    QLineEdit* field()
    {
        HVTextField* search = controller_->bridge()->windowController()->searchField();
        return qobject_cast<QLineEdit*>(HVQtBackend::widgetOf(search));
    }
    std::vector<std::string> shownNames()
    {
        std::vector<std::string> names;
        YArray* rows = list()->cellData();
        for (uint64_t i = 0; rows && i < rows->count(); ++i)
            names.push_back(YUTF8OrEmpty(rows->objectAtIndexAs<YDictionary>(i)->objectForKeyAs<YString>(
                YStr("normalname").get())));
        return names;
    }
    bool showsOnly(const std::vector<std::string>& names)
    {
        return halvane::test::processQtUntil([&] { return shownNames() == names; }, 20);
    }
    void xdotool(const std::string& arguments)
    {
        std::string out;
        ASSERT_EQ(halvane::test::qtX11Display()->run("xdotool " + arguments, 20, &out), 0) << arguments << out;
    }
    void clickField(int clicks)
    {
        const QPoint at = field()->mapToGlobal(field()->rect().center());
        xdotool("mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click --repeat " +
                std::to_string(clicks) + " 1");
        ASSERT_TRUE(halvane::test::processQtUntil([&] { return field()->hasFocus(); }, 20));
    }
    // Escape empties the field, every row shows again, and the list has the keyboard.
    void escapeShowsEveryRow()
    {
        xdotool("key Escape");
        ASSERT_TRUE(showsOnly({"a.b*(c)", "Desk", "Lab"})) << ::testing::PrintToString(shownNames());
        EXPECT_TRUE(field()->text().isEmpty());
        EXPECT_TRUE(halvane::test::processQtUntil([&] { return !field()->hasFocus(); }, 20));
        EXPECT_TRUE(statusShowsWhole()) << statusLine()->text().toStdString() << " in " << statusLine()->width();
    }
    // The status line's label is as wide as its text once the list changed, so its first digit
    // is not cut off.
    QLineEdit* statusLine() { return qobject_cast<QLineEdit*>(HVQtBackend::widgetOf(list()->statusView()->statusField())); }
    bool statusShowsWhole()
    {
        return halvane::test::processQtUntil([&] {
            QLineEdit* line = statusLine();
            return line && line->width() >= line->fontMetrics().horizontalAdvance(line->text()) + 4;
        }, 10);
    }
};

} // namespace

TEST_F(MainWindowSearchX11, TheSearchFieldFiltersAsTheUserTypesAndEscapeShowsEveryRowAgain)
{
    entry("Desk");
    entry("Lab");
    entry("a.b*(c)");
    openWindow();
    ASSERT_TRUE(field());
    ASSERT_TRUE(showsOnly({"a.b*(c)", "Desk", "Lab"})) << ::testing::PrintToString(shownNames());

    // A click, then the typed name: only its row is left.
    clickField(1);
    xdotool("type --delay 30 la");
    ASSERT_TRUE(showsOnly({"Lab"})) << ::testing::PrintToString(shownNames());
    EXPECT_EQ(field()->text().toStdString(), "la");
    EXPECT_TRUE(statusShowsWhole()) << statusLine()->text().toStdString() << " in " << statusLine()->width();
    halvane::test::processQtPending();
    std::string out;
    halvane::test::qtX11Display()->run(
        "import -window root png:'" + halvane::test::screenshotFolder() + "/main-window-800-search.png'", 20, &out);
    // Ctrl+A selects the field's text; the list's selection stays as it was.
    const int64_t selected = list()->selectedServersCount();
    xdotool("key ctrl+a");
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return field()->selectedText() == QStringLiteral("la"); }, 20));
    EXPECT_EQ(list()->selectedServersCount(), selected);
    escapeShowsEveryRow();

    // A double click, and regular-expression characters are searched as they stand.
    clickField(2);
    xdotool("type --delay 30 'b*('");
    ASSERT_TRUE(showsOnly({"a.b*(c)"})) << ::testing::PrintToString(shownNames());
    escapeShowsEveryRow();

    // Ctrl+F from the list.
    xdotool("key ctrl+f");
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return field()->hasFocus(); }, 20));
    xdotool("type --delay 30 desk");
    ASSERT_TRUE(showsOnly({"Desk"})) << ::testing::PrintToString(shownNames());
    escapeShowsEveryRow();

    // View > Find.
    QMenuBar* bar = HVQtBackend::widgetOf(window())->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    QAction* find = nullptr;
    for (QAction* top : bar->actions())
        if (top->text() == QStringLiteral("View") && top->menu())
            for (QAction* item : top->menu()->actions())
                if (item->text() == QStringLiteral("Find")) find = item;
    ASSERT_TRUE(find);
    find->trigger();
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return field()->hasFocus(); }, 20));
    xdotool("type --delay 30 '(c)'");
    ASSERT_TRUE(showsOnly({"a.b*(c)"})) << ::testing::PrintToString(shownNames());

    // 10,000 characters pasted: the field keeps its 255 and no name holds them.
    driver_->paste(controller_->bridge()->windowController()->searchField(), std::string(10000, 'x'));
    ASSERT_TRUE(showsOnly({})) << ::testing::PrintToString(shownNames());
    EXPECT_EQ(field()->text().size(), 255);
    escapeShowsEveryRow();
}

// Rows added to an empty list: the status line's label grows with its text, from "No computers"
// to "11 computers, 0 selected", and shows its first digit.
TEST_F(MainWindowSearchX11, TheStatusLineShowsItsWholeTextAsRowsCome)
{
    openWindow();
    EXPECT_EQ(statusLine()->text().toStdString(), "No computers");
    entry("Desk");
    ASSERT_TRUE(showsOnly({"Desk"}));
    EXPECT_TRUE(statusShowsWhole()) << statusLine()->text().toStdString() << " in " << statusLine()->width();
    for (const char* name : {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8", "B9", "C1"}) entry(name);
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return shownNames().size() == 11; }, 20));
    EXPECT_EQ(statusLine()->text().toStdString(), "11 computers, 0 selected");
    EXPECT_TRUE(statusShowsWhole()) << statusLine()->text().toStdString() << " in " << statusLine()->width();
}
