#pragma once
// Writes out what a logger's outputs hold back a second after a line was first held, so that a
// line reaches its log file within a second even when nothing is logged after it. A thread of its
// own, started when the first line is held: a blocked or idle main loop must not keep lines back.
//
// The wait reads the monotonic clock through the seam, so a test that installs its own clock
// holds the lines until it advances that clock.

#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"

#include <atomic>
#include <functional>
#include <pthread.h>
#include <sys/types.h>

class YLoggerFlushThread {
public:
    static constexpr double kLongestHeldSeconds = 1.0;

    // `flush` runs on the thread, with none of this object's locks held.
    explicit YLoggerFlushThread(std::function<void()> flush);
    // Stops the thread; what is still held is the owner's to flush.
    ~YLoggerFlushThread();
    YLoggerFlushThread(const YLoggerFlushThread&) = delete;
    YLoggerFlushThread& operator=(const YLoggerFlushThread&) = delete;

    // A line is held back: `flush` runs within kLongestHeldSeconds. Cheap when a flush is
    // already due (no lock). A child of fork starts a thread of its own at its first held line,
    // unless a flush was due at the fork: then its lines wait for the usual writes.
    void lineHeld();

private:
    static void* run(void* context);
    void loop();
    // Under mutex_: starts the thread in this process (a child of fork has none).
    bool startIfNeeded();

    std::function<void()> flush_;
    YMutexInline mutex_;
    YConditionInline condition_;
    std::atomic<bool> due_{false};
    bool stopping_ = false;
    pthread_t thread_{};
    // The process that started the thread, 0 for none.
    pid_t owner_ = 0;
};
