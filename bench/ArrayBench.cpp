// Appending a million objects to a mutable array, against a vector of pointers with one atomic
// increment per element (the work of taking a reference). Each side also lets go of its
// elements between iterations, outside the timed part.

#include "RizuDuvadudova/YArray.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

namespace {

constexpr int kElements = 1'000'000;

void BM_MutableArrayAddObject(benchmark::State& state)
{
    YSmartPtr<YObject> element = YMake<YArray>();
    for (auto _ : state) {
        YSmartPtr<YMutableArray> array = YMutableArray::array();
        for (int i = 0; i < kElements; ++i) array->addObject(element);
        benchmark::DoNotOptimize(array->count());
        state.PauseTiming();
        array = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_MutableArrayAddObject)->Unit(benchmark::kMillisecond);

void BM_VectorPushBackWithAtomicIncrement(benchmark::State& state)
{
    struct Counted {
        std::atomic<int32_t> count{1};
    };
    Counted element;
    for (auto _ : state) {
        std::vector<Counted*> vector;
        for (int i = 0; i < kElements; ++i) {
            element.count.fetch_add(1, std::memory_order_seq_cst);
            vector.push_back(&element);
        }
        benchmark::DoNotOptimize(vector.data());
        state.PauseTiming();
        for (Counted* counted : vector) counted->count.fetch_sub(1, std::memory_order_seq_cst);
        vector = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_VectorPushBackWithAtomicIncrement)->Unit(benchmark::kMillisecond);

} // namespace
