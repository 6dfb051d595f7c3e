/*
 * Checks the listener list by having listeners append what happens to them to one shared log,
 * gCalls, whose exact contents give both the calls and their order. Methods added as synchronous
 * must have logged by the time call returns. Those added with add are posted, so that test has to
 * pump the run loop before it sees anything. Destructors log too, which makes object lifetimes
 * part of the expected order.
 */
#include "RizuDuvadudova/YCallback.h"

#include "RizuDuvadudova/YThread.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using halvane::test::pumpUntil;

namespace {

std::vector<std::string> gCalls;

class Listener : public YObject {
public:
    explicit Listener(std::string name) : name_(std::move(name)) {}
    ~Listener() override { gCalls.push_back(name_ + " destroyed"); }
    virtual void changed(YObject*, int value) { gCalls.push_back(name_ + " " + std::to_string(value)); }
    // Logs after the removal, so the entry also shows that the method ran on once it had left the
    // list. The list field must be set first.
    void removeListeners(YObject*, int) { list->removeTarget(this); gCalls.push_back(name_ + " removed"); }

    YCallback<YObject*, int>* list = nullptr;

protected:
    std::string name_;
};

class LoudListener : public Listener {
public:
    using Listener::Listener;
    void changed(YObject*, int value) override { gCalls.push_back(name_ + " LOUD " + std::to_string(value)); }
};

class YCallbackTest : public testing::Test {
protected:
    // Listeners still alive when a test body ends log their destruction after its last check, so
    // the log is emptied before each test.
    void SetUp() override { gCalls.clear(); }
};

} // namespace

TEST_F(YCallbackTest, CallsSynchronousMethodsInTheOrderAdded)
{
    YCallback<YObject*, int> list;
    list.call(nullptr, 0); // empty: nothing happens
    YSmartPtr<Listener> a = YMake<Listener>("a"), b = YMake<Listener>("b"), c = YMake<Listener>("c");
    list.addSynchronous(a.get(), &Listener::changed);
    list.addSynchronous(b.get(), &Listener::changed);
    list.addSynchronous(c.get(), &Listener::changed);
    list.call(a, 1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a 1", "b 1", "c 1"}));
}

TEST_F(YCallbackTest, RemoveTargetLeavesTheOthersInOrder)
{
    YCallback<YObject*, int> list;
    YSmartPtr<Listener> a = YMake<Listener>("a"), b = YMake<Listener>("b");
    list.addSynchronous(a.get(), &Listener::changed);
    list.addSynchronous(b.get(), &Listener::changed);
    list.addSynchronous(a.get(), &Listener::changed);
    list.addSynchronous(b.get(), &Listener::changed);
    list.addSynchronous(b.get(), &Listener::changed);
    // One call takes out both entries of a, the first and the third, and leaves the three of b.
    // Repeated entries are kept and called once each.
    list.removeTarget(a.get());
    EXPECT_EQ(list.count(), 3u);
    list.call(nullptr, 2);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b 2", "b 2", "b 2"}));
}

TEST_F(YCallbackTest, ABoundVirtualMethodReachesTheOverride)
{
    YCallback<YObject*, int> list;
    YSmartPtr<Listener> loud = YMake<LoudListener>("x");
    list.addSynchronous(loud.get(), &Listener::changed);
    list.call(nullptr, 3);
    // The selector gets its arguments when it is made, so perform takes none and passes 4.
    YSmartPtr<YSelector> bound = YMakeSelector(loud.get(), &Listener::changed, nullptr, 4);
    bound->perform();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"x LOUD 3", "x LOUD 4"}));
}

TEST_F(YCallbackTest, AMethodMayRemoveItselfWhileBeingCalled)
{
    YCallback<YObject*, int> list;
    YSmartPtr<Listener> a = YMake<Listener>("a"), b = YMake<Listener>("b");
    a->list = &list;
    list.addSynchronous(a.get(), &Listener::removeListeners);
    list.addSynchronous(b.get(), &Listener::changed);
    list.call(nullptr, 5);
    // a's removal moved b to index 0, which the call had already passed.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a removed"}));
    list.call(nullptr, 6);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a removed", "b 6"}));
}

TEST_F(YCallbackTest, PostedCallsRunLaterOnTheMainThreadAndKeepARemovedTargetAlive)
{
    YCallback<YObject*, int> list;
    YSmartPtr<YObject> argument = YMake<Listener>("argument");
    YSmartPtr<Listener> listener = YMake<Listener>("l");
    // Unlike addSynchronous, this leaves the log empty right after call.
    list.add(listener.get(), &Listener::changed);
    list.call(argument, 7);
    list.call(argument, 8);
    EXPECT_TRUE(gCalls.empty());
    list.removeTarget(listener.get());
    // Both local references go before the loop is pumped, so only the pending calls can keep the
    // two objects alive.
    listener = nullptr; // the posted calls still hold it
    argument = nullptr;
    EXPECT_TRUE(gCalls.empty());
    // Four entries are two calls and two destructions; waiting for just the calls could check the
    // log too early.
    EXPECT_TRUE(pumpUntil([] { return gCalls.size() == 4; }));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"l 7", "l 8", "l destroyed", "argument destroyed"}));
}
