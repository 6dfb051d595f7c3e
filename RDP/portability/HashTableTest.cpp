#include "RDP/portability/HashTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

void* p(uintptr_t n) { return reinterpret_cast<void*>(n); }

std::vector<void*> freedValues;
void recordFree(void* value) { freedValues.push_back(value); }

} // namespace

TEST(HashTable, AgreesWithUnorderedMapOverRandomOperations)
{
    wHashTable* table = HashTable_New(FALSE);
    std::unordered_map<uintptr_t, uintptr_t> model;
    std::mt19937 random(76);
    for (int step = 0; step < 20000; step++) {
        // Keys spaced like heap pointers, so the pointer hash spreads them.
        const uintptr_t key = 0x10000 + (random() % 1500) * 16;
        const uintptr_t value = 1 + random() % 1000;
        switch (random() % 5) {
        case 0:
        case 1:
            ASSERT_EQ(HashTable_Add(table, p(key), p(value)), 0);
            model[key] = value;
            break;
        case 2:
            ASSERT_EQ(HashTable_Remove(table, p(key)), model.erase(key) == 1);
            break;
        case 3: {
            auto it = model.find(key);
            ASSERT_EQ(HashTable_SetItemValue(table, p(key), p(value)), it != model.end());
            if (it != model.end()) it->second = value;
            break;
        }
        default: {
            auto it = model.find(key);
            ASSERT_EQ(HashTable_GetItemValue(table, p(key)), it == model.end() ? nullptr : p(it->second));
            ASSERT_EQ(HashTable_ContainsKey(table, p(key)), it != model.end());
        }
        }
        ASSERT_EQ(HashTable_Count(table), int32_t(model.size()));
        // Once emptied half-way, so the lookups after it start from a cleared table.
        if (step == 9999) {
            HashTable_Clear(table);
            model.clear();
        }
    }
    // Every key, present or not, after the removals have moved entries about.
    for (uintptr_t n = 0; n < 1500; n++) {
        const uintptr_t key = 0x10000 + n * 16;
        auto it = model.find(key);
        ASSERT_EQ(HashTable_GetItemValue(table, p(key)), it == model.end() ? nullptr : p(it->second)) << n;
    }
    ULONG_PTR* keys = nullptr;
    ASSERT_EQ(HashTable_GetKeys(table, &keys), int(model.size()));
    std::set<uintptr_t> listed(keys, keys + model.size());
    free(keys);
    for (auto& [key, value] : model) EXPECT_TRUE(listed.count(key));
    EXPECT_EQ(listed.size(), model.size());
    HashTable_Free(table);
}

TEST(HashTable, The961stEntryRehashes64BucketsTo331)
{
    wHashTable* table = HashTable_New(TRUE);
    for (uintptr_t i = 1; i <= 960; i++) HashTable_Add(table, p(i * 16), p(i));
    EXPECT_EQ(HashTable_BucketCount(table), 64);
    HashTable_Add(table, p(961 * 16), p(961));
    EXPECT_EQ(HashTable_BucketCount(table), 331);
    for (uintptr_t i = 1; i <= 961; i++) ASSERT_EQ(HashTable_GetItemValue(table, p(i * 16)), p(i));
    HashTable_Clear(table);
    EXPECT_EQ(HashTable_BucketCount(table), 5);
    EXPECT_EQ(HashTable_Count(table), 0);
    ULONG_PTR* keys = reinterpret_cast<ULONG_PTR*>(p(0xdead0));
    EXPECT_EQ(HashTable_GetKeys(table, &keys), 0);
    EXPECT_EQ(keys, reinterpret_cast<ULONG_PTR*>(p(0xdead0))); // untouched
    HashTable_Free(table);
}

TEST(HashTable, ReplacingAValueFreesTheOldOneAndKeepsTheCount)
{
    freedValues.clear();
    wHashTable* table = HashTable_New(FALSE);
    table->valueFree = recordFree;
    EXPECT_EQ(HashTable_Add(table, p(16), p(1)), 0);
    EXPECT_EQ(HashTable_Add(table, p(16), p(1)), 0); // the same value: nothing freed
    EXPECT_TRUE(freedValues.empty());
    EXPECT_EQ(HashTable_Add(table, p(16), p(2)), 0);
    EXPECT_EQ(freedValues, std::vector<void*>{p(1)});
    EXPECT_EQ(HashTable_Count(table), 1);
    // SetItemValue stores without freeing; an absent key gives false.
    EXPECT_TRUE(HashTable_SetItemValue(table, p(16), p(3)));
    EXPECT_EQ(HashTable_GetItemValue(table, p(16)), p(3));
    EXPECT_FALSE(HashTable_SetItemValue(table, p(32), p(3)));
    EXPECT_EQ(freedValues.size(), 1u);
    EXPECT_TRUE(HashTable_ContainsValue(table, p(3)));
    EXPECT_FALSE(HashTable_ContainsValue(table, p(2)));
    EXPECT_EQ(HashTable_Add(table, nullptr, p(1)), -1);
    EXPECT_EQ(HashTable_Add(table, p(48), nullptr), -1);
    EXPECT_TRUE(HashTable_Remove(table, p(16)));
    EXPECT_EQ(freedValues, (std::vector<void*>{p(1), p(3)}));
    EXPECT_FALSE(HashTable_Remove(table, p(16)));
    HashTable_Free(table);
}

TEST(HashTable, StringKeysAreClonedHashedAndFreed)
{
    EXPECT_EQ(HashTable_StringHash(const_cast<char*>("")), 5381u);
    EXPECT_EQ(HashTable_StringHash(const_cast<char*>("a")), 5381u * 33 + 'a');
    EXPECT_EQ(HashTable_PointerHash(p(0x123456789abcdef0)), 0x9abcdef0u >> 4);

    wHashTable* table = HashTable_New(TRUE);
    table->hash = HashTable_StringHash;
    table->keyCompare = HashTable_StringCompare;
    table->keyClone = HashTable_StringClone;
    table->keyFree = HashTable_StringFree;
    char key[] = "surface";
    HashTable_Add(table, key, p(1));
    strcpy(key, "changed"); // the table holds its own copy
    char lookup[] = "surface";
    EXPECT_EQ(HashTable_GetItemValue(table, lookup), p(1));
    HashTable_Add(table, lookup, p(2)); // a new clone replaces the stored key, which is freed
    EXPECT_EQ(HashTable_GetItemValue(table, lookup), p(2));
    EXPECT_EQ(HashTable_Count(table), 1);
    HashTable_Free(table); // the leak checker sees any clone left behind
}

TEST(HashTableThreads, EightThreadsShareASynchronisedTable)
{
    wHashTable* table = HashTable_New(TRUE);
    std::vector<std::thread> threads;
    for (uintptr_t t = 0; t < 8; t++) {
        threads.emplace_back([table, t] {
            for (uintptr_t i = 1; i <= 400; i++) {
                const uintptr_t key = (t * 1000 + i) * 16;
                HashTable_Add(table, p(key), p(i));
                EXPECT_EQ(HashTable_GetItemValue(table, p(key)), p(i));
                if (i % 2) HashTable_Remove(table, p(key));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(HashTable_Count(table), 8 * 200);
    HashTable_Free(table);
}
