#pragma once
// Condition variables. Every condition of the library measures its timed waits on
// CLOCK_MONOTONIC, so changing the wall clock never stretches or cuts a wait; a condition that
// another class embeds must therefore be made as a YConditionInline (or set up with
// YCondition::initializeNative), never with default attributes.

#include "RizuDuvadudova/YObject.h"

#include <pthread.h>

class YMutex;
class YMutexInline;

// A condition embedded by value.
class YConditionInline {
public:
    YConditionInline();
    ~YConditionInline();
    YConditionInline(const YConditionInline&) = delete;
    YConditionInline& operator=(const YConditionInline&) = delete;

    // See YCondition::waitSeconds; the caller holds the mutex.
    int32_t wait(YMutexInline* mutex, double seconds);
    void broadcast() { pthread_cond_broadcast(&condition_); }
    pthread_cond_t* nativeCondition() { return &condition_; }

private:
    pthread_cond_t condition_;
};

class YCondition : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YCondition() = default;
    static YSmartPtr<YCondition> condition();

    // Sets up a raw condition so that waitSeconds may wait on it.
    static void initializeNative(pthread_cond_t* condition);

    // The library's timed wait; the caller holds the mutex. A negative number of seconds waits
    // without limit and gives 0. Otherwise 0 when woken (possibly spuriously: callers test their
    // predicate in a loop), -2 when the time ran out, -1 for any other error.
    static int32_t waitSeconds(pthread_cond_t* condition, pthread_mutex_t* mutex, double seconds);

    void* cast(YClassName name) const override;

    int32_t waitWithMutex(YMutex* mutex, double seconds);
    int32_t waitWithMutex(YMutexInline* mutex, double seconds);
    int32_t waitWithMutex(pthread_mutex_t* mutex, double seconds);
    void broadcast() { condition_.broadcast(); }
    pthread_cond_t* nativeCondition() { return condition_.nativeCondition(); }

private:
    YConditionInline condition_;
};
