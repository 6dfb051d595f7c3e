// Eight units of the worker pool whose steps each do a fixed small amount of arithmetic and
// answer "again" until their share is done, on a pool of eight threads, against eight
// std::thread loops running the same steps, in the same program. Units that answer "again" run
// their steps back to back in one turn, so the pool should come within a fifth of the plain
// threads (0.8 at the least); its 10-ms polling is small beside the work of a round.

#include "RizuDuvadudova/MThreadWorkerTarget.h"
#include "RizuDuvadudova/YThreadWorker.h"
#include "RizuDuvadudova/YThreadWorkerPool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kThreadWorkerPoolBenchUnits = 8;
constexpr int kThreadWorkerPoolBenchSteps = 4000;

// One step: a few thousand rounds of a linear congruential generator.
uint64_t threadWorkerPoolBenchStep(uint64_t value)
{
    for (int i = 0; i < 5000; ++i)
        value = value * 6364136223846793005ull + 1442695040888963407ull;
    return value;
}

struct ThreadWorkerPoolBenchDone {
    std::mutex mutex;
    std::condition_variable changed;
    int finished = 0;
    void finish()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++finished;
        changed.notify_all();
    }
    void waitFor(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return finished >= count; });
    }
};

class ThreadWorkerPoolBenchTarget : public YObject, public MThreadWorkerTarget {
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit ThreadWorkerPoolBenchTarget(ThreadWorkerPoolBenchDone* done) : done_(done) {}
    YClassName className() const override { return "ThreadWorkerPoolBenchTarget"; }
    void willRunStep() override {}
    void didRunStep() override {}
    int32_t runStep() override
    {
        value_ = threadWorkerPoolBenchStep(value_);
        benchmark::DoNotOptimize(value_);
        if (++steps_ < kThreadWorkerPoolBenchSteps) return kYThreadWorkerStepAgain;
        done_->finish();
        return kYThreadWorkerStepFinished;
    }

private:
    ThreadWorkerPoolBenchDone* done_;
    int steps_ = 0;
    uint64_t value_ = 1;
};

void BM_ThreadWorkerPoolUnits(benchmark::State& state)
{
    YSmartPtr<YThreadWorkerPool> pool = YThreadWorkerPool::poolWithThreadLimits(8, 8);
    for (auto _ : state) {
        ThreadWorkerPoolBenchDone done;
        std::vector<YSmartPtr<ThreadWorkerPoolBenchTarget>> targets;
        for (int i = 0; i < kThreadWorkerPoolBenchUnits; ++i) {
            targets.push_back(YMake<ThreadWorkerPoolBenchTarget>(&done));
            pool->addWorker(YThreadWorker::workerWithTarget(targets.back().get(), "BenchUnit"));
        }
        done.waitFor(kThreadWorkerPoolBenchUnits);
    }
}
BENCHMARK(BM_ThreadWorkerPoolUnits)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThreadWorkerPoolUnitsStdThread(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreadWorkerPoolBenchUnits; ++i)
            threads.emplace_back([] {
                uint64_t value = 1;
                for (int step = 0; step < kThreadWorkerPoolBenchSteps; ++step) {
                    value = threadWorkerPoolBenchStep(value);
                    benchmark::DoNotOptimize(value);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
    }
}
BENCHMARK(BM_ThreadWorkerPoolUnitsStdThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
