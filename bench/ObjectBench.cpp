// A retain and release pair of the object model against the bare atomic pair it is built on.

#include "RizuDuvadudova/YObject.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

namespace {

class BenchObject : public YObject {};

void BM_RetainRelease(benchmark::State& state)
{
    YSmartPtr<BenchObject> object = YMake<BenchObject>();
    const YObject* raw = object.get();
    for (auto _ : state) {
        raw->retain();
        raw->release();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RetainRelease);

void BM_AtomicReference(benchmark::State& state)
{
    std::atomic<int32_t> count{1};
    benchmark::DoNotOptimize(&count);
    for (auto _ : state) {
        count.fetch_add(1, std::memory_order_seq_cst);
        if (count.fetch_sub(1, std::memory_order_seq_cst) == 1) benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AtomicReference);

} // namespace
