#include "RDP/encoding/HrdpList.h"

#include <gtest/gtest.h>

TEST(HrdpList, QueueOrderSearchAndRemoval)
{
    int a, b, c, absent;
    LIST* list = list_new();
    EXPECT_EQ(list_dequeue(list), nullptr);
    EXPECT_EQ(list_peek(list), nullptr);
    list_enqueue(list, &a);
    list_enqueue(list, &b);
    list_enqueue(list, &c);
    EXPECT_EQ(list_size(list), 3);
    EXPECT_EQ(list_peek(list), &a);
    EXPECT_EQ(list_next(list, &a), &b);
    EXPECT_EQ(list_next(list, &c), nullptr);
    EXPECT_EQ(list_remove(list, &absent), nullptr);
    EXPECT_EQ(list_size(list), 3);
    EXPECT_EQ(list_remove(list, &b), &b); // from the middle
    EXPECT_EQ(list_next(list, &a), &c);
    EXPECT_EQ(list_remove(list, &c), &c); // the tail: enqueueing still appends
    list_enqueue(list, &b);
    EXPECT_EQ(list_dequeue(list), &a);
    EXPECT_EQ(list_dequeue(list), &b);
    EXPECT_EQ(list_dequeue(list), nullptr);
    EXPECT_EQ(list_size(list), 0);
    list_enqueue(list, &a);
    list_free(list); // frees the node left behind
}
