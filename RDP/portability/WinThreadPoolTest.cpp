#include "RDP/portability/WinThreadPool.h"

#include "RDP/portability/WinHandle.h"
#include "RDP/portability/WinSynch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

constexpr DWORD kBound = 10000;

struct Tally {
    std::atomic<int> runs{0};
    std::atomic<bool> wrongInstance{false};
};

void count(PTP_CALLBACK_INSTANCE instance, void* context, PTP_WORK work)
{
    auto* tally = static_cast<Tally*>(context);
    if (!instance || instance->Work != work) tally->wrongInstance = true;
    tally->runs++;
}

// A pool bound to an environment the way the tile decoder sets it up.
struct BoundPool {
    BoundPool() : pool(CreateThreadpool(nullptr))
    {
        memset(&environment, 0, sizeof environment);
        InitializeThreadpoolEnvironment(&environment);
        SetThreadpoolCallbackPool(&environment, pool);
    }
    ~BoundPool()
    {
        DestroyThreadpoolEnvironment(&environment);
        CloseThreadpool(pool);
    }
    PTP_POOL pool;
    TP_CALLBACK_ENVIRON environment;
};

} // namespace

TEST(ThreadPool, StartsFourWorkersAndGrowsOnlyToTheMinimum)
{
    BoundPool bound;
    ASSERT_NE(bound.pool, nullptr);
    EXPECT_EQ(ArrayList_Count(bound.pool->Threads), 4);
    EXPECT_TRUE(SetThreadpoolThreadMinimum(bound.pool, 8));
    EXPECT_EQ(ArrayList_Count(bound.pool->Threads), 8);
    EXPECT_TRUE(SetThreadpoolThreadMinimum(bound.pool, 2));
    EXPECT_EQ(ArrayList_Count(bound.pool->Threads), 8);
    SetThreadpoolThreadMaximum(bound.pool, 3); // stored only
    EXPECT_EQ(bound.pool->Maximum, 3);
    EXPECT_EQ(ArrayList_Count(bound.pool->Threads), 8);
}

TEST(ThreadPool, EverySubmittedWorkRunsBeforeTheWaitReturns)
{
    BoundPool bound;
    SetThreadpoolThreadMinimum(bound.pool, 8);
    Tally tallies[64];
    PTP_WORK works[64];
    for (int i = 0; i < 64; i++) works[i] = CreateThreadpoolWork(count, &tallies[i], &bound.environment);
    for (PTP_WORK work : works) SubmitThreadpoolWork(work);
    // Waiting on any one work object waits for the whole pool.
    WaitForThreadpoolWorkCallbacks(works[0], FALSE);
    for (const Tally& tally : tallies) {
        EXPECT_EQ(tally.runs.load(), 1);
        EXPECT_FALSE(tally.wrongInstance.load());
    }
    // One work object submitted ten times runs ten times.
    for (int i = 0; i < 10; i++) SubmitThreadpoolWork(works[5]);
    WaitForThreadpoolWorkCallbacks(works[5], FALSE);
    EXPECT_EQ(tallies[5].runs.load(), 11);
    for (PTP_WORK work : works) CloseThreadpoolWork(work);
}

TEST(ThreadPool, WaitWithNothingSubmittedReturnsAtOnce)
{
    BoundPool bound;
    Tally tally;
    PTP_WORK work = CreateThreadpoolWork(count, &tally, &bound.environment);
    WaitForThreadpoolWorkCallbacks(work, TRUE);
    EXPECT_EQ(tally.runs.load(), 0);
    CloseThreadpoolWork(work);
}

TEST(ThreadPool, NullEnvironmentRunsOnTheDefaultPool)
{
    struct Seen {
        std::atomic<int> runs{0};
        std::thread::id thread;
    } seen;
    PTP_WORK work = CreateThreadpoolWork(
        [](PTP_CALLBACK_INSTANCE, void* context, PTP_WORK) {
            auto* s = static_cast<Seen*>(context);
            s->thread = std::this_thread::get_id();
            s->runs++;
        },
        &seen, nullptr);
    ASSERT_NE(work, nullptr);
    PTP_POOL pool = wpl_GetDefaultThreadpool();
    ASSERT_NE(pool, nullptr);
    EXPECT_GE(ArrayList_Count(pool->Threads), 4);
    SubmitThreadpoolWork(work);
    WaitForThreadpoolWorkCallbacks(work, FALSE);
    EXPECT_EQ(seen.runs.load(), 1);
    EXPECT_NE(seen.thread, std::this_thread::get_id());
    CloseThreadpool(pool); // the default pool is never closed
    SubmitThreadpoolWork(work);
    WaitForThreadpoolWorkCallbacks(work, FALSE);
    EXPECT_EQ(seen.runs.load(), 2);
    CloseThreadpoolWork(work);
}

TEST(ThreadPool, EnvironmentVersionThreeKeepsItsExtendedFields)
{
    TP_CALLBACK_ENVIRON environment;
    memset(&environment, 0xAB, sizeof environment);
    environment.Version = 3;
    InitializeThreadpoolEnvironment(&environment);
    EXPECT_EQ(environment.Version, 3u);
    EXPECT_EQ(environment.CallbackPriority, 1u);
    EXPECT_EQ(environment.Size, 64u);
    EXPECT_EQ(environment.Pool, nullptr);
    EXPECT_EQ(environment.FinalizationCallback, nullptr);
    EXPECT_EQ(environment.Flags, 0u);
    SetThreadpoolCallbackRunsLong(&environment);
    EXPECT_EQ(environment.Flags, 1u);

    memset(&environment, 0xAB, sizeof environment);
    InitializeThreadpoolEnvironment(&environment);
    EXPECT_EQ(environment.Version, 1u);
    EXPECT_EQ(environment.Pool, nullptr);
    EXPECT_EQ(environment.CallbackPriority, 0xABABABABu); // not part of a version-1 record
}

TEST(ThreadPool, CloseWithItemsQueuedNeitherRunsThemNorHangs)
{
    struct Gate {
        HANDLE open = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE fourRunning = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::atomic<int> started{0};
        ~Gate()
        {
            CloseHandle(open);
            CloseHandle(fourRunning);
        }
    } gate;
    PTP_POOL pool = CreateThreadpool(nullptr);
    TP_CALLBACK_ENVIRON environment{};
    InitializeThreadpoolEnvironment(&environment);
    SetThreadpoolCallbackPool(&environment, pool);
    PTP_WORK work = CreateThreadpoolWork(
        [](PTP_CALLBACK_INSTANCE, void* context, PTP_WORK) {
            auto* g = static_cast<Gate*>(context);
            if (++g->started == 4) SetEvent(g->fourRunning);
            WaitForSingleObject(g->open, kBound);
        },
        &gate, &environment);
    for (int i = 0; i < 14; i++) SubmitThreadpoolWork(work);
    ASSERT_EQ(WaitForSingleObject(gate.fourRunning, kBound), WAIT_OBJECT_0);

    // The four workers are busy; once the pool is closing, they open the gate and stop.
    std::thread closer([pool] { CloseThreadpool(pool); });
    HANDLE terminate = pool->TerminateEvent;
    ASSERT_EQ(WaitForSingleObject(terminate, kBound), WAIT_OBJECT_0);
    SetEvent(gate.open);
    closer.join();
    EXPECT_EQ(gate.started.load(), 4); // the ten queued items never ran
    CloseThreadpoolWork(work);
}

TEST(ThreadPool, StubsAnswerNothing)
{
    EXPECT_EQ(CreateThreadpoolTimer(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateThreadpoolWait(nullptr, nullptr, nullptr), nullptr);
    EXPECT_FALSE(TrySubmitThreadpoolCallback(nullptr, nullptr, nullptr));
    PTP_CLEANUP_GROUP group = CreateThreadpoolCleanupGroup();
    EXPECT_NE(group, nullptr);
    CloseThreadpoolCleanupGroupMembers(group, FALSE, nullptr);
    CloseThreadpoolCleanupGroup(group);
}
