#include "ZoduDideruz/GLToolkit/YGLPageRenderTree.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLPageButton.h"
#include "ZoduDideruz/GLToolkit/YGLPageControlHolder.h"
#include "ZoduDideruz/GLToolkit/YGLPageCrossFade.h"
#include "ZoduDideruz/GLToolkit/YGLPageNavHolder.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include "RizuDuvadudova/YString.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PageRecorder : public YObject {
public:
    void pageChanged(YGLPageRenderTree*, int64_t page) { pages.push_back(page); }
    void countChanged(YGLPageRenderTree*, int64_t count) { counts.push_back(count); }
    void switched(int64_t page) { switches.push_back(page); }
    std::vector<int64_t> pages, counts, switches;
};

class YGLPageRenderTreeTest : public halvane::test::RenderManagerFixture {
protected:
    static constexpr double kW = 400, kH = 300;
    void SetUp() override
    {
        RenderManagerFixture::SetUp();
        tree = YGLPageRenderTree::create(manager.get());
        recorder = YMake<PageRecorder>();
        tree->currentPageObservers.addSynchronous(recorder.get(), &PageRecorder::pageChanged);
        tree->pageCountObservers.addSynchronous(recorder.get(), &PageRecorder::countChanged);
        tree->crossFade()->pageObservers.addSynchronous(recorder.get(), &PageRecorder::switched);
    }
    void TearDown() override
    {
        tree->currentPageObservers.removeTarget(recorder.get());
        tree->pageCountObservers.removeTarget(recorder.get());
        tree->crossFade()->pageObservers.removeTarget(recorder.get());
        RenderManagerFixture::TearDown();
    }
    void setUpPages(double pages, double width = kW)
    {
        tree->setFrame({0, 0, width, kH});
        tree->setContentRect({0, 0, width * pages, kH});
        preparedFrame();
    }
    // A committed frame step and a prepare pass over the tree's frame.
    void preparedFrame()
    {
        frame();
        YRect area{0, 0, tree->appliedFrame().width, tree->appliedFrame().height};
        YGLPrepareInfo info(false, area, area, 1, YGLMatrix4::identity());
        tree->prepare(&info);
    }
    void advance(double seconds)
    {
        clock.advanceSeconds(seconds);
        manager->stepTransactions();
    }
    void drag(int32_t state, double tx)
    {
        tree->handleEvent(YGLPanEvent::create(state, 1, 200, 150, tx, 0, 0, 0).get());
        frame();
    }
    std::vector<bool> selectedDots() const
    {
        std::vector<bool> selected;
        YSmartPtr<YArray> dots = tree->dotHolder()->children();
        for (uint64_t i = 0; dots && i < dots->count(); ++i)
            selected.push_back(YCastPtr<YGLButton>(dots->objectAtIndex(i))->isSelected());
        return selected;
    }
    void giveDotImages()
    {
        tree->setPageImage(halvane::test::sizedBitmap(8, 8, kYBitmapFormatRGBA32).get(), false);
        tree->setPageImage(halvane::test::sizedBitmap(8, 8, kYBitmapFormatRGBA32).get(), true);
    }

    halvane::test::FakeClock clock;
    YSmartPtr<YGLPageRenderTree> tree;
    YSmartPtr<PageRecorder> recorder;
};

TEST_F(YGLPageRenderTreeTest, PagesAreWholeFramesOfTheContentAndNoneWithoutAWidth)
{
    struct Case {
        double frameWidth, contentWidth;
        int64_t pages, current;
    };
    const Case cases[] = {
        {400, 1280, 4, 0}, // 3.2 frames
        {400, 400, 1, 0},
        {0, 1280, 0, YGLPageRenderTree::kNoPage},
        {400, 0, 0, YGLPageRenderTree::kNoPage},
        {-5, 1280, 0, YGLPageRenderTree::kNoPage},
    };
    for (const Case& c : cases) {
        tree->setFrame({0, 0, c.frameWidth, kH});
        tree->setContentRect({0, 0, c.contentWidth, kH});
        tree->setContentOffset({0, 0});
        frame();
        EXPECT_EQ(tree->pageCount(), c.pages) << c.contentWidth << " over " << c.frameWidth;
        EXPECT_EQ(tree->currentPage(), c.current) << c.contentWidth << " over " << c.frameWidth;
    }
    // Without a stored page the offset tells it.
    tree->setFrame({0, 0, 400, kH});
    tree->setContentRect({0, 0, 1280, kH});
    tree->setContentOffset({1000, 150});
    EXPECT_EQ(tree->currentPage(), 2);
    tree->setPage(1);
    EXPECT_EQ(tree->currentPage(), 1);
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, 600);
}

TEST_F(YGLPageRenderTreeTest, ADragOfATenthPreselectsTheNextPageAndSnapsThereAndAShortOneChangesNothing)
{
    giveDotImages();
    setUpPages(5);
    tree->setPage(2);
    preparedFrame();
    ASSERT_EQ(selectedDots(), (std::vector<bool>{false, false, true, false, false}));

    drag(0, 0);
    drag(1, -kW / 10);
    frame();
    EXPECT_EQ(selectedDots(), (std::vector<bool>{false, false, false, true, false})) << "pre-selected";
    EXPECT_EQ(tree->currentPage(), 2) << "not yet changed";
    drag(2, -kW / 10);
    EXPECT_EQ(tree->currentPage(), 3);
    EXPECT_EQ(recorder->pages.back(), 3);
    // The offset scrolls to the middle of page 3 in a quarter of a second.
    advance(0.125);
    EXPECT_GT(tree->appliedContentOffset().x, 2.5 * kW + kW / 10);
    EXPECT_LT(tree->appliedContentOffset().x, 3.5 * kW);
    advance(0.13);
    EXPECT_DOUBLE_EQ(tree->appliedContentOffset().x, 3.5 * kW);

    // w / 25 does not leave the page; back and forth past half a page does not either.
    size_t reported = recorder->pages.size();
    drag(0, 0);
    drag(1, kW / 25);
    frame();
    EXPECT_EQ(selectedDots(), (std::vector<bool>{false, false, false, true, false}));
    drag(2, kW / 25);
    EXPECT_EQ(tree->currentPage(), 3);
    drag(0, 0);
    drag(1, 0.6 * kW);
    frame();
    EXPECT_EQ(selectedDots(), (std::vector<bool>{false, false, true, false, false}));
    drag(1, 0.3 * kW);
    frame();
    EXPECT_EQ(selectedDots(), (std::vector<bool>{false, false, false, true, false}));
    drag(2, 0.3 * kW);
    EXPECT_EQ(tree->currentPage(), 3);
    EXPECT_EQ(recorder->pages.size(), reported);
}

TEST_F(YGLPageRenderTreeTest, NextOnTheLastPageCrossFadesToTheFirstAndTwoPreviousClicksWrapOnce)
{
    setUpPages(5);
    tree->setPage(4);
    preparedFrame();
    advance(0.01);
    tree->nextPageButton()->click();
    frame();
    YGLPageCrossFade* fade = tree->crossFade();
    EXPECT_TRUE(fade->isShownApplied());
    // Fading in over the pages as they are: the offset never travels through pages 3 to 1.
    advance(0.125);
    EXPECT_NEAR(fade->appliedAlpha(), 0.5, 0.05);
    EXPECT_DOUBLE_EQ(tree->appliedContentOffset().x, 4.5 * kW);
    advance(0.13);
    EXPECT_EQ(recorder->switches, std::vector<int64_t>{0});
    EXPECT_DOUBLE_EQ(tree->appliedContentOffset().x, 0.5 * kW) << "switched while covered";
    EXPECT_EQ(tree->currentPage(), 0);
    frame();
    advance(0.26);
    EXPECT_EQ(fade->appliedAlpha(), 0);
    frame();
    EXPECT_FALSE(fade->isShownApplied());
    EXPECT_EQ(fade->duration(), -1);

    // On page 0 now: two "previous" clicks within one fade end on the last page, once.
    tree->previousPageButton()->click();
    frame();
    advance(0.1);
    tree->previousPageButton()->click();
    frame();
    advance(0.2);
    frame();
    advance(0.3);
    EXPECT_EQ(recorder->switches, (std::vector<int64_t>{0, 4}));
    EXPECT_EQ(tree->currentPage(), 4);
    EXPECT_DOUBLE_EQ(tree->appliedContentOffset().x, 4.5 * kW);
}

TEST_F(YGLPageRenderTreeTest, DotsThatFitAreLaidOutInARowAndTooManyBecomeTheTextNavigation)
{
    giveDotImages();
    tree->setButtonsMargins({10, 6, 4});
    setUpPages(5);
    EXPECT_TRUE(tree->navigationHolder()->isShownApplied());
    EXPECT_TRUE(tree->dotHolder()->isShownApplied());
    EXPECT_FALSE(tree->textNavigationHolder()->isShownApplied());
    YSmartPtr<YArray> dots = tree->dotHolder()->children();
    ASSERT_EQ(dots->count(), 5u);
    // 5 dots of 8 with 6 between: 64 wide, centred in 400.
    for (uint64_t i = 0; i < 5; ++i) {
        YGLPageButton* dot = YCastPtr<YGLPageButton>(dots->objectAtIndex(i));
        ASSERT_TRUE(dot);
        EXPECT_DOUBLE_EQ(dot->appliedFrame().x, 168 + 14.0 * double(i));
        EXPECT_DOUBLE_EQ(dot->appliedFrame().y, 4);
        EXPECT_DOUBLE_EQ(dot->hitDiameter(), 13);
    }
    EXPECT_DOUBLE_EQ(tree->navigationRect().width, 2 * 10 + 4 * 6 + 5 * 8);
    EXPECT_EQ(recorder->counts, std::vector<int64_t>{5});
    // A dot is hit within its circle, not in its frame's corners.
    YGLPageButton* dot = YCastPtr<YGLPageButton>(dots->objectAtIndex(0));
    EXPECT_TRUE(dot->containsPoint({172, 8}, dot->appliedFrame(), 13));
    EXPECT_FALSE(dot->containsPoint({168, 4}, {168, 4, 8, 8}, 8));

    // 30 pages on a narrow tree: the dots do not fit.
    for (YGLButton* button : {tree->firstPageButton(), tree->previousPageButton(), tree->nextPageButton(),
                              tree->lastPageButton()})
        button->setImageBitmap(halvane::test::sizedBitmap(12, 10, kYBitmapFormatRGBA32).get(), false);
    tree->setFrame({0, 0, 200, kH});
    tree->setContentRect({0, 0, 200 * 30, kH});
    tree->setPage(0);
    preparedFrame();
    EXPECT_EQ(recorder->counts, (std::vector<int64_t>{5, 30}));
    EXPECT_FALSE(tree->dotHolder()->isShownApplied());
    EXPECT_TRUE(tree->textNavigationHolder()->isShownApplied());
    EXPECT_EQ(tree->dotHolder()->children()->count(), 0u);
    EXPECT_EQ(std::string(tree->indicatorLabel()->text()->UTF8String()), "1 / 30");
    const YGLSprite* order[] = {tree->firstPageButton(), tree->previousPageButton(), tree->indicatorLabel(),
                                tree->nextPageButton(), tree->lastPageButton()};
    for (int i = 0; i + 1 < 5; ++i)
        EXPECT_DOUBLE_EQ(order[i + 1]->appliedFrame().x,
                         order[i]->appliedFrame().x + order[i]->appliedFrame().width + 6)
            << "control " << i + 1;
    YRect holder = tree->navigationRect();
    EXPECT_DOUBLE_EQ(holder.x, order[0]->appliedFrame().x);
    EXPECT_DOUBLE_EQ(holder.width, 4 * 6 + 4 * 12 + tree->indicatorLabel()->appliedFrame().width);
    EXPECT_DOUBLE_EQ(holder.x * 2 + holder.width, 200) << "centred";

    // A page change shows in the text at once.
    tree->lastPageButton()->click();
    EXPECT_EQ(std::string(tree->indicatorLabel()->text()->UTF8String()), "30 / 30");
}

TEST_F(YGLPageRenderTreeTest, MarginsAloneWaitForTheNextMarkedLayoutAndOnePageShowsNoNavigation)
{
    giveDotImages();
    setUpPages(3);
    YRect before = tree->navigationRect();
    tree->setButtonsMargins({30, 20, 40});
    preparedFrame();
    EXPECT_FALSE(tree->needsNavigationLayout());
    EXPECT_EQ(tree->navigationRect().y, before.y);
    EXPECT_EQ(tree->navigationRect().width, before.width);
    // A new frame size marks it: now the margins count.
    tree->setFrame({0, 0, kW + 100, kH});
    tree->setContentRect({0, 0, (kW + 100) * 3, kH});
    preparedFrame();
    EXPECT_EQ(tree->navigationRect().y, 40);
    EXPECT_EQ(tree->navigationRect().width, 2 * 30 + 2 * 20 + 3 * 8);

    // One page: no navigation, no dots; an empty frame gives no pages and no division.
    tree->setContentRect({0, 0, kW + 100, kH});
    preparedFrame();
    EXPECT_FALSE(tree->navigationHolder()->isShownApplied());
    EXPECT_EQ(tree->dotHolder()->children()->count(), 0u);
    tree->setFrame({0, 0, 0, 0});
    preparedFrame();
    EXPECT_EQ(tree->pageCount(), 0);
    EXPECT_EQ(tree->currentPage(), YGLPageRenderTree::kNoPage);
    EXPECT_TRUE(std::isfinite(tree->contentOffset().x));
}

TEST_F(YGLPageRenderTreeTest, TheNavigationStaysAboveTheContentAndPinchesDoNotZoom)
{
    setUpPages(3);
    YSmartPtr<YGLSprite> page = YGLSprite::create(manager.get());
    tree->addChild(page.get());
    tree->setContentRect({0, 0, kW * 4, kH});
    preparedFrame();
    frame();
    YSmartPtr<YArray> children = tree->children();
    ASSERT_GE(children->count(), 3u);
    EXPECT_EQ(children->objectAtIndex(children->count() - 2), tree->crossFade());
    EXPECT_EQ(children->objectAtIndex(children->count() - 1), tree->navigationHolder());

    tree->zoomBegan();
    tree->zoomChanged(3);
    tree->zoomEnded();
    frame();
    EXPECT_EQ(tree->zoomScale(), 1);
    EXPECT_FALSE(tree->isTracking());
}

} // namespace
