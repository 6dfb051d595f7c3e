/*
 * Drives the docks with a real scroll tree and checks where they are placed around a frame and
 * where they slide when the tree's offset goes past an edge. The fixture puts the tree at rest,
 * and makeWithBitmaps gives the docks known sizes from which the expected numbers follow. The
 * docks are dropped before the manager they were made with is stopped.
 */
#include "Engine/ViewerScene/Layers/HVGLScrollRendererDocks.h"

#include "Engine/ViewerScene/Layers/HVGLScrollRenderer.h"
#include "Engine/ViewerScene/Widgets/HVGLDock.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class HVGLScrollRendererDocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = YGLRenderManager::create();
        tree = HVGLScrollRenderer::create(manager.get());
        // A 200 × 100 view on a desktop of its size, at rest in the middle.
        tree->applyFrame({0, 0, 200, 100});
        tree->applyContentRect({0, 0, 200, 100});
        // Named through the base class, this runs the base tree's own applyZoomScale, with no
        // virtual dispatch.
        tree->YGLScrollRenderTree::applyZoomScale(1);
    }
    void TearDown() override
    {
        docks.drop();
        manager->stop();
    }
    void makeWithBitmaps()
    {
        docks.make(manager.get(), true);
        // The thin side of each dock is 10 points, so 10 is the furthest any of them slides in the
        // cases below.
        const YIntSize sizes[4] = {{10, 40}, {10, 40}, {40, 10}, {40, 10}};
        for (int32_t edge = 1; edge <= 4; ++edge) {
            YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
            YIntSize size = sizes[edge - 1];
            ASSERT_GE(bitmap->setSizeWithBytesPerRow(size.width, size.height, size.width * 4), 0);
            docks.dock(edge)->applyBitmap(bitmap.get());
        }
    }
    static std::vector<double> frameOf(const HVGLDock* dock)
    {
        YRect r = dock->appliedFrame();
        return {r.x, r.y, r.width, r.height};
    }

    YSmartPtr<YGLRenderManager> manager;
    YSmartPtr<HVGLScrollRenderer> tree;
    HVGLScrollRendererDocks docks;
};

TEST_F(HVGLScrollRendererDocksTest, EachDockSitsJustOutsideItsSideOfTheFrame)
{
    EXPECT_FALSE(docks.made());
    EXPECT_EQ(docks.dock(1), nullptr);
    docks.place({0, 0, 200, 100}); // nothing to place yet
    makeWithBitmaps();
    EXPECT_EQ(docks.dock(0), nullptr);
    EXPECT_EQ(docks.dock(5), nullptr);
    docks.place({0, 0, 200, 100});
    // Centring gives (100 - 40) / 2 = 30 for the side docks and (200 - 40) / 2 = 80 for the other
    // two. With y up, the bottom dock lies at -10 and the top one starts at the frame's height,
    // 100.
    EXPECT_EQ(frameOf(docks.dock(1)), (std::vector<double>{-10, 30, 10, 40}));
    EXPECT_EQ(frameOf(docks.dock(2)), (std::vector<double>{200, 30, 10, 40}));
    EXPECT_EQ(frameOf(docks.dock(3)), (std::vector<double>{80, -10, 40, 10}));
    EXPECT_EQ(frameOf(docks.dock(4)), (std::vector<double>{80, 100, 40, 10}));
}

// The dock pulled furthest past its 20-point slack slides in, revealed once it asks for more
// than half its size; while the tree settles every dock goes back.
TEST_F(HVGLScrollRendererDocksTest, TheDockPulledFurthestSlidesInAndAllGoBackWhileSettling)
{
    makeWithBitmaps();
    struct Case {
        const char* name;
        YPoint overscroll;
        int32_t edge;
        YPoint target;
        int32_t revealed;
    };
    // The target is the pull less 20, cut to the dock's 10 points: 24 gives 4, not over half of
    // 10, so nothing is revealed; 40 gives 20, cut to 10. Signs point into the view, hence
    // negative for right and top.
    const Case cases[] = {
        {"24 past the left edge", {-24, 0}, 1, {4, 0}, 0},
        {"40 past the left edge", {-40, 0}, 1, {10, 0}, 1},
        {"40 past the right edge", {40, 0}, 2, {-10, 0}, 2},
        {"30 past the top edge", {0, 30}, 4, {0, -10}, 4},
        {"30 past the bottom edge", {0, -30}, 3, {0, 10}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At rest the offset is the desktop's centre, (100, 50), so 24 past the left edge is an x
        // of 76.
        tree->applyContentOffset({100 + c.overscroll.x, 50 + c.overscroll.y});
        EXPECT_EQ(docks.slide(*tree, false), c.revealed);
        for (int32_t edge = 1; edge <= 4; ++edge)
            EXPECT_EQ(docks.dock(edge)->targetOffset(), (edge == c.edge ? c.target : YPoint{0, 0}))
                << "dock " << edge;
        // The offset is still past the edge here, so settling alone sends the docks back.
        EXPECT_EQ(docks.slide(*tree, true), 0);
        for (int32_t edge = 1; edge <= 4; ++edge)
            EXPECT_EQ(docks.dock(edge)->targetOffset(), (YPoint{0, 0}));
    }
}

} // namespace
