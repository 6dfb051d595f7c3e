/*
 * Tests the holder through a real render manager, with scripted trees that write their names to a
 * shared log when they are picked. Changes are submitted first and take effect in frame(), so each
 * test runs a frame before it checks applied state. The log then shows which trees were asked, in
 * what order, and whether the unhandled-event callback ran.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderersHolder.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/MGLPickable.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Log = std::vector<std::string>;

// A tree that picks by a script: it finds an object or not, and handles the event or passes it on.
class PickingTree : public YGLSceneObject, public MGLPickable {
public:
    PickingTree(std::string name, Log* log, bool takesPart, bool finds, bool handles)
        : name(std::move(name)), log(log), takesPart(takesPart), finds(finds), handles(handles)
    {
    }
    YObject* object() const override { return const_cast<PickingTree*>(this); }
    void* cast(YClassName className) const override
    {
        // MGLPickable is a second base, so its address can differ from the object's. The pointer
        // must be converted to that base before it becomes a void pointer.
        if (className == MGLPickable::kClassName) return const_cast<MGLPickable*>(static_cast<const MGLPickable*>(this));
        return YGLSceneObject::cast(className);
    }
    bool takesPartInPickingApplied() const override { return takesPart; }
    bool pick(YGLHiLevelEvent* event) override
    {
        log->push_back(name);
        // passOn is the reverse of handles: a tree that does not handle the event lets the holder
        // go on to the next one.
        event->passOn = !handles;
        return finds;
    }
    std::string name;
    // Borrowed from the fixture, so it must outlive the tree.
    Log* log;
    bool takesPart, finds, handles;
};

class YGLRenderersHolderTest : public halvane::test::RenderManagerFixture {
protected:
    YGLRenderersHolder* holder() { return manager->renderersHolder(); }
    YSmartPtr<PickingTree> addTree(const char* name, bool takesPart, bool finds, bool handles)
    {
        YSmartPtr<PickingTree> tree = YMake<PickingTree>(name, &log, takesPart, finds, handles);
        tree->setDefaultsFromRenderManager(manager.get());
        manager->addRenderer(tree.get());
        return tree;
    }
    void pickDeferred()
    {
        YSmartPtr<YGLTapEvent> tap = YGLTapEvent::create(1, 1, 5, 5);
        // Set before dispatch, so the event waits for the frame below to be picked.
        tap->deferred = true;
        manager->dispatchEvent(tap.get());
        frame();
    }
};

TEST_F(YGLRenderersHolderTest, LookupColoursChangeAtTheFrameStep)
{
    YSmartPtr<YGLSceneObject> a = YMake<YGLSceneObject>(), b = YMake<YGLSceneObject>();
    EXPECT_TRUE(holder()->registerLookupColor(YNumber::numberWithInt(7).get(), a.get()));
    // The registration was accepted, but the table stays unchanged until the frame.
    EXPECT_EQ(holder()->objectForLookupColor(7), nullptr);
    frame();
    EXPECT_EQ(holder()->objectForLookupColor(7), a.get());
    // An equal identifier of another number kind replaces the mapping.
    holder()->registerLookupColor(YNumber::numberWithLongLong(7).get(), b.get());
    // Object a now moves to identifier 8 while 7 goes to b, which shows that the mappings are
    // independent.
    holder()->registerLookupColor(YNumber::numberWithInt(8).get(), a.get());
    frame();
    EXPECT_EQ(holder()->objectForLookupColor(7), b.get());
    EXPECT_EQ(holder()->objectForLookupColor(8), a.get());
    holder()->unregisterLookupColor(YNumber::numberWithInt(7).get());
    frame();
    EXPECT_EQ(holder()->objectForLookupColor(7), nullptr);
    EXPECT_EQ(holder()->objectForLookupColor(8), a.get());
    // Nothing to map, or a value of another class: refused or ignored.
    EXPECT_FALSE(holder()->registerLookupColor(nullptr, a.get()));
    // The key is accepted for a plain number, but the cast to a table entry fails, so the mapping
    // of 8 must survive.
    EXPECT_TRUE(holder()->setValueForProperty(YNumber::numberWithInt(8).get(), YGLRenderersHolder::kLookupColorKey));
    EXPECT_EQ(holder()->objectForLookupColor(8), a.get());
}

TEST_F(YGLRenderersHolderTest, ADeferredEventGoesDownThePickingTreesUntilOneHandlesIt)
{
    // The recorder writes to the same log as the trees, so one list shows both the picks and the
    // callback, in order.
    YSmartPtr<halvane::test::CallRecorder> unhandled = YMake<halvane::test::CallRecorder>(&log, "unhandled");
    manager->unhandledEventCallbacks.addSynchronous(unhandled.get(), &halvane::test::CallRecorder::calledWith);
    struct Case {
        const char* name;
        std::vector<std::array<bool, 3>> trees; // takes part, finds, handles; first is bottom
        // Trees are named t0, t1 and so on from the bottom, and picking starts at the top. In the
        // case handled without an object, t1 stops the walk, so t0 is not asked, but nothing was
        // found and the callback follows.
        Log expected;
    } cases[] = {
        {"no trees", {}, {"unhandled"}},
        {"top finds and handles", {{true, true, true}, {true, true, true}}, {"t1"}},
        {"top passes on", {{true, true, true}, {true, false, false}}, {"t1", "t0"}},
        {"a tree not picking is skipped", {{true, true, true}, {false, true, true}}, {"t0"}},
        {"handled without an object", {{true, true, true}, {true, false, true}}, {"t1", "unhandled"}},
        {"nobody finds", {{true, false, false}, {true, false, false}}, {"t1", "t0", "unhandled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one manager, so trees left from the case before would be picked too.
        manager->removeAllRenderers();
        std::vector<YSmartPtr<PickingTree>> trees;
        for (size_t i = 0; i < c.trees.size(); ++i)
            trees.push_back(addTree(("t" + std::to_string(i)).c_str(), c.trees[i][0], c.trees[i][1], c.trees[i][2]));
        frame();
        // Empties the log, so that the comparison covers the pick alone.
        takeLog();
        pickDeferred();
        EXPECT_EQ(takeLog(), c.expected);
    }
    // The manager belongs to the fixture and outlives the local recorder.
    manager->unhandledEventCallbacks.clear();
}

} // namespace
