#include "Engine/ViewerScene/Widgets/HVGLPanel.h"

#include "Engine/ViewerScene/Widgets/HVGLRoundedRectLabel.h"
#include "Engine/ViewerScene/Widgets/ViewerWidgetsTestSupport.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"

#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halvane::test;

namespace {

class HVGLPanelTest : public WidgetSceneFixture {
protected:
    void SetUp() override
    {
        WidgetSceneFixture::SetUp();
        root = YCast<YGLNotifierRenderer>(manager->root());
        panel = HVGLPanel::create(manager.get());
        panel->setFillColor(YColor::colorWithRGBA(30, 90, 160, 255).get());
        panel->setFrame({10, 8, 40, 30});
        tree->addChild(panel.get());
        step();
        frame();
    }
    // Frames over the seconds, two at each time so that delayed changes land.
    void run(double seconds)
    {
        for (long i = std::lround(seconds / 0.05); i > 0; --i) {
            clock.advanceSeconds(0.05);
            frame();
            frame();
        }
    }
    YSmartPtr<YGLNotifierRenderer> root;
    YSmartPtr<HVGLPanel> panel;
};

TEST_F(HVGLPanelTest, UnderThePointerItStaysElsewhereItFadesOutThreeSecondsAfterItWasShown)
{
    root->setPointerLocation({20, 20});
    step();
    panel->showAndScheduleHide();
    run(5);
    EXPECT_EQ(panel->appliedAlpha(), 1.0f) << "never scheduled while the pointer is over it";

    root->setPointerLocation({60, 45});
    step();
    panel->showAndScheduleHide();
    run(2.9);
    EXPECT_EQ(panel->appliedAlpha(), 1.0f);
    // The hide lands after three seconds and the fade starts with the next frame.
    run(0.45);
    EXPECT_NEAR(panel->appliedAlpha(), 0.5f, 0.11f) << "a quarter of a second into the fade";
    run(0.35);
    EXPECT_EQ(panel->appliedAlpha(), 0.0f);

    // Shown again (a pointer move elsewhere), the delay starts over from full alpha.
    panel->showAndScheduleHide();
    run(0.5);
    EXPECT_EQ(panel->appliedAlpha(), 1.0f);
    panel->showAndScheduleHide();
    run(2.75);
    EXPECT_EQ(panel->appliedAlpha(), 1.0f);
}

TEST_F(HVGLPanelTest, AHoveredChildKeepsThePanelAndItDrawsARoundedFill)
{
    std::vector<std::string> log;
    YSmartPtr<EventBox> child = YMake<EventBox>("child", &log, 12, 10, 10, 10);
    panel->addChild(child.get());
    step();
    frame();
    manager->dispatchEvent(YGLMouseEvent::createMove(15, 15).get());
    ASSERT_EQ(manager->hoveredObject(), child.get());
    EXPECT_TRUE(panel->isHoveredWithin(panel.get()));
    EXPECT_TRUE(panel->isHoveredWithin(child.get()));
    EXPECT_FALSE(panel->isHoveredWithin(nullptr));
    root->setPointerLocation({60, 45});
    step();
    panel->showAndScheduleHide();
    run(4);
    EXPECT_EQ(panel->appliedAlpha(), 1.0f);

    std::vector<uint8_t> pixels = sceneReadBack();
    writeReadBack("panel-rounded", pixels, kWidth, kHeight);
    EXPECT_EQ(pixelAt(pixels, 30, 22), (Pixel{30, 90, 160, 255}));
    EXPECT_EQ(pixelAt(pixels, 10, 8)[3], 0) << "the corner is rounded off";
    EXPECT_EQ(pixelAt(pixels, 49, 37)[3], 0);
    EXPECT_EQ(pixelAt(pixels, 30, 8), (Pixel{30, 90, 160, 255})) << "the edge between the corners is filled";
}

TEST_F(HVGLPanelTest, ARoundedLabelDrawsItsTextOnARoundedRectangleOfItsBackgroundColour)
{
    YSmartPtr<HVGLRoundedRectLabel> label = HVGLRoundedRectLabel::create(manager.get());
    label->setText(text("Tip").get());
    label->setFont(YFont::boldSystemFontOfSize(14).get());
    label->setTextColor(YColor::whiteColor().get());
    label->setBackgroundColor(YColor::colorWithRGBA(160, 40, 40, 255).get());
    label->setFrame({4, 6, 56, 36});
    tree->addChild(label.get());
    panel->setVisible(false);
    step();
    ASSERT_TRUE(frame());
    std::vector<uint8_t> pixels = sceneReadBack();
    writeReadBack("rounded-rect-label", pixels, kWidth, kHeight);
    EXPECT_EQ(pixelAt(pixels, 4, 6)[3], 0) << "rounded corner";
    EXPECT_EQ(pixelAt(pixels, 59, 41)[3], 0);
    EXPECT_EQ(pixelAt(pixels, 8, 24), (Pixel{160, 40, 40, 255}));
    int light = 0;
    for (int y = 6; y < 42; ++y)
        for (int x = 4; x < 60; ++x)
            if (pixelAt(pixels, x, y)[1] > 150) ++light;
    EXPECT_GT(light, 10) << "the white text is drawn";
    EXPECT_LT(light, 56 * 36 / 2);
}

} // namespace
