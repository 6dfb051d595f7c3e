// Performs posted from another thread to the main queue while Qt's event loop hosts it, against
// the plain loop serving the same posts on the same thread (the reference; the ratio of the two
// rates is what counts).

#include "Client/Desktop/Sources/Qt/HVQtRunLoop.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "RizuDuvadudova/Platform/Linux/YIOLoop.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

constexpr int kPosts = 10000;

class Counter : public YObject {
public:
    void count() { ++calls; }
    int64_t calls = 0;
};

void postAll(YRunLoop* loop, Counter* counter)
{
    for (int i = 0; i < kPosts; ++i) loop->performSelector(YMakeSelector(counter, &Counter::count), false);
}

void BM_QtHostedMainQueue(benchmark::State& state)
{
    halvane::test::ensureQtApplication();
    YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop();
    YSmartPtr<Counter> counter = YMake<Counter>();
    for (auto _ : state) {
        int64_t target = counter->calls + kPosts;
        std::thread poster([&] { postAll(loop.get(), counter.get()); });
        halvane::test::processQtUntil([&] { return counter->calls >= target; }, 60.0);
        poster.join();
    }
    state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(BM_QtHostedMainQueue)->UseRealTime();

void BM_PlainIOLoopReference(benchmark::State& state)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Counter> counter = YMake<Counter>();
    for (auto _ : state) {
        int64_t target = counter->calls + kPosts;
        std::thread poster([&] { postAll(loop.get(), counter.get()); });
        while (counter->calls < target) loop->runOnce(10000);
        poster.join();
    }
    state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(BM_PlainIOLoopReference)->UseRealTime();

} // namespace
