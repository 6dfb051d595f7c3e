/*
 * Runs thumbnail passes one at a time, in the order added, on one worker thread that sleeps while
 * the queue is empty. The mutex guards the queue and both flags but is free during a pass, so add
 * never waits for scaling.
 */
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerScaler.h"

#include <pthread.h>

#include <chrono>

const YClassName HVGLMultiViewerScaler::kClassName = "HVGLMultiViewerScaler";

HVGLMultiViewerScaler::HVGLMultiViewerScaler() : thread_([this] { run(); }) {}

HVGLMultiViewerScaler::~HVGLMultiViewerScaler()
{
    stop();
}

void HVGLMultiViewerScaler::add(HVGLMultiViewerThumbnail* thumbnail)
{
    if (!thumbnail) return;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (stopping_) return;
        queue_.emplace_back(thumbnail);
    }
    wake_.notify_one();
}

void HVGLMultiViewerScaler::stop()
{
    // Takes the waiting thumbnails out so that their references are released after the lock is
    // gone; their passes never run.
    std::deque<YSmartPtr<HVGLMultiViewerThumbnail>> dropped;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_one();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    idle_.notify_all();
}

bool HVGLMultiViewerScaler::waitUntilIdle(double seconds)
{
    std::unique_lock<std::mutex> guard(mutex_);
    // True also once stopped; false only on timeout.
    return idle_.wait_for(guard, std::chrono::duration<double>(seconds),
                          [this] { return stopping_ || (queue_.empty() && !running_); });
}

void HVGLMultiViewerScaler::run()
{
    pthread_setname_np(pthread_self(), "MVScaler");
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        YSmartPtr<HVGLMultiViewerThumbnail> next = queue_.front();
        queue_.pop_front();
        // Keeps waitUntilIdle waiting while the last thumbnail is off the queue but still in its
        // pass.
        running_ = true;
        guard.unlock();
        next->runPass();
        // Released before locking, so a thumbnail's destructor cannot run under the mutex.
        next = nullptr;
        guard.lock();
        running_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}
