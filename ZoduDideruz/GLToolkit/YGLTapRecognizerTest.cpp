/*
 * Feeds the recogniser hand-made touches under a clock that the tests move themselves, then checks
 * both the state it returns and the events that reach the view. Most cases go through tapAt, which
 * plays one whole finger tap; the two-finger case builds its events directly.
 */
#include "ZoduDideruz/GLToolkit/YGLTapRecognizer.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"

#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::GestureView;

class YGLTapRecognizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = YMake<GestureView>();
        view->addGestureRecognizer(tap.get());
    }
    int32_t feed(YGLTouch* touch) { return tap->processEvent(YGLMultiTouchEvent::createWithTouch(touch, 1).get()); }
    // A touch down at (x, y), held for the time, moved by the travel, and lifted: the two answers.
    std::pair<int32_t, int32_t> tapAt(double x, double y, double held = 0.1, double travel = 0)
    {
        YSmartPtr<YGLTouch> touch = YGLTouch::create(YGLTouch::kBegan, x, y);
        int32_t down = feed(touch.get());
        clock.advanceSeconds(held);
        if (travel != 0) touch->moveTo(x + travel, y);
        // The same touch object is changed and fed again, so the recogniser sees the finger it
        // already tracks and not a second one.
        touch->phase = YGLTouch::kEnded;
        return {down, feed(touch.get())};
    }

    halvane::test::FakeClock clock;
    YSmartPtr<YGLTapRecognizer> tap = YMake<YGLTapRecognizer>();
    YSmartPtr<GestureView> view;
};

TEST_F(YGLTapRecognizerTest, AQuickStillTouchIsOneTap)
{
    tap->requiredTaps = 1;
    // The pair is the state after the touch goes down (1, possible) and after it lifts (2,
    // recognised).
    EXPECT_EQ(tapAt(40, 60), std::make_pair(1, 2));
    ASSERT_EQ(view->events.size(), 1u);
    YGLTapEvent* event = view->eventAt<YGLTapEvent>(0);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->tapCount, 1);
    EXPECT_EQ(event->touchCount, 1);
    EXPECT_EQ(event->state, 2);
    EXPECT_EQ(event->location.x, 40);
    EXPECT_EQ(event->location.y, 60);
}

TEST_F(YGLTapRecognizerTest, ALongHoldOrALongTravelFailsAndTheNextTouchStartsAFreshRun)
{
    tap->requiredTaps = 3;
    // Each failure breaks one limit alone: first 0.31 s against 0.3 without travel, then 21 points
    // against 20 within 0.1 s.
    EXPECT_EQ(tapAt(0, 0, 0.31).second, YGLTapRecognizer::kFailed);
    EXPECT_EQ(tapAt(0, 0, 0.1, 21).second, YGLTapRecognizer::kFailed);
    EXPECT_TRUE(view->events.empty());
    // Mode is still 0, so a single tap is recognised although three are required. The count of 1
    // shows that neither failed touch was counted.
    EXPECT_EQ(tapAt(0, 0, 0.1, 19).second, YGLTapRecognizer::kRecognized);
    EXPECT_EQ(tap->tapCount, 1);
}

TEST_F(YGLTapRecognizerTest, ADoubleTapCountsTapsWithin30PointsOfTheFirst)
{
    tap->mode = 1;
    tap->requiredTaps = 2;
    EXPECT_EQ(tapAt(100, 100).second, YGLTapRecognizer::kIdle); // waits for the second tap
    EXPECT_TRUE(view->events.empty());
    clock.advanceSeconds(0.1);
    // This tap is 25 points from the first, inside the radius of 30. The event carries the place
    // of this second tap, x = 125, not that of the first.
    EXPECT_EQ(tapAt(125, 100).second, YGLTapRecognizer::kRecognized);
    ASSERT_EQ(view->events.size(), 1u);
    EXPECT_EQ(view->eventAt<YGLTapEvent>(0)->tapCount, 2);
    EXPECT_EQ(view->eventAt<YGLTapEvent>(0)->location.x, 125);

    // A completed double tap starts over; taps 31 points apart restart the count at 1.
    clock.advanceSeconds(0.1);
    // Also 25 points from the previous tap and soon after it, so only the completed run explains
    // the count of 1.
    EXPECT_EQ(tapAt(100, 100).second, YGLTapRecognizer::kIdle);
    EXPECT_EQ(tap->tapCount, 1);
    clock.advanceSeconds(0.1);
    EXPECT_EQ(tapAt(131, 100).second, YGLTapRecognizer::kIdle);
    EXPECT_EQ(tap->tapCount, 1);
    // A pause longer than 0.3 s ends the run as well.
    clock.advanceSeconds(0.31);
    // The same spot as the tap before, so distance cannot restart the count here; the 0.31 s pause
    // does.
    EXPECT_EQ(tapAt(131, 100).second, YGLTapRecognizer::kIdle);
    EXPECT_EQ(tap->tapCount, 1);
    EXPECT_EQ(view->events.size(), 1u);
}

TEST_F(YGLTapRecognizerTest, TwoFingersTapAtTheirCentroidWithinTheTouchRange)
{
    tap->requiredTaps = 1;
    YSmartPtr<YGLTouch> a = YGLTouch::create(YGLTouch::kBegan, 0, 0), b = YGLTouch::create(YGLTouch::kBegan, 10, 20);
    YSmartPtr<YMutableArray> both = YMutableArray::arrayWithObjects({a.get(), b.get()});
    tap->processEvent(YGLMultiTouchEvent::createWithTouches(both.get()).get());
    // Both fingers must be lifted before the second event, since a sequence is judged only when
    // all touches have ended. The centroid of (0, 0) and (10, 20) is (5, 10).
    a->phase = b->phase = YGLTouch::kEnded;
    EXPECT_EQ(tap->processEvent(YGLMultiTouchEvent::createWithTouches(both.get()).get()), YGLTapRecognizer::kRecognized);
    ASSERT_EQ(view->events.size(), 1u);
    EXPECT_EQ(view->eventAt<YGLTapEvent>(0)->touchCount, 2);
    EXPECT_EQ(view->eventAt<YGLTapEvent>(0)->location.x, 5);
    EXPECT_EQ(view->eventAt<YGLTapEvent>(0)->location.y, 10);

    // With one touch allowed, the same gesture fails on its two tracked touches. The earlier
    // touches have ended, so new ones are made, and the array is rebuilt to hold them.
    tap->maximumTouches = 1;
    a = YGLTouch::create(YGLTouch::kBegan, 0, 0);
    b = YGLTouch::create(YGLTouch::kBegan, 10, 20);
    both = YMutableArray::arrayWithObjects({a.get(), b.get()});
    tap->processEvent(YGLMultiTouchEvent::createWithTouches(both.get()).get());
    a->phase = b->phase = YGLTouch::kEnded;
    EXPECT_EQ(tap->processEvent(YGLMultiTouchEvent::createWithTouches(both.get()).get()), YGLTapRecognizer::kFailed);
}

} // namespace
