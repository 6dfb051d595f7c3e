// The pager's layout: the tile width it picks, the grid and the frames it gives the items, the
// pages, and when it animates; areas that hold no tile and a pager without items.

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerTestSupport.h"

#include "ZoduDideruz/GLToolkit/YGLRectValue.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

struct TileWidthCase {
    const char* what;
    double width, height;
    int64_t count;
    double footer;
    double expected;
};

TEST(HVGLMultiViewerPagerTileWidth, PicksTheWidestShapeAndNeverGoesBelowTheSmallestTile)
{
    const TileWidthCase cases[] = {
        // Two rows of four give 282.5 (the height allows 505); one row of seven only 155.4.
        {"seven in a wide area", 1200, 800, 7, 0, 282.5},
        // Two columns of two: 279 wide; one column of four would be held to 230 by the height.
        {"four in a tall area with footers", 600, 900, 4, 35, 279},
        {"two that fit only 129 wide", 300, 200, 2, 0, 180},
        {"an area narrower than one candidate column", 100, 100, 1, 0, 180},
        {"no items", 1200, 800, 0, 0, 180},
    };
    for (const TileWidthCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(HVGLMultiViewerPager::bestTileWidth(c.width, c.height, c.count, c.footer), c.expected);
    }
}

class HVGLMultiViewerPagerTest : public MultiViewerFixture {
protected:
    // Items without footers in a frame whose grid area (below the 7-point page header) is
    // 1200 × 800.
    void startWideGrid(int32_t items)
    {
        start(1200, 807, items);
        renderer->setServerInfoVisible(false);
        settle();
    }
    int framesAnimating()
    {
        int count = 0;
        for (int32_t i = 0; i < renderer->itemsCount(); ++i)
            if (item(i)->hasActiveTransactionForKey(YGLSprite::kFrameKey)) ++count;
        return count;
    }
};

struct FactorCase {
    double factor;
    YIntSize grid;
    double tileWidth, tileHeight;
    int64_t pages;
};

TEST_F(HVGLMultiViewerPagerTest, TheWidthFactorMovesTheTileFromTheFittedSizeToTheLargestCubed)
{
    ASSERT_NO_FATAL_FAILURE(startWideGrid(7));
    const FactorCase cases[] = {
        // The fitted tile: 282.5 wide gives 211 high, then 281 wide; four columns, three rows.
        {0, {4, 3}, 281, 211, 1},
        // 0.5 enters as 1/8: 211.875 + (772 - 211.875) / 8 = 281.9 high.
        {0.5, {3, 2}, 374, 281, 2},
        // The largest tile the 772-point high area takes: one a page.
        {1, {1, 1}, 1029, 772, 7},
    };
    for (const FactorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor);
        pager()->setItemWidthFactor(c.factor);
        pager()->requestLayout(false);
        frames(2);
        EXPECT_EQ(pager()->gridSize(), c.grid);
        EXPECT_EQ(pager()->pageCount(), c.pages);
        YRect f = item(0)->appliedFrame();
        EXPECT_DOUBLE_EQ(f.width, c.tileWidth);
        EXPECT_DOUBLE_EQ(f.height, c.tileHeight);
    }
    // At factor 0 the gaps share out what the tiles leave: (1200 - 4 × 281) / 5 across and
    // (800 - 3 × 211) / 4 up and down, rows from the top of the grid area.
    pager()->setItemWidthFactor(0);
    pager()->requestLayout(false);
    frames(2);
    EXPECT_TRUE(sameRect(item(0)->appliedFrame(), {15.2, 554.25, 281, 211}));
    EXPECT_TRUE(sameRect(item(3)->appliedFrame(), {15.2 + 3 * 296.2, 554.25, 281, 211}));
    EXPECT_TRUE(sameRect(item(4)->appliedFrame(), {15.2, 301.5, 281, 211}));
    EXPECT_TRUE(sameRect(pager()->contentRect(), {0, 0, 1200, 807}));
}

TEST_F(HVGLMultiViewerPagerTest, WithoutItemsThereAreNoPagesAndNothingToScroll)
{
    ASSERT_NO_FATAL_FAILURE(start(600, 400, 0));
    EXPECT_EQ(pager()->pageCount(), 0);
    EXPECT_EQ(pager()->contentRect().width, 0);
    renderer->nextPage();
    renderer->previousPage();
    renderer->moveSelection(HVGLMultiViewerRenderer::kRight, true);
    frames(1);
    EXPECT_EQ(renderer->selectedIndex(), -1);
    EXPECT_TRUE(recorder->take().empty());
}

TEST_F(HVGLMultiViewerPagerTest, AnAreaThatHoldsNoTileStillHasOneColumnAndOneRow)
{
    // Before any layout a grid position is defined too.
    std::string error;
    LockedGLContext probe = makeLockedGLContext(8, 8, &error);
    ASSERT_TRUE(probe.platform) << error;
    {
        auto fresh = YMake<HVGLMultiViewerRenderer>(probe.context.get());
        EXPECT_EQ(fresh->pager()->gridSize(), (YIntSize{0, 0}));
        HVGLMultiViewerGridPosition before = fresh->pager()->gridPosition(5);
        EXPECT_EQ(before.page, 5);
        EXPECT_EQ(before.column, 0);
        fresh->cleanup();
    }
    probe.platform->unlock();

    ASSERT_NO_FATAL_FAILURE(start(120, 90, 3));
    EXPECT_EQ(pager()->gridSize(), (YIntSize{1, 1}));
    EXPECT_EQ(pager()->pageCount(), 3);
    HVGLMultiViewerGridPosition last = pager()->gridPosition(2);
    EXPECT_EQ(last.page, 2);
    EXPECT_EQ(last.row, 0);
    EXPECT_EQ(last.column, 0);
}

TEST_F(HVGLMultiViewerPagerTest, OnlyItemsThatMoveAreAnimatedAndRequestsInOneFrameAnimateWhenOneAsks)
{
    ASSERT_NO_FATAL_FAILURE(startWideGrid(7));
    // Nothing moved: no animation, even when asked for one.
    pager()->requestLayout(true);
    frames(1);
    EXPECT_EQ(framesAnimating(), 0);

    // A new width without animation, then a request with it, in one frame: the layout animates.
    pager()->setItemWidthFactor(0.5);
    pager()->requestLayout(false);
    pager()->requestLayout(true);
    frames(1);
    EXPECT_EQ(framesAnimating(), 7);
    advance(HVGLMultiViewerPager::kItemMoveSeconds + 0.01);
    EXPECT_EQ(framesAnimating(), 0);
    EXPECT_DOUBLE_EQ(item(0)->appliedFrame().width, 374);

    // The other order animates as well.
    pager()->setItemWidthFactor(0);
    pager()->requestLayout(true);
    pager()->requestLayout(false);
    frames(1);
    EXPECT_EQ(framesAnimating(), 7);
    advance(HVGLMultiViewerPager::kItemMoveSeconds + 0.01);
    EXPECT_DOUBLE_EQ(item(0)->appliedFrame().width, 281);
}

} // namespace
