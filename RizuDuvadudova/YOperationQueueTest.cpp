/*
 * Checks the queue from outside with operations that can be held inside main by a gate. While the
 * gate is closed, the numbers of running, idle and pending entries stand still and can be compared
 * exactly. Each operation records its thread, which shows whether a worker was reused. Where an
 * operation uses a gate, the test waits until it has passed before leaving, because the gate is a
 * local variable.
 */
#include "RizuDuvadudova/YOperationQueue.h"

#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using halvane::test::pumpPending;
using halvane::test::Gate;
using halvane::test::pumpUntil;

namespace {

std::atomic<int> gConcurrent{0};
// These counters are shared by all the tests here, so a test that checks the maximum resets it
// first.
std::atomic<int> gMostConcurrent{0};

// Counts itself in, records its thread, waits at the gate if it has one, and counts itself out. It
// ignores isCancelled, so a cancelled operation stays in main until the gate opens.
class GatedOperation : public YOperation {
public:
    explicit GatedOperation(Gate* gate) : gate_(gate) {}
    void main() override
    {
        int now = ++gConcurrent;
        int most = gMostConcurrent.load();
        // Raises the maximum without a lock. A failed exchange reloads most, so the loop ends when
        // this thread has stored its value or another has stored one at least as large.
        while (now > most && !gMostConcurrent.compare_exchange_weak(most, now)) {}
        thread = YThread::currentThread().get();
        // Set after thread, so a test that has seen started can read the recorded thread.
        started = true;
        if (gate_) gate_->pass();
        --gConcurrent;
        finished = true;
    }
    Gate* gate_;
    std::atomic<bool> started{false}, finished{false};
    std::atomic<YThread*> thread{nullptr};
};

class Completion : public YObject {
public:
    void done() { ++calls; }
    std::atomic<int> calls{0};
};

YSmartPtr<GatedOperation> operation(Gate* gate) { return YMake<GatedOperation>(gate); }

bool waitFor(const std::function<bool()>& predicate) { return pumpUntil(predicate, 10.0); }

} // namespace

TEST(YOperationQueue, TwelveOperationsRunOnAtMostTenWorkers)
{
    gMostConcurrent = 0;
    YSmartPtr<YOperationQueue> queue = YMake<YOperationQueue>();
    Gate gate;
    YSmartPtr<Completion> completion = YMake<Completion>();
    std::vector<YSmartPtr<GatedOperation>> operations;
    for (int i = 0; i < 12; ++i) {
        operations.push_back(operation(&gate));
        queue->addOperation(operations.back(), YMakeSelector(completion.get(), &Completion::done));
    }
    // Dispatch happens inside addOperation, so these numbers are exact as soon as the loop ends:
    // 12 added, 10 running, 2 left.
    EXPECT_EQ(queue->runningCount(), 10);
    EXPECT_EQ(queue->pendingCount(), 2);
    // The entries count as running before their threads reach main. Opening the gate earlier could
    // let some finish before others begin, and the maximum might stay below 10.
    ASSERT_TRUE(waitFor([&] { return gConcurrent.load() == 10; }));
    gate.open();
    ASSERT_TRUE(waitFor([&] { return completion->calls.load() == 12; }));
    EXPECT_EQ(gMostConcurrent.load(), 10);
    ASSERT_TRUE(waitFor([&] { return queue->idleWorkerCount() == 10; }));
    // The last two ran on workers that had finished, not on new ones.
    std::vector<YThread*> firstTen;
    for (int i = 0; i < 10; ++i) firstTen.push_back(operations[i]->thread.load());
    for (int i = 10; i < 12; ++i)
        EXPECT_NE(std::find(firstTen.begin(), firstTen.end(), operations[i]->thread.load()), firstTen.end());
    // A worker releases the completion's target before it reports itself idle, so with 10 idle
    // workers the 12 extra references are gone.
    EXPECT_EQ(completion->retainCount(), 1);
}

TEST(YOperationQueue, IdleWorkersAreReusedAndStopFiveSecondsAfterTheLastDispatch)
{
    halvane::test::FakeClock clock;
    YSmartPtr<YOperationQueue> queue = YMake<YOperationQueue>();
    auto first = operation(nullptr);
    EXPECT_EQ(queue->addOperationAndWait(first), 0);
    // The waiting caller is released before the worker reports itself idle, so the idle count has
    // to be waited for before the next operation can be sure to reuse that worker.
    ASSERT_TRUE(waitFor([&] { return queue->idleWorkerCount() == 1; }));
    // Held so that a later worker cannot be given the same address once this one ends.
    YSmartPtr<YThread> firstWorker = first->thread.load();
    auto second = operation(nullptr);
    EXPECT_EQ(queue->addOperationAndWait(second), 0);
    EXPECT_EQ(second->thread.load(), first->thread.load());

    ASSERT_TRUE(waitFor([&] { return queue->idleWorkerCount() == 1; }));
    pumpPending(); // the idle timer (re)starts on the main thread
    // 4.9 seconds is just short of the 5 second limit, and the further 0.2 makes 5.1, just past
    // it. The fake clock makes both steps exact without any real waiting.
    clock.advanceSeconds(4.9);
    pumpPending();
    EXPECT_EQ(queue->idleWorkerCount(), 1);
    clock.advanceSeconds(0.2);
    EXPECT_TRUE(waitFor([&] { return queue->idleWorkerCount() == 0; }));

    auto third = operation(nullptr);
    EXPECT_EQ(queue->addOperationAndWait(third), 0);
    EXPECT_NE(third->thread.load(), first->thread.load());
}

// The gate stays closed until the call has returned, so the result can come only from the
// cancellation and not from the end of the work.
TEST(YOperationQueue, AWaitingCallerGetsCancelledAsSoonAsItsOperationIs)
{
    YSmartPtr<YOperationQueue> queue = YMake<YOperationQueue>();
    Gate gate;
    auto slow = operation(&gate);
    std::thread canceller([&] {
        while (!slow->started.load()) std::this_thread::yield();
        queue->cancelOperation(slow);
    });
    EXPECT_EQ(queue->addOperationAndWait(slow), kYResultCancelled);
    EXPECT_FALSE(slow->finished.load()); // returned before the work ended
    canceller.join();
    gate.open();
    // The operation still uses the gate after the caller was released, so the test stays until it
    // has finished.
    ASSERT_TRUE(waitFor([&] { return slow->finished.load(); }));
}

TEST(YOperationQueue, ACancelledRunningOperationGetsNoCompletionAndTheWorkerGoesOn)
{
    YSmartPtr<YOperationQueue> queue = YMake<YOperationQueue>();
    Gate gate;
    YSmartPtr<Completion> completion = YMake<Completion>();
    auto slow = operation(&gate);
    queue->addOperation(slow, YMakeSelector(completion.get(), &Completion::done));
    ASSERT_TRUE(waitFor([&] { return slow->started.load(); }));
    queue->cancelOperation(slow);
    EXPECT_TRUE(slow->isCancelled());
    gate.open();
    // A cancelled operation still sends its worker back to the idle list once main returns.
    ASSERT_TRUE(waitFor([&] { return queue->idleWorkerCount() == 1; }));
    EXPECT_EQ(completion->calls.load(), 0);
    // The target reference is given back even though the completion was not called.
    EXPECT_EQ(completion->retainCount(), 1);
    auto next = operation(nullptr);
    EXPECT_EQ(queue->addOperationAndWait(next), 0);
    EXPECT_EQ(next->thread.load(), slow->thread.load());
}

// Ten gated operations fill the workers, so the three without a gate must wait. After the
// cancellation they finish although the first ten are still blocked, which shows that the stopped
// workers no longer count toward the limit.
TEST(YOperationQueue, CancelAllStopsTheRunningAndStartsThePendingAtOnce)
{
    YSmartPtr<YOperationQueue> queue = YMake<YOperationQueue>();
    Gate gate;
    std::vector<YSmartPtr<GatedOperation>> running, pending;
    for (int i = 0; i < 10; ++i) {
        running.push_back(operation(&gate));
        queue->addOperation(running.back(), nullptr);
    }
    for (int i = 0; i < 3; ++i) {
        pending.push_back(operation(nullptr));
        queue->addOperation(pending.back(), nullptr);
    }
    ASSERT_TRUE(waitFor([&] { return gConcurrent.load() == 10; }));
    queue->cancelAllOperations();
    for (auto& op : running) EXPECT_TRUE(op->isCancelled());
    EXPECT_EQ(queue->pendingCount(), 0);
    ASSERT_TRUE(waitFor([&] {
        for (auto& op : pending)
            if (!op->finished.load()) return false;
        return true;
    }));
    // Cancelling everything marks the operations that were running, not those that were pending.
    for (auto& op : pending) EXPECT_FALSE(op->isCancelled());
    gate.open();
    ASSERT_TRUE(waitFor([&] { return gConcurrent.load() == 0; }));
}
