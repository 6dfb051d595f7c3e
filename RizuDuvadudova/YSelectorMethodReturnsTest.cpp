#include "RizuDuvadudova/YSelectorMethodReturns.h"

#include <gtest/gtest.h>

namespace {

class Target : public YObject {
public:
    int64_t offset = 0;
    int64_t add(int64_t a, int32_t b) { return a + b + offset; }
    bool isSelf(const YObject* object) const { return object == this; }
    virtual int64_t which() { return 1; }
    // Drops the only other reference to its argument, which must stay alive for the call.
    int64_t dropAndRead(const YObject* object)
    {
        held = nullptr;
        return object->retainCount();
    }
    YSmartPtr<YObject> held;
};

class Derived : public Target {
public:
    int64_t which() override { return 2; }
};

TEST(YSelectorMethodReturns, CallsTheBoundMethodAtOnce)
{
    YSmartPtr<Target> target = YMake<Target>();
    auto add = YMakeSelectorReturns(target.get(), &Target::add);
    target->offset = 100;
    EXPECT_EQ(add->perform(1, 2), 103);
    const Target* constant = target.get();
    auto isSelf = YMakeSelectorReturns(constant, &Target::isSelf);
    EXPECT_TRUE(isSelf->perform(target));
    EXPECT_FALSE(isSelf->perform(nullptr));
    EXPECT_STREQ(add->className(), "YSelectorBase");
    EXPECT_EQ(add->className(), YSelectorBase::kClassName);
    EXPECT_NE(YCastPtr<YSelectorBase>(add.get()), nullptr);
}

TEST(YSelectorMethodReturns, VirtualMethodsReachTheOverride)
{
    YSmartPtr<Derived> derived = YMake<Derived>();
    auto which = YMakeSelectorReturns(static_cast<Target*>(derived.get()), &Target::which);
    EXPECT_EQ(which->perform(), 2);
}

TEST(YSelectorMethodReturns, TargetIsNotOwnedUnlessRetained)
{
    YSmartPtr<Target> target = YMake<Target>();
    auto add = YMakeSelectorReturns(target.get(), &Target::add);
    EXPECT_EQ(target->retainCount(), 1);
    EXPECT_TRUE(add->isTarget(target.get()));
    EXPECT_FALSE(add->isTarget(add.get()));
    add->retainTarget();
    EXPECT_EQ(target->retainCount(), 2);
    add->releaseTarget();
    EXPECT_EQ(target->retainCount(), 1);
}

TEST(YSelectorMethodReturns, ObjectArgumentsStayAliveDuringTheCall)
{
    YSmartPtr<Target> target = YMake<Target>();
    auto drop = YMakeSelectorReturns(target.get(), &Target::dropAndRead);
    YObject* argument = YMake<Target>().detach();
    target->held = YSmartPtr<YObject>::adopt(argument);
    EXPECT_EQ(drop->perform(argument), 1); // only the call's own reference is left
    EXPECT_EQ(target->held, nullptr);
}

} // namespace
