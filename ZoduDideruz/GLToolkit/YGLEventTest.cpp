/*
 * Checks the values that the event factories fill in, the casts along the event class chain, and
 * the bookkeeping of touches and multi-touch events. Events are built directly and read back,
 * without a render manager or any routing. The touch test runs on a fake clock, because a new
 * touch takes its timestamp from the current time.
 */
#include "ZoduDideruz/GLToolkit/YGLDirectionalZoomEvent.h"
#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"
#include "ZoduDideruz/GLToolkit/YGLLongPressEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseOverWindowEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLRotationEvent.h"
#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"
#include "ZoduDideruz/GLToolkit/YGLTVControlButtonEvent.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"

#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

// The kinds are compared as plain numbers, so renumbering them breaks this test even if the
// factories still agree with each other.
TEST(YGLEvent, MouseKindsAndFactories)
{
    YSmartPtr<YGLMouseEvent> move = YGLMouseEvent::createMove(3, 4);
    EXPECT_EQ(move->kind, 0);
    // A move carries no scroll amount, so its delta stays zero.
    EXPECT_EQ(move->delta, 0.0f);
    EXPECT_EQ(move->location.x, 3);
    YSmartPtr<YGLMouseEvent> scroll = YGLMouseEvent::createScroll(1, 1, 1.5f);
    EXPECT_EQ(scroll->kind, 7);
    EXPECT_EQ(scroll->delta, 1.5f);
    EXPECT_EQ(YGLMouseEvent::createScrollAlternate(0, 0, 2)->kind, 8);
    EXPECT_EQ(YGLMouseEvent::createRightUp(0, 0)->kind, 6);
    EXPECT_EQ(YGLMouseEvent::createOtherDown(0, 0)->kind, 3);
    // A new event counts as consumed until a handler sets passOn.
    EXPECT_FALSE(move->passOn);
}

TEST(YGLEvent, HighLevelStatesAndCasts)
{
    YSmartPtr<YGLTapEvent> tap = YGLTapEvent::create(2, 3, 5, 6);
    EXPECT_EQ(tap->state, 2);
    EXPECT_EQ(tap->tapCount, 3);
    EXPECT_EQ(tap->touchCount, 2);
    // A tap must answer to each class it derives from, up to YObject; a cast override that skipped
    // its direct base would fail for one of these names.
    for (YClassName name : {YGLTapEvent::kClassName, YGLTouchHiLevelEvent::kClassName, YGLHiLevelEvent::kClassName,
                            YGLLocatedEvent::kClassName, YGLEvent::kClassName, YObject::kClassName})
        EXPECT_TRUE(tap->cast(name)) << name;
    // Pan is a sibling, not a base, so the cast gives null.
    EXPECT_FALSE(tap->cast(YGLPanEvent::kClassName));
    EXPECT_EQ(tap->className(), YGLTapEvent::kClassName);

    YSmartPtr<YGLTVControlButtonEvent> button = YGLTVControlButtonEvent::create(42);
    EXPECT_EQ(button->location.x, 0);
    // A button press happens in one instant, so it carries state 2, and it has no place on screen:
    // its location is zero and notLocated is set.
    EXPECT_EQ(button->state, 2);
    EXPECT_TRUE(button->notLocated);
    EXPECT_EQ(button->button, 42);

    EXPECT_EQ(YGLMouseOverWindowEvent::createEntered(1, 1)->state, 0);
    EXPECT_EQ(YGLMouseOverWindowEvent::createExited(1, 1)->state, 2);
    EXPECT_EQ(YGLHoverEvent::create(1, 7, 8)->location.y, 8);

    // After the state and touch count come three pairs: location (10, 20), translation (3, -4) and
    // velocity (50, 60).
    YSmartPtr<YGLPanEvent> pan = YGLPanEvent::create(1, 2, 10, 20, 3, -4, 50, 60);
    EXPECT_EQ(pan->translation.y, -4);
    EXPECT_EQ(pan->velocity.x, 50);
    YSmartPtr<YGLDirectionalZoomEvent> zoom = YGLDirectionalZoomEvent::create(1, 2, 0, 0, 1.5f, 0.5f, 2.5f);
    EXPECT_EQ(zoom->scale, 1.5f);
    EXPECT_EQ(zoom->secondaryScale, 2.5f);
    // A directional zoom can be handled as an ordinary zoom too.
    EXPECT_TRUE(zoom->cast(YGLZoomEvent::kClassName));
    EXPECT_EQ(YGLRotationEvent::create(0, 2, 0, 0, 0.3f, 1)->rotation, 0.3f);
    YSmartPtr<YGLLongPressEvent> press = YGLLongPressEvent::createWithForce(0, 1, 2, 3, 0.5f, 1);
    EXPECT_EQ(press->force, 0.5f);
    EXPECT_EQ(press->state, 0);
    EXPECT_EQ(press->touchCount, 1);
}

TEST(YGLEvent, TouchesAndMultiTouchEvents)
{
    // The clock must be in place before the first touch is created, as the timestamp is read at
    // that moment.
    halvane::test::FakeClock clock;
    YSmartPtr<YGLTouch> touch = YGLTouch::create(YGLTouch::kBegan, 1, 1);
    // The clock counts microseconds and the touch stores seconds.
    EXPECT_EQ(touch->timestamp, double(clock.nowMicroseconds()) / 1e6);
    touch->moveTo(4, 5);
    touch->moveTo(7, 9);
    // From (1, 1) to (4, 5) is a step of 3 and 4, length 5; on to (7, 9) is the same again, so the
    // path adds up to 10.
    EXPECT_EQ(touch->pathLength, 10.0f);
    // lastDelta covers just the latest step, not the total of 6 and 8.
    EXPECT_EQ(touch->lastDelta.x, 3);
    EXPECT_EQ(touch->lastDelta.y, 4);
    EXPECT_EQ(touch->startLocation.x, 1);

    YSmartPtr<YGLTouch> ended = YGLTouch::create(YGLTouch::kEnded, 0, 0);
    YSmartPtr<YGLMultiTouchEvent> three =
        YGLMultiTouchEvent::createWithTouches(YArray::arrayWithObjects({touch.get(), ended.get(), ended.get()}).get());
    EXPECT_EQ(three->totalTouchCount, 3);
    // One touch that has not ended is enough to make this false.
    EXPECT_FALSE(three->allTouchesEnded());
    // The event holds one touch but still reports the count of the whole gesture, 3, passed in
    // separately.
    YSmartPtr<YGLMultiTouchEvent> one = YGLMultiTouchEvent::createWithTouch(touch.get(), three->totalTouchCount);
    EXPECT_EQ(one->touches->count(), 1u);
    EXPECT_EQ(one->totalTouchCount, 3);
    // A null array acts as an empty list, and with no touches left, all of them count as ended.
    EXPECT_TRUE(YGLMultiTouchEvent::createWithTouches(nullptr)->allTouchesEnded());
    EXPECT_EQ(YGLMultiTouchEvent::createWithTouches(nullptr)->totalTouchCount, 0);
    EXPECT_TRUE(YGLMultiTouchEvent::createWithTouch(ended.get(), 1)->allTouchesEnded());

    // Hits by phase instead of by position, so the test decides which touches count without laying
    // out a scene.
    struct Hits : YGLSceneObject {
        bool hitTestTouch(YGLTouch* t) override { return t->phase == YGLTouch::kEnded; }
    };
    YSmartPtr<Hits> hits = YMake<Hits>();
    // Entries 1 and 2 both hit; the first match wins.
    EXPECT_EQ(three->indexOfTouchHitting(hits.get()), 1);
    // Without any match the index is -1, be it for an empty list or for a touch that has only
    // begun.
    EXPECT_EQ(YGLMultiTouchEvent::createWithTouches(YArray::array().get())->indexOfTouchHitting(hits.get()), -1);
    EXPECT_EQ(one->indexOfTouchHitting(hits.get()), -1);
}

} // namespace
