#include "RDP/portability/ObjectPool.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::string calls;
void* create()
{
    calls += "c";
    return new int(0);
}
void init(void* object)
{
    calls += "i";
    ++*static_cast<int*>(object);
}
void uninit(void*) { calls += "u"; }
void destroy(void* object)
{
    calls += "f";
    delete static_cast<int*>(object);
}

wObjectPool* newPool(BOOL synchronized)
{
    wObjectPool* pool = ObjectPool_New(synchronized);
    pool->object.fnCreate = create;
    pool->object.fnInit = init;
    pool->object.fnUninit = uninit;
    pool->object.fnFree = destroy;
    return pool;
}

} // namespace

TEST(ObjectPool, CallbacksRunInTheirOrderAndObjectsAreReused)
{
    calls.clear();
    wObjectPool* pool = newPool(FALSE);
    void* first = ObjectPool_Take(pool);
    void* second = ObjectPool_Take(pool);
    EXPECT_EQ(calls, "cici");
    ObjectPool_Return(pool, first);
    ObjectPool_Return(pool, second);
    EXPECT_EQ(calls, "ciciuu");
    EXPECT_EQ(ObjectPool_Take(pool), second); // the last returned comes first
    EXPECT_EQ(*static_cast<int*>(second), 2);  // initialised again
    EXPECT_EQ(calls, "ciciuui");
    ObjectPool_Return(pool, second);
    calls.clear();
    ObjectPool_Clear(pool);
    EXPECT_EQ(calls, "ff");
    EXPECT_EQ(pool->size, 0);
    ObjectPool_Free(pool);
    ObjectPool_Free(nullptr);
}

TEST(ObjectPool, WithoutCreateAnEmptyPoolGivesNull)
{
    wObjectPool* pool = ObjectPool_New(FALSE);
    EXPECT_EQ(ObjectPool_Take(pool), nullptr);
    int object;
    for (int i = 0; i < 40; i++) ObjectPool_Return(pool, &object); // grows past 32
    EXPECT_EQ(pool->size, 40);
    EXPECT_EQ(ObjectPool_Take(pool), &object);
    ObjectPool_Free(pool);
}

TEST(ObjectPoolThreads, EightThreadsShareThePool)
{
    wObjectPool* pool = ObjectPool_New(TRUE);
    pool->object.fnCreate = [] { return static_cast<void*>(new int(0)); };
    pool->object.fnFree = [](void* object) { delete static_cast<int*>(object); };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([pool] {
            for (int i = 0; i < 500; i++) {
                auto* object = static_cast<int*>(ObjectPool_Take(pool));
                ++*object;
                ObjectPool_Return(pool, object);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_LE(pool->size, 8);
    ObjectPool_Free(pool);
}
