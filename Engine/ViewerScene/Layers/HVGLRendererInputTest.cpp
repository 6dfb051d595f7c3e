#include "Engine/ViewerScene/Layers/HVGLRendererInput.h"

#include "Engine/ViewerScene/Layers/HVGLScrollRenderer.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "RizuDuvadudova/YNumber.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HVGLRendererInput, APansStepsAreWholeStepsOfDesktopPixelsCountedFromItsBegin)
{
    struct Move {
        double translation, zoom;
        int32_t steps;
    };
    // Steps of 10 desktop pixels: a translation in view points counts for less at a larger
    // zoom, a part step waits for the rest, and a turn back takes back whole steps only.
    const std::vector<Move> moves = {{25, 1, 2}, {29, 1, 0}, {30, 1, 1},  {-5, 1, -3},
                                     {-5, 1, 0}, {40, 2, 2}, {21, 4, -1}, {-100, 0.5, -21}};
    HVGLRendererInput input;
    input.beginPan({7, 9});
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << "translation " << m.translation << " at zoom " << m.zoom);
        EXPECT_EQ(input.takePanStepsX(m.translation, m.zoom), m.steps);
    }
    // The other axis has its own count, and a new pan starts both again at its own point.
    EXPECT_EQ(input.takePanStepsY(12, 1), 1);
    input.beginPan({-3, 4});
    EXPECT_EQ(input.panAnchor(), (YIntPoint{-3, 4}));
    EXPECT_EQ(input.takePanStepsX(10, 1), 1);
    EXPECT_EQ(input.takePanStepsY(12, 1), 1);
}

class HVGLRendererInputScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = YGLRenderManager::create();
        scroll = HVGLScrollRenderer::create(manager.get());
        // A 200 × 100 view on a 400 × 300 desktop that starts at (10, 20) of the framebuffer.
        scroll->applyFrame({0, 0, 200, 100});
        scroll->applyContentRect({0, 0, 400, 300});
    }
    void TearDown() override { manager->stop(); }
    void setMode(int32_t mode)
    {
        scroll->setValueForProperty(YNumber::numberWithInt(mode).get(), HVGLScrollRenderer::kZoomModeKey);
    }

    YSmartPtr<YGLRenderManager> manager;
    YSmartPtr<HVGLScrollRenderer> scroll;
    const YIntRect desktop = {10, 20, 400, 300};
};

// View points are y up, framebuffer pixels y down; both ways agree in each kind of zoom.
TEST_F(HVGLRendererInputScrollTest, ViewPointsAndFramebufferPointsMapBothWays)
{
    struct Case {
        const char* name;
        int32_t mode;
        float zoom;
        YPoint offset, view;
        YIntPoint framebuffer;
    };
    const Case cases[] = {
        // Free zoom: the content offset shows at the view's centre.
        {"free, centre", 0, 1, {100, 150}, {100, 50}, {110, 170}},
        {"free, top-left corner", 0, 1, {100, 150}, {0, 100}, {10, 120}},
        {"free, zoomed in twice", 0, 2, {100, 150}, {150, 76}, {135, 157}},
        // Stretch: the whole desktop fills the view, each axis alone.
        {"stretch, top-left corner", 2, 1, {0, 0}, {0, 100}, {10, 20}},
        {"stretch, bottom-right corner", 2, 1, {0, 0}, {200, 0}, {410, 320}},
        {"stretch, centre", 2, 1, {0, 0}, {100, 50}, {210, 170}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(c.mode);
        scroll->YGLScrollRenderTree::applyZoomScale(c.zoom);
        scroll->applyContentOffset(c.offset);
        EXPECT_EQ(HVGLRendererInput::viewToFramebuffer(*scroll, desktop, c.view.x, c.view.y), c.framebuffer);
        EXPECT_EQ(HVGLRendererInput::framebufferToView(*scroll, desktop, c.framebuffer), c.view);
        EXPECT_EQ(HVGLRendererInput::pointerPoint(*scroll, desktop, c.view), c.framebuffer);
    }
    EXPECT_EQ(HVGLRendererInput::framebufferToContent(*scroll, desktop, {110, 170}), (YPoint{100, 150}));
}

// In virtual-cursor mode an action's point is the virtual cursor's content point, and a tap
// happens where the virtual cursor is, wherever the finger was.
TEST_F(HVGLRendererInputScrollTest, InVirtualCursorModeActionsHappenAtTheVirtualCursor)
{
    setMode(0);
    scroll->YGLScrollRenderTree::applyZoomScale(1);
    scroll->applyContentOffset({100, 150});
    scroll->setValueForProperty(YNumber::numberWithBool(true).get(),
                                HVGLScrollRenderer::kVirtualCursorModeKey);
    ASSERT_TRUE(scroll->virtualCursorMode());
    EXPECT_EQ(HVGLRendererInput::pointerPoint(*scroll, desktop, {5, 293}), (YIntPoint{15, 27}));
    YIntPoint atCursor = HVGLRendererInput::contentToFramebuffer(*scroll, desktop, scroll->virtualCursor());
    EXPECT_EQ(HVGLRendererInput::tapPoint(*scroll, desktop, {0, 0}), atCursor);
    EXPECT_EQ(HVGLRendererInput::tapPoint(*scroll, desktop, {150, 80}), atCursor);
}

} // namespace
