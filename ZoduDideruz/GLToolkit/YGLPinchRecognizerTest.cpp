/*
 * Drives a pinch recognizer with two hand-moved touches and checks its states, its stored baseline
 * and the events that reach a recording view. One test follows a gesture that fails by sideways
 * motion, the other a gesture that is recognised, scaled, panned and ended. The touches keep their
 * positions between calls, so each step builds on the one before it.
 */
#include "ZoduDideruz/GLToolkit/YGLPinchRecognizer.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLZoomEvent.h"

#include "RizuDuvadudova/YConsole.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::GestureView;

// Both touches start on a horizontal line, at (0, 0) and (100, 0), so vertical motion of the pair
// is pure deflection and horizontal spreading is pure change of distance.
class YGLPinchRecognizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = YMake<GestureView>();
        view->addGestureRecognizer(pinch.get());
        a = YGLTouch::create(YGLTouch::kBegan, 0, 0);
        b = YGLTouch::create(YGLTouch::kBegan, 100, 0);
    }
    void TearDown() override { YConsoleFlush(); }
    int32_t feed(std::initializer_list<YGLTouch*> touches)
    {
        return pinch->processEvent(halvane::test::touchEvent(touches).get());
    }
    int32_t moveBoth(double ax, double ay, double bx, double by)
    {
        a->moveTo(ax, ay);
        b->moveTo(bx, by);
        return feed({a.get(), b.get()});
    }
    // Zooms and pans share one list. Each update appends a zoom and then a pan, so zooms sit at
    // even indices and pans at odd ones.
    YGLZoomEvent* zoom(size_t index) const { return view->eventAt<YGLZoomEvent>(index); }
    YGLPanEvent* pan(size_t index) const { return view->eventAt<YGLPanEvent>(index); }
    std::vector<std::string> printed(const halvane::test::ConsoleCapture& console) const
    {
        // Flushed before the capture is read, so that the lines printed so far are compared.
        YConsoleFlush();
        std::vector<std::string> out;
        for (const std::string& line : console.lines())
            out.push_back(line.size() > 13 ? line.substr(13) : line); // without the time stamp
        return out;
    }

    // Declared before the recognizer, so it is built first and destroyed after it.
    halvane::test::FakeClock clock;
    YSmartPtr<YGLPinchRecognizer> pinch = YMake<YGLPinchRecognizer>();
    YSmartPtr<GestureView> view;
    YSmartPtr<YGLTouch> a, b;
};

TEST_F(YGLPinchRecognizerTest, TwoTouchesGiveTheBaselineAndSidewaysMotionFails)
{
    EXPECT_EQ(pinch->priority(), 0);
    EXPECT_EQ(feed({a.get()}), YGLPinchRecognizer::kIdle); // one touch is no pair
    EXPECT_EQ(feed({a.get(), b.get()}), YGLPinchRecognizer::kPossible);
    EXPECT_EQ(pinch->startDistance, 100);
    EXPECT_EQ(pinch->baselineA, 0);
    EXPECT_EQ(pinch->baselineB, 100);
    EXPECT_EQ(pinch->baselineC, 0);
    EXPECT_EQ(pinch->baselineLength, 100);

    halvane::test::ConsoleCapture console;
    // The midpoint (50, 20) gives (0 * 50 + 100 * 20 + 0) / 100 = 20, and the limit must be
    // exceeded to fail.
    EXPECT_EQ(moveBoth(0, 20, 100, 20), YGLPinchRecognizer::kPossible); // exactly 20 does not fail
    EXPECT_EQ(moveBoth(0, 25, 100, 25), YGLPinchRecognizer::kFailed);
    EXPECT_EQ(printed(console), (std::vector<std::string>{"PINCH DEFLECTION is 20.000000", "PINCH DEFLECTION is 25.000000",
                                                         "PINCH DEFLECTION FAIL"}));
    EXPECT_TRUE(view->events.empty());
    // Ending both touches is what takes the recognizer out of the failed state.
    a->phase = b->phase = YGLTouch::kEnded;
    EXPECT_EQ(feed({a.get(), b.get()}), YGLPinchRecognizer::kIdle);
}

TEST_F(YGLPinchRecognizerTest, MovingApartRecognisesThenScalesAndPansTheMidpoint)
{
    feed({a.get(), b.get()});
    halvane::test::ConsoleCapture console;
    EXPECT_EQ(moveBoth(-10, 0, 110, 0), YGLPinchRecognizer::kPossible); // a change of exactly 20
    // The distance 130 differs from 100 by 30, and it becomes the base of all later scales.
    EXPECT_EQ(moveBoth(-15, 0, 115, 0), YGLPinchRecognizer::kRecognized);
    std::vector<std::string> lines = printed(console);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "PINCH STRIIKE!");
    ASSERT_EQ(view->events.size(), 2u);
    EXPECT_EQ(zoom(0)->state, 0);
    EXPECT_EQ(zoom(0)->touchCount, 2);
    EXPECT_EQ(zoom(0)->location.x, 50);
    EXPECT_EQ(zoom(0)->scale, 1.0f);
    EXPECT_EQ(zoom(0)->speed, 0.0f);
    EXPECT_EQ(pan(1)->state, 0);
    EXPECT_EQ(pan(1)->touchCount, 1);
    EXPECT_EQ(pan(1)->translation.x, 0);

    // 260 after 130 is scale 2; the midpoint moved to (60, 10) pans (10, -10). Two events of
    // one instant have speed 0.
    EXPECT_EQ(moveBoth(-70, 10, 190, 10), YGLPinchRecognizer::kRecognized);
    EXPECT_EQ(zoom(2)->scale, 2.0f);
    EXPECT_EQ(zoom(2)->speed, 0.0f);
    EXPECT_EQ(zoom(2)->location.x, 60);
    EXPECT_EQ(pan(3)->translation.x, 10);
    EXPECT_EQ(pan(3)->translation.y, -10);
    EXPECT_EQ(pan(3)->velocity.x, 0);
    // Half a second later: the change from the starting distance over the time since the last.
    clock.advanceSeconds(0.5);
    // The distance is now 160 and the midpoint stays at (60, 10).
    moveBoth(-20, 10, 140, 10);
    EXPECT_NEAR(zoom(4)->speed, (160.0 - 100) / 0.5, 1e-3);

    // A third touch is ignored while the pair holds; lifting one finger ends both streams.
    YSmartPtr<YGLTouch> third = YGLTouch::create(YGLTouch::kBegan, 500, 500);
    // The third touch comes first in the list, yet both slots are already filled, so it takes
    // neither.
    feed({third.get(), a.get(), b.get()});
    EXPECT_EQ(pinch->firstTouch.get(), a.get());
    EXPECT_EQ(pinch->secondTouch.get(), b.get());
    b->phase = YGLTouch::kEnded;
    EXPECT_EQ(feed({a.get(), b.get()}), YGLPinchRecognizer::kIdle);
    // Counted from the end, because the event with the third touch also added a zoom and a pan.
    size_t n = view->events.size();
    ASSERT_GE(n, 2u);
    EXPECT_EQ(zoom(n - 2)->state, 2);
    EXPECT_EQ(zoom(n - 2)->location.x, 60);
    // The final zoom repeats the last measured scale, 160 over the 130 at recognition.
    EXPECT_FLOAT_EQ(zoom(n - 2)->scale, float(160.0 / 130));
    EXPECT_EQ(pan(n - 1)->state, 2);
    EXPECT_EQ(pan(n - 1)->translation.x, 10);
    EXPECT_EQ(pan(n - 1)->translation.y, -10);
}

} // namespace
