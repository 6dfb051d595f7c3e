/*
 * Drives the scrolling part against a real render manager and layer holder, without a viewer
 * renderer around it. The fixture builds the trees on demand, so a test can also look at the state
 * before they exist and after they are dropped. Zoom tests go through the public requests, while
 * the fit test reads the applied values that fit writes directly.
 */
#include "Engine/ViewerScene/Layers/HVGLRendererScrolling.h"

#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"
#include "Engine/ViewerScene/Layers/HVGLScrollRenderer.h"
#include "Engine/ViewerScene/Layers/HVGLScrollRendererDelegate.h"

#include "ZoduDideruz/GLToolkit/YGLPanRecognizer.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "RizuDuvadudova/YNumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

class HVGLRendererScrollingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = YGLRenderManager::create();
        holder = HVGLLayerHolder::create(manager.get());
    }
    void TearDown() override
    {
        // Dropped first, so that the fixture holds no tree when the manager stops.
        scrolling.drop();
        manager->stop();
    }
    // Follows the required order: makeTrees creates the background tree that makeBackground then
    // adds its sprite to. The delegate is null, so reports are checked through return values.
    void make()
    {
        scrolling.adopt(scrolling.makeTrees(manager.get(), nullptr));
        scrolling.makeBackground(manager.get());
    }
    static std::pair<double, double> size(HVGLScrollRenderer* scroll)
    {
        YRect r = scroll->appliedContentRect();
        return {r.width, r.height};
    }
    // Looks the recogniser up in the scroll renderer's own list, since scrolling keeps its pointer
    // even while it is not attached.
    bool panRecognised() const
    {
        auto recognizers = scrolling.renderer()->gestureRecognizers();
        return std::find(recognizers.begin(), recognizers.end(), scrolling.panRecognizer()) !=
               recognizers.end();
    }

    YSmartPtr<YGLRenderManager> manager;
    YSmartPtr<HVGLLayerHolder> holder;
    HVGLRendererScrolling scrolling;
};

TEST_F(HVGLRendererScrollingTest, WithoutItsTreesTheZoomIsOneAndNothingIsReported)
{
    // The same expectations run twice, because drop must bring back the state from before make.
    for (bool made : {false, true}) {
        if (made) {
            make();
            scrolling.drop();
        }
        SCOPED_TRACE(made ? "after drop" : "before make");
        EXPECT_FALSE(scrolling.renderer());
        EXPECT_FLOAT_EQ(scrolling.zoomScale(), 1.0f);
        EXPECT_FLOAT_EQ(scrolling.minimumZoomScale(), 1.0f);
        EXPECT_FLOAT_EQ(scrolling.maximumZoomScale(), 1.0f);
        EXPECT_EQ(scrolling.zoomMode(), 0);
        EXPECT_FALSE(scrolling.zoomBy(2));
        EXPECT_FALSE(scrolling.zoomToFit(false, false, 0.5f));
        EXPECT_FALSE(scrolling.zoomScaleChanged(0.5f));
        // A mode asked for without trees is not remembered, so it still reads 0 afterwards.
        scrolling.setZoomMode(2, holder.get());
        EXPECT_EQ(scrolling.zoomMode(), 0);
    }
}

// A zoom step stays within the limits, and what is reported is the zoom reached, times the
// contents scale; while reporting is held back (a live resize) the zoom still moves, unreported.
TEST_F(HVGLRendererScrollingTest, ZoomStepsStayWithinTheLimitsAndReportTheZoomReached)
{
    make();
    HVGLScrollRenderer* scroll = scrolling.renderer();
    scroll->applyContentsScale(2);
    scrolling.setMinimumZoomScale(0.5f);
    scrolling.setMaximumZoomScale(3.0f);
    // The steps below build on each other from 1: 1 × 2 = 2, then 2 × 2 = 4 is cut to 3, then 3 ×
    // 0.1 = 0.3 is raised to 0.5.
    scrolling.setZoomScaleNotified(1.0f);
    struct Step {
        float factor, reached;
    };
    for (Step s : {Step{2, 2}, Step{2, 3}, Step{0.1f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "by " << s.factor);
        std::optional<float> reported = scrolling.zoomBy(s.factor);
        EXPECT_FLOAT_EQ(scrolling.zoomScale(), s.reached);
        ASSERT_TRUE(reported);
        EXPECT_FLOAT_EQ(*reported, s.reached);
        // With a contents scale of 2 the three reports read 4, 6 and 1.
        EXPECT_DOUBLE_EQ(scrolling.reportedScale(*reported), 2.0 * s.reached);
    }
    scroll->setReportZoom(false);
    // Continues from 0.5, so the step reaches 1.0 although nothing is returned.
    EXPECT_FALSE(scrolling.zoomBy(2));
    EXPECT_FLOAT_EQ(scrolling.zoomScale(), 1.0f);
    EXPECT_FALSE(scrolling.zoomToFit(false, false, 0.75f));
    EXPECT_FLOAT_EQ(scrolling.zoomScale(), 0.75f);
}

// Only free zoom pans with one touch and takes the view's limits and zooms.
TEST_F(HVGLRendererScrollingTest, TheZoomModeDecidesPanningLimitsAndShadows)
{
    make();
    struct Case {
        int32_t mode;
        bool pans;
    };
    // Mode 0 comes last so that it is a real change and has to put back the recogniser that mode 1
    // removed.
    for (Case c : {Case{1, false}, Case{2, false}, Case{3, false}, Case{0, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        scrolling.setZoomMode(c.mode, holder.get());
        EXPECT_EQ(scrolling.zoomMode(), c.mode);
        EXPECT_EQ(panRecognised(), c.pans);
        float before = scrolling.minimumZoomScale();
        // Halving gives a value that differs from the current one, so an ignored call can be told
        // from an accepted one.
        scrolling.setMinimumZoomScale(before / 2);
        EXPECT_FLOAT_EQ(scrolling.minimumZoomScale(), c.pans ? before / 2 : before);
        EXPECT_EQ(bool(scrolling.setZoomScaleNotified(1.0f)), c.pans);
    }
}

// The fit takes the desktop's whole size as the content and fits it into the view, one to one
// in window mode; an empty view or desktop leaves everything as it was.
TEST_F(HVGLRendererScrollingTest, TheFitTakesTheDesktopAndItsScaleInTheView)
{
    make();
    HVGLScrollRenderer* scroll = scrolling.renderer();
    scrolling.fit({0, 0, 200, 100}, 0, {0, 0, 400, 300}, {0, 0}, nullptr);
    EXPECT_EQ(size(scroll), (std::pair<double, double>{400, 300}));
    // Width allows 200/400 = 0.5 and height 100/300 = 0.333; the smaller one wins.
    EXPECT_FLOAT_EQ(scroll->lastFitScale(), 1.0f / 3.0f);
    // One call has an empty view and the next an empty desktop; both return before the content
    // rectangle is touched, so 400 by 300 stays.
    scrolling.fit({0, 0, 0, 100}, 0, {0, 0, 800, 600}, {0, 0}, nullptr);
    scrolling.fit({0, 0, 200, 100}, 0, {0, 0, 0, 0}, {0, 0}, nullptr);
    EXPECT_EQ(size(scroll), (std::pair<double, double>{400, 300}));
    // Stores the mode at once: setZoomMode would submit it, whereas fit reads the applied mode.
    scroll->setValueForProperty(YNumber::numberWithInt(3).get(), HVGLScrollRenderer::kZoomModeKey);
    scrolling.fit({0, 0, 200, 100}, 0, {0, 0, 800, 600}, {0, 0}, nullptr);
    EXPECT_EQ(size(scroll), (std::pair<double, double>{800, 600}));
    // Fitting 800 by 600 would have given 1/6, so 1 shows that mode 3 was used.
    EXPECT_FLOAT_EQ(scroll->lastFitScale(), 1.0f);
}

} // namespace
