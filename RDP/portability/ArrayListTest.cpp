#include "RDP/portability/ArrayList.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

int items[6];
void* item(int i) { return &items[i]; }

std::vector<void*> contents(wArrayList* list)
{
    std::vector<void*> out;
    for (int32_t i = 0; i < ArrayList_Count(list); i++) out.push_back(ArrayList_GetItem(list, i));
    return out;
}

struct ListOf {
    explicit ListOf(std::initializer_list<int> indexes, BOOL synchronized = FALSE) : list(ArrayList_New(synchronized))
    {
        for (int i : indexes) ArrayList_Add(list, item(i));
    }
    ~ListOf() { ArrayList_Free(list); }
    wArrayList* list;
};

int freed;
void countFree(void*) { freed++; }

} // namespace

TEST(ArrayList, InsertAndRemoveKeepOrder)
{
    ListOf a{0, 1, 2};
    ArrayList_Insert(a.list, 3, item(5)); // the end is no insertion point
    ArrayList_Insert(a.list, -1, item(5));
    EXPECT_EQ(contents(a.list), (std::vector<void*>{item(0), item(1), item(2)}));
    ArrayList_Insert(a.list, 1, item(5));
    EXPECT_EQ(contents(a.list), (std::vector<void*>{item(0), item(5), item(1), item(2)}));
    ArrayList_RemoveAt(a.list, 0);
    EXPECT_EQ(contents(a.list), (std::vector<void*>{item(5), item(1), item(2)}));
    ArrayList_Remove(a.list, item(4)); // absent
    ArrayList_RemoveAt(a.list, 3);
    EXPECT_EQ(ArrayList_Count(a.list), 3);
    ArrayList_Remove(a.list, item(1));
    EXPECT_EQ(contents(a.list), (std::vector<void*>{item(5), item(2)}));
    EXPECT_EQ(ArrayList_GetItem(a.list, 2), nullptr);
    ArrayList_SetItem(a.list, 2, item(0)); // outside: nothing
    ArrayList_SetItem(a.list, 0, item(0));
    EXPECT_EQ(contents(a.list), (std::vector<void*>{item(0), item(2)}));
}

TEST(ArrayList, GrowsByItsFactor)
{
    ListOf a{};
    for (int i = 0; i < 33; i++) EXPECT_EQ(ArrayList_Add(a.list, item(i % 6)), i + 1);
    EXPECT_EQ(ArrayList_Capacity(a.list), 64);
    EXPECT_EQ(ArrayList_GetItem(a.list, 32), item(32 % 6));
}

TEST(ArrayList, ContainsIsTrueExactlyForItemsInTheList)
{
    ListOf a{0, 1, 2};
    EXPECT_TRUE(ArrayList_Contains(a.list, item(0)));
    EXPECT_TRUE(ArrayList_Contains(a.list, item(2)));
    EXPECT_FALSE(ArrayList_Contains(a.list, item(3)));
    ArrayList_Remove(a.list, item(2));
    EXPECT_FALSE(ArrayList_Contains(a.list, item(2)));
}

TEST(ArrayList, IndexSearchesHonourStartAndCount)
{
    ListOf a{0, 1, 0, 1, 0};
    struct Case {
        int32_t start, count, first, last;
    } cases[] = {
        {-1, -1, 0, 4}, // whole list
        {1, -1, 2, 4},  // from 1 on
        {1, 2, 2, 2},   // positions 1 and 2
        {1, 1, -1, -1}, // position 1 only holds item 1
        {3, 10, 4, 4},  // count past the end is cut
        {9, -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArrayList_IndexOf(a.list, item(0), c.start, c.count), c.first) << c.start << "," << c.count;
        EXPECT_EQ(ArrayList_LastIndexOf(a.list, item(0), c.start, c.count), c.last) << c.start << "," << c.count;
    }
}

TEST(ArrayList, ClearAndFreePassItemsToTheFreeFunction)
{
    freed = 0;
    wArrayList* list = ArrayList_New(TRUE);
    list->object.fnFree = countFree;
    ArrayList_Add(list, item(0));
    ArrayList_Add(list, item(1));
    ArrayList_Clear(list);
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(ArrayList_Count(list), 0);
    ArrayList_Add(list, item(2));
    ArrayList_Free(list);
    EXPECT_EQ(freed, 3);
}

TEST(ArrayListThreads, EightThreadsAddAndRemoveUnderTheLock)
{
    ListOf a({}, TRUE);
    std::vector<std::thread> threads;
    static int values[8][500];
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; i++) ArrayList_Add(a.list, &values[t][i]);
            for (int i = 0; i < 500; i += 2) ArrayList_Remove(a.list, &values[t][i]);
            // The gateway's way of walking a list: hold it and use the no-lock calls.
            ASSERT_TRUE(ArrayList_Lock(a.list));
            int32_t count = ArrayList_Count(a.list);
            for (int32_t i = 0; i < count; i++) EXPECT_NE(ArrayList_GetItem(a.list, i), nullptr);
            ArrayList_Unlock(a.list);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ArrayList_Count(a.list), 8 * 250);
    for (int t = 0; t < 8; t++) {
        EXPECT_TRUE(ArrayList_Contains(a.list, &values[t][1]));
        EXPECT_FALSE(ArrayList_Contains(a.list, &values[t][0]));
    }
}
