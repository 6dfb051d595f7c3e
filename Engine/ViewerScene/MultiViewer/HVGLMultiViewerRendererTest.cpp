// The multi-viewer scene as its views drive it: taps and arrow keys select, pages turn by scrolling
// or by the cross-fade, the selected item zooms to fill its page and back, removal keeps the
// selection sound, the slideshow turns pages on the test clock, and every per-index operation
// ignores an index out of range.

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerTestSupport.h"

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerSlideShow.h"
#include "Engine/ViewerScene/Widgets/HVGLConnectionInfoPanel.h"

#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPageCrossFade.h"
#include "ZoduDideruz/GLToolkit/YGLPageNavHolder.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace halvane::test;

namespace {

using Calls = std::vector<std::string>;

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

class HVGLMultiViewerRendererTest : public MultiViewerFixture {
protected:
    // Fourteen items with footers in 600 × 400: tiles of 180 × 170, three columns and two rows,
    // so three pages.
    void startPages()
    {
        start(600, 400, 14);
        settle();
        ASSERT_EQ(pager()->gridSize(), (YIntSize{3, 2}));
        ASSERT_EQ(pager()->pageCount(), 3);
    }
    void toPage(int64_t page)
    {
        pager()->scrollToPage(page, 0.25f, 0);
        settle();
        recorder->take();
    }
    bool crossFading() { return pager()->crossFade()->isVisible(); }
    // A cross-fade switches the page once it covers the view; short of a slideshow's period.
    void finishCrossFade(int64_t page)
    {
        EXPECT_TRUE(crossFading());
        EXPECT_EQ(pager()->crossFade()->targetPage(), page);
        advance(0.3);
        advance(0.3);
        EXPECT_EQ(pager()->currentPage(), page);
    }
    bool navigationShown() { return pager()->navigationHolder()->isVisible(); }
};

TEST_F(HVGLMultiViewerRendererTest, ATapSelectsAndHighlightsAnItemAndEmptySpaceClearsTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(start(600, 400, 4));
    renderer->setTitleColor(YColor::colorWithRGBA(255, 255, 255, 255).get());
    for (int32_t i = 0; i < 4; ++i) {
        uint32_t rgba = 0xFF000000u | (0x40u << (8 * (i % 3))) | 0x202020u;
        YSmartPtr<RFBFramebuffer> desktop = pictureFramebuffer(320, 200, [rgba](int64_t, int64_t) { return rgba; });
        showDesktop(i, desktop.get());
        renderer->setTitle(i, YString::stringWithFormat("Computer %d", int(i + 1)).get());
        renderer->setSubtitle(i, text("192.168.1.23").get());
    }
    settle();
    recorder->take();

    tap(centreOf(1));
    settle();
    EXPECT_EQ(recorder->take(), (Calls{"selected 1"}));
    EXPECT_EQ(renderer->selectedIndex(), 1);
    EXPECT_TRUE(item(1)->isHighlighted());
    writeReadBack("multiviewer-grid-selected", readBack(), viewWidth, viewHeight);

    tap(centreOf(1));
    tap(centreOf(2), 2);
    EXPECT_EQ(recorder->take(), (Calls{"double 2"})) << "the selected item again, then a double tap";
    tap({3, 3}, 2);
    EXPECT_TRUE(recorder->take().empty()) << "a double tap on empty space";
    tap({3, 3});
    settle();
    EXPECT_EQ(recorder->take(), (Calls{"selected -1"}));
    EXPECT_FALSE(item(1)->isHighlighted());
}

TEST_F(HVGLMultiViewerRendererTest, ArrowKeysMoveTheSelectionThroughTheGridAndItsPages)
{
    ASSERT_NO_FATAL_FAILURE(startPages());
    toPage(1);
    struct Step {
        const char* what;
        int32_t direction;
        bool animated;
        int32_t selected;
        int64_t page;
        bool crossFade;
    };
    const Step steps[] = {
        {"right without a selection starts at the page's first item, 6", HVGLMultiViewerRenderer::kRight, true, 7, 1,
         false},
        {"up from the first row keeps the index", HVGLMultiViewerRenderer::kUp, true, 7, 1, false},
        {"down a row", HVGLMultiViewerRenderer::kDown, true, 10, 1, false},
        {"down from the last row keeps the index", HVGLMultiViewerRenderer::kDown, true, 10, 1, false},
        {"left", HVGLMultiViewerRenderer::kLeft, true, 9, 1, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        renderer->moveSelection(s.direction, s.animated);
        EXPECT_EQ(recorder->take(), (Calls{"selected " + std::to_string(s.selected)}));
        EXPECT_EQ(renderer->selectedIndex(), s.selected);
        EXPECT_EQ(pager()->currentPage(), s.page);
        EXPECT_EQ(crossFading(), s.crossFade);
        settle();
    }
    // Four more to the left cross to the previous page.
    for (int i = 0; i < 4; ++i) renderer->moveSelection(HVGLMultiViewerRenderer::kLeft, true);
    settle();
    EXPECT_EQ(renderer->selectedIndex(), 5);
    EXPECT_EQ(pager()->currentPage(), 0);
    EXPECT_FALSE(crossFading()) << "a neighbouring page scrolls";
    EXPECT_TRUE(item(5)->isHighlighted());
    EXPECT_FALSE(item(9)->isHighlighted());

    // Right on the last item wraps to the first with the cross-fade; without animation the page
    // is shown at once.
    toPage(2);
    ASSERT_EQ(renderer->selectedIndex(), -1) << "turning the page dropped the selection";
    renderer->moveSelection(HVGLMultiViewerRenderer::kRight, false);
    settle();
    recorder->take();
    ASSERT_EQ(renderer->selectedIndex(), 13);
    renderer->moveSelection(HVGLMultiViewerRenderer::kRight, true);
    EXPECT_EQ(renderer->selectedIndex(), 0);
    finishCrossFade(0);
    renderer->moveSelection(HVGLMultiViewerRenderer::kLeft, false);
    EXPECT_EQ(renderer->selectedIndex(), 13);
    EXPECT_EQ(pager()->currentPage(), 2);
    EXPECT_FALSE(crossFading());
}

TEST_F(HVGLMultiViewerRendererTest, NextAndPreviousPageScrollToNeighboursAndCrossFadeAroundTheEnds)
{
    ASSERT_NO_FATAL_FAILURE(startPages());
    tap(centreOf(0));
    recorder->take();
    renderer->nextPage();
    EXPECT_EQ(pager()->currentPage(), 1);
    EXPECT_FALSE(crossFading());
    EXPECT_EQ(recorder->take(), (Calls{"selected -1"})) << "turning the page drops the selection";
    settle();
    renderer->nextPage();
    settle();
    renderer->nextPage();
    finishCrossFade(0);
    renderer->previousPage();
    finishCrossFade(2);
    renderer->previousPage();
    EXPECT_EQ(pager()->currentPage(), 1);
    EXPECT_FALSE(crossFading());
}

TEST_F(HVGLMultiViewerRendererTest, ZoomFillsThePageWithTheSelectedItemAndComesBackToTheGrid)
{
    ASSERT_NO_FATAL_FAILURE(startPages());
    toPage(1);
    renderer->moveSelection(HVGLMultiViewerRenderer::kRight, true);
    settle();
    recorder->take();
    ASSERT_EQ(renderer->selectedIndex(), 7);
    YRect tile = item(7)->appliedFrame();

    renderer->zoomSelectedItem();
    EXPECT_EQ(recorder->take(), (Calls{"slideshow stopped"}));
    EXPECT_TRUE(renderer->isZoomTransitionRunning());
    EXPECT_FALSE(navigationShown()) << "the page dots hide";
    renderer->zoomSelectedItem();
    EXPECT_TRUE(renderer->isZoomed()) << "a second toggle during the transition is ignored";
    EXPECT_TRUE(recorder->take().empty());
    EXPECT_EQ(pager()->zoomMode(), 0);
    advance(HVGLMultiViewerRenderer::kFadeSeconds + 0.01);
    EXPECT_EQ(item(6)->titleLabel()->appliedAlpha(), 0.0f) << "the others fade out";
    EXPECT_FALSE(item(6)->acceptsEvents());
    EXPECT_EQ(item(7)->titleLabel()->appliedAlpha(), 1.0f);
    settle();
    EXPECT_FALSE(renderer->isZoomTransitionRunning());
    EXPECT_EQ(pager()->zoomMode(), 1);
    // One item a page now: the zoomed one fills page 7 and the view shows it.
    EXPECT_TRUE(sameRect(item(7)->appliedFrame(), {7 * 600, 0, 600, 400}));
    EXPECT_EQ(pager()->storedPage(), 7);
    EXPECT_DOUBLE_EQ(pager()->appliedContentOffset().x, 7 * 600 + 300);
    recorder->take();

    // A pointer move flashes the info panel again once it has faded.
    advance(3);
    ASSERT_EQ(renderer->infoPanel()->appliedAlpha(), 0.0f);
    renderer->processEvent(YGLMouseEvent::createMove(300, 200).get());
    advance(0.2);
    EXPECT_GT(renderer->infoPanel()->appliedAlpha(), 0.0f);

    // Out: mode 2 for the first layout, then the grid again with the item back in its tile.
    renderer->zoomSelectedItem();
    EXPECT_EQ(recorder->take(), (Calls{"slideshow stopped"}));
    pumpPending();
    renderer->renderManager()->stepTransactions();
    EXPECT_EQ(pager()->zoomMode(), 2);
    settle();
    settle();
    EXPECT_EQ(pager()->zoomMode(), 0);
    EXPECT_FALSE(renderer->isZoomTransitionRunning());
    EXPECT_TRUE(sameRect(item(7)->appliedFrame(), tile));
    EXPECT_TRUE(item(7)->isHighlighted());
    EXPECT_EQ(item(6)->titleLabel()->appliedAlpha(), 1.0f);
    EXPECT_TRUE(navigationShown());
    EXPECT_EQ(pager()->currentPage(), 1);
}

TEST_F(HVGLMultiViewerRendererTest, RemovalKeepsTheSelectionOnAnItemAndReportsInOrder)
{
    ASSERT_NO_FATAL_FAILURE(start(600, 400, 3));
    tap(centreOf(2));
    recorder->take();
    renderer->removeSelectedItem();
    EXPECT_EQ(recorder->take(), (Calls{"slideshow stopped", "removed 2", "selected 1"}));
    EXPECT_EQ(renderer->selectedIndex(), 1);
    settle();
    EXPECT_TRUE(item(1)->isHighlighted());
    renderer->removeItem(0);
    EXPECT_EQ(recorder->take(), (Calls{"slideshow stopped", "removed 0", "selected 0"})) << "before the selection";
    EXPECT_EQ(renderer->itemsCount(), 1);

    // The only item, zoomed: back to the grid with no selection. Not while the zoom runs.
    renderer->zoomSelectedItem();
    renderer->removeItem(0);
    EXPECT_EQ(renderer->itemsCount(), 1) << "no removal during a transition";
    settle();
    recorder->take();
    ASSERT_TRUE(renderer->isZoomed());
    renderer->removeItem(0);
    EXPECT_EQ(recorder->take(), (Calls{"slideshow stopped", "removed 0", "selected -1"}));
    EXPECT_FALSE(renderer->isZoomed());
    EXPECT_EQ(renderer->selectedIndex(), -1);
    settle();
    EXPECT_EQ(pager()->zoomMode(), 0);
    EXPECT_EQ(pager()->appliedZoomedItem(), nullptr);
    EXPECT_EQ(pager()->pageCount(), 0);
}

TEST_F(HVGLMultiViewerRendererTest, IndexesOutOfRangeChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(start(600, 400, 3));
    tap(centreOf(2));
    EXPECT_EQ(recorder->take(), (Calls{"selected 2"}));
    // No items: the stale selection stays, and what uses it finds nothing.
    renderer->setItemsCount(0);
    EXPECT_EQ(renderer->selectedIndex(), 2);
    settle();
    EXPECT_EQ(recorder->take(), (Calls{"pages 0"})) << "no selection call";
    YSmartPtr<YBitmap> icon = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    for (int32_t index : {2, -1, 0, INT32_MAX}) {
        SCOPED_TRACE(index);
        renderer->setTitle(index, text("x").get());
        renderer->setSubtitle(index, text("x").get());
        renderer->setUserIcon(index, icon.get());
        renderer->setSpinnerVisible(index, true);
        renderer->setErrorIconVisible(index, true);
        renderer->startFramebufferReload(index);
        EXPECT_FALSE(renderer->rendererForItem(index));
        renderer->removeItem(index);
    }
    renderer->zoomSelectedItem();
    renderer->removeSelectedItem();
    renderer->moveSelection(HVGLMultiViewerRenderer::kDown, true);
    settle();
    EXPECT_TRUE(recorder->take().empty());
    EXPECT_FALSE(renderer->isZoomed());
    EXPECT_EQ(renderer->selectedIndex(), 2);

    // The error text: none before any makes nothing; a text is centred on the grid.
    renderer->setErrorText(nullptr);
    EXPECT_EQ(renderer->errorLabel(), nullptr);
    renderer->setErrorText(text("No computers").get());
    settle();
    ASSERT_NE(renderer->errorLabel(), nullptr);
    YRect label = renderer->errorLabel()->appliedFrame();
    EXPECT_GT(label.width, 0);
    EXPECT_DOUBLE_EQ(label.x, (600 - label.width) / 2);
    EXPECT_DOUBLE_EQ(label.y, (400 - label.height) / 2);
    renderer->setErrorText(nullptr);
    settle();
    EXPECT_FALSE(renderer->errorLabel()->isVisibleApplied());
}

TEST_F(HVGLMultiViewerRendererTest, TheSlideshowTurnsAPageEachPeriodAndAZeroPeriodEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(startPages());
    renderer->setSlideshowPeriod(2);
    for (int64_t page : {1, 2}) {
        advance(1.9);
        EXPECT_EQ(pager()->currentPage(), page - 1) << "not before the period";
        advance(0.2);
        EXPECT_EQ(pager()->currentPage(), page);
        EXPECT_FALSE(crossFading());
    }
    advance(2.1);
    // From the last page back to the first.
    finishCrossFade(0);

    renderer->slideshow()->setPeriod(0);
    advance(2.1);
    advance(2.1);
    EXPECT_EQ(pager()->currentPage(), 0);
    EXPECT_FALSE(renderer->slideshow()->hasPendingTransaction(HVGLMultiViewerSlideShow::kTickKey));

    // Zooming stops it too.
    renderer->setSlideshowPeriod(2);
    tap(centreOf(0));
    renderer->zoomSelectedItem();
    settle();
    advance(2.1);
    advance(2.1);
    EXPECT_EQ(pager()->storedPage(), 0);
    EXPECT_FALSE(renderer->slideshow()->hasPendingTransaction(HVGLMultiViewerSlideShow::kTickKey));
}

// On a view that keeps its pixels (the window's back buffer shown through copies), a session's
// change of one computer's desktop draws only that tile: the frame is partial, its clip lies
// inside the tile, the tile shows the new picture and every other pixel of the view is left as it
// was. A wall of busy computers otherwise drew and sent its whole window for each tile's change.
TEST_F(HVGLMultiViewerRendererTest, AChangedDesktopDrawsOnlyItsTileOnAViewThatKeepsItsPixels)
{
    ASSERT_NO_FATAL_FAILURE(start(600, 400, 4));
    renderer->renderManager()->setKeepsTarget(true);
    std::vector<YSmartPtr<RFBFramebuffer>> desktops;
    for (int32_t i = 0; i < 4; ++i) {
        desktops.push_back(pictureFramebuffer(320, 200, [](int64_t, int64_t) { return 0xFF404040u; }));
        showDesktop(i, desktops.back().get());
    }
    settle();
    // Whatever a frame does not draw keeps this colour.
    YGLStateManager* states = renderer->renderManager()->stateManager();
    states->setScissorTest(false);
    states->setClearColor(1, 0, 1, 1);
    states->clearBuffer(YGLStateManager::kClearColor);

    desktops[1]->fillRectRGBA(0xFF2060E0u, {0, 0, 320, 200});
    desktops[1]->addDirtyRect({0, 0, 320, 200});
    // The frame finds the change and hands it to the scaling thread; the first frame that finds
    // the tile's picture scaled draws it: this one when the thread was quicker than the rest of
    // the frame, else the next. Only that frame draws, so either way it is the last one drawn.
    pumpPending();
    const bool drawnAtOnce = renderer->renderFrame();
    ASSERT_TRUE(renderer->scaler()->waitUntilIdle(10));
    pumpPending();
    const bool drawnAfter = renderer->renderFrame();
    ASSERT_NE(drawnAtOnce, drawnAfter) << "the change is drawn by exactly one of the two frames";
    ASSERT_TRUE(renderer->renderManager()->lastFrameWasPartial());
    const YRect f = item(1)->appliedFrame();
    const YPoint offset = pager()->appliedContentOffset();
    // The tile's pixels and the pixel a side that a damaged area takes with it.
    const YIntRect tile{int64_t(std::floor(f.x - offset.x + viewWidth / 2.0)) - 2,
                        int64_t(std::floor(f.y - offset.y + viewHeight / 2.0)) - 2, int64_t(std::ceil(f.width)) + 4,
                        int64_t(std::ceil(f.height)) + 4};
    const YIntRect clip = renderer->renderManager()->lastFrameClip();
    EXPECT_TRUE(clip.width > 0 && clip.height > 0 && clip.x >= tile.x && clip.y >= tile.y &&
                clip.x + clip.width <= tile.x + tile.width && clip.y + clip.height <= tile.y + tile.height)
        << "clip " << clip.x << ", " << clip.y << ", " << clip.width << " x " << clip.height << " in tile " << tile.x
        << ", " << tile.y << ", " << tile.width << " x " << tile.height;

    const std::vector<uint8_t> pixels = readBack();
    writeReadBack("multiviewer-grid-one-tile-drawn", pixels, viewWidth, viewHeight);
    // Rows from the bottom, as the scene counts them.
    const auto at = [&](YPoint p) {
        const uint8_t* px = &pixels[(size_t(p.y) * size_t(viewWidth) + size_t(p.x)) * 4];
        return uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
    };
    EXPECT_EQ(at(centreOf(1)), 0xE06020u) << "the changed tile shows its new desktop";
    for (int32_t other : {0, 2, 3}) EXPECT_EQ(at(centreOf(other)), 0xFF00FFu) << "tile " << other << " was drawn again";
    EXPECT_EQ(at({3, 3}), 0xFF00FFu) << "the wall's background was drawn again";
}

} // namespace
