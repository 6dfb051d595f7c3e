// The viewer's View and Actions menus against their table: a resizeable RDP session scales
// instead of zooming, an Apple server with two displays gets its display items, forced observing
// shows its label and offers no key sequences, auto sync only where it is offered, and no
// screenshot while session recording is off.

#include "Client/Desktop/Sources/Windows/Viewer/HVViewerMenus.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVResponder.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Models/Viewer/ViewerTestSupport.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <gtest/gtest.h>

namespace {

// Each item: title, its tag in brackets, " (off)" without an action, "*" when marked.
std::vector<std::string> menuLines(const HVMenu* menu, const std::string& indent = "")
{
    // A marked item inside a submenu reads "  150 % [564]*" and a separator "-". A tag of 0 prints
    // no brackets, so labels and submenu holders show their title alone.
    std::vector<std::string> lines;
    for (const YSmartPtr<HVMenuItem>& item : menu->items()) {
        if (item->isSeparatorItem()) {
            lines.push_back(indent + "-");
            continue;
        }
        std::string line = indent + YUTF8OrEmpty(item->title());
        if (item->tag()) line += " [" + std::to_string(item->tag()) + "]";
        if (item->state() == kHVMenuItemStateOn) line += "*";
        // Off is judged by the empty action, not by the enabled state. Items with a submenu are
        // left out because they have no action even when usable.
        if (!item->submenu() && item->action().empty()) line += " (off)";
        lines.push_back(line);
        if (item->submenu())
            for (const std::string& inner : menuLines(item->submenu(), indent + "  ")) lines.push_back(inner);
    }
    return lines;
}

// Gives each test a fresh viewer whose session entry the test fills in, with a fake user interface
// behind it.
class ViewerMenusTest : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::testHome();
        // The delegate and the viewer are members and so already exist when this runs; windows are
        // made in the test bodies, after the fake is in place.
        fake = HVFakeBackend::install();
    }
    void TearDown() override
    {
        // The shared application settings outlive a test, so the flag is put back here, where it
        // happens even after a failed assertion.
        YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), false, YStr("adv.disableSessionRecording").get());
        HVUIBackend::setShared(nullptr);
    }
    YSmartPtr<RFBServerSettings> entry(const char* type)
    {
        // The entry is stored in the session and the same object is returned, so what a test sets
        // on it later shows up in the next build(). A second call replaces the entry for the same
        // viewer.
        delegate->session->entry =
            RFBServerSettings::settingsWithType(YStr(type).get(), YStr("Desk").get(), YStr("127.0.0.1").get());
        return delegate->session->entry;
    }

    YSmartPtr<HVFakeBackend> fake;
    // The order matters: the viewer is made from the delegate, so the delegate has to be declared
    // first.
    YSmartPtr<halvane::test::ViewerModelDelegate> delegate = YMake<halvane::test::ViewerModelDelegate>();
    YSmartPtr<halvane::test::ViewerModelViewer> viewer = YMake<halvane::test::ViewerModelViewer>(delegate.get());
};

} // namespace

TEST_F(ViewerMenusTest, AVNCSessionZoomsAndARDPSessionFollowingTheWindowScales)
{
    YSmartPtr<RFBServerSettings> vnc = entry("connectionTypeVNC");
    vnc->setBool(true, YStr("clipboard.canUserSend").get());
    // Zoom Actual is on and Zoom Fit off, so one build shows both forms of a numbered item.
    viewer->setZoomControlStates(true, false);
    HVViewerMenus::Menus menus = HVViewerMenus::build(viewer);
    EXPECT_EQ(menuLines(menus.view), (std::vector<std::string>{"Zoom Actual [512]", "Zoom Fit [511] (off)", "-",
                                                              "Show Connection Info [598]"}));
    // Only the send flag was set, so Get Clipboard is off and no auto sync item appears. The entry
    // names no host system, which gives Ctrl+Alt+Del.
    EXPECT_EQ(menuLines(menus.actions),
              (std::vector<std::string>{"Switch to Observe Mode [502]", "-", "Send Clipboard [310]",
                                        "Get Clipboard [311] (off)", "-", "Send Ctrl+Alt+Del [547]",
                                        "Take Screenshot [597]"}));

    YSmartPtr<RFBServerSettings> rdp = entry("connectionTypeRDP");
    // The viewer still has its zoom states from above; this flag alone takes the zoom items away
    // and, with the RDP type, brings the scale submenu.
    rdp->setBool(true, YStr("isViewResizeable").get());
    rdp->setValueForKey(YStr("rdp.desktopScaleProfile150").get(), YStr("rdp.desktopScaleProfile").get());
    menus = HVViewerMenus::build(viewer);
    EXPECT_EQ(menuLines(menus.view), (std::vector<std::string>{"Scale", "  Auto [561]", "  100 % [562]", "  125 % [563]",
                                                              "  150 % [564]*", "  175 % [565]", "  200 % [566]",
                                                              "Show Connection Info [598]"}));
    // A profile no item stands for marks none.
    rdp->setValueForKey(YStr("rdp.desktopScaleProfile333").get(), YStr("rdp.desktopScaleProfile").get());
    for (const std::string& line : menuLines(HVViewerMenus::build(viewer).view)) EXPECT_EQ(line.find('*'), std::string::npos) << line;
}

TEST_F(ViewerMenusTest, AnAppleServerWithTwoDisplaysListsThemAfterTheCombinedDesktop)
{
    YSmartPtr<RFBServerSettings> apple = entry("connectionTypeVNC");
    // Display items need an Apple server; without this value the list set below would be ignored.
    apple->setValueForKey(YStr("apple").get(), YStr("serverType").get());
    YSmartPtr<YMutableArray> displays = YMutableArray::array();
    // The first id stands for the combined desktop and the other two for displays, which makes the
    // three entries a submenu needs.
    for (uint32_t id : {0xFFFFFFFFu, 1u, 2u}) {
        YSmartPtr<YMutableDictionary> display = YMutableDictionary::dictionary();
        display->setObjectForKey(YNumber::numberWithUnsignedInt(id).get(), YStr("displayId").get());
        display->setObjectForKey(YNumber::numberWithInt(1280).get(), YStr("width").get());
        display->setObjectForKey(YNumber::numberWithInt(800).get(), YStr("height").get());
        displays->addObject(display);
    }
    apple->setDisplayList(displays);
    HVViewerMenus::Menus menus = HVViewerMenus::build(viewer);
    std::vector<std::string> lines = menuLines(menus.view);
    // Two zoom items, a separator, the Displays holder and its three entries make seven lines. The
    // assertion ends the test here if there are fewer, before the indexing below runs past the
    // end.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[3], "Displays");
    // Only the tags 550 to 552 are compared, so the test does not depend on how the titles are
    // worded.
    for (int i = 0; i < 3; ++i) EXPECT_NE(lines[size_t(4 + i)].find("[" + std::to_string(550 + i) + "]"), std::string::npos) << lines[size_t(4 + i)];
    // Two entries (the combined desktop and one display) give no submenu.
    displays->removeObjectAtIndex(2);
    apple->setDisplayList(displays);
    for (const std::string& line : menuLines(HVViewerMenus::build(viewer).view)) EXPECT_NE(line, "Displays");
}

TEST_F(ViewerMenusTest, ForcedObservingShowsItsLabelAndOffersNoKeySequences)
{
    // This type passes the same check as VNC, so the mode items are covered for it too.
    YSmartPtr<RFBServerSettings> vnc = entry("connectionTypeHVP");
    vnc->setBool(true, YStr("clipboard.canUserSend").get());
    vnc->setBool(true, YStr("clipboard.canUserRequest").get());
    vnc->setBool(true, YStr("clipboard.isAutoSyncAvailable").get());
    // Both are set because a forced session is observing as well; the label has to win over the
    // item that switches to control.
    delegate->observing = delegate->forced = true;
    YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), true, YStr("adv.disableSessionRecording").get());
    // Send is off although its flag is set, because of observing, while Get stays on. The list
    // ends with a separator since the key sequence and the screenshot that would follow are both
    // left out.
    EXPECT_EQ(menuLines(HVViewerMenus::build(viewer).actions),
              (std::vector<std::string>{"Observe Mode (off)", "-", "Enable Auto Clipboard Sync [551] (off)",
                                        "Send Clipboard [310] (off)", "Get Clipboard [311]", "-"}));
    // Without auto sync on offer neither of its items shows.
    vnc->setBool(false, YStr("clipboard.isAutoSyncAvailable").get());
    // Control is back, so Send and the key sequence return. The recording flag is still set, which
    // keeps the screenshot out of this list too.
    delegate->observing = delegate->forced = false;
    EXPECT_EQ(menuLines(HVViewerMenus::build(viewer).actions),
              (std::vector<std::string>{"Switch to Observe Mode [502]", "-", "Send Clipboard [310]", "Get Clipboard [311]",
                                        "-", "Send Ctrl+Alt+Del [547]"}));
}

// With auto sync on, a session clears the user's send and request flags: the menu then offers to
// turn auto sync off (as the toolbar's ticked item does) and greys only the manual items.
TEST_F(ViewerMenusTest, AutoSyncOnCanBeTurnedOffWhileTheManualItemsAreGrey)
{
    YSmartPtr<RFBServerSettings> vnc = entry("connectionTypeVNC");
    vnc->setBool(true, YStr("clipboard.isAutoSyncAvailable").get());
    vnc->setBool(true, YStr("clipboard.isAutoSyncEnabled").get());
    // The test clears these by hand in place of a running session, to reach the state in which the
    // switch must not follow the send flag.
    vnc->setBool(false, YStr("clipboard.canUserSend").get());
    vnc->setBool(false, YStr("clipboard.canUserRequest").get());
    std::vector<std::string> lines = menuLines(HVViewerMenus::build(viewer).actions);
    ASSERT_GE(lines.size(), 5u);
    // The first two lines are the mode item and its separator, so the clipboard group starts at
    // index 2.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 5),
              (std::vector<std::string>{"Disable Auto Clipboard Sync [552]", "Send Clipboard [310] (off)",
                                        "Get Clipboard [311] (off)"}));
    // Turned off, the session gives the manual items back and the menu offers to turn it on again.
    vnc->setBool(false, YStr("clipboard.isAutoSyncEnabled").get());
    vnc->setBool(true, YStr("clipboard.canUserSend").get());
    vnc->setBool(true, YStr("clipboard.canUserRequest").get());
    lines = menuLines(HVViewerMenus::build(viewer).actions);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 5),
              (std::vector<std::string>{"Enable Auto Clipboard Sync [551]", "Send Clipboard [310]", "Get Clipboard [311]"}));
    // Observing, the switch is grey too.
    delegate->observing = true;
    lines = menuLines(HVViewerMenus::build(viewer).actions);
    ASSERT_GE(lines.size(), 3u);
    // While observing, the mode item reads differently but still takes one line before the
    // separator, so index 2 is again the switch.
    EXPECT_EQ(lines[2], "Enable Auto Clipboard Sync [551] (off)");
}

TEST_F(ViewerMenusTest, TheMenusGoWhereTheMainMenuSays)
{
    // The returned entry is not needed; the call is there to give the session settings of the VNC
    // type, so that the menus have zoom items.
    entry("connectionTypeVNC");
    int installs = 0;
    HVViewerMenus::Menus menus = HVViewerMenus::build(viewer);
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
    // No installer is set yet, so this call must have no effect; the count of 1 at the end proves
    // it together with the second call.
    HVViewerMenus::install(window, menus);
    YSmartPtr<HVResponder> target = YMake<HVResponder>();
    // The function refers to local variables of this test, so it must not stay installed after the
    // test returns.
    HVViewerMenus::setMainMenu(target, [&](HVUIWindow* into, HVMenu* view, HVMenu* actions) {
        EXPECT_EQ(into, window.get());
        EXPECT_EQ(view, menus.view.get());
        EXPECT_EQ(actions, menus.actions.get());
        ++installs;
    });
    HVViewerMenus::install(window, menus);
    EXPECT_EQ(installs, 1);
    // The menus from above were built without a target, so a new build is needed to see it. The
    // first item is Zoom Actual.
    EXPECT_EQ(HVViewerMenus::build(viewer).view->items()[0]->target(), target.get());
    // Target and installer are static and would otherwise reach later tests, pointing at objects
    // that are gone. The checks above do not stop the test when they fail, so this line is still
    // reached.
    HVViewerMenus::setMainMenu(nullptr, nullptr);
}
