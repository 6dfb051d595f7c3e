#include "RDP/portability/BufferPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

TEST(BufferPool, TakeGrowsTheLargestIdleBufferWhenNoneIsLargeEnough)
{
    wBufferPool* pool = BufferPool_New(FALSE, -5, 0); // negative: variable sizes
    ASSERT_EQ(pool->fixedSize, 0);
    void* small = BufferPool_Take(pool, 50);
    void* larger = BufferPool_Take(pool, 80);
    memset(larger, 0x5A, 80);
    EXPECT_EQ(BufferPool_GetPoolSize(pool), 2); // in use
    EXPECT_EQ(BufferPool_GetBufferSize(pool, larger), 80);
    BufferPool_Return(pool, small);
    BufferPool_Return(pool, larger);
    EXPECT_EQ(BufferPool_GetPoolSize(pool), 0);
    EXPECT_EQ(BufferPool_GetBufferSize(pool, larger), -1);

    auto* grown = static_cast<uint8_t*>(BufferPool_Take(pool, 100));
    EXPECT_EQ(grown[79], 0x5A); // the 80-byte buffer, reallocated
    EXPECT_EQ(BufferPool_GetBufferSize(pool, grown), 100);
    EXPECT_EQ(pool->aSize, 1);
    EXPECT_EQ(pool->aArray[0].size, 50);
    BufferPool_Return(pool, grown);
    EXPECT_EQ(pool->aArray[1].size, 100);
    // The first idle buffer that is large enough is reused as it is.
    EXPECT_EQ(BufferPool_Take(pool, 40), small);
    EXPECT_EQ(BufferPool_Take(pool, 0), grown); // recorded 0: released on return, not kept
    BufferPool_Return(pool, grown);
    EXPECT_EQ(pool->aSize, 0);
    BufferPool_Return(pool, &pool); // never handed out: ignored
    BufferPool_Free(pool); // frees the buffer still in use
}

TEST(BufferPool, FixedPoolHandsOutAlignedBuffersOfItsSize)
{
    wBufferPool* pool = BufferPool_New(TRUE, 24672, 16);
    std::vector<void*> taken;
    for (int i = 0; i < 40; i++) {
        void* buffer = BufferPool_Take(pool, 1);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 16, 0u);
        memset(buffer, i, 24672); // the sanitizer checks the whole size is there
        EXPECT_EQ(BufferPool_GetBufferSize(pool, buffer), 24672);
        taken.push_back(buffer);
    }
    for (void* buffer : taken) EXPECT_TRUE(BufferPool_Return(pool, buffer));
    EXPECT_EQ(BufferPool_GetPoolSize(pool), 40); // idle
    EXPECT_EQ(BufferPool_Take(pool, 1), taken.back()); // a stack
    BufferPool_Return(pool, taken.back());
    BufferPool_Clear(pool);
    EXPECT_EQ(BufferPool_GetPoolSize(pool), 0);
    BufferPool_Free(pool);
    BufferPool_Free(nullptr);
}

TEST(BufferPoolThreads, EightThreadsTakeAndReturn)
{
    wBufferPool* pool = BufferPool_New(TRUE, 0, 16);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([pool, t] {
            for (int i = 0; i < 300; i++) {
                auto* buffer = static_cast<uint8_t*>(BufferPool_Take(pool, 64 + (i % 5) * 32));
                ASSERT_NE(buffer, nullptr);
                buffer[0] = uint8_t(t);
                BufferPool_Return(pool, buffer);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(BufferPool_GetPoolSize(pool), 0);
    BufferPool_Free(pool);
}
