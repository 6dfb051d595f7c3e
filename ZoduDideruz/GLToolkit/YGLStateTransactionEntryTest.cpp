/*
 * Steps property animations on a fake clock and checks which values reach the object, in which
 * frame, and when the end of a key is reported. The tests queue changes through the manager, move
 * time with advance, and read the object's applied value, its history and its endedKeys. A frame
 * without any advance applies the start value, because an entry's timing begins at its first step.
 * One test builds an entry without manager or object to check its computations alone.
 */
#include "ZoduDideruz/GLToolkit/YGLStateTransactionEntry.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"

#include "Tests/Support/FakeClock.h"
#include "ZoduDideruz/Bitmap/YColor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using halvane::test::FloatObject;

class Animations : public halvane::test::RenderManagerFixture {
protected:
    // Only queues the animation; values arrive with the next frame. A failing ASSERT_TRUE returns
    // from this helper alone, so the body of the calling test still runs on.
    void animate(float from, float to, float duration, bool fromCurrent = false, bool replace = false,
                 YGLAnimationCurve curve = YGLAnimationCurve(), float delay = 0)
    {
        ASSERT_TRUE(manager->animatePropertyWithCurve(object.get(), number(from).get(), number(to).get(),
                                                      FloatObject::kFloatKey, fromCurrent, duration, delay, replace,
                                                      curve));
    }
    void advance(double seconds)
    {
        // Time moves before the frame, so the step already sees the new time.
        clock.advanceSeconds(seconds);
        frame();
    }

    void SetUp() override
    {
        RenderManagerFixture::SetUp();
        object = makeObject();
    }

    halvane::test::FakeClock clock;
    YSmartPtr<FloatObject> object;
};

TEST_F(Animations, EachCurveIsFollowedFrameByFrameAndLandsExactlyOnTheTarget)
{
    const YGLAnimationCurve curves[] = {YGLAnimationCurve(), YGLAnimationCurve::make(1, 2), YGLAnimationCurve::make(2, 8),
                                        YGLAnimationCurve::make(3, 0), YGLAnimationCurve::makeInHoldOut(16384, 49151)};
    for (const YGLAnimationCurve& curve : curves) {
        SCOPED_TRACE(curve.curveKind);
        // The rounds share one object, so the records of the previous curve are cleared before the
        // counts below are taken.
        object->history.clear();
        object->endedKeys.clear();
        // From 2 to 12 in 1 s: the frame at time 0 and ten steps of 0.1 s give 11 values, and
        // value i belongs to progress i/10.
        animate(2, 12, 1, false, false, curve);
        frame();
        for (int i = 1; i < 10; ++i)
            advance(0.1);
        advance(0.1);
        ASSERT_EQ(object->history.size(), 11u);
        for (int i = 0; i < 10; ++i)
            EXPECT_NEAR(object->history[size_t(i)], YGLAnimationCurve::evaluate(curve, 2, 12, float(i) / 10), 1e-4f) << i;
        // Compared exactly, unlike the values before it, because the last frame applies the target
        // and not a computed value.
        EXPECT_EQ(object->history.back(), 12.0f);
        EXPECT_EQ(object->endedKeys, (std::vector<int32_t>{FloatObject::kFloatKey}));
        // One frame past the end shows that the finished entry writes nothing more and has left
        // the object's running list.
        advance(0.1);
        EXPECT_EQ(object->history.size(), 11u);
        EXPECT_FALSE(object->hasActiveTransactions());
    }
}

TEST_F(Animations, InHoldOutHoldsTheStartAndEstimatesAQuarterOfTheDuration)
{
    YGLAnimationCurve hold = YGLAnimationCurve::makeInHoldOut(16384, 49151); // 0.25 and 0.75
    animate(0, 10, 2, false, false, hold);
    frame();
    EXPECT_EQ(object->applied, 10.0f); // runs from the target back first
    // Half a second of 2 s is progress 0.25, right on the border where the hold begins, hence the
    // tolerance in the next check.
    advance(0.5);
    EXPECT_NEAR(object->applied, 0.0f, 1e-3f);
    advance(0.5);
    EXPECT_EQ(object->applied, 0.0f);
    // 1.4 s of 2 s is progress 0.7, still below 0.75, so the start value is held.
    advance(0.4);
    EXPECT_EQ(object->applied, 0.0f);
    advance(0.6);
    EXPECT_EQ(object->applied, 10.0f);

    // Starting from the current value when it equals the start value skips the first phase:
    // the estimate is duration x 0.25, so the first frame already holds the start value.
    object->applied = 0;
    object->history.clear();
    animate(0, 10, 2, true, false, hold);
    frame();
    EXPECT_EQ(object->history, (std::vector<float>{0}));
}

TEST_F(Animations, AColourGoesChannelByChannelTruncated)
{
    manager->animateProperty(object.get(), YColor::colorWithRGBA(0, 0, 0, 255).get(),
                             YColor::colorWithRGBA(255, 255, 255, 255).get(), FloatObject::kObjectKey, false, 1, 0, false);
    frame();
    // Halfway each of the three colour channels is at 127.5 and is cut to 127, while alpha goes
    // from 255 to 255 and stays.
    advance(0.5);
    YSmartPtr<YColor> colour = YCast<YColor>(object->object.get());
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->value(), YColor::colorWithRGBA(127, 127, 127, 255)->value());
    advance(0.5);
    EXPECT_EQ(YCast<YColor>(object->object.get())->value(), 0xFFFFFFFFu);
}

TEST_F(Animations, APlainSetWaitsBehindARunningAnimation)
{
    animate(0, 1, 1);
    frame();
    // Queued while the animation runs, the set is held back at every frame until the key is free.
    manager->setProperty(object.get(), number(5).get(), FloatObject::kFloatKey);
    advance(0.5);
    EXPECT_EQ(object->applied, 0.5f);
    advance(0.5);
    // The 1 and the 5 come from the same frame: the animation ends first, then the waiting set
    // finds the key free. The single notification is the animation's, as a plain set reports none.
    EXPECT_EQ(object->history, (std::vector<float>{0, 0.5f, 1, 5}));
    EXPECT_EQ(object->endedKeys.size(), 1u);
}

TEST_F(Animations, AReplacingAnimationTakesTheRunningOneOverSilently)
{
    animate(0, 10, 1);
    frame();
    advance(0.5);
    // The clock moves without a frame, so the old animation and its replacement are both stepped
    // in the next one.
    clock.advanceSeconds(0.25);
    animate(100, 200, 1, false, true);
    frame();
    // The old animation still applies 7.5 at 0.75 s; then the replacement retargets it and steps
    // it again in the same frame, which gives 100. No end is reported, because the running entry
    // lives on with new values.
    EXPECT_EQ(object->history, (std::vector<float>{0, 5, 7.5f, 100}));
    EXPECT_TRUE(object->endedKeys.empty());
    advance(0.5);
    EXPECT_EQ(object->applied, 150.0f);
    advance(0.5);
    EXPECT_EQ(object->applied, 200.0f);
    EXPECT_EQ(object->endedKeys.size(), 1u);
    advance(0.5);
    // The values are 0, 5, 7.5, 100, 150 and 200; the frame after the end adds none.
    EXPECT_EQ(object->history.size(), 6u);
}

TEST_F(Animations, FromCurrentHalfWayStartsAtHalfTheDuration)
{
    // With 5 already applied, the path from 0 to 10 in 2 s is entered at 1 s. The next frames are
    // at progress 0.75 and 1, so the animation ends after one second instead of two.
    object->applied = 5;
    animate(0, 10, 2, true);
    frame();
    EXPECT_EQ(object->history, (std::vector<float>{5}));
    advance(0.5);
    EXPECT_EQ(object->applied, 7.5f);
    advance(0.5);
    EXPECT_EQ(object->applied, 10.0f);
    EXPECT_EQ(object->endedKeys.size(), 1u);
}

TEST_F(Animations, StopModes)
{
    struct Case {
        int32_t mode;
        float expected;
        size_t notifications;
    };
    // Each case stops an animation from 0 to 10 at 5: mode 1 jumps to 10, mode 2 goes back to 0,
    // modes 3 and 4 leave 5, and mode 4 alone reports no end.
    for (Case c : {Case{1, 10, 1}, Case{2, 0, 1}, Case{3, 5, 1}, Case{4, 5, 0}}) {
        SCOPED_TRACE(c.mode);
        object->endedKeys.clear();
        animate(0, 10, 1);
        frame();
        advance(0.5);
        ASSERT_EQ(object->applied, 5.0f);
        EXPECT_TRUE(manager->isAnimating(object.get(), FloatObject::kFloatKey));
        object->stopAnimations(FloatObject::kFloatKey, c.mode);
        // The entry is no longer live once the stop is requested, so it stops counting as an
        // animation before the frame that carries the stop out.
        EXPECT_FALSE(manager->isAnimating(object.get(), FloatObject::kFloatKey));
        EXPECT_EQ(object->applied, 5.0f); // acts at the next step
        frame();
        EXPECT_EQ(object->applied, c.expected);
        EXPECT_EQ(object->endedKeys.size(), c.notifications);
        // Nothing of it is left behind: a plain set lands at once.
        manager->setProperty(object.get(), number(-3).get(), FloatObject::kFloatKey);
        // One frame is enough only if the stopped entry has left the running list; otherwise the
        // set would still be waiting behind it.
        frame();
        EXPECT_EQ(object->applied, -3.0f);
    }
}

TEST_F(Animations, StopNowEndsAtOnce)
{
    animate(0, 10, 1);
    frame();
    advance(0.5);
    object->stopAnimationsNow(FloatObject::kFloatKey, YGLObject::kJumpToEnd);
    EXPECT_EQ(object->applied, 10.0f);
    EXPECT_EQ(object->endedKeys.size(), 1u);
    advance(0.5);
    EXPECT_EQ(object->history.back(), 10.0f);
    // The values are 0, 5 and the 10 applied by the stop itself; the later frame adds nothing.
    EXPECT_EQ(object->history.size(), 3u);

    // A pending animation not yet committed can be stopped at once too.
    animate(0, 4, 1);
    object->stopAnimationsNow(FloatObject::kFloatKey, YGLObject::kRevertToStart);
    EXPECT_EQ(object->applied, 0.0f);
    frame();
    // The fourth value is the 0 applied by the stop. The frame finds nothing left to run, so the
    // start value is not applied a second time.
    EXPECT_EQ(object->history.size(), 4u);
}

TEST_F(Animations, ADelayWithoutDurationEndsThenApplies)
{
    animate(0, 8, 0, false, false, YGLAnimationCurve(), 0.5f);
    frame();
    advance(0.25);
    EXPECT_TRUE(object->history.empty());
    // The first frame started the delay, and this step reaches 0.5 s. It reports the end of the
    // key but applies nothing, since the target is left to the next step.
    advance(0.25);
    EXPECT_TRUE(object->history.empty());
    EXPECT_EQ(object->endedKeys.size(), 1u);
    frame();
    EXPECT_EQ(object->history, (std::vector<float>{8}));
}

TEST_F(Animations, ImmediateAnimationNeedsNoCommit)
{
    ASSERT_TRUE(manager->animatePropertyImmediately(object.get(), number(0).get(), number(4).get(), FloatObject::kFloatKey,
                                                    false, 1, 0, YGLAnimationCurve()));
    // Steps the entries directly, without the frame() that the other tests use to bring queued
    // changes in.
    manager->stepTransactions();
    EXPECT_EQ(object->history, (std::vector<float>{0}));
    clock.advanceSeconds(0.5);
    // Retargets the running one.
    manager->animatePropertyImmediately(object.get(), number(10).get(), number(20).get(), FloatObject::kFloatKey, false, 1, 0,
                                        YGLAnimationCurve());
    manager->stepTransactions();
    // The retargeted entry starts its timing again at this step, so it shows the new start value
    // 10 and not 15, the halfway point.
    EXPECT_EQ(object->applied, 10.0f);
    clock.advanceSeconds(1);
    manager->stepTransactions();
    EXPECT_EQ(object->applied, 20.0f);
}

TEST(YGLStateTransactionEntry, ValuesOfOtherClassesAreNotInterpolated)
{
    // Without an object the entry can compute values but has nothing to apply them to, so it is
    // never stepped here.
    YSmartPtr<YGLStateTransactionEntry> entry =
        YGLStateTransactionEntry::createAnimation(nullptr, nullptr, nullptr, 30, false, 1, 0, false);
    YSmartPtr<YNumber> to = YNumber::numberWithFloat(3);
    EXPECT_EQ(entry->interpolatedValue(YNumber::numberWithFloat(1).get(), to.get(), 0.5f).get()->cast(YNumber::kClassName) != nullptr, true);
    EXPECT_EQ(YCast<YNumber>(entry->interpolatedValue(YNumber::numberWithFloat(1).get(), to.get(), 0.5f).get())->floatValue(), 2.0f);
    YSmartPtr<YColor> colour = YColor::colorWithRGBA(1, 2, 3, 4);
    // A number and a colour cannot be mixed, in either direction, so the target itself comes back,
    // checked by pointer.
    EXPECT_EQ(entry->interpolatedValue(YNumber::numberWithFloat(1).get(), colour.get(), 0.5f).get(), colour.get());
    EXPECT_EQ(entry->interpolatedValue(colour.get(), to.get(), 0.5f).get(), to.get());
    YSmartPtr<YGLRectValue> rect = YGLRectValue::create(YMakeRect(0, 0, 1, 1));
    // Another kind of start value is held until the last frame.
    YSmartPtr<YObject> plain = YMake<YGLObject>();
    EXPECT_EQ(entry->interpolatedValue(plain.get(), rect.get(), 0.5f).get(), plain.get());
    EXPECT_EQ(entry->interpolatedValue(nullptr, rect.get(), 0.5f).get(), rect.get());
    // Start and target are numbers but the current value is a colour, so no point on the path can
    // be found and the offset is 0.
    EXPECT_EQ(entry->timeOffset(YNumber::numberWithFloat(0).get(), colour.get(), to.get(), 1), 0.0f);
    // An absent target still travels as a value.
    EXPECT_TRUE(entry->value());
    // A duration of 1 s is enough to count as running, even before the first step; progress is
    // still 0.
    EXPECT_TRUE(entry->isRunning());
    EXPECT_EQ(entry->progress(), 0.0f);
}

TEST_F(Animations, RemovingAKeyWithoutEntryStillNotifies)
{
    // No entry was ever added for key 12, yet its end is reported. After the manager has stopped,
    // the same call reports nothing, so the count stays at one.
    object->removeActiveTransaction(12);
    EXPECT_EQ(object->endedKeys, (std::vector<int32_t>{12}));
    manager->stop();
    object->removeActiveTransaction(12);
    EXPECT_EQ(object->endedKeys.size(), 1u);
}

} // namespace
