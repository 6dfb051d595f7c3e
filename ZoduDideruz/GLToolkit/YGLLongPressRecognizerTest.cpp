/*
 * Drives the recogniser with touch events and a fake clock, and checks its state and the events
 * its view receives. The fixture gives press and view the render manager, which runs the hold
 * timer, so time passes only when a case advances the clock and steps the manager. A touch is
 * changed in place and fed again, because the recogniser tells touches apart by object. The last
 * case sends its events through the manager instead, to see two recognisers on one object.
 */
#include "ZoduDideruz/GLToolkit/YGLLongPressRecognizer.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLLongPressEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPinchRecognizer.h"

#include "RizuDuvadudova/YConsole.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::GestureView;

class YGLLongPressRecognizerTest : public halvane::test::RenderManagerFixture {
protected:
    void SetUp() override
    {
        RenderManagerFixture::SetUp();
        view = YMake<GestureView>();
        view->setDefaultsFromRenderManager(manager.get());
        // Without the manager no timer would start and the press could never be recognised.
        press->setDefaultsFromRenderManager(manager.get());
        view->addGestureRecognizer(press.get());
        finger = YGLTouch::create(YGLTouch::kBegan, 30, 40);
    }
    int32_t feed(std::initializer_list<YGLTouch*> touches)
    {
        return press->processEvent(halvane::test::touchEvent(touches).get());
    }
    // Lets the hold timer run for the time: a commit, a first step and one at the end.
    void hold(double seconds)
    {
        // The animation has to be committed and take its first step before the clock moves, so
        // that the time advanced counts towards the hold.
        frame();
        clock.advanceSeconds(seconds);
        manager->stepTransactions();
    }
    YGLLongPressEvent* event(size_t index) const { return view->eventAt<YGLLongPressEvent>(index); }

    halvane::test::FakeClock clock;
    YSmartPtr<YGLLongPressRecognizer> press = YMake<YGLLongPressRecognizer>();
    YSmartPtr<GestureView> view;
    YSmartPtr<YGLTouch> finger;
};

TEST_F(YGLLongPressRecognizerTest, AStillTouchIsAPress07SecondsLaterUntilItLifts)
{
    EXPECT_EQ(press->priority(), 2);
    EXPECT_EQ(feed({finger.get()}), YGLLongPressRecognizer::kPossible);
    // Stops just short of the 0.7 s; the further 0.01 s below completes it.
    hold(0.69);
    EXPECT_TRUE(view->events.empty());
    clock.advanceSeconds(0.01);
    manager->stepTransactions();
    ASSERT_EQ(view->events.size(), 1u);
    EXPECT_EQ(press->state, YGLLongPressRecognizer::kRecognized);
    EXPECT_EQ(event(0)->state, 0);
    EXPECT_EQ(event(0)->touchCount, 1);
    EXPECT_EQ(event(0)->location.x, 30);
    EXPECT_EQ(event(0)->location.y, 40);

    finger->phase = 1;
    // Moves 2 points, and the changed event follows the touch to its new centre.
    finger->moveTo(32, 40);
    EXPECT_EQ(feed({finger.get()}), YGLLongPressRecognizer::kRecognized);
    EXPECT_EQ(event(1)->state, 1);
    EXPECT_EQ(event(1)->location.x, 32);

    // Lifting ends it at the last centroid with no touch left, and the recogniser fails.
    finger->phase = YGLTouch::kEnded;
    EXPECT_EQ(feed({finger.get()}), YGLLongPressRecognizer::kFailed);
    ASSERT_EQ(view->events.size(), 3u);
    EXPECT_EQ(event(2)->state, 2);
    EXPECT_EQ(event(2)->touchCount, 0);
    EXPECT_EQ(event(2)->location.x, 32);
    // The next event starts over.
    EXPECT_EQ(feed({YGLTouch::create(YGLTouch::kBegan, 0, 0).get()}), YGLLongPressRecognizer::kPossible);
}

// The view must hear nothing in either case, as no began event was sent.
TEST_F(YGLLongPressRecognizerTest, TravelOrAnEarlyLiftFailsSilentlyAndRevertsTheTimer)
{
    struct Case {
        const char* name;
        void (*change)(YGLTouch*);
    } cases[] = {
        {"travelled 30 there and back", [](YGLTouch* t) { t->moveTo(45, 40), t->moveTo(30, 40); }},
        {"lifted", [](YGLTouch* t) { t->phase = YGLTouch::kEnded; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new touch for each case, since the one before has already travelled or ended. Feeding
        // it restarts the failed recogniser.
        finger = YGLTouch::create(YGLTouch::kBegan, 30, 40);
        feed({finger.get()});
        hold(0.3);
        c.change(finger.get());
        EXPECT_EQ(feed({finger.get()}), YGLLongPressRecognizer::kFailed);
        // Runs well past 0.7 s: a timer still going would recognise the press here.
        hold(1.0);
        EXPECT_TRUE(view->events.empty());
        EXPECT_EQ(press->state, YGLLongPressRecognizer::kFailed);
    }
}

TEST_F(YGLLongPressRecognizerTest, ASecondFingerDuringTheHoldIsPartOfThePress)
{
    YSmartPtr<YGLTouch> second = YGLTouch::create(YGLTouch::kBegan, 50, 60);
    feed({finger.get()});
    hold(0.3);
    feed({finger.get(), second.get()});
    // 0.3 and 0.4 add up to the full hold, so the second finger has not restarted the timer.
    hold(0.4);
    ASSERT_EQ(view->events.size(), 1u);
    EXPECT_EQ(event(0)->touchCount, 2);
    // The centre of (30, 40) and (50, 60) is (40, 50), although only the first finger was down
    // when the hold began.
    EXPECT_EQ(event(0)->location.x, 40);
    EXPECT_EQ(event(0)->location.y, 50);
    // Key 5 is not the hold timer, so it is refused. Key 1 with 0.5 is accepted but sends no
    // further event.
    EXPECT_FALSE(press->setValueForProperty(YNumber::numberWithFloat(1).get(), 5));
    EXPECT_TRUE(press->setValueForProperty(YNumber::numberWithFloat(0.5f).get(), 1));
    EXPECT_EQ(view->events.size(), 1u);
}

TEST_F(YGLLongPressRecognizerTest, ARecognisedPressMakesTheRouterResetAPinchOnTheSameObject)
{
    YSmartPtr<halvane::test::EventBox> box = makeBox("V", 0, 0, 1000, 1000);
    YSmartPtr<YGLLongPressRecognizer> longPress = YMake<YGLLongPressRecognizer>();
    longPress->setDefaultsFromRenderManager(manager.get());
    YSmartPtr<YGLPinchRecognizer> pinch = YMake<YGLPinchRecognizer>();
    box->addGestureRecognizer(pinch.get());
    box->addGestureRecognizer(longPress.get());
    manager->addRenderer(box.get());
    // Two fingers 100 points apart suit both recognisers, so each is in its possible state after
    // the first event.
    YSmartPtr<YGLTouch> a = YGLTouch::create(YGLTouch::kBegan, 100, 100), b = YGLTouch::create(YGLTouch::kBegan, 200, 100);
    YSmartPtr<YMutableArray> both = YMutableArray::arrayWithObjects({a.get(), b.get()});
    manager->dispatchEvent(YGLMultiTouchEvent::createWithTouches(both.get()).get());
    EXPECT_EQ(pinch->state, YGLPinchRecognizer::kPossible);
    hold(0.7);
    EXPECT_EQ(longPress->state, YGLLongPressRecognizer::kRecognized);

    // Far enough apart for a pinch, but the press keeps it reset.
    a->moveTo(50, 100);
    b->moveTo(250, 100);
    manager->dispatchEvent(YGLMultiTouchEvent::createWithTouches(both.get()).get());
    EXPECT_EQ(pinch->state, YGLPinchRecognizer::kIdle);
    EXPECT_EQ(longPress->state, YGLLongPressRecognizer::kRecognized);
    std::vector<std::string> seen = takeLog();
    // Log entries join the box's label, the event's class and its state number: no zoom began, and
    // the press sent one began and one changed event.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "V:YGLZoomEvent0"), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "V:YGLLongPressEvent0"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "V:YGLLongPressEvent1"), 1);
    // Ending the touches lets go of their object (each touch holds the one it went to).
    a->phase = b->phase = YGLTouch::kEnded;
    manager->dispatchEvent(YGLMultiTouchEvent::createWithTouches(both.get()).get());
    EXPECT_FALSE(a->target);
    YConsoleFlush();
}

} // namespace
