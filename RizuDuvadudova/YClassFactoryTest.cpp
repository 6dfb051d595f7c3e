#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YClassFactoryLib.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YNull.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using halvane::test::ConsoleCapture;

namespace {

// Test classes carry which creator made them and report their destruction.
std::vector<std::string> gDestroyed;
std::atomic<int> gCreations{0};
YClassFactory* gFactory = nullptr;

class Made : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit Made(const char* maker) : maker(maker) { ++gCreations; }
    ~Made() override { gDestroyed.push_back(maker); }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return YObject::cast(name);
    }
    const char* maker;
};
const YClassName Made::kClassName = "Made";

const YClassName kService = "Service";
const YClassName kA = "ImplA";
const YClassName kB = "ImplB";
const YClassName kC = "ImplC";
const YClassName kHelper = "Helper";

YObject* makeA()
{
    return new Made("A");
}
YObject* makeB()
{
    return new Made("B");
}
YObject* makeC()
{
    return new Made("C");
}
YObject* makeNothing()
{
    return nullptr;
}
YObject* makeHelper()
{
    return new Made("helper");
}
// A creator that needs another shared service while the factory holds its lock.
YObject* makeNeedingHelper()
{
    YSmartPtr<YObject> helper = gFactory->sharedInstance(true, kHelper);
    return helper ? new Made("needs helper") : nullptr;
}

const char* makerOf(const YSmartPtr<YObject>& object)
{
    Made* made = YCastPtr<Made>(object);
    return made ? made->maker : "(none)";
}

class ClassFactoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        factory = YMake<YClassFactory>();
        gFactory = factory;
        gDestroyed.clear();
        gCreations = 0;
    }
    void TearDown() override
    {
        factory = nullptr;
        gFactory = nullptr;
    }
    YSmartPtr<YClassFactory> factory;
};

TEST_F(ClassFactoryTest, SharedInstanceIsOneObjectCreateInstanceANewOneEachTime)
{
    factory->registerClass(kA, makeA);
    YSmartPtr<YObject> shared = factory->sharedInstance(true, kA);
    ASSERT_TRUE(shared);
    EXPECT_EQ(factory->sharedInstance(true, kA).get(), shared.get());
    YSmartPtr<YObject> first = factory->createInstance(true, kA, 0);
    YSmartPtr<YObject> second = factory->createInstance(true, kA);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first.get(), shared.get());
    EXPECT_EQ(first->retainCount(), 1);
    EXPECT_EQ(shared->retainCount(), 2); // the factory's and ours
}

TEST_F(ClassFactoryTest, UnknownNamesAndVariantsGiveNothing)
{
    factory->registerClass(kA, makeA);
    EXPECT_EQ(factory->implementationCount(true, kB), 0);
    EXPECT_EQ(factory->createInstance(true, kB, 0), nullptr);
    EXPECT_EQ(factory->sharedInstance(true, kB), nullptr);
    EXPECT_EQ(factory->indexOfClass(true, kB), YNotFound);
    EXPECT_EQ(factory->indexOfClass(true, nullptr), YNotFound);
    EXPECT_EQ(factory->createInstance(true, kA, 1), nullptr); // equal to the chain length
    EXPECT_EQ(factory->createInstance(true, kA, -1), nullptr);
    EXPECT_EQ(factory->indexOfClass(true, kA), 0);
}

TEST_F(ClassFactoryTest, TextNamesMatchOnlyWithoutTheByPointerFlag)
{
    factory->registerClass(kA, makeA);
    const std::string text = "ImplA"; // equal text, other storage
    EXPECT_EQ(factory->indexOfClass(true, text.c_str()), YNotFound);
    EXPECT_EQ(factory->createInstance(true, text.c_str()), nullptr);
    EXPECT_EQ(factory->implementationCount(true, text.c_str()), 0);
    EXPECT_EQ(factory->indexOfClass(false, text.c_str()), 0);
    EXPECT_STREQ(makerOf(factory->createInstance(false, text.c_str())), "A");
    EXPECT_STREQ(makerOf(factory->sharedInstance(false, text.c_str())), "A");
    EXPECT_EQ(factory->implementationCount(false, text.c_str()), 1);
    EXPECT_EQ(factory->indexOfClass(false, nullptr), YNotFound);
}

TEST_F(ClassFactoryTest, ChainOrdering)
{
    factory->registerImplementation(kA, kService, makeA, 1);
    factory->registerImplementation(kB, kService, makeB, 1);
    factory->registerImplementation(kC, kService, makeC, 1);
    ASSERT_EQ(factory->implementationCount(true, kService), 3);
    const char* expected[] = {"A", "C", "B"};
    for (int64_t i = 0; i < 3; ++i)
        EXPECT_STREQ(makerOf(factory->createInstance(true, kService, i)), expected[i]);
    // Each implementation is also registered under its own name.
    EXPECT_STREQ(makerOf(factory->createInstance(true, kB)), "B");
    EXPECT_EQ(factory->implementationCount(true, kB), 1);
    // The shared instance is made by the head.
    EXPECT_STREQ(makerOf(factory->sharedInstance(true, kService)), "A");
}

TEST_F(ClassFactoryTest, PrioritiesOrderTheChain)
{
    static const YClassName k1 = "P1", k3 = "P3", k5 = "P5", k0 = "P0";
    factory->registerImplementation(k1, kService, makeA, 1);
    factory->registerImplementation(k5, kService, makeB, 5);
    factory->registerImplementation(k3, kService, makeC, 3); // goes after the 5
    std::vector<std::string> order;
    for (int64_t i = 0; i < 3; ++i)
        order.push_back(makerOf(factory->createInstance(true, kService, i)));
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
    factory->registerImplementation(k0, kService, makeHelper, 0); // a lower priority becomes the head
    EXPECT_STREQ(makerOf(factory->createInstance(true, kService, 0)), "helper");
    EXPECT_STREQ(makerOf(factory->createInstance(true, kService, 1)), "A");
    EXPECT_EQ(factory->implementationCount(true, kService), 4);

    ConsoleCapture console;
    factory->dumpRegistry();
    std::vector<std::string> lines = console.lines();
    // In registration order: P1, the service's chain of four, P5, P3, P0.
    ASSERT_EQ(lines.size(), 8u) << console.text();
    char expectedLine[200];
    std::snprintf(expectedLine, sizeof expectedLine, "mod[1] Service (%" PRIxPTR ") P1 (%" PRIxPTR ") 1",
                  reinterpret_cast<uintptr_t>(kService), reinterpret_cast<uintptr_t>(k1));
    EXPECT_EQ(lines[2].substr(13), expectedLine);
    EXPECT_EQ(lines[1].substr(13, 15), "mod[0] Service ");
    EXPECT_EQ(lines[4].substr(13, 15), "mod[3] Service ");
    EXPECT_EQ(lines[7].substr(13, 10), "mod[0] P0 ");
}

TEST_F(ClassFactoryTest, DuplicateRegistrationKeepsTheFirstAndSaysSo)
{
    ConsoleCapture console;
    factory->registerClass(kA, makeA);
    factory->registerClass(kA, makeB);
    std::vector<std::string> lines = console.lines();
    ASSERT_EQ(lines.size(), 1u) << console.text();
    EXPECT_EQ(lines[0].substr(13), "Module ImplA ALREADY REGISTERED!");
    EXPECT_EQ(factory->implementationCount(true, kA), 1);
    EXPECT_STREQ(makerOf(factory->createInstance(true, kA)), "A");
}

TEST_F(ClassFactoryTest, CreatorsMayAskForOtherSharedInstances)
{
    factory->registerClass(kHelper, makeHelper);
    factory->registerClass(kService, makeNeedingHelper);
    YSmartPtr<YObject> service = factory->sharedInstance(true, kService);
    EXPECT_STREQ(makerOf(service), "needs helper");
    EXPECT_STREQ(makerOf(factory->sharedInstance(true, kHelper)), "helper");
    EXPECT_EQ(gCreations.load(), 2);
}

TEST_F(ClassFactoryTest, ThreadsAskingTogetherGetOneInstance)
{
    factory->registerClass(kA, makeA);
    std::vector<YObject*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([this, &seen, i] { seen[i] = factory->sharedInstance(true, kA).get(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(gCreations.load(), 1);
    for (YObject* object : seen)
        EXPECT_EQ(object, seen[0]);
}

TEST_F(ClassFactoryTest, CreatorGivingNullRecordsNothing)
{
    factory->registerClass(kA, makeNothing);
    EXPECT_EQ(factory->sharedInstance(true, kA), nullptr);
    EXPECT_EQ(factory->createInstance(true, kA), nullptr);
    EXPECT_EQ(factory->implementationCount(true, kA), 1);
}

TEST_F(ClassFactoryTest, TerminateReleasesSharedInstancesInOrder)
{
    factory->registerClass(kA, makeA);
    factory->registerClass(kB, makeB);
    factory->registerClass(kC, makeC);
    factory->sharedInstance(true, kB);
    factory->sharedInstance(true, kC);
    YSmartPtr<YObject> kept = factory->sharedInstance(true, kA);
    factory->terminate();
    EXPECT_EQ(gDestroyed, (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(kept->retainCount(), 1); // only ours is left
    EXPECT_EQ(factory->sharedInstance(true, kB), nullptr);
    // Registrations stay.
    EXPECT_STREQ(makerOf(factory->createInstance(true, kB)), "B");
}

class TestModule : public YClassFactoryLib {
public:
    // One class, "Modular", with two variants.
    int64_t indexOfClass(bool byPointer, YClassName name) const override
    {
        return matches(byPointer, name) ? 4 : YNotFound;
    }
    YSmartPtr<YObject> createInstanceAtIndex(int64_t index, int64_t variant) override
    {
        if (index != 4 || variant < 0 || variant > 1) return nullptr;
        return YMake<Made>(variant == 0 ? "module 0" : "module 1");
    }
    YSmartPtr<YObject> createInstance(bool byPointer, YClassName name, int64_t variant) override
    {
        return matches(byPointer, name) ? createInstanceAtIndex(4, variant) : nullptr;
    }
    int64_t implementationCount(bool byPointer, YClassName name) const override
    {
        return matches(byPointer, name) ? 2 : 0;
    }
    static const YClassName kModular;

private:
    static bool matches(bool byPointer, YClassName name)
    {
        return byPointer ? name == kModular : name && std::string(name) == kModular;
    }
};
const YClassName TestModule::kModular = "Modular";

TEST_F(ClassFactoryTest, ModulesAnswerUnknownNames)
{
    factory->registerClass(kA, makeA);
    factory->addModule(YMake<YClassFactoryLib>()); // answers nothing
    factory->addModule(YMake<TestModule>());
    EXPECT_EQ(factory->implementationCount(true, TestModule::kModular), 2);
    EXPECT_STREQ(makerOf(factory->createInstance(true, TestModule::kModular, 1)), "module 1");
    EXPECT_EQ(factory->createInstance(true, TestModule::kModular, 2), nullptr);
    // Only the first module is asked for shared instances.
    EXPECT_EQ(factory->sharedInstance(true, TestModule::kModular), nullptr);

    YSmartPtr<YClassFactory> other = YMake<YClassFactory>();
    other->addModule(YMake<TestModule>());
    YSmartPtr<YObject> shared = other->sharedInstance(true, TestModule::kModular);
    EXPECT_STREQ(makerOf(shared), "module 0");
    EXPECT_EQ(other->sharedInstance(true, TestModule::kModular).get(), shared.get());
    EXPECT_EQ(other->sharedInstance(true, kA), nullptr);
}

TEST(ClassFactoryDeathTest, ReleasingTheSharedFactoryEndsItsSharedInstances)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    auto body = [] {
        YSmartPtr<YClassFactory> old = YClassFactory::sharedFactory();
        bool ok = YNull::null() != nullptr;
        YClassFactory::releaseSharedFactory();
        ok = ok && old->sharedInstance(true, YNull::kClassName) == nullptr;
        YSmartPtr<YClassFactory> fresh = YClassFactory::sharedFactory();
        ok = ok && fresh.get() != old.get() && fresh->implementationCount(true, YNull::kClassName) == 0;
        ok = ok && old->implementationCount(true, YNull::kClassName) == 1;
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(body(), testing::ExitedWithCode(0), "");
}

} // namespace
