// The lifecycle every session shares, without a connection and on a test clock: the series of
// reconnects under each delay rule, the one failure report per connection, both kinds of pause,
// the waits of a session thread for an answer or a delay, the main-loop timer, the thread's
// start and the live settings' hand-over.

#include "Engine/RemoteConnection/HVSessionLifecycle.h"

#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Lifecycle = HVSessionLifecycle;
using Lock = std::unique_lock<YMutexInline>;

Lifecycle::Rule lifecycleDoublingRule(int64_t maximumAttempts)
{
    Lifecycle::Rule rule;
    rule.maximumAttempts = maximumAttempts;
    return rule;
}

Lifecycle::Rule lifecycleLinearRule()
{
    Lifecycle::Rule rule;
    rule.delayRule = Lifecycle::DelayRule::Linear;
    rule.firstDelay = 2.0;
    rule.waitPlace = Lifecycle::WaitPlace::MainLoopTimer;
    rule.pauseMode = Lifecycle::PauseMode::HoldsFailure;
    return rule;
}

// Counts the calls a main-loop timer makes, and the thread each came on.
class LifecycleProbe : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    void fired()
    {
        onMain = onMain && YThread::isMainThread();
        ++calls;
    }
    std::atomic<int> calls{0};
    bool onMain = true;
};

const YClassName LifecycleProbe::kClassName = "LifecycleProbe";

// Runs `body` on a thread of its own with the mutex held, as a session thread does. A test that
// failed before the body ended cancels the lifecycle, so that the thread ends and is joined.
class LifecycleSessionThread {
public:
    LifecycleSessionThread(YMutexInline& mutex, HVSessionLifecycle& lifecycle, std::function<YResult(YMutexInline&)> body)
        : mutex_(mutex), lifecycle_(lifecycle), thread_([this, &mutex, body] {
              Lock lock(mutex);
              result = body(mutex);
              done = true;
          })
    {
    }
    ~LifecycleSessionThread()
    {
        if (!done) {
            Lock lock(mutex_);
            lifecycle_.markCancelled();
        }
        thread_.join();
    }
    std::atomic<bool> done{false};
    YResult result = 1;

private:
    YMutexInline& mutex_;
    HVSessionLifecycle& lifecycle_;
    std::thread thread_;
};

} // namespace

// The delays and the maximum of a series under each rule, and a new series after one that came
// up again: the doubling one from its restart delay, the linear one from its first step.
TEST(HVSessionLifecycle, ASeriesKeepsItsRuleAndItsMaximum)
{
    struct Case {
        const char* name;
        Lifecycle::Rule rule;
        std::vector<double> delays;
        std::vector<double> afterRestart;
    };
    const Case cases[] = {
        {"doubling", lifecycleDoublingRule(6), {2, 4, 8, 16, 16, 16}, {1, 2, 4}},
        {"linear", lifecycleLinearRule(), {2, 4, 6, 8, 10, 12}, {2, 4, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lifecycle lifecycle(c.rule);
        EXPECT_FALSE(lifecycle.mayReconnect()) << "no frame was shown yet";
        lifecycle.markEstablished();
        std::vector<double> delays;
        for (size_t i = 0; i < c.delays.size(); ++i) {
            ASSERT_TRUE(lifecycle.mayReconnect()) << i;
            EXPECT_EQ(lifecycle.beginAttempt(), i == 0) << "only the first begins a series";
            EXPECT_EQ(lifecycle.attempts(), int64_t(i + 1));
            EXPECT_EQ(lifecycle.nextDelay(), c.delays[i]) << i;
            delays.push_back(lifecycle.takeDelay());
        }
        EXPECT_EQ(delays, c.delays);
        if (c.rule.maximumAttempts == int64_t(c.delays.size()))
            EXPECT_FALSE(lifecycle.mayReconnect()) << "the series used up its attempts";
        EXPECT_TRUE(lifecycle.isReconnecting());
        EXPECT_TRUE(lifecycle.finishSeries());
        EXPECT_FALSE(lifecycle.finishSeries()) << "a series ends once";
        EXPECT_FALSE(lifecycle.isReconnecting());
        EXPECT_EQ(lifecycle.attempts(), 0);
        EXPECT_TRUE(lifecycle.mayReconnect());
        delays.clear();
        for (size_t i = 0; i < c.afterRestart.size(); ++i) {
            lifecycle.beginAttempt();
            delays.push_back(lifecycle.takeDelay());
        }
        EXPECT_EQ(delays, c.afterRestart);
    }
}

TEST(HVSessionLifecycle, ARuleWithoutAFirstFrameRetriesAtOnceAndStopsAtItsMaximum)
{
    Lifecycle::Rule rule = lifecycleDoublingRule(20);
    rule.needsFirstFrame = false;
    Lifecycle lifecycle(rule);
    for (int64_t n = 1; n <= 20; ++n) {
        ASSERT_TRUE(lifecycle.mayReconnect()) << n;
        lifecycle.beginAttempt();
    }
    EXPECT_FALSE(lifecycle.mayReconnect());
}

TEST(HVSessionLifecycle, AFailureIsReportedOncePerConnection)
{
    Lifecycle lifecycle(lifecycleDoublingRule(20));
    EXPECT_TRUE(lifecycle.takeErrorReport());
    EXPECT_FALSE(lifecycle.takeErrorReport());
    lifecycle.resetErrorReport();
    EXPECT_TRUE(lifecycle.takeErrorReport());
}

// A session that holds failures is paused at once; the last failure waits and resume hands it
// over once. A resume without a pause, or a pause without a failure, hands over nothing.
TEST(HVSessionLifecycle, APauseThatHoldsFailuresHandsTheLastOneToResume)
{
    Lifecycle lifecycle(lifecycleLinearRule());
    bool hasPending = true;
    YResult pending = 0;
    EXPECT_FALSE(lifecycle.holdWhilePaused(-5)) << "not paused: handled at once";
    EXPECT_EQ(lifecycle.resume(&hasPending, &pending), Lifecycle::PauseState::None);
    EXPECT_FALSE(hasPending);

    lifecycle.requestPause();
    EXPECT_TRUE(lifecycle.isPaused());
    EXPECT_EQ(lifecycle.resume(&hasPending, &pending), Lifecycle::PauseState::Paused);
    EXPECT_FALSE(hasPending);

    lifecycle.requestPause();
    EXPECT_TRUE(lifecycle.holdWhilePaused(-5));
    EXPECT_TRUE(lifecycle.holdWhilePaused(-10108));
    EXPECT_EQ(lifecycle.resume(&hasPending, &pending), Lifecycle::PauseState::Paused);
    EXPECT_TRUE(hasPending);
    EXPECT_EQ(pending, -10108) << "the last one";
    EXPECT_EQ(lifecycle.resume(&hasPending, &pending), Lifecycle::PauseState::None);
    EXPECT_FALSE(hasPending) << "handed over once";
    EXPECT_FALSE(lifecycle.holdWhilePaused(-5));
}

// A session thread that stops takes the request at its pass, then waits until resume wakes it;
// its failures are never held. Resume before the pass withdraws the request.
TEST(HVSessionLifecycle, APauseThatStopsTheThreadWaitsForResume)
{
    YMutexInline mutex;
    Lifecycle lifecycle(lifecycleDoublingRule(20));
    bool hasPending = true;
    YResult pending = 0;
    lifecycle.requestPause();
    EXPECT_EQ(lifecycle.pauseState(), Lifecycle::PauseState::Requested);
    EXPECT_FALSE(lifecycle.holdWhilePaused(-5));
    EXPECT_EQ(lifecycle.resume(&hasPending, &pending), Lifecycle::PauseState::Requested);
    EXPECT_FALSE(lifecycle.takePauseRequest()) << "withdrawn";

    lifecycle.requestPause();
    std::atomic<bool> paused{false};
    LifecycleSessionThread thread(mutex, lifecycle, [&](YMutexInline& held) {
        if (!lifecycle.takePauseRequest()) return YResult(-1);
        paused = true;
        // A long slice: only resume ends it within the test's bound.
        while (lifecycle.isPaused()) lifecycle.waitWhilePaused(held, 300);
        return YResult(kYResultOK);
    });
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return paused.load(); }));
    {
        Lock lock(mutex);
        EXPECT_TRUE(lifecycle.isPaused());
        EXPECT_FALSE(lifecycle.holdWhilePaused(-5));
        EXPECT_EQ(lifecycle.resume(&hasPending, &pending), Lifecycle::PauseState::Paused);
        EXPECT_FALSE(hasPending);
    }
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return thread.done.load(); }, 30));
    EXPECT_EQ(thread.result, kYResultOK);
}

// The delay on the session thread reads the test's clock: it is not over a tenth of a second
// early, it is over at its time, and cancel ends the next one at once.
TEST(HVSessionLifecycle, TheSessionThreadWaitsOutItsDelayOnTheClockUnlessCancelled)
{
    halvane::test::FakeClock clock;
    YMutexInline mutex;
    Lifecycle lifecycle(lifecycleDoublingRule(20));
    {
        LifecycleSessionThread thread(mutex, lifecycle, [&](YMutexInline& held) { return lifecycle.waitBeforeAttempt(held, 4.0, nullptr); });
        ASSERT_TRUE(halvane::test::pumpUntil([&] {
            Lock lock(mutex);
            return lifecycle.isWaitingBeforeAttempt();
        }));
        clock.advanceSeconds(3.9);
        const uint64_t reads = clock.reads();
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return clock.reads() > reads + 2; }));
        EXPECT_FALSE(thread.done) << "3.9 s of 4";
        clock.advanceSeconds(0.1);
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return thread.done.load(); }));
        EXPECT_EQ(thread.result, kYResultOK);
        Lock lock(mutex);
        EXPECT_FALSE(lifecycle.isWaitingBeforeAttempt());
    }
    LifecycleSessionThread thread(mutex, lifecycle, [&](YMutexInline& held) { return lifecycle.waitBeforeAttempt(held, 16.0, nullptr); });
    ASSERT_TRUE(halvane::test::pumpUntil([&] {
        Lock lock(mutex);
        return lifecycle.isWaitingBeforeAttempt();
    }));
    {
        Lock lock(mutex);
        EXPECT_TRUE(lifecycle.markCancelled());
        EXPECT_FALSE(lifecycle.markCancelled()) << "once";
    }
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return thread.done.load(); }));
    EXPECT_EQ(thread.result, kYResultCancelled);
}

// Where the rule waits on the main loop, the next attempt is performed there after the delay,
// and the call itself returns at once.
TEST(HVSessionLifecycle, AMainLoopTimerPerformsTheNextAttemptAfterTheDelay)
{
    halvane::test::FakeClock clock;
    YMutexInline mutex;
    Lifecycle lifecycle(lifecycleLinearRule());
    YSmartPtr<LifecycleProbe> probe = YMake<LifecycleProbe>();
    lifecycle.markEstablished();
    lifecycle.beginAttempt();
    lifecycle.beginAttempt();
    {
        Lock lock(mutex);
        EXPECT_EQ(lifecycle.waitBeforeAttempt(mutex, lifecycle.takeDelay(),
                                              YMakeSelector(probe.get(), &LifecycleProbe::fired).get()),
                  kYResultOK);
    }
    halvane::test::pumpPending();
    clock.advanceSeconds(3.9);
    halvane::test::pumpPending();
    EXPECT_EQ(probe->calls, 0) << "3.9 s of 4";
    // A timer due exactly now fires on the next tick of the clock.
    clock.advanceSeconds(0.1);
    clock.advanceMicroseconds(1);
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return probe->calls == 1; }));
    EXPECT_TRUE(probe->onMain);
}

// The wait for the user's answer: the answer ends it, cancel ends it with its own result, and a
// deadline of the test's clock ends a wait that no answer came to.
TEST(HVSessionLifecycle, TheSessionThreadWaitsForTheAnswerOrCancelOrItsDeadline)
{
    halvane::test::FakeClock clock;
    YMutexInline mutex;
    bool pending = true;
    std::atomic<bool> waiting{false};
    // Asked first once the wait has read the clock for its deadline, with the mutex held.
    auto answered = [&] {
        waiting = true;
        return !pending;
    };
    {
        Lifecycle lifecycle(lifecycleDoublingRule(20));
        LifecycleSessionThread thread(mutex, lifecycle, [&](YMutexInline& held) { return lifecycle.waitForAnswer(held, answered); });
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return waiting.load(); }));
        {
            Lock lock(mutex);
            pending = false;
            lifecycle.answered();
        }
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return thread.done.load(); }));
        EXPECT_EQ(thread.result, kYResultOK);
    }
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "deadline");
        pending = true;
        waiting = false;
        Lifecycle lifecycle(lifecycleDoublingRule(20));
        LifecycleSessionThread thread(mutex, lifecycle, [&](YMutexInline& held) { return lifecycle.waitForAnswer(held, answered, 30.0); });
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return waiting.load(); }));
        if (cancel) {
            Lock lock(mutex);
            lifecycle.markCancelled();
        } else {
            clock.advanceSeconds(30.0);
        }
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return thread.done.load(); }));
        EXPECT_EQ(thread.result, cancel ? kYResultCancelled : kYResultOK);
        Lock lock(mutex);
        EXPECT_TRUE(pending) << "no answer came";
    }
}

// The thread is handed over before it runs, and runs the body off the main thread.
TEST(HVSessionLifecycle, TheSessionThreadIsAdoptedBeforeItRuns)
{
    YSmartPtr<LifecycleProbe> probe = YMake<LifecycleProbe>();
    YSmartPtr<YThread> adopted;
    int callsWhenAdopted = -1;
    ASSERT_GE(Lifecycle::startThread(YMakeSelector(probe.get(), &LifecycleProbe::fired).get(), "Lifecycle",
                                     [&](YThread* thread) {
                                         adopted = thread;
                                         callsWhenAdopted = probe->calls;
                                     }),
              0);
    ASSERT_TRUE(adopted);
    EXPECT_EQ(callsWhenAdopted, 0);
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return probe->calls == 1; }));
    EXPECT_FALSE(probe->onMain);
    adopted->join();
}
