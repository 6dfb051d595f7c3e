/*
 * Drives a real render manager with synthetic touches, pointer moves, pans and taps, and checks
 * who was called and in what order. Boxes, recognisers and callback recorders write to one shared
 * log, which takeLog returns and the tests compare as a whole, so an extra or misplaced call fails
 * too. Log entries join an object's name, the call and a number: the touch count for touches, the
 * kind for mouse events and the state for high-level ones.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLGestureRecognizer.h"
#include "ZoduDideruz/GLToolkit/YGLMouseOverWindowEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLRenderersHolder.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::EventBox;
using Log = std::vector<std::string>;

// Answers a scripted state and notes each call in the shared log.
class ScriptedRecognizer : public YGLGestureRecognizer {
public:
    // The answer is what processEvent returns; it does not depend on the touches.
    ScriptedRecognizer(std::string name, Log* log, int32_t priority, int32_t answer)
        : name(std::move(name)), log(log), priority_(priority), answer(answer)
    {
    }
    int32_t priority() const override { return priority_; }
    void reset() override
    {
        log->push_back(name + ":reset");
        YGLGestureRecognizer::reset();
    }
    int32_t processEvent(YGLMultiTouchEvent*) override
    {
        log->push_back(name + ":process");
        // The state is set as well as returned, so the recogniser holds the state it reports.
        return state = answer;
    }
    std::string name;
    Log* log;
    int32_t priority_;
    int32_t answer;
};

class RoutingTest : public halvane::test::RenderManagerFixture {
protected:
    void SetUp() override
    {
        RenderManagerFixture::SetUp();
        // The root covers the positions used here but declines events and stays out of the log, so
        // it neither takes what the boxes pass on nor adds entries.
        tree = makeBox("T", 0, 0, 1000, 1000);
        tree->takes = false;
        tree->quiet = true;
        manager->addRenderer(tree.get());
    }
    static YSmartPtr<YGLMultiTouchEvent> touches(std::initializer_list<YGLTouch*> list)
    {
        return halvane::test::touchEvent(list);
    }
    void dispatch(YGLEvent* event) { manager->dispatchEvent(event); }
    void move(double x, double y) { dispatch(YGLMouseEvent::createMove(x, y).get()); }

    YSmartPtr<EventBox> tree;
};

TEST_F(RoutingTest, ATouchGoesToTheLaterSiblingThenTheEarlierThenTheParent)
{
    YSmartPtr<EventBox> parent = makeBox("P", 0, 0, 100, 100), a = makeBox("A", 0, 0, 50, 50),
                        b = makeBox("B", 10, 10, 50, 50);
    tree->addChild(parent.get());
    parent->addChild(a.get());
    parent->addChild(b.get()); // drawn on top of A
    YSmartPtr<YGLTouch> touch = YGLTouch::create(YGLTouch::kBegan, 20, 20);

    dispatch(touches({touch.get()}).get());
    // The later sibling is asked first, and since it takes the touch, A and P are not asked.
    EXPECT_EQ(takeLog(), (Log{"B:touch1"}));
    EXPECT_EQ(touch->target.get(), b.get());

    YSmartPtr<YGLTouch> second = YGLTouch::create(YGLTouch::kBegan, 20, 20);
    // B is still asked and logged, but now declines, so the search goes on to A.
    b->takes = false;
    dispatch(touches({second.get()}).get());
    EXPECT_EQ(takeLog(), (Log{"B:touch1", "A:touch1"}));
    EXPECT_EQ(second->target.get(), a.get());

    YSmartPtr<YGLTouch> third = YGLTouch::create(YGLTouch::kBegan, 20, 20);
    a->takes = false;
    dispatch(touches({third.get()}).get());
    // The parent comes last, after both children have declined.
    EXPECT_EQ(takeLog(), (Log{"B:touch1", "A:touch1", "P:touch1"}));
    EXPECT_EQ(third->target.get(), parent.get());

    // A touch with a target goes straight to it, wherever it is now; its end clears the target.
    third->moveTo(500, 500);
    third->phase = YGLTouch::kEnded;
    dispatch(touches({third.get()}).get());
    EXPECT_EQ(takeLog(), (Log{"P:touch1"}));
    EXPECT_EQ(third->target.get(), nullptr);
}

TEST_F(RoutingTest, ASecondTouchOnAReceiverIsAttachedWithoutASecondDelivery)
{
    YSmartPtr<EventBox> a = makeBox("A", 0, 0, 100, 100);
    tree->addChild(a.get());
    YSmartPtr<YGLTouch> one = YGLTouch::create(YGLTouch::kBegan, 10, 10), two = YGLTouch::create(YGLTouch::kBegan, 20, 20),
                        three = YGLTouch::create(YGLTouch::kBegan, 30, 30);
    // All three touches travel in one event. The first makes A a receiver; the other two hit A and
    // are attached to it.
    dispatch(touches({one.get(), two.get(), three.get()}).get());
    EXPECT_EQ(takeLog(), (Log{"A:touch1"}));
    // The delivered event holds one touch but still carries the total of the original.
    EXPECT_EQ(a->lastTotalTouchCount, 3);
    EXPECT_EQ(two->target.get(), a.get());
    EXPECT_EQ(three->target.get(), a.get());
}

TEST_F(RoutingTest, AnObjectThatCapturesAllTouchesKeepsTheStreamUntilEveryTouchEnded)
{
    YSmartPtr<EventBox> capturer = makeBox("C", 0, 0, 100, 100), other = makeBox("O", 200, 0, 100, 100);
    capturer->capturesAllTouches = true;
    tree->addChild(capturer.get());
    tree->addChild(other.get());
    // The first touch misses the capturer; the second hits it, so it is still found.
    YSmartPtr<YGLTouch> outside = YGLTouch::create(YGLTouch::kBegan, 500, 500), inside = YGLTouch::create(YGLTouch::kBegan, 10, 10);
    dispatch(touches({outside.get(), inside.get()}).get());
    // C gets the original event with both touches, not a single-touch copy.
    EXPECT_EQ(takeLog(), (Log{"C:touch2"}));
    EXPECT_EQ(manager->touchCapture(), capturer.get());

    YSmartPtr<YGLTouch> onOther = YGLTouch::create(YGLTouch::kBegan, 210, 10);
    // The touch lies over O, yet the capture sends it to C without a hit test.
    dispatch(touches({onOther.get()}).get());
    EXPECT_EQ(takeLog(), (Log{"C:touch1"}));
    onOther->phase = YGLTouch::kEnded;
    // The ending event still goes to C, and the capture is dropped after that delivery.
    dispatch(touches({onOther.get()}).get());
    EXPECT_EQ(manager->touchCapture(), nullptr);
    EXPECT_EQ(takeLog(), (Log{"C:touch1"}));
    // With the capture gone, the same position reaches O again.
    dispatch(touches({YGLTouch::create(YGLTouch::kBegan, 210, 10).get()}).get());
    EXPECT_EQ(takeLog(), (Log{"O:touch1"}));
}

TEST_F(RoutingTest, RecognisersBelowARecognisedOneAreReset)
{
    YSmartPtr<EventBox> a = makeBox("A", 0, 0, 100, 100);
    tree->addChild(a.get());
    // Added in mixed order on purpose: the log below shows them run from the highest priority
    // down, with equal ones in the order they were added. Of the four, the one answering 2 is the
    // one that recognises.
    YSmartPtr<ScriptedRecognizer> low = YMake<ScriptedRecognizer>("low", &log, 0, 1);
    YSmartPtr<ScriptedRecognizer> middle = YMake<ScriptedRecognizer>("mid", &log, 1, 2);
    YSmartPtr<ScriptedRecognizer> equal = YMake<ScriptedRecognizer>("mid2", &log, 1, 1);
    YSmartPtr<ScriptedRecognizer> high = YMake<ScriptedRecognizer>("high", &log, 2, 1);
    a->addGestureRecognizer(low.get());
    a->addGestureRecognizer(middle.get());
    a->addGestureRecognizer(equal.get());
    a->addGestureRecognizer(high.get());
    dispatch(touches({YGLTouch::create(YGLTouch::kBegan, 10, 10).get()}).get());
    // high ran before anything was recognised, so it is not reset. mid2 shares mid's priority of 1
    // and is still processed; low, with 0, is below it and is reset.
    EXPECT_EQ(takeLog(), (Log{"A:touch1", "high:process", "mid:process", "mid2:process", "low:reset"}));

    // An object that did not take the touch has its recognisers left alone.
    a->takes = false;
    dispatch(touches({YGLTouch::create(YGLTouch::kBegan, 10, 10).get()}).get());
    EXPECT_EQ(takeLog(), (Log{"A:touch1"}));
}

TEST_F(RoutingTest, APanBegunOnAnObjectStaysWithItUntilItEnds)
{
    YSmartPtr<EventBox> a = makeBox("A", 0, 0, 100, 100), b = makeBox("B", 200, 0, 100, 100);
    tree->addChild(a.get());
    tree->addChild(b.get());
    // The first argument is the state: 0 begins the pan, 1 continues it and 2 ends it.
    dispatch(YGLPanEvent::create(0, 1, 10, 10, 0, 0, 0, 0).get());
    dispatch(YGLPanEvent::create(1, 1, 250, 10, 240, 0, 0, 0).get()); // over B now
    // The end still goes to A, and A is then forgotten as the receiver of pans.
    dispatch(YGLPanEvent::create(2, 1, 250, 10, 240, 0, 0, 0).get());
    EXPECT_EQ(takeLog(), (Log{"A:YGLPanEvent0", "A:YGLPanEvent1", "A:YGLPanEvent2"}));
    dispatch(YGLPanEvent::create(0, 1, 250, 10, 0, 0, 0, 0).get());
    // The new pan is routed by position, which shows that A was released.
    EXPECT_EQ(takeLog(), (Log{"B:YGLPanEvent0"}));
    // Another gesture class has its own receiver; an ended event is routed but not kept.
    dispatch(YGLTapEvent::create(1, 1, 10, 10).get());
    dispatch(YGLTapEvent::create(1, 1, 250, 10).get());
    // Taps arrive in state 2, so A is not kept as their receiver and the second tap is free to
    // reach B.
    EXPECT_EQ(takeLog(), (Log{"A:YGLTapEvent2", "B:YGLTapEvent2"}));
}

// A control: takes the pointer on a press and gives it back on release.
class Control : public EventBox {
public:
    using EventBox::EventBox;
    void handleMouseEvent(YGLMouseEvent* event) override
    {
        // Logged before the capture changes, so the calls which that change causes follow the
        // mouse entry.
        EventBox::handleMouseEvent(event);
        if (event->kind == YGLMouseEvent::kLeftDown) renderManager()->setPointerCapture(this);
        if (event->kind == YGLMouseEvent::kLeftUp) renderManager()->setPointerCapture(nullptr);
    }
    // The base releases the capture when the pointer leaves the window.
    void handleEvent(YGLHiLevelEvent* event) override
    {
        EventBox::handleEvent(event);
        if (YCastPtr<YGLMouseOverWindowEvent>(event)) YGLSceneObject::handleEvent(event);
    }
};

class PointerCaptureTest : public RoutingTest {
protected:
    void SetUp() override
    {
        RoutingTest::SetUp();
        // Built by hand because makeBox makes plain boxes, so the manager's defaults have to be
        // applied here too.
        control = YMake<Control>("K", &log, 0, 0, 100, 100);
        control->setDefaultsFromRenderManager(manager.get());
        beside = makeBox("L", 100, 0, 100, 100);
        tree->addChild(control.get());
        tree->addChild(beside.get());
        recorder = YMake<halvane::test::CallRecorder>(&log, "released");
        // The release callback writes to the same log, which fixes its place among the object
        // calls.
        manager->captureReleaseCallbacks.addSynchronous(recorder.get(), &halvane::test::CallRecorder::called);
    }

    YSmartPtr<Control> control;
    YSmartPtr<EventBox> beside;
    YSmartPtr<halvane::test::CallRecorder> recorder;
};

TEST_F(PointerCaptureTest, DraggingOutOfAPressedControlEndsItsHoverButKeepsTheDrags)
{
    move(10, 10);
    // The mouse event has to be consumed before the hover is sent, so mouse0 precedes hover0.
    EXPECT_EQ(takeLog(), (Log{"K:mouse0", "K:hover0"}));
    move(20, 10);
    // Still on the same object, so the hover state is 1 for moving over it, not 0 for entering.
    EXPECT_EQ(takeLog(), (Log{"K:mouse0", "K:hover1"}));
    dispatch(YGLMouseEvent::createLeftDown(20, 10).get());
    EXPECT_EQ(manager->pointerCapture(), control.get());
    EXPECT_EQ(takeLog(), (Log{"K:mouse1"}));

    move(150, 10); // dragged over L
    // During a capture the hover is settled before the mouse event is delivered, the reverse of an
    // uncaptured move. L gets nothing although the pointer is over it.
    EXPECT_EQ(takeLog(), (Log{"K:hover2", "K:mouse0"}));
    EXPECT_EQ(manager->hoveredObject(), nullptr);
    move(160, 10);
    // The hover has already ended, so a further move outside does not send a second leave.
    EXPECT_EQ(takeLog(), (Log{"K:mouse0"}));

    // The release re-dispatches a move where the pointer is, so L is hovered at once.
    dispatch(YGLMouseEvent::createLeftUp(160, 10).get());
    // K was no longer hovered, so no hover2 appears. The move is routed inside the call that ends
    // the capture, before the release callback.
    EXPECT_EQ(takeLog(), (Log{"K:mouse2", "K:captureEnded", "L:mouse0", "L:hover0", "released"}));
    EXPECT_EQ(manager->pointerCapture(), nullptr);
    EXPECT_EQ(manager->hoveredObject(), beside.get());
}

TEST_F(PointerCaptureTest, DraggingBackIntoTheControlHoversItAgain)
{
    move(10, 10);
    dispatch(YGLMouseEvent::createLeftDown(10, 10).get());
    move(150, 10);
    takeLog();
    move(50, 10);
    // K's hover ended while the pointer was outside, so coming back counts as entering.
    EXPECT_EQ(takeLog(), (Log{"K:hover0", "K:mouse0"}));
    // Another object taking the capture tells the holder who has it now.
    manager->setPointerCapture(beside.get());
    // The holder is passed the new object, which shows as captureMoved; a release passes null and
    // shows as captureEnded.
    EXPECT_EQ(takeLog(), (Log{"K:captureMoved"}));
    EXPECT_EQ(manager->pointerCapture(), beside.get());
}

TEST_F(PointerCaptureTest, LeavingTheWindowEndsTheHoverAndTheHolderLetsGo)
{
    move(10, 10);
    dispatch(YGLMouseEvent::createLeftDown(10, 10).get());
    takeLog();
    dispatch(YGLMouseOverWindowEvent::createExited(10, 10).get());
    Log seen = takeLog();
    // An assertion rather than an expectation, because the indexing and back() below need a log
    // that is not empty.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], "K:YGLMouseOverWindowEvent2");
    EXPECT_EQ(seen[1], "K:captureEnded");
    // The leave comes last: the holder handles the window event and lets go before the hover is
    // ended.
    EXPECT_EQ(seen.back(), "K:hover2");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "released"), seen.end());
    EXPECT_EQ(manager->pointerCapture(), nullptr);
    EXPECT_EQ(manager->hoveredObject(), nullptr);

    // Entering again refreshes the hover at the entry point.
    dispatch(YGLMouseOverWindowEvent::createEntered(150, 10).get());
    // The entry event does not reach L itself; the log shows just the move made from it.
    EXPECT_EQ(takeLog(), (Log{"L:mouse0", "L:hover0"}));
}

TEST_F(PointerCaptureTest, AMoveThatNobodyTakesEndsTheHover)
{
    move(150, 10);
    takeLog();
    move(500, 500);
    // Nothing lies at (500, 500) but the root, which declines, so the walk ends with passOn set
    // and L is left.
    EXPECT_EQ(takeLog(), (Log{"L:hover2"}));
    EXPECT_EQ(manager->hoveredObject(), nullptr);
}

TEST_F(RoutingTest, HiddenNotShownAndNotAcceptingSubtreesGetNothing)
{
    struct Case {
        const char* name;
        // A captureless lambda converts to this plain function pointer.
        void (*hide)(YGLSceneObject*);
    } cases[] = {
        {"hidden", [](YGLSceneObject* o) { o->setVisible(false); }},
        {"not shown by layout", [](YGLSceneObject* o) { o->setShownByLayout(false); }},
        {"not accepting", [](YGLSceneObject* o) { o->setAcceptsEvents(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the boxes of the previous case, which would otherwise stay in the tree.
        tree->removeAllChildren();
        YSmartPtr<EventBox> parent = makeBox("P", 0, 0, 100, 100), child = makeBox("C", 0, 0, 100, 100);
        tree->addChild(parent.get());
        parent->addChild(child.get());
        // Just the parent is changed. The child accepts events by itself, so an empty log shows
        // that the whole subtree is skipped.
        c.hide(parent.get());
        // Touches, mouse events and gestures go through separate passes, so one of each is sent.
        dispatch(touches({YGLTouch::create(YGLTouch::kBegan, 10, 10).get()}).get());
        move(10, 10);
        dispatch(YGLPanEvent::create(0, 1, 10, 10, 0, 0, 0, 0).get());
        EXPECT_EQ(takeLog(), Log{});
    }
}

// Named as the keyboard events of the hosts are.
class KeyboardEvent : public YGLEvent {
public:
    // dispatchEvent recognises keyboard events by this class name, not by a cast.
    YClassName className() const override { return "YGLKeyboardEvent"; }
};

TEST_F(RoutingTest, KeyboardAndUnknownEventsAndEventsAfterStopAreDropped)
{
    YSmartPtr<EventBox> a = makeBox("A", 0, 0, 100, 100);
    tree->addChild(a.get());
    dispatch(YMake<KeyboardEvent>().get());
    // A plain event matches none of the classes dispatchEvent looks for and ends there.
    dispatch(YMake<YGLEvent>().get());
    dispatch(nullptr);
    EXPECT_EQ(takeLog(), Log{});

    // Stopping lets go of the hovered object and the capture holder.
    move(10, 10);
    manager->setPointerCapture(a.get());
    EXPECT_EQ(manager->hoveredObject(), a.get());
    takeLog();
    manager->stop();
    EXPECT_EQ(manager->hoveredObject(), nullptr);
    EXPECT_EQ(manager->pointerCapture(), nullptr);
    move(10, 10);
    dispatch(touches({YGLTouch::create(YGLTouch::kBegan, 10, 10).get()}).get());
    // A capture asked for after stop is refused as well: no call is logged and there is still no
    // holder.
    manager->setPointerCapture(a.get());
    EXPECT_EQ(takeLog(), Log{});
    EXPECT_EQ(manager->pointerCapture(), nullptr);
}

TEST_F(RoutingTest, ADeferredEventArrivesOnlyAfterTheNextCommitAndStep)
{
    YSmartPtr<halvane::test::CallRecorder> unhandled = YMake<halvane::test::CallRecorder>(&log, "unhandled");
    manager->unhandledEventCallbacks.addSynchronous(unhandled.get(), &halvane::test::CallRecorder::calledWith);
    YSmartPtr<EventBox> a = makeBox("A", 0, 0, 100, 100);
    tree->addChild(a.get());
    YSmartPtr<YGLTapEvent> tap = YGLTapEvent::create(1, 1, 10, 10);
    // The tap lies inside A, so immediate routing would have put A in the log.
    tap->deferred = true;
    dispatch(tap.get());
    // Pumping alone must not deliver the event; it arrives with the step below.
    halvane::test::pumpPending();
    EXPECT_TRUE(unhandled->events.empty());
    manager->stepTransactions();
    ASSERT_EQ(unhandled->events.size(), 1u);
    // The callback gets the very event that was dispatched, not a copy.
    EXPECT_EQ(unhandled->events[0].get(), tap.get());
    EXPECT_EQ(takeLog(), Log{"unhandled"}); // not routed to A by position
    manager->unhandledEventCallbacks.clear();
}

} // namespace

namespace {

// Keeps every hover event it is sent.
class HoverKeeper : public halvane::test::EventBox {
public:
    using EventBox::EventBox;
    void handleEvent(YGLHiLevelEvent* event) override
    {
        // Holding a reference raises the event's retain count above one, which makes sendHover
        // create a new event next time instead of rewriting this one.
        if (YGLHoverEvent* hover = YCastPtr<YGLHoverEvent>(event)) kept.push_back(hover);
        EventBox::handleEvent(event);
    }
    std::vector<YSmartPtr<YGLHoverEvent>> kept;
};

TEST_F(RoutingTest, AHoverEventAHandlerKeptIsNotChangedByLaterMoves)
{
    YSmartPtr<HoverKeeper> keeper = YMake<HoverKeeper>("H", &log, 0, 0, 100, 100);
    keeper->setDefaultsFromRenderManager(manager.get());
    YSmartPtr<EventBox> beside = makeBox("L", 100, 0, 100, 100);
    tree->addChild(keeper.get());
    tree->addChild(beside.get());
    move(10, 10);
    move(20, 30);
    move(150, 10); // onto L, which is sent the events H no longer holds
    move(160, 10);
    // On the third move L is entered before H is left, so H's last hover follows L's first.
    EXPECT_EQ(takeLog(), (Log{"H:mouse0", "H:hover0", "H:mouse0", "H:hover1", "L:mouse0", "L:hover0", "H:hover2",
                              "L:mouse0", "L:hover1"}));
    // H keeps its enter, its move and its leave. The fourth move concerns L alone and adds
    // nothing.
    ASSERT_EQ(keeper->kept.size(), 3u);
    const int32_t states[] = {0, 1, 2};
    // The leave carries the pointer's new position, 150, which is already outside H.
    const double xs[] = {10, 20, 150};
    for (size_t i = 0; i < 3; ++i) {
        // With i + 1 taken modulo 3, the pairs are 0-1, 1-2 and 2-0, so all three events are shown
        // to be distinct objects.
        EXPECT_NE(keeper->kept[i].get(), keeper->kept[(i + 1) % 3].get());
        EXPECT_EQ(keeper->kept[i]->state, states[i]);
        EXPECT_EQ(keeper->kept[i]->location.x, xs[i]);
    }
}

} // namespace
