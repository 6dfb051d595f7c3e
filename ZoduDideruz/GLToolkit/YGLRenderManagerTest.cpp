/*
 * Drives a render manager through its queue of property changes and checks what readers and
 * objects see at each stage. A set is queued first, the commit that pumpPending() runs moves it to
 * a working table, and stepTransactions() applies it to the object, whose history records the
 * applied values. Readers meanwhile get the newest queued value, so the tests compare value() with
 * applied to tell the stages apart. Later tests cover refused keys, stopping, the renderer list
 * and scales, and the last ones submit from other threads.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderersHolder.h"
#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"
#include "ZoduDideruz/GLToolkit/YGLTransformValue.h"

#include "RizuDuvadudova/YThread.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using halvane::test::FloatObject;
using halvane::test::pumpPending;

// Adds nothing to its base, which supplies the manager, makeObject(), number() and frame() that
// the tests use.
class YGLRenderManagerTest : public halvane::test::RenderManagerFixture {};

// Two ways of reading are compared: value() looks through the queued entries first and gives 0.5,
// while valueForProperty() asks the object itself and still gives 0.25.
TEST_F(YGLRenderManagerTest, ReadersSeeTheNewestSubmissionWhileTheObjectKeepsItsApplied)
{
    YSmartPtr<FloatObject> object = makeObject();
    object->applied = 0.25f;
    ASSERT_TRUE(manager->setProperty(object.get(), number(0.5f).get(), FloatObject::kFloatKey));
    EXPECT_EQ(object->value(), 0.5f);
    YSmartPtr<YNumber> applied = YCast<YNumber>(object->valueForProperty(FloatObject::kFloatKey).get());
    EXPECT_EQ(applied->floatValue(), 0.25f);

    // A second set of the key: read back at once, both applied in order at the step.
    manager->setProperty(object.get(), number(0.75f).get(), FloatObject::kFloatKey);
    EXPECT_EQ(object->value(), 0.75f);
    pumpPending(); // the commit moves them to the working table; nothing is applied yet
    EXPECT_TRUE(object->history.empty());
    EXPECT_EQ(object->value(), 0.75f);
    manager->stepTransactions();
    // Both sets reach the object: a second set of the same key queues behind the first instead of
    // replacing it, so the history holds 0.5 and then 0.75.
    EXPECT_EQ(object->history, (std::vector<float>{0.5f, 0.75f}));
    EXPECT_EQ(object->value(), 0.75f);
}

TEST_F(YGLRenderManagerTest, ReadingSkipsOtherObjectsStoppedEntriesAndForeignClasses)
{
    // The clock is not advanced in this test, so the animation below stays at its start value when
    // a frame runs.
    halvane::test::FakeClock clock;
    YSmartPtr<FloatObject> object = makeObject();
    YSmartPtr<FloatObject> other = makeObject();
    object->applied = 3;
    manager->setProperty(other.get(), number(9).get(), FloatObject::kFloatKey);
    EXPECT_EQ(object->value(), 3.0f); // another object's entry is skipped

    // A running animation reads as its target.
    manager->animateProperty(object.get(), number(0).get(), number(1).get(), FloatObject::kFloatKey, false, 2, 0, false);
    frame();
    // The frame applies the start value 0 while the reader already answers with the end value 1,
    // so the two differ for as long as the animation runs.
    EXPECT_EQ(object->applied, 0.0f);
    EXPECT_EQ(object->value(), 1.0f);
    // Stopped, it no longer counts: the reader goes on to the applied value.
    manager->stopAnimations(object.get(), FloatObject::kFloatKey, YGLObject::kStopInPlace);
    EXPECT_EQ(object->value(), 0.0f);

    // A value of another class reads as none, and a null set travels as a value that reads as none.
    manager->setProperty(object.get(), YGLRectValue::create(YMakeRect(0, 0, 1, 1)).get(), FloatObject::kObjectKey);
    // The lookup is typed: the queued rectangle is no transform, so this read comes back empty,
    // while the next one, asking for the right class, finds it.
    EXPECT_FALSE(manager->propertyValue<YGLTransformValue>(object.get(), FloatObject::kObjectKey));
    EXPECT_TRUE(manager->propertyValue<YGLRectValue>(object.get(), FloatObject::kObjectKey));
    manager->setProperty(object.get(), nullptr, FloatObject::kObjectKey);
    // The untyped read must return an object here, since it is dereferenced; that object stands
    // for the null and does not cast to a rectangle. The typed read below therefore gives null and
    // does not fall back to the earlier rectangle.
    EXPECT_FALSE(manager->propertyValue<YObject>(object.get(), FloatObject::kObjectKey)->cast(YGLRectValue::kClassName));
    EXPECT_FALSE(manager->propertyValue<YGLRectValue>(object.get(), FloatObject::kObjectKey));
}

// Switching transactions off also flushes the queue: the pending 1 is applied without a frame, and
// the later 2 lands inside setProperty() itself.
TEST_F(YGLRenderManagerTest, WithTransactionsOffEverySetLandsAtOnce)
{
    YSmartPtr<FloatObject> object = makeObject();
    manager->setProperty(object.get(), number(1).get(), FloatObject::kFloatKey); // pending when switched off
    manager->setTransactionsEnabled(false);
    EXPECT_EQ(object->applied, 1.0f);
    manager->setProperty(object.get(), number(2).get(), FloatObject::kFloatKey);
    EXPECT_EQ(object->applied, 2.0f);
    // With no queue to run in, the animation from 0 to 5 goes straight to its end value.
    manager->animateProperty(object.get(), number(0).get(), number(5).get(), FloatObject::kFloatKey, false, 1, 0, false);
    EXPECT_EQ(object->applied, 5.0f);
    object->applied = 7;
    // Nothing is queued any more, so a direct change of the applied value is what readers get.
    EXPECT_EQ(object->value(), 7.0f);
    EXPECT_FALSE(manager->releaseLater(object.get()));
}

// Tells the scheduled step from the direct calls: processPendingTransactions() needs a submission
// to have scheduled it, commitTransactions() does not, and stepTransactions() works on what was
// already committed.
TEST_F(YGLRenderManagerTest, TheFrameStepRunsOnlyWhenScheduledWhileCommitAlwaysCommits)
{
    YSmartPtr<FloatObject> object = makeObject();
    manager->processPendingTransactions(); // nothing scheduled: nothing happens
    manager->setProperty(object.get(), number(4).get(), FloatObject::kFloatKey);
    manager->commitTransactions(); // unconditional
    manager->stepTransactions();
    EXPECT_EQ(object->history, (std::vector<float>{4}));
    // The posted step still runs once and finds the main table empty.
    pumpPending();
    // The first set was applied above, so the step it posted has nothing left to move and the
    // history stays at one entry.
    manager->stepTransactions();
    EXPECT_EQ(object->history.size(), 1u);

    // Direct step without a commit applies nothing.
    manager->setProperty(object.get(), number(5).get(), FloatObject::kFloatKey);
    // The new 5 still waits in the main table, which a step does not look at; it takes the pump
    // below to commit it first.
    manager->stepTransactions();
    EXPECT_EQ(object->history.size(), 1u);
    pumpPending();
    manager->stepTransactions();
    EXPECT_EQ(object->history.back(), 5.0f);
}

// Cancelling takes the queued 2 out before the commit, so the reader falls back to the applied 1
// and the next frame has nothing to apply.
TEST_F(YGLRenderManagerTest, CancelledSetIsNeverApplied)
{
    YSmartPtr<FloatObject> object = makeObject();
    object->applied = 1;
    manager->setProperty(object.get(), number(2).get(), FloatObject::kFloatKey);
    manager->cancelTransactions(object.get(), FloatObject::kFloatKey);
    EXPECT_EQ(object->value(), 1.0f);
    frame();
    EXPECT_TRUE(object->history.empty());
}

TEST_F(YGLRenderManagerTest, AReleaseEntryKeepsItsObjectUntilTheFirstStepAfterTheCommit)
{
    // Reports its own destruction through the flag, which must outlive the object because the
    // destructor writes to it.
    struct Tracked : YObject {
        explicit Tracked(bool* destroyed) : destroyed(destroyed) {}
        ~Tracked() override { *destroyed = true; }
        bool* destroyed;
    };
    bool destroyed = false;
    YSmartPtr<Tracked> held = YMake<Tracked>(&destroyed);
    ASSERT_TRUE(manager->releaseLater(held.get()));
    // From here the queued entry holds the last reference, so the flag shows exactly when that
    // entry is let go.
    held = nullptr;
    EXPECT_FALSE(destroyed);
    manager->stepTransactions(); // not committed yet
    EXPECT_FALSE(destroyed);
    pumpPending(); // the commit
    EXPECT_FALSE(destroyed);
    manager->stepTransactions();
    EXPECT_TRUE(destroyed);
}

TEST_F(YGLRenderManagerTest, BadKeysAreRefusedWithALogLineAndTouchNothing)
{
    halvane::test::LogCapture log;
    YSmartPtr<FloatObject> object = makeObject();
    // One key below the range, the first one past its end and one far beyond; the log line below
    // gives the accepted range as 0..199.
    for (int32_t key : {-1, 200, 100000}) {
        EXPECT_FALSE(manager->setProperty(object.get(), number(1).get(), key));
        EXPECT_FALSE(manager->animateProperty(object.get(), number(0).get(), number(1).get(), key, false, 1, 0, false));
        EXPECT_FALSE(manager->stopAnimations(object.get(), key, 1));
        EXPECT_FALSE(manager->stopAnimationsNow(object.get(), key, 1));
        EXPECT_FALSE(manager->cancelTransactions(object.get(), key));
        EXPECT_FALSE(manager->applyPropertyNow(object.get(), number(1).get(), key));
        EXPECT_FALSE(manager->propertyValue<YObject>(object.get(), key));
        EXPECT_FALSE(manager->isAnimating(object.get(), key));
    }
    EXPECT_TRUE(log.contains("GLRenderManager", 1, "property key 200 is outside 0..199"));
    // A frame is run to prove that the refused calls queued nothing, not merely that they answered
    // false.
    frame();
    EXPECT_TRUE(object->history.empty());
}

// Stopping drops what was queued as well as refusing new work: the pending 2 is never applied, and
// the reader gives the 6 written directly to the object.
TEST_F(YGLRenderManagerTest, AfterStopSubmissionsAreDroppedAndReadsGiveAppliedValues)
{
    YSmartPtr<FloatObject> object = makeObject();
    manager->setProperty(object.get(), number(2).get(), FloatObject::kFloatKey);
    manager->animateProperty(object.get(), number(0).get(), number(1).get(), 5, false, 1, 0, false);
    object->applied = 6;
    manager->stop();
    EXPECT_TRUE(manager->isStopped());
    EXPECT_FALSE(manager->setProperty(object.get(), number(3).get(), FloatObject::kFloatKey));
    EXPECT_FALSE(manager->animateProperty(object.get(), number(0).get(), number(1).get(), FloatObject::kFloatKey, false, 1,
                                          0, false));
    EXPECT_FALSE(manager->stopAnimations(object.get(), FloatObject::kFloatKey, 1));
    EXPECT_EQ(object->value(), 6.0f);
    // Commit and step may still be called after the stop; they find nothing to apply.
    manager->commitTransactions();
    manager->stepTransactions();
    EXPECT_TRUE(object->history.empty());
    EXPECT_FALSE(manager->renderFrame());
    EXPECT_FALSE(manager->renderersHolder());
}

// The pump has already committed the set, so a step would apply it. The empty history shows that
// renderFrame() gave up before reaching the step, and the redraw request stays set for a later
// frame.
TEST_F(YGLRenderManagerTest, WithoutAStateManagerFramesAnswerFalseAndCallNothing)
{
    YSmartPtr<FloatObject> object = makeObject();
    manager->setProperty(object.get(), number(2).get(), FloatObject::kFloatKey);
    pumpPending();
    EXPECT_FALSE(manager->stateManager());
    EXPECT_FALSE(manager->renderFrame());
    EXPECT_FALSE(manager->preparePass());
    EXPECT_TRUE(object->history.empty()); // not even the transaction step ran
    EXPECT_TRUE(manager->needsRedraw());
}

TEST_F(YGLRenderManagerTest, RenderersListIsCopiedOnWriteAndReconciled)
{
    YSmartPtr<YGLSceneObject> a = YMake<YGLSceneObject>(), b = YMake<YGLSceneObject>();
    manager->addRenderer(a.get());
    manager->addRenderer(b.get()); // changes the pending list in place
    // This is the pending list, which already holds both scene objects, while the holder's applied
    // list stays empty until a frame applies the change.
    YSmartPtr<YArray> pending = manager->renderers();
    ASSERT_EQ(pending->count(), 2u);
    EXPECT_EQ(manager->renderersHolder()->appliedRenderers()->count(), 0u);
    frame();
    EXPECT_EQ(manager->renderersHolder()->appliedRenderers()->count(), 2u);
    manager->removeRenderer(a.get());
    frame();
    ASSERT_EQ(manager->renderersHolder()->appliedRenderers()->count(), 1u);
    // Removing the first entry moves the second down to index 0.
    EXPECT_EQ(manager->renderersHolder()->appliedRenderers()->objectAtIndex(0), b.get());
    manager->removeAllRenderers();
    frame();
    EXPECT_EQ(manager->renderers()->count(), 0u);
}

TEST_F(YGLRenderManagerTest, ContextCallbacksRunWhenHolderKeyOneIsApplied)
{
    struct Listener : YObject {
        int calls = 0;
        void reset() { ++calls; }
    };
    YSmartPtr<Listener> listener = YMake<Listener>();
    manager->contextCallbacks.addSynchronous(listener.get(), &Listener::reset);
    // The reset travels through the queue like any property: the null value carries no data, and
    // applying this key on the holder is what runs the callbacks, hence no call before the frame.
    manager->setProperty(manager->renderersHolder(), nullptr, YGLRenderersHolder::kContextResetKey);
    EXPECT_EQ(listener->calls, 0);
    frame();
    EXPECT_EQ(listener->calls, 1);
    // Takes the registration out before the local listener goes away.
    manager->contextCallbacks.clear();
}

TEST_F(YGLRenderManagerTest, ScalesReachPendingChildrenOfTheTrees)
{
    YSmartPtr<YGLSceneObject> tree = YMake<YGLSceneObject>(), child = YMake<YGLSceneObject>();
    tree->setRenderManager(manager.get());
    child->setRenderManager(manager.get());
    manager->addRenderer(tree.get());
    tree->addChild(child.get());
    // Neither the renderer nor the child has been applied yet, so the scale has to follow the
    // pending lists to reach the child.
    manager->setContentsScale(2);
    EXPECT_EQ(manager->contentsScale(), 2.0f);
    EXPECT_EQ(child->contentsScale(), 2.0f);
    frame();
    YSmartPtr<YNumber> applied = YCast<YNumber>(child->valueForProperty(YGLSceneObject::kContentsScaleKey).get());
    EXPECT_EQ(applied->floatValue(), 2.0f);
    // Belongs to no tree and sees no frame: setting its manager is enough to give it the current
    // scale as an applied value.
    YSmartPtr<YGLSceneObject> late = YMake<YGLSceneObject>();
    late->setRenderManager(manager.get());
    EXPECT_EQ(YCast<YNumber>(late->valueForProperty(YGLSceneObject::kContentsScaleKey).get())->floatValue(), 2.0f);
}

// Four threads submit in one main-loop pass: one frame step is posted, readers on each thread see
// their newest value at once, and the applied values change only at the step, in submission
// order per object.
TEST_F(YGLRenderManagerTest, SubmissionsFromFourThreadsPostOneFrameStep)
{
    constexpr int kThreads = 4, kPerThread = 2500, kObjects = 100;
    std::vector<YSmartPtr<FloatObject>> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(makeObject());
    // The reference count serves as a counter of posted steps, since a posted step holds a
    // reference to the manager.
    int32_t before = manager->retainCount();
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Each thread has its own 25 objects, thread 1 for example 25 to 49, so no other
                // thread can overwrite the value it reads back.
                FloatObject* object = objects[size_t(t * (kObjects / kThreads) + i % (kObjects / kThreads))].get();
                // Values rise within a thread and end at 9999, which a float holds exactly, so the
                // equality test below is sound.
                float value = float(t * kPerThread + i);
                manager->setProperty(object, YNumber::numberWithFloat(value).get(), FloatObject::kFloatKey);
                if (object->value() != value) ++mismatches;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    // Exactly one posted frame step, which holds one reference to the manager until it runs.
    EXPECT_EQ(manager->retainCount(), before + 1);
    for (const auto& object : objects)
        EXPECT_TRUE(object->history.empty());
    pumpPending();
    EXPECT_EQ(manager->retainCount(), before);
    for (const auto& object : objects)
        EXPECT_TRUE(object->history.empty());
    manager->stepTransactions();
    for (int o = 0; o < kObjects; ++o) {
        const auto& history = objects[size_t(o)]->history;
        // 2500 sets over 25 objects make 100 for each. Object 25 gets 2500, 2525 and so on up to
        // 4975, so a sorted history proves that submission order was kept.
        ASSERT_EQ(history.size(), size_t(kPerThread / (kObjects / kThreads)));
        EXPECT_TRUE(std::is_sorted(history.begin(), history.end()));
        EXPECT_EQ(objects[size_t(o)]->value(), history.back());
    }
}

// Inside a render-thread window, submissions from other threads wait in their own table: readers
// see them, a commit leaves them, and closing the window hands them to the next commit.
TEST_F(YGLRenderManagerTest, RenderThreadWindowHoldsOtherThreadsSubmissions)
{
    YSmartPtr<FloatObject> object = makeObject();
    YSmartPtr<YGLSceneObject> scene = YMake<YGLSceneObject>();
    scene->setRenderManager(manager.get());
    manager->addRenderer(scene.get()); // the frame step lays out the render trees
    frame();
    manager->beginRenderThreadTransactions(true);
    EXPECT_TRUE(manager->inRenderThreadTransactions());
    // The submissions must come from another thread, because those of the main thread go to the
    // main table even while the window is open.
    std::thread other([&] {
        manager->setProperty(object.get(), YNumber::numberWithFloat(8).get(), FloatObject::kFloatKey);
        scene->setNeedsLayout();
    });
    other.join();
    EXPECT_EQ(object->value(), 8.0f);
    EXPECT_FALSE(scene->needsLayout()); // collected until the window closes
    manager->commitTransactions();
    manager->stepTransactions();
    EXPECT_TRUE(object->history.empty());
    // Moves the held set to the main table and passes on the collected layout request; the frame
    // below then applies the 8.
    manager->endRenderThreadTransactions(true);
    EXPECT_TRUE(scene->needsLayout());
    frame();
    EXPECT_EQ(object->history, (std::vector<float>{8}));
    EXPECT_FALSE(scene->needsLayout()); // laid out by the frame step
}

// Readers on other threads while the main thread commits and steps.
TEST_F(YGLRenderManagerTest, ReadersRaceTheStepSafely)
{
    YSmartPtr<FloatObject> object = makeObject();
    std::atomic<bool> done{false};
    std::atomic<float> lastSeen{0};
    std::thread writer([&] {
        for (int i = 1; i <= 2000; ++i) {
            manager->setProperty(object.get(), YNumber::numberWithFloat(float(i)).get(), FloatObject::kFloatKey);
            float seen = object->value();
            // Whether the entry is still queued, already committed or just applied, the writer
            // must not read anything older than what it has just set.
            EXPECT_GE(seen, float(i));
            lastSeen = seen;
        }
        done = true;
    });
    while (!done) {
        manager->commitTransactions();
        manager->stepTransactions();
    }
    writer.join();
    // Picks up the sets that arrived after the loop's last commit, so that the final 2000 is
    // applied.
    frame();
    EXPECT_EQ(object->applied, 2000.0f);
    EXPECT_TRUE(std::is_sorted(object->history.begin(), object->history.end()));
}

} // namespace
