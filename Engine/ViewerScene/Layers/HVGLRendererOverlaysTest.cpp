/*
 * Checks the overlay holder's contract with the scroll renderer: each showing operation answers
 * the flag of the overlay to lay out again, and answers 0 while no overlays exist. One table of
 * operations and expected flags serves both the unattached and the attached test, so the two run
 * the same calls. The remaining tests look at the state left behind in the dimmer, the panel and
 * the corner button. No frame is rendered here; the checks read return values and widget state.
 */
#include "Engine/ViewerScene/Layers/HVGLRendererOverlays.h"

#include "Engine/ViewerScene/Layers/HVGLScrollRenderer.h"
#include "Engine/ViewerScene/Widgets/HVGLCursor.h"
#include "Engine/ViewerScene/Widgets/HVGLNotifier.h"
#include "Engine/ViewerScene/Widgets/HVGLPanel.h"
#include "Engine/ViewerScene/Widgets/HVGLReconnectScreen.h"

#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class HVGLRendererOverlaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = YGLRenderManager::create();
        scroll = HVGLScrollRenderer::create(manager.get());
    }
    void TearDown() override
    {
        // Runs after every test, including one that never made the overlays or has already dropped
        // them, so drop() has to tolerate being repeated. It comes before stop() so that the
        // overlays are let go while the manager is still running.
        overlays.drop();
        manager->stop();
    }
    void make()
    {
        overlays.makeTree(manager.get());
        overlays.makeOverlays(manager.get(), scroll.get());
    }
    static YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

    struct Show {
        const char* name;
        std::function<uint32_t(HVGLRendererOverlays&)> show;
        uint32_t flags;
    };
    // What each operation that shows something asks the scroll renderer to lay out again.
    std::vector<Show> shows()
    {
        // Order matters to the attached test, which runs the entries in sequence on one object and
        // then reads what they left. Each lambda takes the overlays as an argument and captures
        // nothing, and the strings it makes live until its call has returned.
        return {
            {"cursor", [](HVGLRendererOverlays& o) { return o.showCursor(1); },
             HVGLScrollRenderer::kCursorFlag},
            {"cursor placed",
             [](HVGLRendererOverlays& o) {
                 return o.placeCursor({3, 4});
             },
             HVGLScrollRenderer::kCursorFlag},
            {"cursor revealed", [](HVGLRendererOverlays& o) { return o.revealCursor(); },
             HVGLScrollRenderer::kCursorFlag},
            {"icon notifier",
             [](HVGLRendererOverlays& o) {
                 return o.showIconNotifier(nullptr, text("Copied").get(), nullptr, 0, 1, 0);
             },
             HVGLScrollRenderer::kIconNotifierFlag},
            {"notifier",
             [](HVGLRendererOverlays& o) { return o.showNotifier(text("Hello").get(), nullptr, 0, 1, 0); },
             HVGLScrollRenderer::kTextNotifierFlag},
            {"persistent notifier",
             [](HVGLRendererOverlays& o) {
                 return o.showPersistentNotifier(text("Hello").get(), nullptr, 0);
             },
             HVGLScrollRenderer::kTextNotifierFlag},
            {"combining string",
             [](HVGLRendererOverlays& o) { return o.showCombiningString(text("`").get(), nullptr); },
             HVGLScrollRenderer::kCombiningNotifierFlag},
            {"connection info",
             [](HVGLRendererOverlays& o) {
                 return o.showConnectionInfoPanel(nullptr, text("Server").get(), text("host").get(), nullptr);
             },
             HVGLScrollRenderer::kInfoPanelFlag},
            {"dimmer",
             [](HVGLRendererOverlays& o) { return o.setDimmerText(text("Reconnecting").get(), true); },
             HVGLScrollRenderer::kReconnectScreenFlag},
        };
    }

    // Members are destroyed in reverse order, so the overlays go first and the manager they were
    // made with goes last.
    YSmartPtr<YGLRenderManager> manager;
    YSmartPtr<HVGLScrollRenderer> scroll;
    HVGLRendererOverlays overlays;
};

TEST_F(HVGLRendererOverlaysTest, OutsideAttachNothingIsShownOrLaidOut)
{
    // The unmade pass must come first, since the second one makes and drops the same object.
    for (bool made : {false, true}) {
        if (made) {
            make();
            overlays.drop();
        }
        SCOPED_TRACE(made ? "after drop" : "before make");
        for (const Show& s : shows()) {
            SCOPED_TRACE(s.name);
            EXPECT_EQ(s.show(overlays), 0u);
        }
        // A real panel is passed because a null one answers false even when attached, which would
        // prove nothing here.
        YSmartPtr<HVGLPanel> panel = HVGLPanel::create(manager.get());
        EXPECT_FALSE(overlays.setPanel(panel.get()));
        EXPECT_FALSE(overlays.setToolbar(nullptr));
        EXPECT_EQ(overlays.cornerButton(manager.get()), nullptr);
        EXPECT_FALSE(overlays.tree());
        EXPECT_FALSE(overlays.cursor());
    }
}

TEST_F(HVGLRendererOverlaysTest, EachShowAsksForItsOwnLayout)
{
    make();
    for (const Show& s : shows()) {
        SCOPED_TRACE(s.name);
        // Exact equality also rules out extra flags: showing the text notifier, for example, must
        // not ask for the icon notifier's layout too.
        EXPECT_EQ(s.show(overlays), s.flags);
    }
    // Left by the "cursor placed" entry; the reveal that follows it must not move the cursor.
    EXPECT_EQ(overlays.cursor()->position(), (YPoint{3, 4}));
    // The combining string was shown after this text, so finding "Hello" here proves that it went
    // to a notifier of its own.
    EXPECT_EQ(overlays.textNotifier()->label()->text()->UTF8String(), std::string("Hello"));
}

// The dimmer shows the spinner and holds gestures back while reconnecting, the display-sleep
// icon otherwise; no text takes it away and needs no layout.
TEST_F(HVGLRendererOverlaysTest, TheDimmerShowsReconnectingOrDisplaySleepAndGoesWithoutText)
{
    make();
    HVGLReconnectScreen* screen = overlays.reconnectScreen();
    // The second pass switches a dimmer that is already visible, so the spinner must be hidden
    // again and not merely left unshown.
    for (bool reconnecting : {true, false}) {
        SCOPED_TRACE(reconnecting ? "reconnecting" : "display sleep");
        EXPECT_EQ(overlays.setDimmerText(text("Wait").get(), reconnecting),
                  HVGLScrollRenderer::kReconnectScreenFlag);
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(screen->spinner()->isVisible(), reconnecting);
        EXPECT_EQ(screen->icon()->isVisible(), !reconnecting);
        EXPECT_EQ(screen->blocksGestures(), reconnecting);
    }
    // Reconnecting is still true here, which shows that the missing text alone decides that the
    // dimmer goes.
    EXPECT_EQ(overlays.setDimmerText(nullptr, true), 0u);
    EXPECT_FALSE(screen->isVisible());
}

TEST_F(HVGLRendererOverlaysTest, ThePanelAndTheCornerButtonJoinTheOverlayTreeOnce)
{
    make();
    YSmartPtr<HVGLPanel> panel = HVGLPanel::create(manager.get());
    EXPECT_TRUE(overlays.setPanel(panel.get()));
    EXPECT_EQ(overlays.panel(), panel.get());
    // Null removes the panel and answers false, as there is no new panel to lay out.
    EXPECT_FALSE(overlays.setPanel(nullptr));
    EXPECT_EQ(overlays.panel(), nullptr);
    YGLButton* corner = overlays.cornerButton(manager.get());
    ASSERT_NE(corner, nullptr);
    // The first call makes the button and later ones return the same one. It starts hidden, so
    // asking for it shows nothing yet.
    EXPECT_EQ(overlays.cornerButton(manager.get()), corner);
    EXPECT_FALSE(corner->isVisible());
}

} // namespace
