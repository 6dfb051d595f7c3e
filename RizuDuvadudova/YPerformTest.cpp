/*
 * Exercises the main-thread posting functions from the main thread and from helper threads. Posted
 * calls append numbers to a Recorder, and the tests pump the loop until the expected numbers have
 * arrived. The helper threads may post while the main thread pumps, so the recorder locks its
 * list. The last two tests cover calls that are dropped instead of run, where a waiting poster
 * must still come back.
 */
#include "RizuDuvadudova/YPerform.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using halvane::test::pumpUntil;

namespace {

class Recorder : public YObject {
public:
    void note(int value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(value);
        // Sticky: a single call off the main thread turns this false for good, so one check at the
        // end covers the whole run.
        onMain = onMain && YThread::isMainThread();
    }
    std::vector<int> values()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }

    std::mutex mutex;
    std::vector<int> seen;
    bool onMain = true;
};

} // namespace

TEST(YPerform, WaitOnTheMainThreadRunsAtOnceAndNoWaitAlwaysQueues)
{
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    YPerformOnMainThread(YMakeSelector(recorder.get(), &Recorder::note, 1), true);
    EXPECT_EQ(recorder->values(), std::vector<int>{1});
    // Even on the main thread wait false only queues, so 2 shows up after the pump and not before.
    YPerformOnMainThread(YMakeSelector(recorder.get(), &Recorder::note, 2), false);
    EXPECT_EQ(recorder->values(), std::vector<int>{1}); // returned before the call ran
    EXPECT_TRUE(pumpUntil([&] { return recorder->values().size() == 2; }));
    EXPECT_EQ(recorder->values(), (std::vector<int>{1, 2}));
}

TEST(YPerform, WaitFromAnotherThreadBlocksUntilTheMainThreadHasRunIt)
{
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    std::atomic<bool> returned{false};
    std::atomic<size_t> seenAtReturn{0};
    std::thread poster([&] {
        YPerformOnMainThread(YMakeSelector(recorder.get(), &Recorder::note, 5), true);
        // Read on the posting thread right after the blocking post, so it shows whether the call
        // had already run when the post returned.
        seenAtReturn = recorder->values().size();
        returned = true;
    });
    // The pump has to come before the join: the poster is blocked until this thread runs its call,
    // so joining first would deadlock.
    EXPECT_TRUE(pumpUntil([&] { return returned.load(); }));
    poster.join();
    EXPECT_EQ(seenAtReturn.load(), 1u);
    EXPECT_TRUE(recorder->onMain);
}

TEST(YPerform, PostsFromFourThreadsRunOnTheMainThreadEachInItsOwnOrder)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 250;
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            // Thread and position are packed into one number: post 249 of thread 3 is 3249, which
            // splits back into 3249 / 1000 = 3 and 3249 % 1000 = 249. This needs kPerThread to
            // stay at or below 1000.
            for (int i = 0; i < kPerThread; ++i)
                YPerformOnRunLoop(YMakeSelector(recorder.get(), &Recorder::note, t * 1000 + i), nullptr, false);
        });
    EXPECT_TRUE(pumpUntil([&] { return recorder->values().size() == kThreads * kPerThread; }, 20.0));
    for (auto& poster : posters) poster.join();
    // next[t] is the position expected from thread t. Threads may interleave freely, but a gap, a
    // repeat or a swap within one thread fails the check.
    std::vector<int> next(kThreads, 0);
    for (int value : recorder->values()) {
        int thread = value / 1000;
        EXPECT_EQ(value % 1000, next[thread]) << "thread " << thread;
        next[thread] = value % 1000 + 1;
    }
    EXPECT_TRUE(recorder->onMain);
    // Only the local pointer still holds the recorder, so the calls that ran have let go of their
    // target.
    EXPECT_EQ(recorder->retainCount(), 1);
}

TEST(YPerform, DelayedPostsRunOnceTheClockPassesTheirDelay)
{
    halvane::test::FakeClock clock;
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    YPerformOnMainThreadAfterDelay(YMakeSelector(recorder.get(), &Recorder::note, 1), 2.0);
    std::thread poster([&] { YPerformOnRunLoopAfterDelay(YMakeSelector(recorder.get(), &Recorder::note, 2), nullptr, 3.0); });
    poster.join();
    halvane::test::pumpPending();
    // At 2.5 seconds the 2.0 post is due and the 3.0 post is not; the further 1.0 makes 3.5 and
    // releases the second.
    clock.advanceSeconds(2.5);
    EXPECT_TRUE(pumpUntil([&] { return recorder->values().size() == 1; }));
    // Pumped once more so that a second call running too early would be seen here.
    halvane::test::pumpPending();
    EXPECT_EQ(recorder->values(), std::vector<int>{1});
    clock.advanceSeconds(1.0);
    EXPECT_TRUE(pumpUntil([&] { return recorder->values().size() == 2; }));
    EXPECT_EQ(recorder->values(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(recorder->onMain);
}

TEST(YPerform, AWaitingCallerIsReleasedWhenItsCallIsDropped)
{
    // No smart pointer ever holds this object, so the test deletes it by hand at the end.
    auto* dying = new Recorder; // count 0: the call cannot keep it alive, so it is dropped
    std::atomic<bool> returned{false};
    std::thread poster([&] {
        YPerformOnMainThread(YMakeSelector(dying, &Recorder::note, 1), true);
        returned = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return returned.load(); }));
    poster.join();
    halvane::test::pumpPending();
    EXPECT_TRUE(dying->values().empty());
    delete dying;
}

TEST(YPerformDeathTest, AWaitingPostToAStoppedMainLoopIsDroppedAndReleasesItsCaller)
{
    // The threadsafe style runs the child from a fresh start of the test program, and the loop is
    // stopped only in that child, so later tests keep a working main loop. The child exits with 0
    // only if the drop was logged, nothing was recorded and the recorder is held once.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(20); // a caller left waiting would hang; end the child instead
            halvane::test::LogCapture log;
            YRunLoop::mainRunLoop()->stop();
            YSmartPtr<Recorder> recorder = YMake<Recorder>();
            std::thread poster([&] { YPerformOnMainThread(YMakeSelector(recorder.get(), &Recorder::note, 1), true); });
            poster.join();
            bool logged = log.contains("YIOLoop", kYLogLevelDebug, "runloop is stopped, ignoring performselector");
            _exit(logged && recorder->values().empty() && recorder->retainCount() == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
