#include "RDP/portability/Queue.h"

#include "RDP/portability/WinSynch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

intptr_t values[200];
void* value(int i) { return &values[i]; }

bool signalled(wQueue* queue) { return WaitForSingleObject(Queue_Event(queue), 0) == WAIT_OBJECT_0; }

int freedCount;
void countFree(void*) { freedCount++; }

} // namespace

TEST(Queue, FullRingWithHeadMidwayGrowsAndKeepsOrder)
{
    wQueue* queue = Queue_New(FALSE, -1, -1);
    // 20 in, 20 out: head and tail at 20. Then 32 more fill the ring, wrapping round.
    for (int i = 0; i < 20; i++) Queue_Enqueue(queue, value(i));
    for (int i = 0; i < 20; i++) ASSERT_EQ(Queue_Dequeue(queue), value(i));
    for (int i = 0; i < 32; i++) Queue_Enqueue(queue, value(100 + i));
    EXPECT_EQ(queue->capacity, 32);
    EXPECT_EQ(queue->head, 20);
    EXPECT_EQ(queue->head, queue->tail);
    Queue_Enqueue(queue, value(132));
    EXPECT_EQ(queue->capacity, 64);
    EXPECT_EQ(Queue_Count(queue), 33);
    EXPECT_TRUE(Queue_Contains(queue, value(131)));
    EXPECT_FALSE(Queue_Contains(queue, value(0)));
    EXPECT_EQ(Queue_Peek(queue), value(100));
    for (int i = 0; i < 33; i++) {
        EXPECT_TRUE(signalled(queue));
        ASSERT_EQ(Queue_Dequeue(queue), value(100 + i)) << i;
    }
    EXPECT_FALSE(signalled(queue));
    Queue_Free(queue);
}

TEST(Queue, EventIsSetExactlyWhileItemsAreQueued)
{
    wQueue* queue = Queue_New(TRUE, 2, 3);
    EXPECT_EQ(Queue_Dequeue(queue), nullptr);
    EXPECT_FALSE(signalled(queue));
    Queue_Enqueue(queue, value(1));
    EXPECT_TRUE(signalled(queue));
    Queue_Enqueue(queue, value(2));
    Queue_Enqueue(queue, value(3)); // grows by 3
    EXPECT_EQ(queue->capacity, 6);
    EXPECT_EQ(Queue_Dequeue(queue), value(1));
    EXPECT_TRUE(signalled(queue));
    EXPECT_EQ(Queue_Dequeue(queue), value(2));
    EXPECT_EQ(Queue_Dequeue(queue), value(3));
    EXPECT_FALSE(signalled(queue));
    Queue_Free(queue);
}

TEST(Queue, ClearFreesQueuedItemsFromTheHead)
{
    freedCount = 0;
    wQueue* queue = Queue_New(FALSE, 4, 2);
    queue->object.fnFree = countFree;
    for (int i = 0; i < 3; i++) Queue_Enqueue(queue, value(i));
    Queue_Dequeue(queue);
    Queue_Clear(queue);
    EXPECT_EQ(freedCount, 2);
    EXPECT_EQ(Queue_Count(queue), 0);
    EXPECT_FALSE(signalled(queue));
    Queue_Enqueue(queue, value(7));
    Queue_Free(queue);
    EXPECT_EQ(freedCount, 3);
}

TEST(QueueThreads, EightProducersAndConsumersLoseNothing)
{
    wQueue* queue = Queue_New(TRUE, -1, -1);
    std::atomic<int> taken{0};
    std::vector<std::atomic<int>> seen(8 * 100);
    std::vector<std::thread> threads;
    static intptr_t tokens[800];
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; i++) Queue_Enqueue(queue, &tokens[t * 200 + i]);
        });
        threads.emplace_back([&] {
            while (taken.load() < 800) {
                if (WaitForSingleObject(Queue_Event(queue), 100) != WAIT_OBJECT_0) continue;
                if (void* item = Queue_Dequeue(queue)) {
                    seen[static_cast<intptr_t*>(item) - tokens]++;
                    taken++;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (auto& count : seen) EXPECT_EQ(count.load(), 1);
    Queue_Free(queue);
}
