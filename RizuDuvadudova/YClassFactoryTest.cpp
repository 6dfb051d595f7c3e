#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/MCancellable.h"
#include "RizuDuvadudova/YClassFactoryLib.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YThread.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using halvane::test::ConsoleCapture;
using halvane::test::FakeClock;
using halvane::test::pumpPending;
using halvane::test::pumpUntil;

namespace {

constexpr auto kWait = std::chrono::seconds(10); // bound of every wait on an event

// What happened, in order, from any thread; tests wait on it for an event.
class EventLog {
public:
    void add(std::string event)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }
    std::vector<std::string> events() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return events_;
    }
    bool contains(const std::string& event) const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return std::find(events_.begin(), events_.end(), event) != events_.end();
    }
    bool waitFor(const std::string& event) const
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(
            lock, kWait, [&] { return std::find(events_.begin(), events_.end(), event) != events_.end(); });
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        events_.clear();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> events_;
};

// Test classes carry which creator made them and report their destruction.
EventLog gDestroyed;
std::atomic<int> gCreations{0};
YClassFactory* gFactory = nullptr;

class Made : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit Made(const char* maker) : maker(maker) { ++gCreations; }
    ~Made() override { gDestroyed.add(maker); }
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

TEST_F(ClassFactoryTest, ClassImplementingItsOwnNameKeepsItsPriority)
{
    // Key and implementation one pointer, as an optimizing linker also makes of two constants
    // with one text: the class is one entry of its own name's chain, at the priority given.
    static const YClassName kOwn = "Own";
    factory->registerImplementation(kOwn, kOwn, makeA, 5);
    factory->registerImplementation(kB, kOwn, makeB, 1); // the lower priority becomes the head
    std::vector<std::string> order;
    for (int64_t i = 0; i < factory->implementationCount(true, kOwn); ++i)
        order.push_back(makerOf(factory->createInstance(true, kOwn, i)));
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A"}));

    // Registered after another implementation of its name, it joins that chain, once.
    static const YClassName kLate = "Late";
    factory->registerImplementation(kC, kLate, makeC, 1);
    factory->registerImplementation(kLate, kLate, makeHelper, 0);
    ConsoleCapture console;
    factory->registerImplementation(kLate, kLate, makeA, 0);
    EXPECT_EQ(console.lines().size(), 1u) << console.text();
    order.clear();
    for (int64_t i = 0; i < factory->implementationCount(true, kLate); ++i)
        order.push_back(makerOf(factory->createInstance(true, kLate, i)));
    EXPECT_EQ(order, (std::vector<std::string>{"helper", "C"}));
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
    EXPECT_EQ(gDestroyed.events(), (std::vector<std::string>{"B", "C"}));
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

TEST_F(ClassFactoryTest, RetainedObjectLivesUntilTheClockPassesItsDeadline)
{
    FakeClock clock;
    factory->retainObjectForInterval(YMake<Made>("kept"), 1.0);
    factory->retainObjectForInterval(nullptr, 1.0); // nothing to keep
    pumpPending();
    clock.advanceSeconds(0.999);
    pumpPending();
    EXPECT_FALSE(gDestroyed.contains("kept"));
    clock.advanceSeconds(0.002);
    EXPECT_TRUE(pumpUntil([] { return gDestroyed.contains("kept"); }));

    // Released by hand: the first record of the object goes, the second only with its own call.
    YSmartPtr<YObject> twice = YMake<Made>("twice");
    factory->retainObjectForInterval(twice, 1.0);
    factory->retainObjectForInterval(twice, 1.0);
    EXPECT_EQ(twice->retainCount(), 3);
    factory->releaseRetainedObject(twice);
    EXPECT_EQ(twice->retainCount(), 2);
    factory->releaseRetainedObject(twice);
    factory->releaseRetainedObject(twice); // no record left: no effect
    factory->releaseRetainedObject(nullptr);
    EXPECT_EQ(twice->retainCount(), 1);
    // The scheduled releases then find their records gone and leave the object alone.
    clock.advanceSeconds(1.0);
    pumpPending();
    EXPECT_EQ(twice->retainCount(), 1);
}

TEST_F(ClassFactoryTest, ShutDownDropsFarRecordsAtOnceAndWaitsForTheOthers)
{
    FakeClock clock;
    factory->retainObjectForInterval(YMake<Made>("far"), 60.0);
    factory->retainObjectForInterval(YMake<Made>("soon"), 1.0);
    factory->retainObjectForInterval(YMake<Made>("due"), 0.0);
    std::atomic<bool> terminated{false};
    std::thread terminator([&] {
        factory->terminate();
        terminated = true;
        gDestroyed.add("terminated");
    });
    ASSERT_TRUE(gDestroyed.waitFor("due"));
    // The clock has not moved: the one-second record is kept, and shut-down waits for it.
    EXPECT_EQ(gDestroyed.events(), (std::vector<std::string>{"far", "due"}));
    EXPECT_FALSE(terminated.load());
    clock.advanceSeconds(1.0);
    EXPECT_TRUE(gDestroyed.waitFor("terminated"));
    terminator.join();
    EXPECT_EQ(gDestroyed.events(), (std::vector<std::string>{"far", "due", "soon", "terminated"}));
    // The scheduled releases still come; they find nothing to do.
    clock.advanceSeconds(60.0);
    pumpPending();
}

class CancellableService : public YObject, public MCancellable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit CancellableService(const char* name) : name_(name) {}
    ~CancellableService() override { gDestroyed.add(std::string(name_) + " destroyed"); }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MCancellable::kClassName)
            return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
        return YObject::cast(name);
    }
    void cancel() override { gDestroyed.add(std::string(name_) + " cancelled"); }

private:
    const char* name_;
};
const YClassName CancellableService::kClassName = "CancellableService";

YObject* makeFirstService()
{
    return new CancellableService("first");
}
YObject* makeSecondService()
{
    return new CancellableService("second");
}

TEST_F(ClassFactoryTest, ShutDownCancelsCancellableSingletonsAndNamesTheOnesStillHeld)
{
    const int32_t verbosity = YLibraryVerbosity();
    for (int32_t level : {2, 3}) {
        SCOPED_TRACE(level);
        YSmartPtr<YClassFactory> ending = YMake<YClassFactory>();
        gDestroyed.clear();
        ending->registerClass(kA, makeFirstService);
        ending->registerClass(kB, makeA);
        ending->registerClass(kC, makeSecondService);
        YSmartPtr<YObject> held = ending->sharedInstance(true, kA);
        ending->sharedInstance(true, kB);
        ending->sharedInstance(true, kC);
        // A thread that was listed but never ran must not hold up shut-down.
        YSmartPtr<YThread> neverStarted = YThread::threadWithTarget(nullptr, "NeverStarted");
        ending->addTrackedThread(neverStarted);

        YSetLibraryVerbosityForTesting(level);
        std::vector<std::string> lines;
        {
            ConsoleCapture console;
            ending->terminate();
            lines = console.lines();
        }
        YSetLibraryVerbosityForTesting(verbosity);
        // Cancelled in the order made, all before any shared instance is released.
        EXPECT_EQ(gDestroyed.events(),
                  (std::vector<std::string>{"first cancelled", "second cancelled", "A", "second destroyed"}));
        if (level > 2) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(
                lines[0].find("[YClassFactory] singleton CancellableService is still retained with 1 count"),
                std::string::npos)
                << lines[0];
        } else {
            EXPECT_TRUE(lines.empty());
        }
        EXPECT_EQ(held->retainCount(), 1);
    }
}

// A tracked thread's body: waits for a gate to open before it looks at its cancellation, then
// still asks the factory for a service on its way out.
class SlowBody : public YSelector {
public:
    explicit SlowBody(std::function<void()> body) : body_(std::move(body)) {}
    void perform() const override { body_(); }

private:
    std::function<void()> body_;
};

class GateCancellable : public YObject, public MCancellable {
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit GateCancellable(std::function<void()> onCancel) : onCancel_(std::move(onCancel)) {}
    void* cast(YClassName name) const override
    {
        if (name == MCancellable::kClassName)
            return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
        return YObject::cast(name);
    }
    void cancel() override { onCancel_(); }

private:
    std::function<void()> onCancel_;
};

TEST(ClassFactoryDeathTest, ReleasingTheSharedFactoryWaitsForASlowTrackedThread)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    auto body = [] {
        alarm(30); // a shut-down that deadlocks ends the child instead of hanging the run
        YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
        EventLog events;
        std::atomic<bool> released{false};
        std::atomic<bool> bodySawTheFactory{false};
        auto slowBody = [&] {
            events.add("started");
            if (!events.waitFor("gate open")) return;
            YSmartPtr<YThread> self = YThread::currentThread();
            if (!self || !self->isCancelled()) return;
            // Reaches the factory's lock: shut-down does not hold it while it joins.
            bodySawTheFactory = YClassFactory::sharedFactory() == factory &&
                                factory->sharedInstance(true, YNull::kClassName) != nullptr;
            events.add("body done");
        };
        YSmartPtr<YThread> thread =
            YThread::threadWithTarget(YMake<SlowBody>(slowBody), "SlowToCancel", true);
        thread->addCancellable(YMake<GateCancellable>([&] { events.add("cancelled"); }));
        if (thread->start() != 0 || !events.waitFor("started")) std::_Exit(2);
        // Opens the gate only after shut-down has cancelled the thread and is waiting for it.
        std::thread opener([&] {
            if (events.waitFor("cancelled") && !released) events.add("gate open");
        });
        YClassFactory::releaseSharedFactory();
        released = true;
        opener.join();
        bool ok = events.contains("body done") && bodySawTheFactory && thread->isFinished();
        ok = ok && factory->sharedInstance(true, YNull::kClassName) == nullptr;
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(body(), testing::ExitedWithCode(0), "");
}

} // namespace
