#include "Engine/ViewerScene/Layers/HVGLScrollRendererEdgeScroll.h"

#include "Engine/ViewerScene/Layers/HVGLEdgeScrollZones.h"
#include "Engine/ViewerScene/Layers/HVGLScrollRenderer.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include <gtest/gtest.h>

namespace {

class HVGLScrollRendererEdgeScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = YGLRenderManager::create();
        tree = HVGLScrollRenderer::create(manager.get());
        // A 400 × 300 view in the middle of an 800 × 600 desktop.
        tree->applyFrame({0, 0, 400, 300});
        tree->applyContentRect({0, 0, 800, 600});
        tree->YGLScrollRenderTree::applyZoomScale(1);
        tree->applyContentOffset({400, 300});
        edge.setEnabled(true);
        edge.setPointerInside(true);
    }
    void TearDown() override { manager->stop(); }
    void pointAt(YPoint location, bool dragging = false)
    {
        edge.setPointerLocation(location);
        edge.compute(*tree, dragging, false);
    }
    bool opens() const { return edge.opens(false, false, false); }

    YSmartPtr<YGLRenderManager> manager;
    YSmartPtr<HVGLScrollRenderer> tree;
    HVGLScrollRendererEdgeScroll edge;
};

TEST_F(HVGLScrollRendererEdgeScrollTest, APointerNearAnEdgeScrollsTowardIt)
{
    pointAt({395, 150});
    EXPECT_EQ(edge.zones(), HVGLEdgeScrollZones::kRight);
    YPoint offset;
    ASSERT_TRUE(edge.offset(*tree, offset));
    EXPECT_GT(offset.x, 400);
    EXPECT_EQ(offset.y, 300);
    EXPECT_TRUE(opens());

    pointAt({200, 298});
    EXPECT_EQ(edge.zones(), HVGLEdgeScrollZones::kTop);
    ASSERT_TRUE(edge.offset(*tree, offset));
    EXPECT_EQ(offset.x, 400);
    EXPECT_GT(offset.y, 300);

    pointAt({200, 150});
    EXPECT_EQ(edge.zones(), 0);
    EXPECT_FALSE(edge.offset(*tree, offset));
    // At the desktop's own edge there is nowhere to go: the velocity drops.
    tree->applyContentOffset({600, 300});
    pointAt({399, 150});
    EXPECT_EQ(edge.zones(), HVGLEdgeScrollZones::kRight);
    EXPECT_EQ(edge.velocity(), (YPoint{0, 0}));
}

TEST_F(HVGLScrollRendererEdgeScrollTest, ADesktopThatFitsTheViewDoesNotScroll)
{
    tree->applyContentRect({0, 0, 400, 300});
    tree->applyContentOffset({200, 150});
    tree->alwaysScrollsHorizontally = false;
    tree->alwaysScrollsVertically = false;
    pointAt({395, 150});
    EXPECT_EQ(edge.zones(), HVGLEdgeScrollZones::kRight);
    EXPECT_EQ(edge.velocity(), (YPoint{0, 0}));
}

// A pointer that comes in is held back while it stays in the zones it came into; a drag holds
// the scroll until the pointer has left every zone with no drag going on; a pointer that did
// not move changes nothing.
TEST_F(HVGLScrollRendererEdgeScrollTest, SuppressionAndHoldLastUntilThePointerMovesOn)
{
    pointAt({395, 150});
    edge.setSuppressed(true);
    pointAt({390, 150});
    EXPECT_FALSE(opens());
    pointAt({390, 295}); // right and top
    EXPECT_TRUE(opens());

    edge.setHold(true);
    pointAt({200, 150}, true);
    EXPECT_FALSE(opens());
    pointAt({395, 150});
    EXPECT_FALSE(opens()); // still in a zone
    pointAt({200, 150});
    EXPECT_TRUE(opens());

    edge.setSuppressed(true);
    pointAt({200, 150});
    EXPECT_FALSE(opens());
    EXPECT_FALSE(edge.opens(false, true, false));
    edge.setPointerInside(false);
    edge.setSuppressed(false);
    EXPECT_FALSE(opens());
}

} // namespace
