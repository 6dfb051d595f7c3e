// Cross-thread posting to a run loop against a bare mutex, deque and eventfd queue; a callback
// list of four synchronous methods against four direct virtual calls.

#include "RizuDuvadudova/Platform/Linux/YIOLoop.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <benchmark/benchmark.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

constexpr int kPosts = 10000;

class Counter : public YObject {
public:
    void count() { ++calls; }
    int64_t calls = 0;
};

void BM_YPerformOnRunLoopCrossThread(benchmark::State& state)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Counter> counter = YMake<Counter>();
    std::thread runner([&] { loop->run(); });
    for (auto _ : state) {
        int64_t target = counter->calls + kPosts;
        // The loop thread alone reads and writes the count, so the poster learns of the end
        // through a last call that flags it.
        std::atomic<bool> done{false};
        for (int i = 0; i < kPosts; ++i) YPerformOnRunLoop(YMakeSelector(counter.get(), &Counter::count), loop, false);
        struct Flag : YObject {
            std::atomic<bool>* done;
            void set() { done->store(true, std::memory_order_release); }
        };
        YSmartPtr<Flag> flag = YMake<Flag>();
        flag->done = &done;
        YPerformOnRunLoop(YMakeSelector(flag.get(), &Flag::set), loop, false);
        while (!done.load(std::memory_order_acquire)) std::this_thread::yield();
        benchmark::DoNotOptimize(target);
    }
    loop->stop();
    runner.join();
    state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(BM_YPerformOnRunLoopCrossThread)->UseRealTime();

// The reference: a mutex-guarded deque of std::function, an eventfd to wake the consumer.
class BareQueue {
public:
    BareQueue() : wake_(eventfd(0, EFD_CLOEXEC)) {}
    ~BareQueue() { close(wake_); }
    void post(std::function<void()> work)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(work));
        }
        uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(wake_, &one, sizeof one);
    }
    void run(const std::atomic<bool>& stop)
    {
        while (!stop.load()) {
            uint64_t value;
            [[maybe_unused]] ssize_t got = read(wake_, &value, sizeof value);
            std::deque<std::function<void()>> ready;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ready.swap(queue_);
            }
            for (auto& work : ready) work();
        }
    }

private:
    int wake_;
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

void BM_BareMutexDequeEventfdQueue(benchmark::State& state)
{
    BareQueue queue;
    std::atomic<bool> stop{false};
    int64_t calls = 0;
    std::thread runner([&] { queue.run(stop); });
    for (auto _ : state) {
        std::atomic<bool> done{false};
        for (int i = 0; i < kPosts; ++i) queue.post([&] { ++calls; });
        queue.post([&] { done.store(true, std::memory_order_release); });
        while (!done.load(std::memory_order_acquire)) std::this_thread::yield();
    }
    queue.post([&] { stop = true; });
    runner.join();
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(BM_BareMutexDequeEventfdQueue)->UseRealTime();

} // namespace

// Outside the anonymous namespace, so the compiler cannot prove the class final and turn the
// reference's virtual calls into inlined increments: both sides then make real virtual calls.
class Listener : public YObject {
public:
    virtual void changed(int value);
    int64_t total = 0;
};

__attribute__((noinline)) void Listener::changed(int value) { total += value; }

namespace {

void BM_YCallbackCallFourSynchronousMethods(benchmark::State& state)
{
    YSmartPtr<Listener> listeners[4] = {YMake<Listener>(), YMake<Listener>(), YMake<Listener>(), YMake<Listener>()};
    YCallback<int> list;
    for (auto& listener : listeners) list.addSynchronous(listener.get(), &Listener::changed);
    int value = 1;
    for (auto _ : state) {
        list.call(value);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(listeners[0]->total);
}
BENCHMARK(BM_YCallbackCallFourSynchronousMethods);

void BM_FourDirectVirtualCalls(benchmark::State& state)
{
    YSmartPtr<Listener> listeners[4] = {YMake<Listener>(), YMake<Listener>(), YMake<Listener>(), YMake<Listener>()};
    Listener* volatile targets[4] = {listeners[0], listeners[1], listeners[2], listeners[3]};
    int value = 1;
    for (auto _ : state) {
        for (auto* target : targets) target->changed(value);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(listeners[0]->total);
}
BENCHMARK(BM_FourDirectVirtualCalls);

} // namespace
