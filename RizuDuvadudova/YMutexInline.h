#pragma once
// The recursive POSIX mutex every lockable object embeds by value. The same thread may lock it
// again while holding it. It meets the standard's lockable requirements, so std::lock_guard and
// std::unique_lock work with it.

#include <pthread.h>

class YMutexInline {
public:
    YMutexInline();
    ~YMutexInline();
    YMutexInline(const YMutexInline&) = delete;
    YMutexInline& operator=(const YMutexInline&) = delete;

    void lock() { pthread_mutex_lock(&mutex_); }
    void unlock() { pthread_mutex_unlock(&mutex_); }
    bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }

    pthread_mutex_t* nativeMutex() { return &mutex_; }

private:
    pthread_mutex_t mutex_;
};
