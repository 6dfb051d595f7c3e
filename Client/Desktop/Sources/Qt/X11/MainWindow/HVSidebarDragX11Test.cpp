// Drags between the main window's own views on a real X server under openbox, made by xdotool:
// a group row of the sidebar moved above another, and a computer dragged from the server table
// onto a group of the sidebar, which files it there and becomes the chosen row.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowBridge.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarViewController.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "Client/Desktop/Sources/Qt/X11/MainWindow/MainWindowX11TestSupport.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Plays the user's hand from a second thread while the main thread keeps Qt's events running, then
// checks the server list and the sidebar after the drop. The tests fill the list before opening
// the window, so the row numbers they use are known, and turn rows or cells into screen points.
// drag() takes two such points and a payload type, and returns an empty text on success. Its two
// threads meet at two flags under one mutex: one tells the hand that the drag has begun, the other
// tells the main thread that the hand is done.
YSmartPtr<YString> text(const std::string& value)
{
    return YString::stringWithUTF8String(value.c_str());
}
std::string at(QPoint point)
{
    return std::to_string(point.x()) + " " + std::to_string(point.y());
}

class SidebarDragX11 : public halvane::test::mainwindow_x11::MainWindowX11Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("xdotool");
        startMainWindow();
    }
    void TearDown() override
    {
        if (!started_) return;
        YAppSettings::sharedSettings()->removeObjectForKey(YStr("lastScannerUID").get());
        stopMainWindow();
    }
    HVServerList* list() const { return dispatcher_->serverList(); }
    // The group is added to the server list at once; the returned object gives the tests its UID
    // for filing computers and for comparing.
    YSmartPtr<HVNetScanner> group(const std::string& name)
    {
        YSmartPtr<HVNetScanner> scanner = HVNetScanner::createStored(list(), nullptr, text(name).get());
        list()->addScanners(YArray::arrayWithObject(scanner.get()).get());
        return scanner;
    }
    // Returns the object the list holds under the UID after saving, which need not be the one
    // built here.
    YSmartPtr<HVCommonSettings> entry(const std::string& name, YString* groupUid)
    {
        YSmartPtr<RFBServerSettings> settings = RFBServerSettings::settingsWithType(
            YStr("connectionTypeVNC").get(), text(name).get(), YStr("127.0.0.1").get());
        settings->setCredentialStore(keychain_);
        // The computer starts with exactly one category, so a count of two later means that a
        // group was added.
        settings->setCategories(YArray::arrayWithObject(groupUid).get());
        list()->saveServer(settings);
        return list()->storedServerWithUID(settings->serverUid());
    }
    HVMainWindow* window()
    {
        if (!controller_->bridge()) controller_->activate();
        return YCastPtr<HVMainWindow>(controller_->bridge()->window());
    }
    void openWindow()
    {
        window()->setFrame(YRect{40, 80, 900, 420});
        window()->makeKeyAndOrderFront();
        QWidget* widget = HVQtBackend::widgetOf(window());
        // Screen points are worked out from widget positions, so the window has to be exposed
        // before a test asks for any.
        ASSERT_TRUE(halvane::test::processQtUntil(
            [&] { return widget->windowHandle() && widget->windowHandle()->isExposed(); }, 30));
        driver_->settle();
    }
    HVSidebarViewController* sidebar() { return window()->sidebarController(); }
    // A point of a sidebar row in screen terms: its middle, or near its top (a drop above it).
    QPoint rowPoint(int64_t row, bool nearTop)
    {
        HVView* cell = sidebar()->outlineView()->viewAtColumnRow(0, row, true);
        QWidget* widget = cell ? HVQtBackend::widgetOf(cell) : nullptr;
        // A row without a view gives the null point (0, 0) instead of a crash.
        if (!widget) return QPoint();
        // In a row 24 pixels high, the middle is y = 12 and aims at the row itself, while y = 2
        // lies at its upper edge and aims at the gap above it.
        return widget->mapToGlobal(QPoint(widget->width() / 2, nearTop ? 2 : widget->height() / 2));
    }
    // Presses at one point, waits until the program's drag has begun (its payload is on the drag
    // pasteboard: the view wrote it just before the toolkit's drag took over), moves over the
    // other as a hand does and lets go. Empty, or what went wrong.
    std::string drag(QPoint from, QPoint to, const char* type)
    {
        // Types left by an earlier drag would make the timer below report a start on its first
        // tick, and the button would be let go too soon. Declaring an empty list clears them.
        HVDragPasteboard::dragPasteboard()->declareTypes(YArray::array().get(), nullptr);
        std::mutex mutex;
        std::condition_variable changed;
        bool begun = false, finished = false;
        // Timers run in the drag's own loop too.
        QTimer watch;
        // While a drag runs its own nested event loop, the condition given to processQtUntil may
        // not be looked at, but this timer still fires. It therefore carries the news of the start
        // to the waiting thread.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            YSmartPtr<YArray> types = HVDragPasteboard::dragPasteboard()->types();
            if (!types || !types->containsObject(YStr(type).get())) return;
            // The flag is set under the lock so that the change cannot fall between the other
            // thread's check and its going to sleep, which would lose the wake-up.
            std::lock_guard<std::mutex> lock(mutex);
            begun = true;
            changed.notify_all();
        });
        watch.start(5);
        // Written by the user thread without the lock; this works because the main thread reads it
        // only after join().
        std::string failure;
        // run() holds its caller until the command ends, so on the main thread it would stop the
        // very events the drag needs. The lambda captures locals by reference, so the thread must
        // be joined before this method returns.
        std::thread user([&] {
            std::string out;
            // The button stays down over two moves. From (100, 200) they go to (108, 208) and
            // (116, 216), 16 and 32 pixels away as Qt counts distance, beyond its default
            // threshold of 10 for starting a drag.
            if (halvane::test::qtX11Display()->run("xdotool mousemove " + at(from) +
                                                       " mousedown 1 mousemove " + at(from + QPoint(8, 8)) +
                                                       " mousemove " + at(from + QPoint(16, 16)),
                                                   10, &out) != 0) {
                failure = "press: " + out;
            } else {
                std::unique_lock<std::mutex> lock(mutex);
                // The condition is checked before sleeping as well as after waking, so a start
                // that came before this line is not missed and a stray wake-up does not count.
                if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return begun; }))
                    failure = "the drag did not start";
            }
            // Several moves give the target motion to follow before the release. For a target of
            // (300, 100) the pointer visits (300, 103), (304, 101) and then (300, 100), where the
            // button goes up.
            if (failure.empty() && halvane::test::qtX11Display()->run(
                                       "xdotool mousemove " + at(to + QPoint(0, 3)) + " mousemove " +
                                           at(to + QPoint(4, 1)) + " mousemove " + at(to) + " mouseup 1",
                                       10, &out) != 0)
                failure = "drop: " + out;
            // After a failure the button may still be down, which would keep a drag open and spoil
            // later clicks, so it is released here. The first failure text is kept.
            if (!failure.empty()) halvane::test::qtX11Display()->run("xdotool mouseup 1", 10, &out);
            std::lock_guard<std::mutex> lock(mutex);
            // Set on success and on failure alike, so the main thread does not sit out its whole
            // limit when a step went wrong.
            finished = true;
        });
        // The limit of 40 equals the limits for press, start and drop together: 10 + 20 + 10.
        halvane::test::processQtUntil(
            [&] {
                std::lock_guard<std::mutex> lock(mutex);
                return finished;
            },
            40);
        // The join comes before the timer, mutex and flags go out of scope, as the thread uses
        // them until its end.
        user.join();
        watch.stop();
        driver_->settle();
        return failure;
    }
    std::vector<std::string> groupNames()
    {
        std::vector<std::string> names;
        for (uint64_t i = 0; i < list()->scanners()->count(); ++i)
            names.push_back(
                YCastPtr<HVNetScanner>(list()->scanners()->objectAtIndex(i))->name()->UTF8String());
        return names;
    }
};

} // namespace

TEST_F(SidebarDragX11, AGroupRowDraggedAboveAnotherMovesThere)
{
    for (const char* name : {"A", "B", "C"})
        group(name);
    openWindow();
    // Rows: the section, All Computers, A, B, C; C goes above A.
    ASSERT_EQ(sidebar()->outlineView()->numberOfRows(), 5);
    // Row 4 is C and row 2 is A; aiming near A's top asks for the place above it and not for a
    // drop onto it.
    ASSERT_EQ(drag(rowPoint(4, false), rowPoint(2, true), HVDragPayloads::kScannersType), "");
    // The list has no entry for the section row, so its indexes are one lower than the sidebar's:
    // row 2 is index 1. "All Computers" stays at index 0.
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return groupNames()[1] == "C"; }, 30));
    // The whole order is compared, so A and B must also have kept their places relative to each
    // other.
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"All Computers", "C", "A", "B"}));
    // The tree follows the list's new order.
    ASSERT_TRUE(halvane::test::processQtUntil(
        [&] {
            auto* row = YCastPtr<YDictionary>(sidebar()->outlineView()->itemAtRow(2));
            // The row's item is checked for null first, because the condition is polled while the
            // tree may still be changing.
            return row && std::string(row->stringForKey(YStr("name").get())->UTF8String()) == "C";
        },
        30));
}

TEST_F(SidebarDragX11, AComputerDraggedFromTheTableOntoAGroupIsFiledThere)
{
    YSmartPtr<HVNetScanner> a = group("A");
    YSmartPtr<HVNetScanner> b = group("B");
    YSmartPtr<HVCommonSettings> desk = entry("Desk", a->uid().get());
    openWindow();
    // With A chosen the table lists A's computers, so Desk is its single row. It also means that B
    // being chosen at the end is the drop's doing.
    controller_->bridge()->selectScanner(a);
    driver_->settle();
    HVServerTableView* table = window()->serverListController()->tableViewController()->tableView();
    ASSERT_EQ(table->numberOfRows(), 1);
    // The press on the computer's name.
    HVView* cell = nullptr;
    // The name column is found by its identifier, so the test does not depend on the order of the
    // columns.
    for (size_t i = 0; i < table->tableColumns().size(); ++i)
        if (std::string(table->tableColumns()[i]->identifier()->UTF8String()) == "normalname")
            cell = table->viewAtColumnRow(int64_t(i), 0, true);
    QWidget* widget = cell ? HVQtBackend::widgetOf(cell) : nullptr;
    ASSERT_TRUE(widget);
    const QPoint from = widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2));
    // Rows: the section, All Computers, A, B.
    ASSERT_EQ(drag(from, rowPoint(3, false), HVDragPayloads::kServersType), "");
    // The stored computer is looked up afresh on each poll, so a replaced object is seen too. The
    // count goes from 1 to 2 because the drop adds B and leaves A in place.
    ASSERT_TRUE(halvane::test::processQtUntil(
        [&] { return list()->storedServerWithUID(desk->serverUid())->categories()->count() == 2; }, 30));
    YSmartPtr<YArray> categories = list()->storedServerWithUID(desk->serverUid())->categories();
    // The count does not say which groups they are, so both UIDs are checked by name.
    EXPECT_TRUE(categories->containsObject(a->uid().get()));
    EXPECT_TRUE(categories->containsObject(b->uid().get()));
    EXPECT_EQ(std::string(sidebar()->selectedScannerUID()->UTF8String()),
              std::string(b->uid()->UTF8String()));
}
