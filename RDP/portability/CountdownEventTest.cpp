#include "RDP/portability/CountdownEvent.h"

#include "RDP/portability/WinSynch.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(CountdownEvent, SetExactlyWhileTheCountIsZero)
{
    wCountdownEvent* countdown = CountdownEvent_New(0);
    EXPECT_TRUE(CountdownEvent_IsSet(countdown));
    CountdownEvent_AddCount(countdown, 1);
    EXPECT_FALSE(CountdownEvent_IsSet(countdown));
    EXPECT_TRUE(CountdownEvent_Signal(countdown, 1));
    EXPECT_TRUE(CountdownEvent_IsSet(countdown));
    EXPECT_FALSE(CountdownEvent_Signal(countdown, 0)); // already set
    CountdownEvent_AddCount(countdown, 3);
    EXPECT_FALSE(CountdownEvent_Signal(countdown, 1));
    EXPECT_EQ(CountdownEvent_CurrentCount(countdown), 2u);
    EXPECT_FALSE(CountdownEvent_IsSet(countdown));
    EXPECT_TRUE(CountdownEvent_Signal(countdown, 2));
    CountdownEvent_Reset(countdown, 7);
    EXPECT_EQ(CountdownEvent_InitialCount(countdown), 7u);
    EXPECT_EQ(CountdownEvent_CurrentCount(countdown), 0u);
    CountdownEvent_Free(countdown);

    countdown = CountdownEvent_New(2);
    EXPECT_FALSE(CountdownEvent_IsSet(countdown));
    CountdownEvent_Free(countdown);
}

TEST(CountdownEventThreads, AWaiterWakesWhenEightThreadsHaveSignalled)
{
    wCountdownEvent* countdown = CountdownEvent_New(0);
    CountdownEvent_AddCount(countdown, 8 * 100);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([countdown] {
            for (int i = 0; i < 100; i++) CountdownEvent_Signal(countdown, 1);
        });
    }
    EXPECT_EQ(WaitForSingleObject(CountdownEvent_WaitHandle(countdown), 10000), WAIT_OBJECT_0);
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(CountdownEvent_CurrentCount(countdown), 0u);
    CountdownEvent_Free(countdown);
}
