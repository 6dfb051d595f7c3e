/*
 * Exercises the single answering handler through judges whose formulas differ, so that each
 * expected number shows which method answered. Judges are bound by raw pointer and kept in local
 * smart pointers until the test ends. Their destructors write to the shared gEvents, so the tests
 * that make judges empty it first.
 */
#include "RizuDuvadudova/YCallbackReturns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gEvents;

class Judge : public YObject {
public:
    explicit Judge(std::string name) : name_(std::move(name)) {}
    ~Judge() override { gEvents.push_back(name_ + " destroyed"); }
    virtual int64_t score(const YObject* object, int64_t base) { return base + (object ? 1 : 0); }
    // Needs the handler field set beforehand, as it is used unchecked.
    int64_t leave(const YObject*, int64_t base)
    {
        handler->clear(); // drops the last reference to the method while it runs
        return base * 2;
    }

    YCallbackReturns<int64_t, const YObject*, int64_t>* handler = nullptr;

protected:
    std::string name_;
};

class StrictJudge : public Judge {
public:
    using Judge::Judge;
    int64_t score(const YObject*, int64_t base) override { return -base; }
};

} // namespace

TEST(YCallbackReturns, WithoutAHandlerAnswersTheEmptyValue)
{
    YCallbackReturns<int64_t, const YObject*, int64_t> handler;
    EXPECT_FALSE(handler.isSet());
    EXPECT_EQ(handler.call(nullptr, 5), 0);
    YCallbackReturns<bool, const YObject*> predicate;
    EXPECT_FALSE(predicate.call(nullptr));
}

TEST(YCallbackReturns, AnswersThroughTheHandlerAndItsOverride)
{
    gEvents.clear();
    YCallbackReturns<int64_t, const YObject*, int64_t> handler;
    YSmartPtr<Judge> plain = YMake<Judge>("plain");
    YSmartPtr<Judge> strict = YMake<StrictJudge>("strict");
    handler.set(plain.get(), &Judge::score);
    EXPECT_TRUE(handler.isSet());
    EXPECT_EQ(handler.call(plain, 5), 6);
    handler.set(strict.get(), &Judge::score); // replaces the first
    // Bound as Judge::score, yet virtual dispatch picks the override: -5, where the base method
    // would give 5 + 0.
    EXPECT_EQ(handler.call(nullptr, 5), -5);
    handler.removeTarget(plain.get()); // not the handler's target: stays
    EXPECT_TRUE(handler.isSet());
    handler.removeTarget(strict.get());
    EXPECT_FALSE(handler.isSet());
    EXPECT_EQ(handler.call(nullptr, 5), 0);
    EXPECT_TRUE(gEvents.empty()); // the handler never owned its targets
}

TEST(YCallbackReturns, AHandlerMayClearItselfWhileBeingCalled)
{
    // Judges of an earlier test log their destruction after its last check.
    gEvents.clear();
    YCallbackReturns<int64_t, const YObject*, int64_t> handler;
    YSmartPtr<Judge> judge = YMake<Judge>("leaving");
    judge->handler = &handler;
    handler.set(judge.get(), &Judge::leave);
    // The answer, 4 * 2 = 8, still arrives although the method cleared its own handler before
    // returning.
    EXPECT_EQ(handler.call(nullptr, 4), 8);
    EXPECT_FALSE(handler.isSet());
}
