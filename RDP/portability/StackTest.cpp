#include "RDP/portability/Stack.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Stack, CountContainsAndClearDoWhatTheySay)
{
    int items[40];
    wStack* stack = Stack_New(FALSE);
    EXPECT_EQ(Stack_Pop(stack), nullptr);
    EXPECT_EQ(Stack_Peek(stack), nullptr);
    for (int& item : items) EXPECT_TRUE(Stack_Push(stack, &item)); // grows past 32
    EXPECT_EQ(Stack_Count(stack), 40);
    EXPECT_TRUE(Stack_Contains(stack, &items[0]));
    EXPECT_EQ(Stack_Peek(stack), &items[39]);
    EXPECT_EQ(Stack_Pop(stack), &items[39]);
    EXPECT_FALSE(Stack_Contains(stack, &items[39]));
    EXPECT_EQ(Stack_Count(stack), 39);
    Stack_Clear(stack);
    EXPECT_EQ(Stack_Count(stack), 0);
    EXPECT_FALSE(Stack_Contains(stack, &items[0]));
    EXPECT_EQ(Stack_Pop(stack), nullptr);
    EXPECT_FALSE(Stack_IsSynchronized(stack));
    Stack_Free(stack);
}

TEST(StackThreads, EightThreadsPushAndPop)
{
    wStack* stack = Stack_New(TRUE);
    static int items[8][200];
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([stack, t] {
            for (int& item : items[t]) Stack_Push(stack, &item);
            for (int i = 0; i < 100; i++) EXPECT_NE(Stack_Pop(stack), nullptr);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(Stack_Count(stack), 8 * 100);
    Stack_Free(stack);
}
