/*
 * Lays the panel out in given bounds and checks the resulting frames, then compares one drawn
 * panel with a composed picture. The fixture builds a panel on the shared manager and adds it to
 * the tree. Each test submits content, calls step() so that the submitted values are applied, and
 * only then calls layout(), which works from applied state. Expected sizes are derived from the
 * measured text, so the tests do not depend on exact font metrics.
 */
#include "Engine/ViewerScene/Widgets/HVGLConnectionInfoPanel.h"

#include "Engine/ViewerScene/Widgets/ViewerWidgetsTestSupport.h"

#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

const Rgba kRed = {220, 30, 30, 255}, kGreen = {30, 200, 60, 255}, kBlue = {40, 60, 230, 255},
           kYellow = {240, 220, 40, 255}, kGrey = {70, 70, 80, 255};

class HVGLConnectionInfoPanelTest : public WidgetSceneFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the manager and the tree used below belong to it.
        WidgetSceneFixture::SetUp();
        panel = HVGLConnectionInfoPanel::create(manager.get());
        panel->setFilteringMode(0);
        panel->icon()->setFilteringMode(0);
        panel->copyButton()->setFilteringMode(0);
        tree->addChild(panel.get());
        step();
    }
    YSmartPtr<HVGLConnectionInfoPanel> panel;
};

TEST_F(HVGLConnectionInfoPanelTest, StartsHiddenAndTransparentAndLaysOutNothingWithoutABackground)
{
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->appliedAlpha(), 0.0f);
    panel->setDetails(text("Latency 12 ms").get());
    // The button gets a real bitmap, so its zero width below comes from the missing background and
    // not from having nothing to show.
    panel->copyButton()->setImageBitmap(solid(12, 10, kRed).get(), false);
    step();
    panel->layout({0, 0, 300, 200});
    EXPECT_EQ(panel->appliedFrame().width, 0);
    EXPECT_EQ(panel->details()->appliedFrame().width, 0);
    EXPECT_EQ(panel->copyButton()->appliedFrame().width, 0);
}

TEST_F(HVGLConnectionInfoPanelTest, WithoutTitleSubtitleOrIconTheDetailsAndButtonStillFindTheirPlaces)
{
    panel->setBackground(solid(40, 30, kGrey, kYBitmapFormatBGRA32).get());
    panel->setDetails(text("Latency 12 ms").get());
    panel->copyButton()->setImageBitmap(solid(12, 10, kRed).get(), false);
    step();
    panel->layout({5, 3, 300, 200});
    YRect details = panel->details()->appliedFrame();
    // An empty text frame would let the sums below pass without proving anything, so the test
    // stops here if nothing was measured.
    ASSERT_GT(details.width, 0);
    ASSERT_GT(details.height, 0);
    EXPECT_EQ(details.x, 10);
    EXPECT_EQ(details.y, 10);
    // The 42 is a 10 point inset, a 10 point gap, the 12 wide button and the right inset of 10.
    // The 30 is two insets plus the spacing under the header row, which is kept even though that
    // row is empty here. The background's own 40 by 30 is the least size.
    double width = std::max(details.width + 42, 40.0), height = std::max(details.height + 30, 30.0);
    // The panel sits 10 points in from the right edge and 10 above the lower edge of the bounds,
    // whose origin is (5, 3).
    EXPECT_TRUE(YEqualRects(panel->appliedFrame(), {5 + 300 - width - 10, 3 + 10, width, height}))
        << panel->appliedFrame().x << " " << panel->appliedFrame().width;
    EXPECT_TRUE(YEqualRects(panel->copyButton()->appliedFrame(), {width - 22, 10, 12, 10}));
    EXPECT_EQ(panel->icon()->appliedFrame().width, 0);

    // A title and a subtitle share the header row beside the icon: the title at its top, the
    // subtitle at its bottom, the row the icon's height.
    panel->setTitle(text("Office Mac").get());
    panel->setSubtitle(text("10.0.0.7").get());
    panel->setIconBitmap(solid(8, 8, kBlue).get());
    panel->setIconSize(20);
    step();
    panel->layout({0, 0, 300, 200});
    YRect icon = panel->icon()->appliedFrame(), title = panel->title()->appliedFrame(),
          subtitle = panel->subtitle()->appliedFrame();
    details = panel->details()->appliedFrame();
    // The scene's y runs upwards, so the header row lies above the details: inset 10, the details,
    // spacing 10, then the icon at its set size of 20 instead of its bitmap's 8.
    EXPECT_TRUE(YEqualRects(icon, {10, 10 + details.height + 10, 20, 20}));
    EXPECT_EQ(title.x, 10 + 20 + 5);
    EXPECT_EQ(subtitle.x, title.x);
    EXPECT_EQ(subtitle.y, icon.y);
    // Equal upper edges put the title at the top of the row, as y grows upwards.
    EXPECT_EQ(title.y + title.height, icon.y + icon.height);
    EXPECT_GT(title.height, subtitle.height) << "14 points over 12";
    // The icon row of 20, two insets, the details and one spacing of 10.
    EXPECT_EQ(panel->appliedFrame().height, 20 + 20 + details.height + 10);
}

TEST_F(HVGLConnectionInfoPanelTest, ADrawnPanelIsItsStretchedBackgroundWithIconAndButton)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YBitmap> background = framed(24, 20, kBlue, kGrey, kYellow, kYBitmapFormatBGRA32);
    YSmartPtr<YBitmap> icon = quadrants(8, 8, {kRed, kGreen, kBlue, kYellow});
    YSmartPtr<YBitmap> button = solid(4, 4, kGreen);
    panel->setBackground(background.get());
    panel->setIconBitmap(icon.get());
    panel->setIconSize(12);
    // The third margin lifts the panel 4 points, and the zero margin at the right lets it end at
    // 27 + 37 = 64.
    panel->setMargins({0, 0, 4, 0});
    panel->copyButton()->setImageBitmap(button.get(), false);
    panel->setVisible(true);
    step();
    // The panel starts at alpha 0, so being visible is not enough: without this the picture would
    // be empty.
    panel->applyAlpha(1);
    panel->layout({0, 0, kWidth, kHeight});
    // 2 g + the icon and half a spacing, 37 wide; the icon's row and two spacings, 32 high.
    ASSERT_TRUE(YEqualRects(panel->appliedFrame(), {27, 4, 37, 32}));
    ASSERT_TRUE(frame());
    // The icon lies one inset of 10 inside the panel, at 27 + 10 and 4 + 10. The button ends 10
    // short of the right edge: 64 - 10 - 4 = 50.
    EXPECT_EQ(compareWithPicture("connection-info-panel", sceneReadBack(),
                                 {{background.get(), {27, 4, 37, 32}, true},
                                  {icon.get(), {37, 14, 12, 12}},
                                  {button.get(), {50, 14, 4, 4}}}),
              "ok");
    // Faded out to 0, it hides itself.
    panel->fadeOut(0.2f);
    // One frame runs before the clock moves and one after it. The 0.3 seconds outlast the fade of
    // 0.2, so the second frame finds it finished.
    frame();
    clock.advanceSeconds(0.3);
    frame();
    EXPECT_FALSE(panel->isVisibleApplied());
    EXPECT_EQ(panel->copyButton()->appliedAlpha(), 0.0f);
}

} // namespace
