#pragma once
// A named library thread that runs one bound method as its body. Cancellation is cooperative:
// the body polls isCancelled() of currentThread() between steps, and blocking objects registered
// as cancellables of the thread are cancelled with it so that they unblock the body.

#include "RizuDuvadudova/MCancellable.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSelector.h"

#include <vector>

class YThread : public YObject, public MCancellable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    ~YThread() override;

    // A new thread, not started, that will run `target`. `name` is kept as given (pass a
    // constant); `tracked` lists the running thread with the class factory, which cancels and
    // joins it at shut-down, and keeps the target's object alive while the body runs.
    static YSmartPtr<YThread> threadWithTarget(YSelector* target, const char* name, bool tracked = false);

    // The calling thread's object; null on threads not made by YThread.
    static YSmartPtr<YThread> currentThread();
    // Its name, or "Main" on threads not made by YThread.
    static const char* currentThreadName();

    // Marks the calling thread as the main thread. The program and every test program call this
    // first, from the thread that runs the main loop.
    static void initializeMainThread();
    // True on the thread that initialised the library (before that: the process's first thread).
    static bool isMainThread();

    // Sleeps the calling thread; zero or negative returns at once.
    static void sleep(double seconds);

    void* cast(YClassName name) const override;

    virtual YSmartPtr<YSelector> target() const = 0;
    virtual YResult setPriority(int32_t level);
    virtual void setTarget(YSelector* target) = 0;
    // Starts the body once; later calls do nothing and give the first call's result. A negative
    // result means no system thread could be made: the thread never runs and join returns at once.
    virtual YResult start() = 0;
    // The stack the system thread gets, set before start; zero (the default) keeps the system's
    // own size. A short-lived thread with shallow calls starts faster on a small stack.
    void setStackSize(uint64_t bytes);
    uint64_t stackSize() const;
    const char* name() const;
    // Names the calling system thread (the kernel keeps 15 bytes; logs use name() whole).
    virtual void setSystemThreadName(const char* name);
    YSmartPtr<YMutableDictionary> threadDictionary() const;
    void lock() const { mutex_.lock(); }
    void unlock() const { mutex_.unlock(); }
    // Waits for the body to end; a second join, or a join of a thread never started, returns at once.
    virtual void join() = 0;
    void addCancellable(MCancellable* cancellable);
    void removeCancellable(MCancellable* cancellable);
    // Sets the cancelled flag for good, then cancels the registered objects in registration
    // order with the thread's lock released.
    void cancel() override;

    bool isCancelled() const;
    bool isFinished() const;

protected:
    YThread(const char* name);
    void setFinished();

    mutable YMutexInline mutex_;

private:
    YSmartPtr<YMutableDictionary> dictionary_;
    bool cancelled_ = false;
    bool finished_ = false;
    const char* name_;
    uint64_t stackSize_ = 0;
    std::vector<MCancellable*> cancellables_; // each holds one reference
};
