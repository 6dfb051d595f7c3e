#pragma once
// A gate that worker threads of a test wait at until the test opens it. The wait is bounded, so a
// fault in the code under test cannot hang the run.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace halvane::test {

struct Gate {
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        opened = true;
        condition.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait_for(lock, std::chrono::seconds(10), [&] { return opened; });
    }
    std::mutex mutex;
    std::condition_variable condition;
    bool opened = false;
};

} // namespace halvane::test
