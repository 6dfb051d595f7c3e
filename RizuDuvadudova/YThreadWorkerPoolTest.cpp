/*
 * Tests the pool through its public calls, with real threads on a clock that the tests move by
 * hand. ScriptedTarget plays the unit's work: it returns set results and counts its calls. A
 * typical test advances the clock, waits with pumpUntil or letThreadsLook until the pool's threads
 * have seen the new time, and then checks counts, since a pool thread reacts a moment after the
 * clock moves. Gates hold steps open where a test needs busy threads.
 */
#include "RizuDuvadudova/YThreadWorkerPool.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

using halvane::test::FakeClock;
using halvane::test::LogCapture;
using halvane::test::Gate;
using halvane::test::pumpUntil;

namespace {

// A target that answers a script of step results (the last one repeats), checks that its
// step is bracketed, and can hold its first step at a gate.
class ScriptedTarget : public YObject, public MThreadWorkerTarget {
    Y_IMPLEMENTS_INTERFACES()
public:
    // The script must not be empty, as runStep picks its last entry once the steps run past it.
    // The gate is borrowed and must outlive the step it holds.
    ScriptedTarget(std::vector<int32_t> results, Gate* gate = nullptr) : results_(std::move(results)), gate_(gate) {}
    YClassName className() const override { return "ScriptedTarget"; }

    void willRunStep() override
    {
        // exchange returns the old value: true here means a second call with no didRunStep
        // between.
        if (bracketed_.exchange(true)) ++unbracketed;
        ++willRuns;
    }
    void didRunStep() override
    {
        if (!bracketed_.exchange(false)) ++unbracketed;
        ++didRuns;
    }
    int32_t runStep() override
    {
        if (!bracketed_) ++unbracketed;
        // Linux names take up to 16 bytes with the closing zero; a smaller buffer would make the
        // call fail.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            threadName_ = name;
        }
        // Counted on entry, so steps can read 1 while the first step still runs; a test that needs
        // its end must wait for more than this count.
        const size_t step = steps.fetch_add(1);
        inStep = true;
        if (gate_ && step == 0) gate_->pass();
        inStep = false;
        if (onStep) onStep();
        // A script of two results gives entry 0 for step 0, entry 1 for step 1 and entry 1 again
        // for step 5.
        return results_[std::min(step, results_.size() - 1)];
    }
    std::string threadName() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return threadName_;
    }

    std::atomic<size_t> steps{0};
    std::atomic<int> willRuns{0};
    std::atomic<int> didRuns{0};
    std::atomic<int> unbracketed{0};
    std::atomic<bool> inStep{false};
    // Called on a pool thread and guarded by no lock, so it is set before the unit is added.
    std::function<void()> onStep;

private:
    std::vector<int32_t> results_;
    Gate* gate_;
    std::atomic<bool> bracketed_{false};
    mutable std::mutex mutex_;
    std::string threadName_;
};

YSmartPtr<YThreadWorker> unitOf(ScriptedTarget* target, const char* name = "TestUnit")
{
    return YThreadWorker::workerWithTarget(target, name);
}

class YThreadWorkerPoolTest : public ::testing::Test {
protected:
    // The pool's threads poll the clock; once the reads have grown this much since an advance,
    // every thread of the pool has looked at the new time several times over.
    void letThreadsLook()
    {
        // With at most nine threads polling in these tests, eight workers and the manager, 200
        // reads are about 22 for each on average. A failed ASSERT leaves only this helper; the
        // test goes on.
        const uint64_t before = clock.reads();
        ASSERT_TRUE(pumpUntil([&] { return clock.reads() > before + 200; }));
    }
    // One manager adjustment: a little more than a second on the test clock.
    void nextSecond()
    {
        // The manager adjusts when strictly more than 1.0 has passed, so a whole second would not
        // do. As the clock then stands still, one advance gives one adjustment.
        clock.advanceSeconds(1.01);
        letThreadsLook();
    }
    size_t loggedByPool() const
    {
        const auto records = log.records();
        return static_cast<size_t>(std::count_if(records.begin(), records.end(),
                                                 [](auto& record) { return record.tag == "YThreadWorkerPool"; }));
    }
    // Idle threads sleep on the test clock: a new unit is seen once it moves on.
    void wakeIdleThreads() { clock.advanceSeconds(0.011); }
    size_t logged(const std::string& text) const
    {
        size_t found = 0;
        for (const auto& record : log.records())
            if (record.tag == "YThreadWorkerPool" && record.level == kYLogLevelInfo && record.message == text) ++found;
        return found;
    }

    // The fixture's members outlive a pool held by a test body, whose threads still read the clock
    // and log while they are joined.
    FakeClock clock;
    LogCapture log;
};

std::vector<std::string> threadNamesOfProcess()
{
    std::vector<std::string> names;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return names;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        // A thread can end between the listing and this read; its file then gives no line and it
        // is left out.
        if (std::getline(comm, name)) names.push_back(name);
    }
    closedir(tasks);
    return names;
}

size_t countOf(const std::vector<std::string>& names, const std::string& name)
{
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

TEST_F(YThreadWorkerPoolTest, SharedPoolStartsWithTheMinimumOfNamedThreads)
{
    YSmartPtr<YThreadWorkerPool> pool = YThreadWorkerPool::sharedPool();
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool.get(), YThreadWorkerPool::sharedPool().get());
    ASSERT_TRUE(pumpUntil([&] { return pool->threadCount() == 4; }));
    ASSERT_TRUE(pumpUntil([&] {
        const auto names = threadNamesOfProcess();
        // No other pool lives meanwhile; the kernel keeps 15 bytes of the manager's name.
        return countOf(names, "YThreadWorker") == 4 && countOf(names, "YThreadWorkerPo") == 1;
    }));

    auto target = YMake<ScriptedTarget>(std::vector<int32_t>{kYThreadWorkerStepFinished});
    ASSERT_TRUE(YThreadWorkerPool::addSharedWorker(unitOf(target.get())));
    wakeIdleThreads();
    // The step counts as it begins; the queue's count falls only when a thread meets the finished
    // unit at the head again, so both are awaited.
    ASSERT_TRUE(pumpUntil([&] { return target->steps == 1 && pool->queuedWorkerCount() == 0; }))
        << target->steps << " " << pool->queuedWorkerCount();
}

TEST_F(YThreadWorkerPoolTest, IdlePoolKeepsItsThreadsThenShrinksOnePerSecond)
{
    YSmartPtr<YThreadWorkerPool> pool = YThreadWorkerPool::poolWithThreadLimits(4, 8);
    ASSERT_TRUE(pumpUntil([&] { return pool->threadCount() == 4; }));
    // The first adjustment takes the queue's starting 100 idle seconds, at least 25 per thread,
    // far above the idle fraction; nothing is removed, since the count is already at the minimum.
    for (int second = 0; second < 3; ++second)
        nextSecond();
    EXPECT_EQ(pool->threadCount(), 4);
    EXPECT_EQ(loggedByPool(), 0u);

    pool->setThreadLimits(2, 8);
    letThreadsLook();
    EXPECT_EQ(pool->threadCount(), 4) << "no adjustment before the second is over";
    for (int expected : {3, 2, 2, 2}) {
        nextSecond();
        EXPECT_EQ(pool->threadCount(), expected);
    }
    EXPECT_EQ(logged("removed thread"), 2u);
    EXPECT_EQ(logged("added thread"), 0u);
}

TEST_F(YThreadWorkerPoolTest, BusyPoolGrowsOnePerSecondUpToTheMaximum)
{
    YSmartPtr<YThreadWorkerPool> pool = YThreadWorkerPool::poolWithThreadLimits(4, 8);
    ASSERT_TRUE(pumpUntil([&] { return pool->threadCount() == 4; }));
    Gate gate;
    std::vector<YSmartPtr<ScriptedTarget>> targets;
    auto occupyEveryThread = [&] {
        // A held step does not end while the gate is shut, so only threads added since the last
        // call need a new target.
        while (targets.size() < static_cast<size_t>(pool->threadCount())) {
            targets.push_back(YMake<ScriptedTarget>(std::vector<int32_t>{kYThreadWorkerStepFinished}, &gate));
            ASSERT_TRUE(pool->addWorker(unitOf(targets.back().get())));
        }
        wakeIdleThreads();
        ASSERT_TRUE(pumpUntil([&] {
            return std::all_of(targets.begin(), targets.end(), [](auto& t) { return t->inStep.load(); });
        }));
    };
    occupyEveryThread();
    // Held threads gather no idle time. The newest thread idles for about 0.011 seconds at most on
    // the test clock before it takes its unit, so five threads give about 0.002, far below 0.3.
    // The second 8 shows that the maximum stops the growth.
    for (int expected : {5, 6, 7, 8, 8}) {
        nextSecond();
        // The pool grows on its own thread when that thread sees the second pass, which on a
        // loaded machine comes a moment after the clock moves: waited for, not read at once.
        EXPECT_TRUE(pumpUntil([&] { return pool->threadCount() == expected; }))
            << pool->threadCount() << " threads, " << expected << " expected";
        occupyEveryThread();
    }
    EXPECT_EQ(logged("added thread"), 4u);
    EXPECT_EQ(logged("removed thread"), 0u);
    gate.open();
    // Locals go in reverse order, the gate before the pool, so no step may still be held when the
    // test ends. A count of 0 shows that all units have finished.
    ASSERT_TRUE(pumpUntil([&] { return pool->queuedWorkerCount() == 0; }));
}

TEST_F(YThreadWorkerPoolTest, ZeroStepsRunInOneTurnAndAFinishedUnitLeavesTheQueue)
{
    YSmartPtr<YThreadWorkerPool> pool = YThreadWorkerPool::poolWithThreadLimits(4, 8);
    // The clock moves once, so a unit that ended its turn could not run again.
    auto target = YMake<ScriptedTarget>(std::vector<int32_t>{kYThreadWorkerStepAgain, kYThreadWorkerStepAgain, kYThreadWorkerStepAgain,
                           kYThreadWorkerStepFinished});
    ASSERT_TRUE(pool->addWorker(unitOf(target.get(), "StepUnit")));
    // Queued, unless a pool thread already took it and ran it to its end.
    EXPECT_TRUE(pool->queuedWorkerCount() == 1 || target->steps == 4u);
    wakeIdleThreads();
    // No further advance is needed: the thread that ran the unit looks at the queue again at once,
    // and a finished unit is dropped even before its next turn is due.
    ASSERT_TRUE(pumpUntil([&] { return pool->queuedWorkerCount() == 0; }));
    EXPECT_EQ(target->steps, 4u);
    EXPECT_EQ(target->willRuns, 4);
    EXPECT_EQ(target->didRuns, 4);
    EXPECT_EQ(target->unbracketed, 0);
    EXPECT_EQ(target->threadName(), "StepUnit");
}

TEST_F(YThreadWorkerPoolTest, YieldingUnitRunsOneStepPerTurnAtMostEveryTenMilliseconds)
{
    YSmartPtr<YThreadWorkerPool> pool = YThreadWorkerPool::poolWithThreadLimits(4, 8);
    auto target = YMake<ScriptedTarget>(std::vector<int32_t>{kYThreadWorkerStepYield});
    ASSERT_TRUE(pool->addWorker(unitOf(target.get())));
    for (size_t turn = 1; turn <= 3; ++turn) {
        // The unit's next turn is set from the clock it reads after its step, which can come after
        // an advance; so time keeps moving until the step is seen, and then stands still.
        ASSERT_TRUE(pumpUntil([&] {
            if (target->steps >= turn) return true;
            wakeIdleThreads();
            return false;
        }));
        letThreadsLook();
        // The next turn is due 0.01 seconds after the step, so with time standing still no second
        // step may follow.
        EXPECT_EQ(target->steps, turn);
    }
    EXPECT_EQ(pool->queuedWorkerCount(), 1);
    EXPECT_EQ(target->willRuns, target->didRuns.load());
    EXPECT_EQ(target->unbracketed, 0);
}

TEST_F(YThreadWorkerPoolTest, NewestUnitRunsFirstAndNotBeforeIsHonoured)
{
    // One thread only: the blocker holds it while the units queue up, and they then run strictly
    // one after another.
    YSmartPtr<YThreadWorkerPool> pool = YThreadWorkerPool::poolWithThreadLimits(1, 1);
    Gate gate;
    auto blocker = YMake<ScriptedTarget>(std::vector<int32_t>{kYThreadWorkerStepFinished}, &gate);
    ASSERT_TRUE(pool->addWorker(unitOf(blocker.get())));
    wakeIdleThreads();
    ASSERT_TRUE(pumpUntil([&] { return blocker->inStep.load(); }));

    std::mutex orderMutex;
    std::vector<char> order;
    std::vector<YSmartPtr<ScriptedTarget>> targets;
    for (char letter : {'A', 'B', 'C'}) {
        targets.push_back(YMake<ScriptedTarget>(std::vector<int32_t>{kYThreadWorkerStepFinished}));
        targets.back()->onStep = [&, letter] {
            std::lock_guard<std::mutex> lock(orderMutex);
            order.push_back(letter);
        };
        ASSERT_TRUE(pool->addWorker(unitOf(targets.back().get())));
    }
    auto later = YMake<ScriptedTarget>(std::vector<int32_t>{kYThreadWorkerStepFinished});
    YSmartPtr<YThreadWorker> laterUnit = unitOf(later.get());
    laterUnit->setNotBefore(YThreadWorkerNow() + 5);
    gate.open();
    ASSERT_TRUE(pumpUntil([&] { return pool->queuedWorkerCount() == 0; }));
    {
        std::lock_guard<std::mutex> lock(orderMutex);
        EXPECT_EQ(order, (std::vector<char>{'C', 'B', 'A'}));
    }

    // Queued only now, because a head that is not yet due ends the search in popReady and would
    // hold back the three units behind it.
    ASSERT_TRUE(pool->addWorker(laterUnit));
    clock.advanceSeconds(4.9);
    letThreadsLook();
    EXPECT_EQ(later->steps, 0u);
    // The unit is due 5 seconds after the time it was set: 4.9 is too early, 5.1 in all is past
    // it.
    clock.advanceSeconds(0.2);
    ASSERT_TRUE(pumpUntil([&] { return later->steps == 1; }));
}

TEST_F(YThreadWorkerPoolTest, RefusedUnitsAndTheLowestLimits)
{
    // Both limits come out as 1: the minimum is raised from 0, and the maximum from -3 to the
    // minimum.
    YSmartPtr<YThreadWorkerPool> pool = YThreadWorkerPool::poolWithThreadLimits(0, -3);
    EXPECT_FALSE(YThreadWorker::workerWithTarget(nullptr, "none"));
    EXPECT_FALSE(pool->addWorker(nullptr));

    // A minimum of 0 still keeps one thread, so queued units run.
    auto target = YMake<ScriptedTarget>(std::vector<int32_t>{kYThreadWorkerStepFinished});
    ASSERT_TRUE(pool->addWorker(unitOf(target.get())));
    wakeIdleThreads();
    ASSERT_TRUE(pumpUntil([&] { return target->steps == 1 && pool->threadCount() == 1; }));

    pool->cancel();
    auto late = YMake<ScriptedTarget>(std::vector<int32_t>{kYThreadWorkerStepFinished});
    EXPECT_FALSE(pool->addWorker(unitOf(late.get())));
    EXPECT_EQ(pool->queuedWorkerCount(), 0);
    clock.advanceSeconds(1.01);
    // Joins every thread, so the step count below can no longer change.
    pool = nullptr;
    EXPECT_EQ(late->steps, 0u);
}

TEST_F(YThreadWorkerPoolTest, DestructionWaitsForTheStepInProgressThenReleasesTheQueue)
{
    YSmartPtr<YThreadWorkerPool> pool = YThreadWorkerPool::poolWithThreadLimits(4, 8);
    std::atomic<bool> destroyed{false};
    std::atomic<bool> destroyedDuringStep{false};
    // The step asks to go again each time, so only cancellation ends its turn.
    YSmartPtr<ScriptedTarget> target = YMake<ScriptedTarget>(std::vector<int32_t>{kYThreadWorkerStepAgain});
    Gate entered;
    target->onStep = [&] {
        entered.open();
        // The step lasts until the pool's destruction has cancelled this thread.
        YSmartPtr<YThread> self = YThread::currentThread();
        // Real time, as the test clock stands still here; the limit keeps one step from spinning
        // for ever.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!self->isCancelled() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        destroyedDuringStep = destroyed.load();
    };
    auto waiting = YMake<ScriptedTarget>(std::vector<int32_t>{kYThreadWorkerStepFinished});
    YSmartPtr<YThreadWorker> waitingUnit = unitOf(waiting.get());
    waitingUnit->setNotBefore(YThreadWorkerNow() + 60);
    ASSERT_TRUE(pool->addWorker(waitingUnit));
    // Added second so that it stands at the head; behind the unit due in 60 seconds it would not
    // be reached.
    ASSERT_TRUE(pool->addWorker(unitOf(target.get())));
    waitingUnit = nullptr;
    wakeIdleThreads();
    entered.pass();
    EXPECT_EQ(target->retainCount(), 3); // the test, the unit, and the running step

    std::thread destroyer([&] {
        pool = nullptr;
        destroyed = true;
    });
    destroyer.join();
    EXPECT_FALSE(destroyedDuringStep);
    EXPECT_EQ(target->steps, 1u) << "no step starts once the pool is being destroyed";
    EXPECT_EQ(target->didRuns, 1);
    EXPECT_EQ(target->retainCount(), 1) << "the queue let its units go";
    EXPECT_EQ(waiting->steps, 0u);
}

} // namespace
