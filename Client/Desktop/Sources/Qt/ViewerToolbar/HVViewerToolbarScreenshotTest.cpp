// Screenshots of the viewer window's toolbar on Qt offscreen, light and dark: the toolbars of a
// VNC, an Apple VNC, a resizeable RDP, an HVP and a reconnecting session, and the player
// toolbar. Each model comes from the actions model over a stand-in session; each picture is
// written into the build's screenshot folder and checked for what it must show.

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtSegmentedControlPeer.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerActionsModel.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Models/Viewer/ViewerTestSupport.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerToolbarController.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/TestHome.h"

#include <QApplication>
#include <QImage>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

class ViewerToolbarScreenshot : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        halvane::test::testHome();
        // A session that offers the screen lock shows its screen as locked in these pictures.
        delegate->session->locked = true;
        driver = makeQtRoleDriver();
        driver->install();
        dark = GetParam();
        QApplication::setPalette(halvane::test::screenshotPalette(dark));
        HVQtAppearance::update();
        viewer = YMake<halvane::test::ViewerModelViewer>(delegate.get());
        // The buttons are only looked at here; pressing one does nothing.
        viewer->ignoresActions = true;
        controller = YMake<HVViewerToolbarController>(viewer.get());
        window = YMake<HVUIWindow>(YRect{100, 100, 980, 40});
    }
    void TearDown() override
    {
        window->close();
        QApplication::setPalette(halvane::test::screenshotPalette(false));
        HVAppearance::setDark(false);
        HVUIBackend::setShared(nullptr);
    }
    YSmartPtr<RFBServerSettings> entry(const char* type)
    {
        YSmartPtr<RFBServerSettings> settings =
            RFBServerSettings::settingsWithType(YStr(type).get(), YStr("Desk").get(), YStr("127.0.0.1").get());
        delegate->session->entry = settings;
        return settings;
    }
    // Shows the model's toolbar on the window and writes its picture; the tool bar's widget.
    QToolBar* shoot(YDictionary* model, const char* name)
    {
        EXPECT_TRUE(controller->setModel(model));
        window->setToolbar(controller->toolbar());
        window->makeKeyAndOrderFront();
        driver->settle();
        halvane::test::processQtPending();
        QWidget* top = HVQtBackend::widgetOf(window.get());
        auto* tools = top->findChild<QToolBar*>();
        halvane::test::writeScreenshot(tools, std::string("viewer-toolbar-") + name + (dark ? "-dark" : "-light"));
        return tools;
    }
    YSmartPtr<YMutableDictionary> sessionModel() { return HVViewerActionsModel().toolbarModel(viewer.get()); }
    // The tool tips of the segments shown, in order.
    std::vector<std::string> shownTips()
    {
        std::vector<std::string> tips;
        for (const YSmartPtr<HVToolbarItem>& item : controller->toolbar()->items()) {
            auto* control = YCastPtr<HVSegmentedControl>(item->view());
            auto* peer = control ? dynamic_cast<HVQtSegmentedControlPeer*>(control->peer()) : nullptr;
            for (int64_t i = 0; peer && peer->segmentButton(i); ++i) {
                QToolButton* button = peer->segmentButton(i);
                if (button->isVisible() && !button->icon().isNull()) tips.push_back(button->toolTip().toStdString());
            }
        }
        return tips;
    }

    // Where each item of the tool bar stands and how wide it is, left to right.
    static std::vector<QRect> itemPlaces(QToolBar* tools)
    {
        std::vector<QRect> places;
        for (QAction* action : tools->actions())
            if (QWidget* holder = tools->widgetForAction(action)) places.push_back(holder->geometry());
        return places;
    }

    // The colour the segment's button shows in an active window.
    QColor segmentColour(size_t itemIndex, int64_t segment)
    {
        HVView* view = controller->toolbar()->items().at(itemIndex)->view();
        auto* peer = dynamic_cast<HVQtSegmentedControlPeer*>(YCastPtr<HVSegmentedControl>(view)->peer());
        return peer->segmentButton(segment)->palette().color(QPalette::Active, QPalette::Button);
    }

    std::unique_ptr<HVRoleDriver> driver;
    bool dark = false;
    YSmartPtr<halvane::test::ViewerModelDelegate> delegate = YMake<halvane::test::ViewerModelDelegate>();
    YSmartPtr<halvane::test::ViewerModelViewer> viewer;
    YSmartPtr<HVViewerToolbarController> controller;
    YSmartPtr<HVUIWindow> window;
};

} // namespace

TEST_P(ViewerToolbarScreenshot, AVNCAndAnAppleVNCSession)
{
    entry("connectionTypeVNC");
    viewer->setZoomControlStates(true, true);
    QToolBar* tools = shoot(sessionModel(), "vnc");
    EXPECT_TRUE(tools->isVisible());
    EXPECT_EQ(shownTips(), (std::vector<std::string>{"Zoom Actual", "Zoom Fit", "Control", "Observe", "Take Screenshot",
                                                     "Send Ctrl+Alt+Del", "Other"}));

    YSmartPtr<RFBServerSettings> apple = entry("connectionTypeVNC");
    apple->setValueForKey(YStr("apple").get(), YStr("serverType").get());
    apple->setValueForKey(YStr("macosx").get(), YStr("hostOS").get());
    delegate->session->offersLocking = true;
    shoot(sessionModel(), "apple");
    EXPECT_EQ(shownTips(), (std::vector<std::string>{"Zoom Actual", "Zoom Fit", "Control", "Observe", "Lock Screen",
                                                     "Unlock Screen", "Take Screenshot", "Other"}));
}

TEST_P(ViewerToolbarScreenshot, AResizeableRDPAnHVPRecordingAndAReconnectingSession)
{
    YSmartPtr<RFBServerSettings> rdp = entry("connectionTypeRDP");
    rdp->setBool(true, YStr("isViewResizeable").get());
    shoot(sessionModel(), "rdp");
    EXPECT_EQ(shownTips(), (std::vector<std::string>{"Take Screenshot", "Send Ctrl+Alt+Del", "Scale", "Other"}));

    entry("connectionTypeHVP");
    viewer->setRecordingActive(true);
    QToolBar* recording = shoot(sessionModel(), "hvp");
    // The indicator's text comes with the recording timer's next tick.
    controller->updateRecControl(YStr("REC: 0:01:05").get());
    halvane::test::processQtPending();
    halvane::test::writeScreenshot(recording, std::string("viewer-toolbar-hvp") + (dark ? "-dark" : "-light"));
    ASSERT_TRUE(controller->recordingLabel());
    EXPECT_EQ(std::string(YUTF8OrEmpty(controller->recordingLabel()->stringValue())), "REC: 0:01:05");
    viewer->setRecordingActive(false);

    entry("connectionTypeVNC");
    viewer->autoreconnectStarted(YStr("again").get());
    QToolBar* tools = shoot(sessionModel(), "reconnecting");
    for (QAction* action : tools->actions())
        if (QWidget* holder = tools->widgetForAction(action); holder && holder->findChild<QToolButton*>())
            EXPECT_FALSE(holder->isEnabled());
}

// While the session reconnects the same items show disabled: every button keeps its place and
// size, the flexible space still holds the quality slider and Other at the right edge, and they
// stay there, the active mode tinted again, when the session is back.
TEST_P(ViewerToolbarScreenshot, AReconnectingSessionKeepsItsButtonsInPlace)
{
    entry("connectionTypeVNC");
    viewer->setZoomControlStates(true, true);
    QToolBar* tools = shoot(sessionModel(), "connected");
    const std::vector<QRect> connected = itemPlaces(tools);
    ASSERT_EQ(connected.size(), 9u);
    EXPECT_EQ(connected[0].width(), 64);                 // the two zoom segments
    EXPECT_EQ(connected[1].width(), 8);                  // the space after them
    EXPECT_GT(connected[6].width(), tools->width() / 2); // the flexible space
    const int rightMargin = tools->width() - connected.back().right();
    EXPECT_LT(rightMargin, 12);
    // Control, the active mode, shows tinted; Observe does not.
    const QColor control = segmentColour(2, 0);
    EXPECT_NE(control, segmentColour(2, 1));

    viewer->autoreconnectStarted(YStr("again").get());
    ASSERT_EQ(shoot(sessionModel(), "reconnecting-in-place"), tools);
    EXPECT_EQ(itemPlaces(tools), connected);
    // Zoom, Control and Observe, the screenshot, Ctrl+Alt+Del, the slider and Other; not the spaces.
    std::vector<bool> enabled;
    for (QAction* action : tools->actions())
        if (QWidget* holder = tools->widgetForAction(action)) enabled.push_back(holder->isEnabled());
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false, true, false, false, true, false, false}));

    viewer->autoreconnectFinished();
    shoot(sessionModel(), "reconnected");
    EXPECT_EQ(itemPlaces(tools), connected);
    // Its states came while the item was still disabled: the active mode keeps its tint.
    EXPECT_EQ(segmentColour(2, 0), control);
}

TEST_P(ViewerToolbarScreenshot, ThePlayerToolbar)
{
    shoot(HVViewerActionsModel().playerToolbarModel(viewer.get()), "player");
    EXPECT_EQ(shownTips(), (std::vector<std::string>{"Zoom Actual", "Zoom Fit", "Connection Info"}));
}

INSTANTIATE_TEST_SUITE_P(Appearance, ViewerToolbarScreenshot, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });
