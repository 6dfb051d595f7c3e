// Screenshots of the server list's other faces on Qt offscreen, light and dark: list rows idle,
// establishing, of the cloud and with a stored twin; grids of two and of five tiles with one
// selected; the empty list's three placeholder texts. Each is written into the build's
// screenshot folder and checked at what it must show.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowBridge.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerImageView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableItemView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServersPlaceholderAndCloudCredentialsView.h"
#include "Engine/ServerList/Sidebar/HVNetScannerForm.h"
#include "Client/Desktop/Sources/Windows/MainWindow/ServerListRecordSupport.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVProgressIndicator.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/MainWindow/MainWindowScreenshotTestSupport.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Fills a server list with entries, opens the main window on it, overwrites fields in the list's
// cell records and renders the outcome to a picture. The records are changed after the window is
// open and its view mode chosen, and the table or grid is reloaded before the shot. The
// placeholder test adds no entries and swaps the shown text instead, while the export test drives
// a file dialog and counts the files it leaves. Window, list, driver, controller and the dark flag
// come from the base fixture and are shared by the helpers and tests.
class ServerListModesScreenshot : public halvane::test::MainWindowShotFixture {
protected:
    // The index is not checked here, so the callers assert the record count first.
    YMutableDictionary* row(uint64_t index) { return YCastPtr<YMutableDictionary>(list()->cellData()->objectAtIndex(index)); }
    void set(uint64_t index, const char* key, YObject* value) { row(index)->setObjectForKey(value, YStr(key).get()); }
    // Returns void because a gtest ASSERT leaves its function with a plain return. It ends only
    // this helper, not the test that called it.
    void open(double width, double height)
    {
        ASSERT_TRUE(window());
        window()->setFrame(YRect{0, 0, width, height});
        window()->makeKeyAndOrderFront();
    }
    // Lets pending work finish before rendering, so the picture shows the state just set. The
    // state becomes part of the name: "grid-5" in the dark run gives "serverlist-grid-5-dark". A
    // null image is left to the caller to assert, as ASSERT cannot stand in a function that
    // returns a value.
    QImage shoot(const std::string& state)
    {
        driver->settle();
        halvane::test::processQtPending();
        return halvane::test::writeScreenshot(HVQtBackend::widgetOf(window()),
                                              "serverlist-" + state + (dark ? "-dark" : "-light"));
    }
};

} // namespace

TEST_P(ServerListModesScreenshot, ListRowsIdleEstablishingCloudAndMatched)
{
    entry("Build Server", "192.168.7.20");
    entry("Design Mac", "10.0.0.15");
    entry("Lab Linux", "lab.example.test");
    entry("Office PC", "172.16.4.9");
    open(1000, 520);
    list()->setViewMode(1);
    // The lines below write to records 0 to 3, so the test must stop here if there are fewer.
    ASSERT_EQ(list()->cellData()->count(), 4u);
    // Idle with a screen picture and online; establishing; a cloud entry; a found twin.
    set(0, "thumbnail", halvane::test::serverlist::pngOfSize(160, 100).get());
    set(0, "isonline", YNumber::numberWithBool(true).get());
    set(1, "connectionstate", YNumber::numberWithInt(1).get());
    set(2, "iscloud", YNumber::numberWithBool(true).get());
    set(2, "serveros", YStr("linux").get());
    set(3, "hasmatchedstored", YNumber::numberWithBool(true).get());
    set(3, "serveros", YStr("windows").get());
    // The fields were written straight into the records, so the table is told to build its rows
    // from them again.
    list()->tableViewController()->reloadData();
    QImage image = shoot("list");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(list()->tableViewController()->tableView()->rowHeight(), 100);

    // The establishing row's spinner turns on screen: its drawn picture changes as time goes.
    auto* item = YCastPtr<HVServerTableItemView>(list()->tableViewController()->tableView()->viewAtColumnRow(0, 1, false));
    // Row 1 is the one whose connectionstate was set to 1 above.
    ASSERT_TRUE(item);
    HVProgressIndicator* spinner = item->imageView()->progressIndicator();
    ASSERT_TRUE(spinner->isAnimating());
    QWidget* drawn = HVQtBackend::widgetOf(spinner);
    ASSERT_TRUE(drawn && drawn->isVisible());
    // What the screen holds there (the window's backing store), not a fresh rendering.
    QWidget* top = drawn->window();
    // The grab below covers the whole top-level window, so the spinner's corner is mapped into
    // that window's coordinates to cut out just its part.
    const QRect place(drawn->mapTo(top, QPoint(0, 0)), drawn->size());
    auto onScreen = [&] { return top->screen()->grabWindow(top->winId()).toImage().copy(place); };
    const QImage first = onScreen();
    // Passes at the first grab that differs from the first one; a spinner standing still would
    // give equal pictures until the limit runs out.
    EXPECT_TRUE(halvane::test::processQtUntil([&] { return onScreen() != first; }, 5.0));
}

TEST_P(ServerListModesScreenshot, GridsOfTwoAndOfFiveTilesWithOneSelected)
{
    const char* names[] = {"Build Server", "Design Mac", "Lab Linux", "Office PC", "Render Node"};
    const char* addresses[] = {"192.168.7.20", "10.0.0.15", "lab.example.test", "172.16.4.9", "10.0.0.77"};
    int made = 0;
    // The counter made outlives each round, so entries add up: the first round adds entries 0 and
    // 1, the second only 2, 3 and 4, giving five in all.
    for (int count : {2, 5}) {
        for (; made < count; ++made) entry(names[made], addresses[made]);
        open(1000, 560);
        list()->setViewMode(2);
        ASSERT_EQ(list()->cellData()->count(), uint64_t(count));
        set(0, "thumbnail", halvane::test::serverlist::pngOfSize(320, 200).get());
        set(0, "isonline", YNumber::numberWithBool(true).get());
        set(1, "connectionstate", YNumber::numberWithInt(1).get());
        // Records 2 and 3 exist only in the second round.
        if (count == 5) {
            set(2, "iscloud", YNumber::numberWithBool(true).get());
            set(2, "serveros", YStr("linux").get());
            set(3, "serveros", YStr("windows").get());
        }
        list()->collectionViewController()->reloadData();
        // Selects the last tile, record 1 and then record 4, by its serveruid rather than its
        // position. This comes after the reload, so the selection is made on the tiles that get
        // drawn.
        YSmartPtr<YString> uid = row(count - 1)->objectForKeyAs<YString>(YStr("serveruid").get());
        list()->selectServers(YArray::arrayWithObject(uid.get()).get());
        QImage image = shoot("grid-" + std::to_string(count));
        ASSERT_FALSE(image.isNull());
        // In the second round this also shows that the tile selected in the first one no longer
        // counts.
        EXPECT_EQ(list()->selectedServersCount(), 1);
    }
}

TEST_P(ServerListModesScreenshot, TheThreePlaceholderTexts)
{
    open(1000, 560);
    HVServersPlaceholderAndCloudCredentialsView* placeholder = list()->placeholderView();
    ASSERT_TRUE(placeholder->superview());
    // Each form is held by a smart pointer, so it stays alive until its turn in the loop; the name
    // goes into the picture's file name.
    struct Shot {
        const char* name;
        YSmartPtr<HVNetScannerForm> form;
    } shots[] = {
        {"placeholder-signed-out", HVNetScannerForm::formWithKey(YStr(HVNetScannerForm::kStoredMainNoComputers).get())},
        {"placeholder-signed-in", HVNetScannerForm::formWithKey(YStr(HVNetScannerForm::kStoredMainLoggedNoComputers).get())},
        {"placeholder-message",
         HVNetScannerForm::messageForm(YStr("No computers were found on this network. Check that <b>Nearby</b> scanning is "
                                            "allowed by your firewall, or read <h=halvane-help://scanners.html>Finding "
                                            "computers</h>.").get())},
    };
    for (const Shot& shot : shots) {
        placeholder->setHeaderStringAndScannerForm(YStr("All Computers").get(), shot.form);
        QImage image = shoot(shot.name);
        ASSERT_FALSE(image.isNull());
        // The long message must wrap within 400 instead of spreading across the window, which is
        // 1000 wide.
        EXPECT_LE(placeholder->container()->frame().width, 400);
    }
}

TEST_P(ServerListModesScreenshot, TheExportPanelRunsForRealAndWritesTheEntriesIntoTheChosenFolder)
{
    entry("Build Server", "192.168.7.20");
    entry("Design Mac", "10.0.0.15");
    open(1000, 560);
    // The folder is made before the panel opens, so that it can be picked there as an existing
    // one.
    const std::filesystem::path out = std::filesystem::path(std::getenv("HOME")) / "exported";
    std::filesystem::create_directories(out);
    controller->exportComputers();
    QFileDialog* dialog = nullptr;
    // exportComputers returns while the panel is still open, so the panel is looked for among the
    // application's widgets as events are processed. The condition stores what it finds in dialog
    // for the steps below.
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) dialog = found;
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Export Halvane computers");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    // The panel is pointed at the parent folder and the name "exported" is selected in it, so
    // accepting chooses that folder itself. The shot is taken before accepting, which closes the
    // panel.
    dialog->setDirectory(QString::fromStdString(out.parent_path().string()));
    dialog->selectFile(QString::fromStdString(out.filename().string()));
    halvane::test::processQtPending();
    halvane::test::writeScreenshot(dialog, std::string("serverlist-export-panel-") + (dark ? "dark" : "light"));
    // QFileDialog makes accept protected while QDialog has it public; the call through the base is
    // virtual and still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
    // Adds 1 for each file with the .hvserver extension and 0 for others, looking only at the
    // folder's top level.
    auto count = [&] {
        size_t files = 0;
        for (const auto& file : std::filesystem::directory_iterator(out)) files += file.path().extension() == ".hvserver";
        return files;
    };
    // Waits for exactly two files, one for each entry added above, as they need not be there when
    // accept returns.
    EXPECT_TRUE(halvane::test::processQtUntil([&] { return count() == 2; }));
}

// Bool() runs every test with false and with true, and the names end in Light and Dark
// accordingly.
INSTANTIATE_TEST_SUITE_P(Appearance, ServerListModesScreenshot, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });
