// Screenshots of the main window's cloud pane and quick-connect pane on Qt offscreen, light and
// dark: the spinner, a page opened in the browser (the status with Reload), the bad-page status;
// the quick-connect pane empty and with its completion list. Each is written into the build's
// screenshot folder and checked at what it must show.

#include "Client/Desktop/Sources/Windows/MainWindow/HVCloudViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVQCViewController.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/MainWindow/MainWindowScreenshotTestSupport.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include "Tests/Support/RecordingXdgOpen.h"

#include <QColor>
#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

#include <string>

namespace {

class CloudAndQuickConnectScreenshot : public halvane::test::MainWindowShotFixture {
protected:
    // The next test's window starts on the server list again.
    void TearDown() override
    {
        // The settings object is shared, so a value left under this key would outlive this test's
        // window.
        YAppSettings::sharedSettings()->removeObjectForKey(YStr("lastScannerUID").get());
        MainWindowShotFixture::TearDown();
    }
    // Selects the sidebar item once the window is shown, at a fixed frame that the corner samples
    // and pixel counts of the tests rely on.
    void open(const char* item)
    {
        ASSERT_TRUE(window());
        window()->setFrame(YRect{0, 0, 1000, 460});
        window()->makeKeyAndOrderFront();
        window()->sidebarDidSelectItem(YStr(item));
    }
    // Lets the application's work and then Qt's queued events finish, so the picture shows the
    // final state. The suffix keeps the light and the dark run from writing over each other.
    QImage shoot(const std::string& state)
    {
        driver->settle();
        halvane::test::processQtPending();
        return halvane::test::writeScreenshot(HVQtBackend::widgetOf(window()), state + (dark ? "-dark" : "-light"));
    }
    static bool isDark(QRgb pixel) { return QColor(pixel).lightnessF() < 0.5; }
    // Pixels of the view's rectangle (bottom-left points) that differ from the view's background.
    static int inked(const QImage& image, HVView* view, QRgb background)
    {
        // The view counts from the bottom left and the image from the top left, so the rectangle
        // is first taken to window coordinates and then turned over.
        const YPoint origin = view->convertPointToWindow(YPoint{0, 0});
        const YRect r{origin.x, origin.y, view->frame().width, view->frame().height};
        int count = 0;
        // In an image 460 high, a view 20 high at y 400 starts at row 460 - 420 = 40. This takes
        // one pixel for one point.
        const int top = image.height() - int(r.y + r.height);
        // Both loops are cut to the image, so a view that reaches past its edge is counted only
        // where pixels exist.
        for (int y = std::max(0, top); y < std::min(image.height(), top + int(r.height)); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(image.width(), int(r.x + r.width)); ++x)
                if (image.pixel(x, y) != background) ++count;
        return count;
    }

    // Notes the addresses handed to the browser, one line each, so that a test can compare them.
    halvane::test::RecordingXdgOpen browser;
};

} // namespace

TEST_P(CloudAndQuickConnectScreenshot, TheCloudPaneSpinnerStatusWithReloadAndBadPage)
{
    open("CLOUD_MAIN");
    HVCloudViewController* pane = window()->cloudViewController();
    ASSERT_TRUE(pane);
    pane->showSpinner();
    QImage spinner = shoot("cloudpane-spinner");
    ASSERT_FALSE(spinner.isNull());
    // Taken five pixels in from the lower right corner, which has to stay bare in this pane: the
    // counts below measure against this one colour.
    const QRgb background = spinner.pixel(spinner.width() - 5, spinner.height() - 5);
    EXPECT_EQ(isDark(background), dark);
    // The limits are low on purpose of a plain check: they tell that something is drawn in the
    // view's place, not what it looks like.
    EXPECT_GT(inked(spinner, pane->spinner(), background), 20);

    window()->showCloudPane(YStr("https://hub.example.test/start?sessionid=x"));
    QImage status = shoot("cloudpane-status");
    EXPECT_EQ(pane->shownPart(), HVCloudViewController::Part::status);
    EXPECT_TRUE(pane->reloadButton()->isEnabled());
    EXPECT_GT(inked(status, pane->statusLabel(), background), 50);
    EXPECT_GT(inked(status, pane->reloadButton(), background), 50);
    // The address may be noted only after showCloudPane() has returned, so it is awaited.
    EXPECT_TRUE(halvane::test::processQtUntil([&] { return !browser.calls().empty(); }));
    // The exact comparison also shows that the page was opened just once, since a second call
    // would add a second line.
    EXPECT_EQ(browser.calls(), "https://hub.example.test/start?sessionid=x\n");

    window()->showCloudPane(nullptr);
    shoot("cloudpane-badpage");
    EXPECT_EQ(std::string(pane->statusLabel()->stringValue()->UTF8String()), "Server error: bad page URL");
}

TEST_P(CloudAndQuickConnectScreenshot, TheQuickConnectPaneEmptyAndWithItsCompletionList)
{
    // Two of the three entries start with "ab"; this one is there to be left out of the completion
    // list.
    dispatcher->serverList()->addQuickConnectEntry(YStr("xyz-123"));
    dispatcher->serverList()->addQuickConnectEntry(YStr("ab-100"));
    dispatcher->serverList()->addQuickConnectEntry(YStr("abc-200"));
    open("QC");
    HVQCViewController* pane = window()->qcViewController();
    ASSERT_TRUE(pane);
    QImage empty = shoot("quickconnect-empty");
    ASSERT_FALSE(empty.isNull());
    EXPECT_FALSE(pane->connectButton()->isEnabled());
    const QRgb background = empty.pixel(empty.width() - 5, empty.height() - 5);
    EXPECT_GT(inked(empty, pane->titleLabel(), background), 50);

    pane->textField()->setStringValue(YStr("ab"));
    // The text was set from code, so the controls are brought in line by hand before the Connect
    // button is checked.
    pane->validateControls();
    pane->showCompletions();
    QImage listed = shoot("quickconnect-completions");
    ASSERT_TRUE(pane->isShowingCompletions());
    // "ab" matches "ab-100" and "abc-200" but not "xyz-123".
    EXPECT_EQ(pane->shownCompletions()->count(), 2u);
    EXPECT_TRUE(pane->connectButton()->isEnabled());
    EXPECT_GT(inked(listed, pane->completionView(), background), 50);
}

// Each test runs once with false and once with true; the function gives the runs the readable
// endings "Light" and "Dark".
INSTANTIATE_TEST_SUITE_P(Appearance, CloudAndQuickConnectScreenshot, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });
