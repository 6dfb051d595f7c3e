#include "ZoduDideruz/GLToolkit/YGLPanRecognizer.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"

#include "Tests/Support/FakeClock.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::GestureView;

class YGLPanRecognizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = YMake<GestureView>();
        view->addGestureRecognizer(pan.get());
    }
    int32_t feed(std::initializer_list<YGLTouch*> touches)
    {
        return pan->processEvent(halvane::test::touchEvent(touches).get());
    }
    YGLPanEvent* event(size_t index) const { return view->eventAt<YGLPanEvent>(index); }

    halvane::test::FakeClock clock;
    YSmartPtr<YGLPanRecognizer> pan = YGLPanRecognizer::create(nullptr);
    YSmartPtr<GestureView> view;
};

TEST_F(YGLPanRecognizerTest, OneFingerBeginsPast15PointsAndTracksFromThere)
{
    EXPECT_EQ(pan->priority(), 1);
    YSmartPtr<YGLTouch> finger = YGLTouch::create(YGLTouch::kBegan, 100, 100);
    EXPECT_EQ(feed({finger.get()}), YGLPanRecognizer::kPossible);
    finger->phase = 1;
    finger->moveTo(115, 100); // exactly 15: not yet
    clock.advanceSeconds(0.01);
    EXPECT_EQ(feed({finger.get()}), YGLPanRecognizer::kPossible);
    EXPECT_TRUE(view->events.empty());

    finger->moveTo(116, 100);
    EXPECT_EQ(feed({finger.get()}), YGLPanRecognizer::kRecognized);
    ASSERT_EQ(view->events.size(), 1u);
    EXPECT_EQ(event(0)->state, 0);
    EXPECT_EQ(event(0)->touchCount, 1);
    EXPECT_EQ(event(0)->location.x, 116);
    EXPECT_EQ(event(0)->translation.x, 0);
    EXPECT_EQ(event(0)->velocity.x, 0);

    // 0.02 s later: measured from where the finger was at recognition (y grows upwards); the
    // velocity sample is the whole displacement from the start over the time since.
    clock.advanceSeconds(0.02);
    finger->moveTo(126.5, 90);
    feed({finger.get()});
    ASSERT_EQ(view->events.size(), 2u);
    EXPECT_EQ(event(1)->state, 1);
    EXPECT_DOUBLE_EQ(event(1)->translation.x, 10.5);
    EXPECT_DOUBLE_EQ(event(1)->translation.y, 10);
    EXPECT_NEAR(event(1)->velocity.x, 26 / 0.02, 1e-6); // 26.5 truncated
    EXPECT_NEAR(event(1)->velocity.y, 10 / 0.02, 1e-6);

    // Within 1/60 s the velocity is not sampled again.
    clock.advanceSeconds(0.01);
    finger->moveTo(146.5, 90);
    feed({finger.get()});
    EXPECT_NEAR(event(2)->velocity.x, 26 / 0.02, 1e-6);
    EXPECT_DOUBLE_EQ(event(2)->translation.x, 30.5);
    clock.advanceSeconds(0.01);
    finger->moveTo(150.5, 90);
    feed({finger.get()});
    EXPECT_NEAR(event(3)->velocity.x, 24 / 0.02, 1e-6); // (50.5 - 26.5) over the 0.02 s since the sample

    finger->phase = YGLTouch::kEnded;
    EXPECT_EQ(feed({finger.get()}), YGLPanRecognizer::kIdle);
    ASSERT_EQ(view->events.size(), 5u);
    EXPECT_EQ(event(4)->state, 2);
    EXPECT_DOUBLE_EQ(event(4)->translation.x, 34.5);
    EXPECT_EQ(event(4)->velocity.x, 0);
    EXPECT_EQ(event(4)->velocity.y, 0);
}

TEST_F(YGLPanRecognizerTest, FingersMovingApartMakeItFailWithADebugLine)
{
    halvane::test::LogCapture log;
    YSmartPtr<YGLTouch> a = YGLTouch::create(YGLTouch::kBegan, 0, 0), b = YGLTouch::create(YGLTouch::kBegan, 100, 0);
    feed({a.get(), b.get()});
    // A finger that has not moved never fails the test.
    a->moveTo(10, 0);
    EXPECT_EQ(feed({a.get(), b.get()}), YGLPanRecognizer::kPossible);
    // About 50 degrees apart: cosine 0.64 fails, 0.65 passes.
    b->moveTo(100 + 6.5, -std::sqrt(100 - 6.5 * 6.5)); // y up is positive displacement
    EXPECT_EQ(feed({a.get(), b.get()}), YGLPanRecognizer::kPossible);
    b->moveTo(100 + 6.4, -std::sqrt(100 - 6.4 * 6.4));
    EXPECT_EQ(feed({a.get(), b.get()}), YGLPanRecognizer::kFailed);
    EXPECT_TRUE(log.contains("YGLPanRecognizer", kYLogLevelDebug, "PAN VECTOR TWISTED!!1"));
    a->phase = b->phase = YGLTouch::kEnded;
    EXPECT_EQ(feed({a.get(), b.get()}), YGLPanRecognizer::kIdle);
    EXPECT_TRUE(view->events.empty());
}

TEST_F(YGLPanRecognizerTest, TouchesOfOtherObjectsAndEndedTouchesAreNotCounted)
{
    YSmartPtr<GestureView> other = YMake<GestureView>();
    YSmartPtr<YGLTouch> elsewhere = YGLTouch::create(YGLTouch::kBegan, 0, 0);
    elsewhere->target = other;
    EXPECT_EQ(feed({elsewhere.get()}), YGLPanRecognizer::kFailed);
    elsewhere->target = nullptr;
    elsewhere->phase = YGLTouch::kEnded;
    EXPECT_EQ(feed({elsewhere.get()}), YGLPanRecognizer::kIdle);

    // Recognised, then the finger is taken by another object: ended at the first start point.
    YSmartPtr<YGLTouch> finger = YGLTouch::create(YGLTouch::kBegan, 10, 10);
    finger->target = view;
    feed({finger.get()});
    finger->moveTo(40, 10);
    EXPECT_EQ(feed({finger.get()}), YGLPanRecognizer::kRecognized);
    finger->target = other;
    EXPECT_EQ(feed({finger.get()}), YGLPanRecognizer::kIdle);
    ASSERT_EQ(view->events.size(), 2u);
    EXPECT_EQ(event(1)->state, 2);
    EXPECT_EQ(event(1)->location.x, 10);
    finger->target = nullptr;
}

} // namespace
