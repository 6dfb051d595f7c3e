#pragma once
// The POSIX thread behind every YThread.

#include "RizuDuvadudova/YThread.h"

#include <pthread.h>

class YThreadPosix : public YThread {
    Y_DECLARE_CLASS_NAME()
public:
    YThreadPosix(const char* name, bool tracked);
    ~YThreadPosix() override;

    void* cast(YClassName name) const override;

    YSmartPtr<YSelector> target() const override;
    // Level 0 asks for the highest round-robin priority (needs the privilege to do so); any other
    // level returns the thread to normal time-sharing scheduling. 0, or -1 when refused.
    YResult setPriority(int32_t level) override;
    void setTarget(YSelector* target) override;
    YResult start() override;
    void setSystemThreadName(const char* name) override;
    void join() override;

private:
    // pthread_create with the stack size asked for, if any; gives its error number.
    int createSystemThread();
    static void* body(void* argument);
    void run();
    void setTracking(bool on);

    pthread_t handle_{};
    YSmartPtr<YSelector> target_;
    bool tracked_;
    bool started_ = false;
    bool joined_ = false;
    YResult startResult_ = 0;
};

// Records the calling system thread's YThread (unretained); used by thread bodies.
void YThreadSetCurrent(YThread* thread);
