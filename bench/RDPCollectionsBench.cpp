// The RDP collections and thread pool against the plain code they stand for.
//   HashTable_GetItemValue with pointer keys                 target: >= 0.5x std::unordered_map::find
//   64 CPU-bound work items through the thread pool           target: >= 0.8x as many std::threads
//                                                                     sharing a condition variable
//   BufferPool_Take/Return of 24672-byte aligned buffers      target: >= 1.0x malloc/free of them

#include "RDP/portability/BufferPool.h"
#include "RDP/portability/HashTable.h"
#include "RDP/portability/WinThreadPool.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// Keys as the codecs use them: addresses of live heap records.
std::vector<void*> heapKeys(size_t count)
{
    // Nothing here frees the blocks: each caller must free every key once it is done. All blocks
    // stay allocated together, so the addresses are distinct and a table built from them holds
    // exactly count entries.
    std::vector<void*> keys;
    for (size_t i = 0; i < count; i++) keys.push_back(malloc(48));
    return keys;
}

// Each key is stored as its own value, so no value storage is needed. Filling and freeing the
// table stay outside the timed loop, which holds nothing but successful lookups.
void BM_HashTableGetItemValue(benchmark::State& state)
{
    const std::vector<void*> keys = heapKeys(size_t(state.range(0)));
    wHashTable* table = HashTable_New(FALSE);
    for (void* key : keys) HashTable_Add(table, key, key);
    for (auto _ : state) {
        for (void* key : keys) benchmark::DoNotOptimize(HashTable_GetItemValue(table, key));
    }
    // Counts lookups rather than passes: 1000 iterations over 960 keys report 960000 items, which
    // keeps the rates comparable between table sizes.
    state.SetItemsProcessed(int64_t(state.iterations() * keys.size()));
    HashTable_Free(table);
    for (void* key : keys) free(key);
}
BENCHMARK(BM_HashTableGetItemValue)->Arg(64)->Arg(256)->Arg(960);

void BM_UnorderedMapFind(benchmark::State& state)
{
    const std::vector<void*> keys = heapKeys(size_t(state.range(0)));
    std::unordered_map<void*, void*> map;
    for (void* key : keys) map[key] = key;
    for (auto _ : state) {
        // The result is dereferenced without a check against end(), which holds only because every
        // key looked up was inserted above.
        for (void* key : keys) benchmark::DoNotOptimize(map.find(key)->second);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * keys.size()));
    for (void* key : keys) free(key);
}
BENCHMARK(BM_UnorderedMapFind)->Arg(64)->Arg(256)->Arg(960);

constexpr int kItems = 64;
constexpr int kWorkers = 4;

// About a tile's worth of decoding arithmetic over a 64 x 64 block (some 30 us).
void tileWork(uint32_t* tile)
{
    // Each pass starts from the results of the one before, and the arithmetic wraps modulo 2^32.
    // An element that starts at 1 becomes 1 * 1664525 + 1013904223 = 1015568748 after pass 0. One
    // call makes 32 * 4096 = 131072 such steps.
    for (int pass = 0; pass < 32; pass++) {
        for (int i = 0; i < 64 * 64; i++) tile[i] = tile[i] * 1664525u + 1013904223u + uint32_t(pass);
    }
}

// One block of 64 * 4096 = 262144 values (1 MiB) that holds all tiles end to end; tile 3 starts at
// element 12288. Tiles don't overlap, so workers write to them without a lock. The vector must not
// be resized while a job holds a pointer into it.
struct Tiles {
    Tiles() : data(size_t(kItems) * 64 * 64, 1) {}
    uint32_t* tile(int i) { return data.data() + size_t(i) * 64 * 64; }
    std::vector<uint32_t> data;
};

void BM_ThreadPoolTiles(benchmark::State& state)
{
    Tiles tiles;
    PTP_POOL pool = CreateThreadpool(nullptr);
    TP_CALLBACK_ENVIRON environment{};
    InitializeThreadpoolEnvironment(&environment);
    // Must come before the work items are created, since they are bound to a pool through this
    // environment; without it they would go to the process's default pool.
    SetThreadpoolCallbackPool(&environment, pool);
    SetThreadpoolThreadMinimum(pool, kWorkers);
    std::vector<PTP_WORK> works;
    for (int i = 0; i < kItems; i++) {
        // The items are created once, each bound to its tile, and submitted again in every
        // iteration, so the loop doesn't time their creation.
        works.push_back(CreateThreadpoolWork(
            [](PTP_CALLBACK_INSTANCE, void* context, PTP_WORK) { tileWork(static_cast<uint32_t*>(context)); },
            tiles.tile(i), &environment));
    }
    for (auto _ : state) {
        for (PTP_WORK work : works) SubmitThreadpoolWork(work);
        WaitForThreadpoolWorkCallbacks(works[0], FALSE);
    }
    for (PTP_WORK work : works) CloseThreadpoolWork(work);
    CloseThreadpool(pool);
    benchmark::DoNotOptimize(tiles.data.data());
}
// Wall time is measured because the arithmetic runs on pool threads, which the calling thread's
// CPU time would leave out.
BENCHMARK(BM_ThreadPoolTiles)->UseRealTime();

// The reference: as many plain threads taking jobs from a queue under one condition variable.
class PlainPool {
public:
    PlainPool()
    {
        // Started in the constructor's body, when every member is already initialised, since a
        // worker may enter run() at once and use the mutex and the queue.
        for (int i = 0; i < kWorkers; i++) threads_.emplace_back([this] { run(); });
    }
    ~PlainPool()
    {
        {
            // The flag changes under the mutex so that a worker can't test it, find it false and
            // then miss the notification before it sleeps.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& thread : threads_) thread.join();
    }
    void submit(uint32_t* tile)
    {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(tile);
            // Raised in the same locked section as the push, so no worker can finish the job and
            // lower the count before it was counted.
            pending_++;
        }
        wake_.notify_one();
    }
    void wait()
    {
        std::unique_lock lock(mutex_);
        // Waits on the count and not on an empty queue, because a job already taken off the queue
        // may still be running. The predicate also covers the case where all jobs ended before
        // this call.
        done_.wait(lock, [this] { return pending_ == 0; });
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Tested before the queue is looked at, so jobs still queued at shutdown are dropped.
            // Call wait() before destroying the pool if they must be done.
            if (stopping_) return;
            uint32_t* tile = jobs_.front();
            jobs_.pop_front();
            // The lock is released for the work itself; if it were held, the tiles would be
            // processed one at a time.
            lock.unlock();
            tileWork(tile);
            lock.lock();
            // The count can reach zero while the caller is still submitting, for example when the
            // first tile is done before the second arrives. Nobody waits then, and wait() tests
            // the count again.
            if (--pending_ == 0) done_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<uint32_t*> jobs_;
    int pending_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

void BM_PlainThreadsTiles(benchmark::State& state)
{
    Tiles tiles;
    // Declared after tiles and so destroyed first: the workers are joined before the memory they
    // write to goes away.
    PlainPool pool;
    for (auto _ : state) {
        for (int i = 0; i < kItems; i++) pool.submit(tiles.tile(i));
        pool.wait();
    }
    benchmark::DoNotOptimize(tiles.data.data());
}
BENCHMARK(BM_PlainThreadsTiles)->UseRealTime();

constexpr int kBufferBytes = 24672;
constexpr int kBuffersPerFrame = 8;

void BM_BufferPoolTakeReturn(benchmark::State& state)
{
    wBufferPool* pool = BufferPool_New(TRUE, kBufferBytes, 16);
    void* buffers[kBuffersPerFrame];
    for (auto _ : state) {
        // All eight buffers are held at once before any goes back, 8 * 24672 = 197376 bytes, so
        // one buffer can't serve every request in turn.
        for (void*& buffer : buffers) buffer = BufferPool_Take(pool, kBufferBytes);
        benchmark::DoNotOptimize(buffers);
        for (void* buffer : buffers) BufferPool_Return(pool, buffer);
    }
    BufferPool_Free(pool);
}
BENCHMARK(BM_BufferPoolTakeReturn);

void BM_MallocFree(benchmark::State& state)
{
    void* buffers[kBuffersPerFrame];
    for (auto _ : state) {
        // Follows the same pattern of eight out, then eight back in the same order. Neither
        // benchmark writes to the buffers, so only the cost of getting and releasing them is
        // compared.
        for (void*& buffer : buffers) buffer = malloc(kBufferBytes);
        benchmark::DoNotOptimize(buffers);
        for (void* buffer : buffers) free(buffer);
    }
}
BENCHMARK(BM_MallocFree);

} // namespace
