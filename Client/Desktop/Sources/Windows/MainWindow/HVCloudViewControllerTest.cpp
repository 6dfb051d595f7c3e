// The cloud pane in the main window: what each cloud state shows, that a state it follows already
// and a state while another pane shows change nothing, Reload (enabled whenever the status part
// shows) opening the page again in the browser, the logged addresses without their queries, and
// hub pages without an address.

#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCloudViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Engine/NetScanner/HVNetScannerInet.h"

#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingXdgOpen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace halvane::test;
using namespace halvane::test::mainwindow;

// Starts each test with the cloud pane selected in the main window and a recorder in place of the
// browser. The tests drive the window or the pane and then read the part shown, the label and the
// recorded calls.
class CloudPaneTest : public MainWindowTest {
protected:
    // The base's SetUp comes first because window() is used right after it. A failed ASSERT here
    // keeps the test body from running, so the bodies use pane_ without checking it.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(window());
        window()->sidebarDidSelectItem(YStr("CLOUD_MAIN"));
        pane_ = window()->cloudViewController();
        ASSERT_TRUE(pane_);
    }
    // The next test's window starts on the server list again.
    void TearDown() override
    {
        // Selecting the pane stores "CLOUD_MAIN" under this key, which would otherwise carry over
        // into the next test's window.
        app_->removeObjectForKey(YStr("lastScannerUID").get());
        MainWindowTest::TearDown();
    }
    std::string status() const { return utf8(pane_->statusLabel()->stringValue()); }

    // A member, so it is constructed before SetUp() runs and is already recording when the pane is
    // first selected.
    RecordingXdgOpen browser_;
    HVCloudViewController* pane_ = nullptr;
};

// Walks one pane through the states, with no fresh window between rows. From state 0 to state 10
// the rows alternate between status and spinner, so each of those steps has to detach one part and
// attach the other.
TEST_F(CloudPaneTest, EachStateShowsTheSpinnerTheStateTextOrTheBadPageStatus)
{
    EXPECT_EQ(window()->splitView()->rightView(), pane_->view());
    struct Case {
        int32_t state;
        HVCloudViewController::Part part;
        const char* text;
    } cases[] = {
        // No page addresses without a registered cloud session.
        {3, HVCloudViewController::Part::status, "Server error: bad page URL"},
        {0, HVCloudViewController::Part::status, "Server error: bad page URL"},
        {2, HVCloudViewController::Part::spinner, nullptr},
        {1, HVCloudViewController::Part::status, "Server error: bad page URL"},
        {4, HVCloudViewController::Part::spinner, nullptr},
        {7, HVCloudViewController::Part::status, "Update required"},
        {5, HVCloudViewController::Part::spinner, nullptr},
        {8, HVCloudViewController::Part::status, "Server error"},
        {6, HVCloudViewController::Part::spinner, nullptr},
        {9, HVCloudViewController::Part::status, "SSL error"},
        {12, HVCloudViewController::Part::spinner, nullptr},
        {10, HVCloudViewController::Part::status, "Proxy error"},
        {11, HVCloudViewController::Part::status, "Server error"},
    };
    for (const Case& c : cases) {
        // Names the state in a failure message, since the rows all share the same assertions.
        SCOPED_TRACE(c.state);
        window()->updateCloudPane(c.state);
        EXPECT_EQ(pane_->shownPart(), c.part);
        if (c.part == HVCloudViewController::Part::spinner) {
            EXPECT_TRUE(pane_->spinner()->isAnimating());
            EXPECT_EQ(pane_->spinner()->superview(), pane_->view());
            // Checking the other part's superview for null proves that the parts replace each
            // other and are not stacked.
            EXPECT_EQ(pane_->statusContainerView()->superview(), nullptr);
            EXPECT_EQ(pane_->spinner()->frame().width, 32);
        } else {
            EXPECT_EQ(status(), c.text);
            EXPECT_EQ(pane_->spinner()->superview(), nullptr);
            EXPECT_TRUE(pane_->reloadButton()->isEnabled());
        }
    }
    // States without a page address must not open anything, whichever status they show.
    EXPECT_TRUE(browser_.calls().empty());
}

TEST_F(CloudPaneTest, AFollowedStateAgainOrAnotherPaneChangesNothing)
{
    window()->updateCloudPane(2);
    // A marker written behind the window's back: if the repeated state 2 were acted on, the
    // spinner would replace it, so its survival shows that the state was skipped.
    pane_->showStatusString(YStr("kept"));
    window()->updateCloudPane(2);
    EXPECT_EQ(status(), "kept");
    window()->sidebarDidSelectItem(YStr("QC"));
    // On the cloud pane, state 9 would write "SSL error", as the table in the test above expects;
    // with another pane selected the marker has to stay.
    window()->updateCloudPane(9);
    EXPECT_EQ(status(), "kept");
    // Back on the pane: it acts on the current state again.
    window()->sidebarDidSelectItem(YStr("CLOUD_MAIN"));
    EXPECT_EQ(window()->splitView()->rightView(), pane_->view());
    // The test does not fix the current state, so either result is accepted, the spinner or a new
    // text; only the old marker would mean that nothing was done.
    EXPECT_TRUE(pane_->shownPart() == HVCloudViewController::Part::spinner || status() != "kept");
}

TEST_F(CloudPaneTest, APageOpensInTheBrowserAndReloadOpensItAgainLoggingNoQuery)
{
    LogCapture log;
    // The query holds a recognisable value, so the log can be searched for it afterwards.
    window()->showCloudPane(YStr("https://hub.example.test/start?sessionid=s3cret&lang=en"));
    EXPECT_EQ(pane_->shownPart(), HVCloudViewController::Part::status);
    EXPECT_EQ(status(), "The page opened in your browser.");
    EXPECT_TRUE(pane_->reloadButton()->isEnabled());
    EXPECT_TRUE(HVFakeUser::click(pane_->reloadButton()));
    // One call comes from showing the page and one from the click. Both must carry the full
    // address with its query, as only the logged form is shortened.
    EXPECT_EQ(browser_.waitForCalls(2),
              std::vector<std::string>(2, "https://hub.example.test/start?sessionid=s3cret&lang=en"));
    EXPECT_TRUE(log.contains("CloudView", kYLogLevelDebug, "starting with url: [https://hub.example.test/start]."));
    EXPECT_TRUE(log.contains("CloudView", kYLogLevelDebug, "reload, url: https://hub.example.test/start."));
    // Looks through all captured records, not just those tagged "CloudView", so a leak from
    // another part of the program during the test fails as well.
    for (const LogRecord& record : log.records()) EXPECT_EQ(record.message.find("s3cret"), std::string::npos) << record.message;
    // No page: the bad-page status, and Reload tries the state again.
    window()->showCloudPane(nullptr);
    EXPECT_EQ(status(), "Server error: bad page URL");
    // Showing the pane also records it as the last selection, the value that TearDown() removes.
    EXPECT_EQ(utf8(YCastPtr<YString>(app_->objectForKey(YStr("lastScannerUID").get()).get())), "CLOUD_MAIN");
}

TEST_F(CloudPaneTest, AHubPageWithoutAnAddressShowsTheBadPageAlert)
{
    controller_->hubAction(YStr("machine-7"), YStr("manage/actions"));
    // ASSERT and not EXPECT, because the next lines index the first alert, which an empty list
    // does not have.
    ASSERT_EQ(fake_->alerts().size(), 1u);
    EXPECT_EQ(fake_->alerts()[0].message, "Actions");
    EXPECT_EQ(fake_->alerts()[0].informative, "Server error: bad page URL");
    EXPECT_TRUE(browser_.calls().empty());
}

} // namespace

namespace {

TEST_F(CloudPaneTest, TheCloudLoginActionShowsTheSignInInThePane)
{
    // Without a sign-in address: the alert and the pane's bad-page status.
    HVActionsController::instance()->performMenuAction(111);
    // 111 is the tag of the "Log in" item in the Account menu, handed straight to the actions
    // controller as a click on that item would do. One alert is expected besides the status in the
    // pane.
    ASSERT_EQ(fake_->alerts().size(), 1u);
    EXPECT_EQ(fake_->alerts()[0].informative, "Server Error: Bad WebAuth URL");
    EXPECT_EQ(window()->splitView()->rightView(), pane_->view());
    EXPECT_EQ(status(), "Server error: bad page URL");
}

} // namespace
