#include "RizuDuvadudova/YThread.h"

#include "RizuDuvadudova/Platform/Linux/YThreadPosix.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <mutex>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

const YClassName YThread::kClassName = "YThread";

namespace {

// The calling thread's object, unretained; set by the body of every YThread.
thread_local YThread* tCurrentThread = nullptr;

std::atomic<bool> gMainThreadKnown{false};
pthread_t gMainThread;

} // namespace

void YThreadSetCurrent(YThread* thread)
{
    tCurrentThread = thread;
}

YThread::YThread(const char* name) : dictionary_(YMutableDictionary::dictionary()), name_(name) {}

YThread::~YThread()
{
    for (MCancellable* cancellable : cancellables_)
        YInterfaceRelease(cancellable);
}

YSmartPtr<YThread> YThread::threadWithTarget(YSelector* target, const char* name, bool tracked)
{
    YSmartPtr<YThread> thread = YMake<YThreadPosix>(name, tracked);
    thread->setTarget(target);
    return thread;
}

YSmartPtr<YThread> YThread::currentThread()
{
    return tCurrentThread;
}

const char* YThread::currentThreadName()
{
    YThread* thread = tCurrentThread;
    return thread ? thread->name() : "Main";
}

void YThread::initializeMainThread()
{
    gMainThread = pthread_self();
    gMainThreadKnown.store(true, std::memory_order_release);
}

bool YThread::isMainThread()
{
    if (gMainThreadKnown.load(std::memory_order_acquire)) return pthread_equal(pthread_self(), gMainThread);
    return syscall(SYS_gettid) == getpid();
}

void YThread::sleep(double seconds)
{
    if (!(seconds > 0)) return;
    timespec duration{};
    duration.tv_sec = static_cast<time_t>(seconds);
    duration.tv_nsec = static_cast<long>((seconds - std::trunc(seconds)) * 1e9);
    while (nanosleep(&duration, &duration) != 0 && errno == EINTR) {
    }
}

void* YThread::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    if (name == MCancellable::kClassName)
        return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
    return nullptr;
}

YResult YThread::setPriority(int32_t)
{
    return -7;
}

const char* YThread::name() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return name_;
}

void YThread::setSystemThreadName(const char*) {}

void YThread::setStackSize(uint64_t bytes)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    stackSize_ = bytes;
}

uint64_t YThread::stackSize() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return stackSize_;
}

YSmartPtr<YMutableDictionary> YThread::threadDictionary() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return dictionary_;
}

void YThread::addCancellable(MCancellable* cancellable)
{
    if (!cancellable) return;
    std::lock_guard<YMutexInline> guard(mutex_);
    YInterfaceRetain(cancellable);
    cancellables_.push_back(cancellable);
}

void YThread::removeCancellable(MCancellable* cancellable)
{
    MCancellable* removed = nullptr;
    {
        std::lock_guard<YMutexInline> guard(mutex_);
        for (auto it = cancellables_.begin(); it != cancellables_.end(); ++it) {
            if (*it == cancellable) {
                removed = *it;
                cancellables_.erase(it);
                break;
            }
        }
    }
    // Released outside the lock: the last reference may run a destructor that calls back here.
    if (removed) YInterfaceRelease(removed);
}

void YThread::cancel()
{
    std::vector<MCancellable*> snapshot;
    {
        std::lock_guard<YMutexInline> guard(mutex_);
        cancelled_ = true;
        snapshot = cancellables_;
        for (MCancellable* cancellable : snapshot)
            YInterfaceRetain(cancellable);
    }
    for (MCancellable* cancellable : snapshot)
        cancellable->cancel();
    for (MCancellable* cancellable : snapshot)
        YInterfaceRelease(cancellable);
}

bool YThread::isCancelled() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return cancelled_;
}

bool YThread::isFinished() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return finished_;
}

void YThread::setFinished()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    finished_ = true;
}
