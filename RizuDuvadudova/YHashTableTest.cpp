/*
 * Checks the chained hash table through a dictionary from objects to 32-bit integers and through
 * the set, with a key class whose hash the test picks. Picking the hash picks the bucket, so chain
 * order, growth and removal can be compared with exact lists of ids. Those lists come from walking
 * a cursor over the table, so they pin down its order as well as its contents. Retain counts show
 * which of two equal objects the container still holds.
 */
#include "RizuDuvadudova/YHashTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A key with a chosen hash; keys with the same id are equal. An id of -1 equals nothing, not
// even itself (as a NaN number does).
class TestKey : public YObject {
public:
    TestKey(int id, uint64_t h) : id_(id), hash_(h) {}
    bool isEqual(const YObject* other) const override
    {
        // The cast is unchecked, so a table holding a TestKey may hold no other class of key.
        const TestKey* key = static_cast<const TestKey*>(other);
        // Testing this id for -1 is enough: the other id must equal it, so a -1 on the other side
        // fails too.
        return id_ != -1 && key->id_ == id_;
    }
    uint64_t hash() const override { return hash_; }
    int id() const { return id_; }

private:
    int id_;
    uint64_t hash_;
};

using IndexTable = YTDictionary<YSmartPtr<YObject>, int32_t>;

YSmartPtr<YObject> key(int id, uint64_t h) { return YMake<TestKey>(id, h); }
// The id serves as its own hash, so the bucket is id modulo the bucket count: id 9 sits in bucket
// 1 of 8, but in bucket 9 of 16.
YSmartPtr<YObject> key(int id) { return key(id, static_cast<uint64_t>(id)); }

std::vector<int> idsInTableOrder(const IndexTable& table)
{
    std::vector<int> ids;
    IndexTable::Cursor cursor;
    // The null key handed out at the end of the walk stops the loop.
    while (YSmartPtr<YObject> k = table.nextEntry(cursor))
        ids.push_back(static_cast<TestKey*>(k.get())->id());
    return ids;
}

TEST(YHashTable, DoublesWhenTheCountPassesThreeQuartersOfTheBuckets)
{
    struct Case {
        int entries;
        uint64_t buckets;
    };
    // The table grows when the count goes above buckets * 75 / 100, that is above 6 of 8, 12 of 16
    // and 24 of 32. The cases take the last count that still fits and the first that does not.
    for (Case c :
         {Case{0, 8}, Case{6, 8}, Case{7, 16}, Case{12, 16}, Case{13, 32}, Case{24, 32}, Case{25, 64}}) {
        IndexTable table;
        for (int i = 0; i < c.entries; ++i)
            table.setValueForKey(i, key(i));
        EXPECT_EQ(table.bucketCount(), c.buckets) << c.entries << " entries";
        EXPECT_EQ(table.count(), c.entries);
    }
}

TEST(YHashTable, TableOrderIsBucketThenChainAndARebuildReversesEachNewChain)
{
    IndexTable table;
    // Hashes 1, 17 and 9 share bucket 1 of 8, in that chain order.
    const int ids[][2] = {{1, 1}, {17, 17}, {9, 9}, {2, 2}, {3, 3}, {4, 4}};
    for (auto [id, h] : ids)
        table.setValueForKey(id, key(id, static_cast<uint64_t>(h)));
    EXPECT_EQ(idsInTableOrder(table), (std::vector<int>{1, 17, 9, 2, 3, 4}));

    // The seventh entry rebuilds over 16 buckets: old bucket 1 pushes 1, then 17 onto new bucket
    // 1 (so 17 comes first) and 9 moves to bucket 9.
    table.setValueForKey(0, key(0));
    EXPECT_EQ(table.bucketCount(), 16u);
    EXPECT_EQ(idsInTableOrder(table), (std::vector<int>{0, 17, 1, 2, 3, 4, 9}));

    // A new cell goes to the tail of its chain.
    table.setValueForKey(33, key(33));
    // 33 % 16 is 1, so it lands behind 17 and 1. Eight entries stay below the limit of 12, so no
    // rebuild reorders the chains.
    EXPECT_EQ(idsInTableOrder(table), (std::vector<int>{0, 17, 1, 33, 2, 3, 4, 9}));
}

TEST(YHashTable, AnEqualKeyKeepsTheFirstKeyObjectAndTakesTheNewValue)
{
    IndexTable table;
    YSmartPtr<YObject> first = key(5);
    YSmartPtr<YObject> second = key(5);
    table.setValueForKey(1, first);
    table.setValueForKey(2, second);
    EXPECT_EQ(table.count(), 1);
    int32_t value = 0;
    EXPECT_TRUE(table.lookup(second, value));
    EXPECT_EQ(value, 2);
    IndexTable::Cursor cursor;
    EXPECT_EQ(table.nextEntry(cursor).get(), first.get());
    // The one reference left is the local variable.
    EXPECT_EQ(second->retainCount(), 1) << "the second key object is not kept";
}

TEST(YHashTable, RemovalUnlinksOnlyTheMatchingCell)
{
    IndexTable table;
    for (int id : {1, 9, 17, 25, 2})
        table.setValueForKey(id, key(id));
    // The chain is 1, 9, 17, 25. Removing 9 changes the link inside cell 1, then removing 1
    // changes the bucket head, and 17 and 25 keep their order.
    table.remove(key(9));  // middle of bucket 1's chain
    table.remove(key(1));  // its head
    table.remove(key(40)); // absent
    EXPECT_EQ(idsInTableOrder(table), (std::vector<int>{17, 25, 2}));
    EXPECT_EQ(table.count(), 3);
    int32_t value = -7;
    EXPECT_FALSE(table.lookup(key(9), value));
    EXPECT_EQ(value, -7) << "a miss leaves the out value alone";
    EXPECT_FALSE(table.lookup(nullptr, value));
    table.remove(nullptr);
    EXPECT_EQ(table.count(), 3);
}

TEST(YHashTable, RemoveAllGoesBackToEightBucketsAndStaysUsable)
{
    IndexTable table;
    for (int i = 0; i < 100; ++i)
        table.setValueForKey(i, key(i));
    // 128 buckets take 96 entries, so the 97th doubles them to 256.
    EXPECT_EQ(table.bucketCount(), 256u);
    table.removeAll();
    EXPECT_EQ(table.bucketCount(), 8u);
    EXPECT_EQ(table.count(), 0);
    EXPECT_TRUE(idsInTableOrder(table).empty());
    table.setValueForKey(42, key(3));
    int32_t value = 0;
    EXPECT_TRUE(table.lookup(key(3), value));
    EXPECT_EQ(value, 42);
}

TEST(YHashTable, KeysThatEqualNothingAreNewEntriesEveryTimeAndNeverFound)
{
    IndexTable table;
    YSmartPtr<YObject> lonely = key(-1, 77);
    // With one hash for every key the stored hashes match all along the chain, so isEqual alone
    // decides, and each insertion walks to the tail.
    for (int i = 0; i < 3000; ++i)
        table.setValueForKey(i, i == 0 ? lonely : key(-1, 77));
    EXPECT_EQ(table.count(), 3000);
    int32_t value = -1;
    // The search has no shortcut for identical pointers, so even the very object stored first is
    // missed.
    EXPECT_FALSE(table.lookup(lonely, value));
    table.remove(lonely);
    EXPECT_EQ(table.count(), 3000);
    // One chain of 3000 cells is destroyed with the table without deep recursion.
}

TEST(YHashTable, TheCursorStaysAtTheEnd)
{
    IndexTable table;
    table.setValueForKey(1, key(1));
    IndexTable::Cursor cursor;
    EXPECT_TRUE(table.nextEntry(cursor));
    EXPECT_FALSE(table.nextEntry(cursor));
    // At the end the cursor's bucket equals the bucket count, so a further call has no bucket left
    // to scan.
    EXPECT_FALSE(table.nextEntry(cursor));
}

TEST(YHashTable, ASetKeepsTheNewestOfEqualMembers)
{
    YTSet set;
    YSmartPtr<YObject> first = key(4);
    YSmartPtr<YObject> second = key(4);
    set.addObject(first);
    set.addObject(second);
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(set.member(first), second.get());
    EXPECT_EQ(first->retainCount(), 1) << "the replaced member is released";
    for (int i = 10; i < 16; ++i)
        set.addObject(key(i));
    // Six new members and the one kept for id 4 make seven, one above the limit for 8 buckets.
    EXPECT_EQ(set.bucketCount(), 16u);
    set.addObject(nullptr);
    EXPECT_EQ(set.count(), 7);
}

} // namespace
