/*
 * Checks how scene objects behave on the two paths by which their state changes. Setters such as
 * addChild and setVisible leave a pending value that getters answer with at once, while the
 * applied fields follow when frame() runs; setValueForProperty and the apply methods reach the
 * applied fields directly. The tests move between both paths to pin down when each side changes,
 * then cover the cached layout box, event passing, recogniser order and pointer capture. Each test
 * builds its objects through make(), which ties them to the fixture's manager.
 */
#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLBBoxValue.h"
#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseOverWindowEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"
#include "ZoduDideruz/GLToolkit/YGLTransformValue.h"

#include <gtest/gtest.h>

namespace {

class YGLSceneObjectTest : public halvane::test::RenderManagerFixture {
protected:
    // The defaults come from the fixture's manager, so that setters have somewhere to submit to
    // and frame() can apply what they submitted.
    YSmartPtr<YGLSceneObject> make()
    {
        YSmartPtr<YGLSceneObject> object = YMake<YGLSceneObject>();
        object->setDefaultsFromRenderManager(manager.get());
        return object;
    }
    // Copies the entries as raw pointers, so that two lists compare by identity and order. A null
    // array gives an empty vector.
    static std::vector<YObject*> list(const YArray* array)
    {
        std::vector<YObject*> out;
        for (uint64_t i = 0; array && i < array->count(); ++i)
            out.push_back(array->objectAtIndex(i));
        return out;
    }
};

// An applied list that is replaced by the same children in another order must leave each child
// with its applied parent; a removal carried out after the matching add would clear it.
TEST_F(YGLSceneObjectTest, ReorderingRemovesAndAddsAgainWithTheParentSet)
{
    YSmartPtr<YGLSceneObject> parent = make(), a = make(), b = make();
    parent->addChild(a.get());
    parent->addChild(b.get()); // builds on the pending list
    EXPECT_EQ(list(parent->children().get()), (std::vector<YObject*>{a.get(), b.get()}));
    EXPECT_EQ(a->parent().get(), parent.get()); // answered before the frame
    EXPECT_EQ(a->appliedParent(), nullptr);
    frame();
    EXPECT_EQ(list(parent->appliedChildren()), (std::vector<YObject*>{a.get(), b.get()}));

    // Written straight to the applied side, so the new order shows without a frame() in between.
    parent->setValueForProperty(YArray::arrayWithObjects({b.get(), a.get()}).get(), YGLSceneObject::kChildrenKey);
    EXPECT_EQ(list(parent->appliedChildren()), (std::vector<YObject*>{b.get(), a.get()}));
    EXPECT_EQ(a->appliedParent(), parent.get());
    EXPECT_EQ(b->appliedParent(), parent.get());

    parent->setValueForProperty(YArray::array().get(), YGLSceneObject::kChildrenKey);
    EXPECT_EQ(parent->appliedChildren()->count(), 0u);
    EXPECT_EQ(a->appliedParent(), nullptr);
    // Not an array: nothing changes.
    parent->applyAddChild(a.get());
    // The count of 1 below comes from the applyAddChild just before, so a list wrongly emptied by
    // the number would show as 0.
    parent->setValueForProperty(YNumber::numberWithInt(3).get(), YGLSceneObject::kChildrenKey);
    EXPECT_EQ(parent->appliedChildren()->count(), 1u);
}

// The parent getter follows the pending child lists, so a removal is visible before the frame
// while appliedParent changes with it.
TEST_F(YGLSceneObjectTest, PendingRemovalsAndTheParentAnswer)
{
    YSmartPtr<YGLSceneObject> parent = make(), child = make(), other = make();
    parent->addChild(child.get());
    frame();
    parent->removeChild(child.get());
    EXPECT_FALSE(child->parent());
    parent->removeChild(other.get()); // not a child: an unchanged list
    frame();
    EXPECT_EQ(child->appliedParent(), nullptr);
    // Added and removed again within one frame: the second change has to build on the first, which
    // leaves an empty list to apply.
    other->addChild(child.get());
    child->removeFromParent();
    EXPECT_FALSE(child->parent());
    frame();
    EXPECT_EQ(other->appliedChildren()->count(), 0u);
}

// An object that grows takes over the box of its first child: the empty parent ends with origin
// 10, 10 and size 5 by 5, not with a box stretched from 0, 0 to 15, 15.
TEST_F(YGLSceneObjectTest, AGrowingObjectTakesItsChildsBox)
{
    YSmartPtr<YGLSceneObject> parent = make(), child = make(), sprite = make();
    child->setValueForProperty(YGLBBoxValue::create(YGLBBox(10, 10, 0, 5, 5, 0)).get(), YGLSceneObject::kBoundingBoxKey);
    parent->applyAddChild(child.get());
    YGLBBox box = parent->appliedBoundingBox();
    EXPECT_EQ(box.x, 10);
    EXPECT_EQ(box.y, 10);
    EXPECT_EQ(box.width, 5);
    EXPECT_EQ(box.height, 5);
    parent->applyRemoveChild(child.get());
    EXPECT_EQ(parent->appliedBoundingBox().width, 5); // not narrowed
    sprite->setGrowsWithChildren(false);
    sprite->applyAddChild(child.get());
    EXPECT_TRUE(sprite->appliedBoundingBox().isZero());
}

// The cached box outlives a change of the bounding box itself: the width stays 40 after the box is
// set to 50, until the child's visibility change marks the cache invalid and the next read gives
// 50.
TEST_F(YGLSceneObjectTest, TheCachedLayoutBoxIsRecomputedAfterAChildsVisibilityChange)
{
    YSmartPtr<YGLSceneObject> parent = make(), child = make();
    parent->applyAddChild(child.get());
    parent->setValueForProperty(YGLBBoxValue::create(YGLBBox(0, 0, 0, 40, 30, 0)).get(), YGLSceneObject::kBoundingBoxKey);
    EXPECT_EQ(parent->cachedLayoutBox().width, 40);
    EXPECT_TRUE(parent->isLayoutBoxValid());
    parent->setValueForProperty(YGLBBoxValue::create(YGLBBox(0, 0, 0, 50, 30, 0)).get(), YGLSceneObject::kBoundingBoxKey);
    EXPECT_EQ(parent->cachedLayoutBox().width, 40); // cached
    // Invalidates the parent's cache at once; no frame() is needed for it.
    child->setVisible(false);
    EXPECT_FALSE(parent->isLayoutBoxValid());
    EXPECT_EQ(parent->cachedLayoutBox().width, 50);
    // A maximum of 0 leaves that axis unlimited: the width drops from 50 to 20, but the height
    // stays 30.
    parent->setMaximumSize(20, 0, 0);
    EXPECT_EQ(parent->cachedLayoutBox().width, 20);
    EXPECT_EQ(parent->cachedLayoutBox().height, 30);
}

TEST_F(YGLSceneObjectTest, PropertiesGoThroughTheManager)
{
    YSmartPtr<YGLSceneObject> object = make();
    YGLMatrix4 moved = YGLMatrix4::makeTranslation(1, 2, 3);
    object->setTransform(moved);
    object->setVisible(false);
    // Element 13 holds the y translation, here the 2 of (1, 2, 3), and is read before any frame
    // has applied it.
    EXPECT_EQ(object->transform().m[13], 2.0f);
    EXPECT_FALSE(object->isVisible());
    // The getter already says hidden, yet the applied state still shows the object until frame()
    // runs.
    EXPECT_TRUE(object->isShownApplied());
    frame();
    EXPECT_FALSE(object->isShownApplied());
    EXPECT_FALSE(object->isShown());
    // Null values take the keys' defaults; unknown keys are refused.
    object->setValueForProperty(nullptr, YGLSceneObject::kTransformKey);
    EXPECT_TRUE(YGLMatrix4::equals(object->transform(), YGLMatrix4()));
    EXPECT_FALSE(object->setValueForProperty(nullptr, 10));
    EXPECT_FALSE(object->valueForProperty(2));

    YGLMatrix4 world = YGLMatrix4::makeScale(2, 2, 2);
    object->setTransform(moved);
    frame();
    YSmartPtr<YGLPrepareInfo> info =
        YGLPrepareInfo::create(false, YRect(), YRect(), 1, YGLMatrix4(), world, YGLMatrix4(), 0, YPoint());
    YGLMatrix4 result = object->prepare(info.get());
    // The parent's matrix stands on the left, so a point is moved by the object's own transform
    // first and scaled by the world matrix second.
    EXPECT_TRUE(YGLMatrix4::equals(result, YGLMatrix4::product(world, moved)));
    object->setValueForProperty(YGLBBoxValue::create(YGLBBox(0, 0, 0, 1, 1, 1)).get(), YGLSceneObject::kBoundingBoxKey);
    // The box starts at x 0, is moved to 1 and then scaled by 2, which gives 2; its width of 1
    // becomes 2 by the scale alone.
    EXPECT_EQ(object->worldBoundingBox().x, 2);
    EXPECT_EQ(object->worldBoundingBox().width, 2);
}

TEST_F(YGLSceneObjectTest, DefaultHandlersPassEventsToTheParent)
{
    // Counts what arrives and leaves passOn alone, so the flag checked below tells whether someone
    // took the event.
    struct Catcher : YGLSceneObject {
        int mouse = 0, hiLevel = 0, touch = 0;
        void handleMouseEvent(YGLMouseEvent*) override { ++mouse; }
        void handleEvent(YGLHiLevelEvent*) override { ++hiLevel; }
        void handleTouchEvent(YGLMultiTouchEvent*) override { ++touch; }
    };
    YSmartPtr<Catcher> parent = YMake<Catcher>();
    parent->setDefaultsFromRenderManager(manager.get());
    YSmartPtr<YGLSceneObject> child = make();
    parent->addChild(child.get());
    // The parent link is applied here, before the events are sent to the child.
    frame();
    YSmartPtr<YGLMouseEvent> mouse = YGLMouseEvent::createLeftDown(1, 2);
    child->handleMouseEvent(mouse.get());
    child->handleEvent(YGLHoverEvent::create(0, 1, 2).get());
    child->handleTouchEvent(YGLMultiTouchEvent::createWithTouches(nullptr).get());
    EXPECT_EQ(parent->mouse, 1);
    EXPECT_EQ(parent->hiLevel, 1);
    EXPECT_EQ(parent->touch, 1);
    EXPECT_FALSE(mouse->passOn);
    EXPECT_FALSE(child->hitTestMouse(mouse.get()));

    YSmartPtr<YGLSceneObject> orphan = make();
    // The same event is used again: with no parent to hand it to, the default handler sets passOn,
    // which was false after the catcher took it.
    orphan->handleMouseEvent(mouse.get());
    EXPECT_TRUE(mouse->passOn);
}

// Fixes the priority at construction and returns its state unchanged from processEvent, so that
// only the ordering is under test.
class PriorityRecognizer : public YGLGestureRecognizer {
public:
    explicit PriorityRecognizer(int32_t priority) : priority_(priority) {}
    int32_t priority() const override { return priority_; }
    int32_t processEvent(YGLMultiTouchEvent*) override { return state; }
    int32_t priority_;
};

// The digit in each name is its priority. Added as a0, b2, c0, d1, e2, they must come out as b2,
// e2, d1, a0, c0: a newcomer goes behind those of its own priority and ahead of lower ones.
TEST_F(YGLSceneObjectTest, RecognisersAreKeptByDescendingPriorityEqualOnesInTheOrderAdded)
{
    YSmartPtr<YGLSceneObject> object = make();
    EXPECT_TRUE(object->gestureRecognizers().empty());
    YSmartPtr<PriorityRecognizer> a0 = YMake<PriorityRecognizer>(0), b2 = YMake<PriorityRecognizer>(2),
                                  c0 = YMake<PriorityRecognizer>(0), d1 = YMake<PriorityRecognizer>(1),
                                  e2 = YMake<PriorityRecognizer>(2);
    for (PriorityRecognizer* r : {a0.get(), b2.get(), c0.get(), d1.get(), e2.get()})
        object->addGestureRecognizer(r);
    std::vector<YGLGestureRecognizer*> order;
    for (const auto& r : object->gestureRecognizers())
        order.push_back(r.get());
    EXPECT_EQ(order, (std::vector<YGLGestureRecognizer*>{b2.get(), e2.get(), d1.get(), a0.get(), c0.get()}));
    EXPECT_EQ(d1->view(), object.get());

    // Removal also clears the recogniser's view, which would otherwise still name an object that
    // no longer lists it.
    object->removeGestureRecognizer(d1.get());
    EXPECT_EQ(d1->view(), nullptr);
    EXPECT_EQ(object->gestureRecognizers().size(), 4u);
    object->removeGestureRecognizer(d1.get()); // not in the list: nothing
    EXPECT_EQ(object->gestureRecognizers().size(), 4u);

    // A recogniser kept elsewhere outlives its view without pointing at it.
    object = nullptr;
    EXPECT_EQ(a0->view(), nullptr);
    a0->state = YGLGestureRecognizer::kRecognized;
    a0->reset();
    EXPECT_EQ(a0->state, YGLGestureRecognizer::kIdle);
}

// Only an exit event delivered to the capturing object ends the capture: neither an exit at
// another object nor a tap at the holder does.
TEST_F(YGLSceneObjectTest, LeavingTheWindowEndsThePointerCaptureOfItsHolderOnly)
{
    YSmartPtr<YGLSceneObject> parent = make(), holder = make(), other = make();
    parent->addChild(holder.get());
    manager->setPointerCapture(holder.get());
    other->handleEvent(YGLMouseOverWindowEvent::createExited(0, 0).get());
    EXPECT_EQ(manager->pointerCapture(), holder.get());
    holder->handleEvent(YGLTapEvent::create(1, 1, 0, 0).get());
    EXPECT_EQ(manager->pointerCapture(), holder.get());

    YSmartPtr<YGLMouseOverWindowEvent> exited = YGLMouseOverWindowEvent::createExited(0, 0);
    holder->handleEvent(exited.get());
    EXPECT_EQ(manager->pointerCapture(), nullptr);
    EXPECT_TRUE(exited->passOn); // still passed up to the parentless parent
}

} // namespace
