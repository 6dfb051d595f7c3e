#include "RizuDuvadudova/Platform/Linux/YThreadPosix.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YSelector.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <type_traits>

#include <sched.h>

const YClassName YThreadPosix::kClassName = "YThreadPosix";

namespace {

// True when the target's object now holds one more reference for the running body.
template <class Selector> bool takeTargetReference(Selector* target)
{
    if constexpr (std::is_same_v<decltype(target->retainTarget()), bool>) {
        return target->retainTarget();
    } else {
        target->retainTarget();
        return true;
    }
}

} // namespace

YThreadPosix::YThreadPosix(const char* name, bool tracked) : YThread(name), tracked_(tracked) {}

YThreadPosix::~YThreadPosix()
{
    bool started;
    {
        std::lock_guard<YMutexInline> guard(mutex_);
        started = started_ && startResult_ == 0;
    }
    // The body's own reference was the last one: the thread cannot join itself.
    if (started && pthread_equal(pthread_self(), handle_)) {
        std::lock_guard<YMutexInline> guard(mutex_);
        if (!joined_) pthread_detach(handle_);
        joined_ = true;
    } else {
        join();
    }
}

void* YThreadPosix::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YThread::cast(name);
}

YSmartPtr<YSelector> YThreadPosix::target() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return target_;
}

void YThreadPosix::setTarget(YSelector* target)
{
    YSmartPtr<YSelector> old;
    std::lock_guard<YMutexInline> guard(mutex_);
    old = std::move(target_);
    target_ = target;
}

YResult YThreadPosix::setPriority(int32_t level)
{
    pthread_t handle;
    {
        std::lock_guard<YMutexInline> guard(mutex_);
        if (!started_ || startResult_ != 0 || isFinished()) return -1;
        handle = handle_;
    }
    // Real-time priorities on Linux run from 1 to 99: there is no "lowest round-robin" level, so
    // anything but the top request goes back to ordinary scheduling.
    sched_param parameters{};
    int policy = SCHED_OTHER;
    if (level == 0) {
        policy = SCHED_RR;
        parameters.sched_priority = sched_get_priority_max(SCHED_RR);
    }
    int error = pthread_setschedparam(handle, policy, &parameters);
    if (error == 0) return 0;
    if (YLibraryVerbosity() > 2) YConsolePrint("YThread::setPriority %d error %d", level, error);
    return -1;
}

// Where the class factory learns of running tracked threads, so that its shut-down cancels and
// joins them.
void YThreadPosix::setTracking(bool on)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    if (on) factory->addTrackedThread(this);
    else factory->removeTrackedThread(this);
}

YResult YThreadPosix::start()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (started_) return startResult_;
    started_ = true;
    if (tracked_) {
        // A target whose object is already being destroyed cannot be kept alive: do not run it.
        if (target_ && !takeTargetReference(target_.get())) {
            startResult_ = -1;
            return startResult_;
        }
        setTracking(true);
    }
    retain(); // the body's reference
    int error = createSystemThread();
    if (error == 0) return 0;

    YLog("YThreadPosix", nullptr, kYLogLevelWarn, "[YThreadPosix] failed to create thread with reason %s",
         strerror(error));
    if (tracked_) {
        if (target_) target_->releaseTarget();
        setTracking(false);
    }
    startResult_ = -1;
    release();
    return startResult_;
}

int YThreadPosix::createSystemThread()
{
    const uint64_t stack = stackSize();
    if (stack == 0) return pthread_create(&handle_, nullptr, &YThreadPosix::body, this);
    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error != 0) return error;
    error = pthread_attr_setstacksize(&attributes, std::max<uint64_t>(stack, PTHREAD_STACK_MIN));
    if (error == 0) error = pthread_create(&handle_, &attributes, &YThreadPosix::body, this);
    pthread_attr_destroy(&attributes);
    return error;
}

void* YThreadPosix::body(void* argument)
{
    // Adopts the reference start() took for the body.
    YSmartPtr<YThreadPosix> thread = YSmartPtr<YThreadPosix>::adopt(static_cast<YThreadPosix*>(argument));
    thread->run();
    YThreadSetCurrent(nullptr);
    return nullptr; // the last reference may go here, which detaches the thread
}

void YThreadPosix::run()
{
    YSmartPtr<YSelector> target = this->target();
    YThreadSetCurrent(this);
    if (const char* threadName = name()) setSystemThreadName(threadName);
    if (target) target->perform();
    if (tracked_) {
        if (target) target->releaseTarget();
        setFinished();
        setTracking(false);
    } else {
        setFinished();
    }
}

void YThreadPosix::setSystemThreadName(const char* name)
{
    if (!name) return;
    // The kernel keeps 15 bytes; cut on a character boundary so the name stays valid UTF-8.
    char shortName[16];
    size_t length = strnlen(name, 15);
    if (name[length] != '\0') {
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    memcpy(shortName, name, length);
    shortName[length] = '\0';
    pthread_setname_np(pthread_self(), shortName);
}

void YThreadPosix::join()
{
    bool mustJoin;
    pthread_t handle;
    {
        std::lock_guard<YMutexInline> guard(mutex_);
        // A join before start must not stop a later join from waiting.
        mustJoin = started_ && startResult_ == 0 && !joined_;
        handle = handle_;
        if (started_) joined_ = true;
    }
    if (mustJoin) pthread_join(handle, nullptr);
}
