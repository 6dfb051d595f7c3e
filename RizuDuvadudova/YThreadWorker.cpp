#include "RizuDuvadudova/YThreadWorker.h"

#include <mutex>

const YClassName YThreadWorker::kClassName = "YThreadWorker";

YSmartPtr<YThreadWorker> YThreadWorker::workerWithTarget(MThreadWorkerTarget* target, const char* name)
{
    if (!target) return nullptr;
    return YMake<YThreadWorker>(target, name ? name : "YThreadWorker");
}

YThreadWorker::YThreadWorker(MThreadWorkerTarget* target, const char* name) : target_(target), name_(name) {}

void* YThreadWorker::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<MThreadWorkerTarget> YThreadWorker::target() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return target_;
}

const char* YThreadWorker::name() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return name_;
}

bool YThreadWorker::isFinished() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return finished_;
}

void YThreadWorker::markFinished()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    finished_ = true;
}

double YThreadWorker::notBefore() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return notBefore_;
}

void YThreadWorker::setNotBefore(double seconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    notBefore_ = seconds;
}

YSmartPtr<YThreadWorker> YThreadWorker::next() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return next_;
}

void YThreadWorker::setNext(YThreadWorker* next)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    next_ = next;
}
