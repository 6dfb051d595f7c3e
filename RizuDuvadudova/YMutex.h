#pragma once
// A recursive mutex as a reference-counted object, for sharing one lock between objects.

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

class YMutex : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YMutex() = default;
    static YSmartPtr<YMutex> mutex();

    void* cast(YClassName name) const override;

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    YMutexInline* inlineMutex() { return &mutex_; }

private:
    YMutexInline mutex_;
};
