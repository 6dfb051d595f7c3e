#include "Engine/HVP/Client/VideoClient/HVPVideoClientThread.h"

namespace {
constexpr double kHVPVideoClientThreadWait = -1;
} // namespace

HVPVideoClientThread::HVPVideoClientThread(YMutexInline* mutex)
    : mutex_(mutex), queue_(YMake<YMutableArray>())
{
}

HVPVideoClientThread::~HVPVideoClientThread() = default;

void HVPVideoClientThread::startOnce(YSelector* target)
{
    if (thread_) return;
    thread_ = YThread::threadWithTarget(target, "HVPVideoClient", true);
    if (thread_ && thread_->start() < 0) thread_ = nullptr;
}

bool HVPVideoClientThread::isRunning() const
{
    return thread_ != nullptr && !ended_;
}

void HVPVideoClientThread::ended()
{
    ended_ = true;
    consumedCondition_.broadcast();
}

YSmartPtr<YThread> HVPVideoClientThread::cancel()
{
    YSmartPtr<YThread> thread = thread_;
    if (thread) thread->cancel();
    messageCondition_.broadcast();
    startCondition_.broadcast();
    consumedCondition_.broadcast();
    return thread;
}

bool HVPVideoClientThread::isLeaving() const
{
    if (stopped_) return true;
    YSmartPtr<YThread> current = YThread::currentThread();
    return current && current->isCancelled();
}

void HVPVideoClientThread::push(HVPVideoMessage* message)
{
    queue_->addObject(message);
    messageCondition_.broadcast();
}

YSmartPtr<HVPVideoMessage> HVPVideoClientThread::next() const
{
    if (queue_->count() == 0) return nullptr;
    return YCast<HVPVideoMessage>(queue_->objectAtIndex(0));
}

void HVPVideoClientThread::waitForMessage()
{
    messageCondition_.wait(mutex_, kHVPVideoClientThreadWait);
}

void HVPVideoClientThread::handled(HVPVideoMessage* message)
{
    if (queue_->count() && queue_->objectAtIndex(0) == message) queue_->removeObjectAtIndex(0);
    consumedCondition_.broadcast();
}

void HVPVideoClientThread::waitUntilEmpty()
{
    while (queue_->count() && waitForConsumer()) {
    }
}

bool HVPVideoClientThread::waitForConsumer()
{
    if (!thread_ || ended_ || stopped_) return false;
    consumedCondition_.wait(mutex_, kHVPVideoClientThreadWait);
    return true;
}

void HVPVideoClientThread::goAhead()
{
    ++goAheads_;
    startCondition_.broadcast();
}

bool HVPVideoClientThread::waitForGoAhead(uint64_t seen)
{
    while (goAheads_ == seen && !isLeaving())
        startCondition_.wait(mutex_, kHVPVideoClientThreadWait);
    return !isLeaving();
}
