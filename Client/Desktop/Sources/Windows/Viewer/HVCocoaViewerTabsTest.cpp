// Viewer windows merged into tabs on the fake back end, drawn by the real renderer on Mesa's
// off-screen context: with the setting on, a viewer that activates becomes the last tab of the
// one other viewer window or group open, never with two or more of them or a second time; its
// window gives up the aspect lock while tabbed; closing a tab closes that session's viewer only.

#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaViewer.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindow.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindowController.h"
#include "Client/Desktop/Sources/Windows/Viewer/ViewerWindowTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/GraphicsLeakSuppressions.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using TabsFakeSession = halvane::test::ViewerWindowFakeSession;
using TabsFakeDelegate = halvane::test::ViewerWindowFakeDelegate;

// One session's viewer with what it needs.
struct TabsViewer {
    YSmartPtr<TabsFakeDelegate> delegate = YMake<TabsFakeDelegate>();
    YSmartPtr<HVGLRenderer> renderer = YMake<HVGLRenderer>();
    YSmartPtr<HVCocoaViewer> viewer;
    HVUIWindow* window() const { return viewer->windowController()->window(); }
};

class CocoaViewerTabsTest : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::testHome();
        halvane::test::prepareMesaEnvironment();
        backend = HVFakeBackend::install();
        backend->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1}});
        setMerging(true);
    }
    void TearDown() override
    {
        for (const std::unique_ptr<TabsViewer>& one : viewers) {
            if (HVViewerWindowController* controller = one->viewer->windowController())
                if (HVUIWindow* window = controller->window()) window->close();
            one->viewer->cleanup();
        }
        viewers.clear();
        setMerging(false);
        halvane::test::pumpPending();
        HVUIBackend::setShared(nullptr);
    }
    static void setMerging(bool on)
    {
        YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), on, YStr("isAutoMergingViewerWindows").get());
    }
    // A viewer of a computer named so, activated; false when Mesa makes no context here.
    bool open(const char* name)
    {
        auto one = std::make_unique<TabsViewer>();
        one->delegate->entry = RFBServerSettings::settingsWithType(YStr("connectionTypeVNC"), YStr(name), YStr("127.0.0.1"));
        one->delegate->session = YMake<TabsFakeSession>();
        one->delegate->info = YMake<HVRemoteConnectionInfo>(one->delegate->session.get(), [] { return 100.0; });
        one->renderer->setDesktopRect({0, 0, 1600, 900});
        one->delegate->session->setRenderer(one->renderer.get());
        one->viewer = HVCocoaViewer::create(one->delegate.get());
        one->viewer->initViewer(false);
        one->viewer->activate();
        HVViewerRendererViewOpenGL* view = one->viewer->rendererView();
        viewers.push_back(std::move(one));
        return view && view->renderer() && view->renderer()->isAttached();
    }
    HVUIWindow* window(size_t index) const { return viewers[index]->window(); }
    std::vector<HVUIWindow*> windowsOf(std::initializer_list<size_t> indexes) const
    {
        std::vector<HVUIWindow*> found;
        for (size_t index : indexes) found.push_back(window(index));
        return found;
    }
    size_t merges() const
    {
        const std::string text = log.messagesOf("CocoaViewer");
        size_t count = 0;
        for (size_t at = text.find("merging."); at != std::string::npos; at = text.find("merging.", at + 1)) ++count;
        return count;
    }

    YSmartPtr<HVFakeBackend> backend;
    std::vector<std::unique_ptr<TabsViewer>> viewers;
    halvane::test::LogCapture log;
};

#define HALVANE_OPEN_TABS_VIEWER_OR_SKIP(name)                                                                          \
    HALVANE_REQUIRE(open(name), "Mesa made no off-screen OpenGL context here")

} // namespace

TEST_F(CocoaViewerTabsTest, EachNewViewerBecomesTheLastTabOfTheOneOtherWindow)
{
    HALVANE_OPEN_TABS_VIEWER_OR_SKIP("First");
    // No other viewer window: the merge is logged and nothing else happens.
    EXPECT_EQ(merges(), 1u);
    EXPECT_TRUE(window(0)->tabbedWindows().empty());
    EXPECT_STREQ(window(0)->className(), "HVViewerWindow");
    EXPECT_EQ(window(0)->tabbingMode(), HVUIWindow::TabbingMode::Preferred);
    EXPECT_STREQ(window(0)->tabbingIdentifier()->UTF8String(), "HVWindow");

    HALVANE_OPEN_TABS_VIEWER_OR_SKIP("Second");
    EXPECT_TRUE(log.contains("CocoaViewer", kYLogLevelDebug, "merging next to first lonely window."));
    EXPECT_EQ(window(0)->tabbedWindows(), windowsOf({0, 1}));
    EXPECT_TRUE(window(1)->isSelectedTab());
    EXPECT_FALSE(HVFakeBackend::peerOf(window(0))->visible);
    EXPECT_EQ(HVFakeBackend::peerOf(window(1))->tabs, (std::vector<std::string>{"First (VNC)", "Second (VNC)"}));
    // A tab keeps no aspect of its own: the windows share one frame.
    for (size_t i : {0u, 1u}) {
        EXPECT_TRUE(viewers[i]->viewer->windowController()->isTabbed());
        EXPECT_EQ(viewers[i]->viewer->windowController()->contentAspectRatio(), 0.0f);
        EXPECT_FALSE(viewers[i]->viewer->rendererView()->isAspectResizingActive());
    }
    EXPECT_EQ(window(1)->frame().width, window(0)->frame().width);
    EXPECT_EQ(window(1)->frame().height, window(0)->frame().height);

    HALVANE_OPEN_TABS_VIEWER_OR_SKIP("Third");
    EXPECT_TRUE(log.contains("CocoaViewer", kYLogLevelDebug, "merging to tail of group."));
    EXPECT_EQ(window(0)->tabbedWindows(), windowsOf({0, 1, 2}));
    // Activated again, the viewer finds its window merged already: no second merge.
    const size_t before = merges();
    viewers[2]->viewer->activate();
    EXPECT_EQ(merges(), before);
    EXPECT_EQ(window(0)->tabbedWindows(), windowsOf({0, 1, 2}));
}

TEST_F(CocoaViewerTabsTest, TwoOtherWindowsOrGroupsOrTheSettingOffMergeNothing)
{
    HALVANE_OPEN_TABS_VIEWER_OR_SKIP("A");
    HALVANE_OPEN_TABS_VIEWER_OR_SKIP("B");
    HALVANE_OPEN_TABS_VIEWER_OR_SKIP("C");
    // Opened while the setting is off: a window of its own, out of later merges.
    setMerging(false);
    HALVANE_OPEN_TABS_VIEWER_OR_SKIP("Lone");
    EXPECT_TRUE(window(3)->tabbedWindows().empty());
    EXPECT_EQ(window(3)->tabbingMode(), HVUIWindow::TabbingMode::Disallowed);
    // A group of three and one lone window: the next viewer stays on its own.
    setMerging(true);
    const size_t before = merges();
    HALVANE_OPEN_TABS_VIEWER_OR_SKIP("Fifth");
    EXPECT_EQ(merges(), before);
    EXPECT_TRUE(window(4)->tabbedWindows().empty());
    EXPECT_EQ(window(0)->tabbedWindows(), windowsOf({0, 1, 2}));
}

TEST_F(CocoaViewerTabsTest, ClosingATabClosesItsViewerAndTheLastTabTakesItsAspectBack)
{
    HALVANE_OPEN_TABS_VIEWER_OR_SKIP("A");
    HALVANE_OPEN_TABS_VIEWER_OR_SKIP("B");
    // The tab bar's close button on B's tab, shown in B's window.
    window(1)->userClosedTab(1);
    EXPECT_EQ(viewers[1]->delegate->closes, 1);
    EXPECT_EQ(viewers[0]->delegate->closes, 0);
    EXPECT_TRUE(window(0)->tabbedWindows().empty());
    EXPECT_TRUE(HVFakeBackend::peerOf(window(0))->visible);
    EXPECT_FALSE(viewers[0]->viewer->windowController()->isTabbed());
    EXPECT_TRUE(log.contains("ViewerWindow", kYLogLevelDebug, "isTabbed changed to: 0."));
    EXPECT_GT(viewers[0]->viewer->windowController()->contentAspectRatio(), 1.7f);
}
