#include "RizuDuvadudova/YTimer.h"

#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using halvane::test::FakeClock;
using halvane::test::pumpPending;
using halvane::test::pumpUntil;

namespace {

class TimerOwner : public YObject {
public:
    explicit TimerOwner(FakeClock* clock) : clock_(clock) {}
    void fired(YTimer* timer)
    {
        firings.push_back(clock_->nowMicroseconds() - start);
        onMain = onMain && YThread::isMainThread();
        if (workMicroseconds) clock_->advanceMicroseconds(workMicroseconds);
        if (invalidateAfter && firings.size() == invalidateAfter) timer->invalidate();
    }

    FakeClock* clock_;
    uint64_t start = 0;
    uint64_t workMicroseconds = 0;
    size_t invalidateAfter = 0;
    std::vector<uint64_t> firings;
    bool onMain = true;
};

// Advances the fake clock in small steps, serving the main loop after each.
void runFor(FakeClock& clock, double seconds)
{
    for (int step = 0; step < static_cast<int>(seconds * 100 + 0.5); ++step) {
        clock.advanceMicroseconds(10000);
        pumpPending();
    }
}

} // namespace

TEST(YTimer, ARepeatingTimerFiresWithAFixedDelayOnTheMainThreadUntilInvalidated)
{
    FakeClock clock;
    YSmartPtr<TimerOwner> owner = YMake<TimerOwner>(&clock);
    owner->start = clock.nowMicroseconds();
    owner->workMicroseconds = 100000; // each call takes 0.1 s of the clock
    auto timer = YTimer::scheduledTimer(YMakeSelectorMethod(owner.get(), &TimerOwner::fired), true, nullptr, 0.5);
    runFor(clock, 1.85);
    // 0.5, then 0.5 after the 0.1 s call ended (1.1), then 1.7, each to the next 10 ms step.
    ASSERT_EQ(owner->firings.size(), 3u);
    EXPECT_NEAR(owner->firings[0], 500000, 10000);
    EXPECT_NEAR(owner->firings[1], 1100000, 20000);
    EXPECT_NEAR(owner->firings[2], 1700000, 30000);
    EXPECT_TRUE(owner->onMain);
    timer->invalidate();
    runFor(clock, 1.0);
    EXPECT_EQ(owner->firings.size(), 3u);
}

TEST(YTimer, AOneShotTimerFiresOnceAndAnInvalidatedOneNever)
{
    FakeClock clock;
    YSmartPtr<TimerOwner> once = YMake<TimerOwner>(&clock);
    YSmartPtr<TimerOwner> never = YMake<TimerOwner>(&clock);
    YSmartPtr<YObject> info = YMake<TimerOwner>(&clock);
    auto a = YTimer::scheduledTimer(YMakeSelectorMethod(once.get(), &TimerOwner::fired), false, info, 0.2);
    auto b = YTimer::scheduledTimer(YMakeSelectorMethod(never.get(), &TimerOwner::fired), true, nullptr, 0.2);
    EXPECT_EQ(a->userInfo(), info.get());
    b->invalidate();
    runFor(clock, 1.0);
    EXPECT_EQ(once->firings.size(), 1u);
    EXPECT_FALSE(a->isValid());
    EXPECT_TRUE(never->firings.empty());
}

TEST(YTimer, InvalidatingFromInsideTheTargetStopsTheNextFiring)
{
    FakeClock clock;
    YSmartPtr<TimerOwner> owner = YMake<TimerOwner>(&clock);
    owner->invalidateAfter = 2;
    auto timer = YTimer::scheduledTimer(YMakeSelectorMethod(owner.get(), &TimerOwner::fired), true, nullptr, 0.1);
    runFor(clock, 1.0);
    EXPECT_EQ(owner->firings.size(), 2u);
}

namespace {

class BlockingOwner : public YObject {
public:
    void fired(YTimer*)
    {
        entered = true;
        while (!release.load()) std::this_thread::yield();
        ++calls;
    }
    std::atomic<bool> entered{false}, release{false};
    std::atomic<int> calls{0};
};

} // namespace

TEST(YTimer, InvalidateFromAnotherThreadWaitsForARunningCallAndNoCallFollows)
{
    FakeClock clock;
    YSmartPtr<BlockingOwner> owner = YMake<BlockingOwner>();
    auto timer = YTimer::scheduledTimer(YMakeSelectorMethod(owner.get(), &BlockingOwner::fired), true, nullptr, 0.1);
    std::atomic<bool> invalidated{false};
    std::thread other([&] {
        while (!owner->entered.load()) std::this_thread::yield();
        owner->release = true;
        timer->invalidate(); // returns only after the running call
        invalidated = true;
        EXPECT_EQ(owner->calls.load(), 1);
    });
    clock.advanceSeconds(0.2);
    EXPECT_TRUE(pumpUntil([&] { return invalidated.load(); }));
    other.join();
    runFor(clock, 1.0);
    EXPECT_EQ(owner->calls.load(), 1);
}
