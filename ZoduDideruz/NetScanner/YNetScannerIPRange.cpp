#include "ZoduDideruz/NetScanner/YNetScannerIPRange.h"

#include <mutex>

const YClassName YNetScannerIPRange::kClassName = "YNetScannerIPRange";

YNetScannerIPRange::~YNetScannerIPRange() = default;

void* YNetScannerIPRange::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YNetScannerIPRange::setServers(const YArray* servers)
{
    std::lock_guard lock(mutex_);
    servers_ = servers ? YArray::arrayWithArray(servers) : YArray::array();
}

bool YNetScannerIPRange::isAvailable()
{
    return true;
}

YSmartPtr<YArray> YNetScannerIPRange::servers() const
{
    std::lock_guard lock(mutex_);
    return servers_;
}

YSmartPtr<YNetScannerServer> YNetScannerIPRange::serverWithAddress(const YSocketAddress* address) const
{
    if (!address) return nullptr;
    std::lock_guard lock(mutex_);
    for (uint64_t i = 0; i < servers_->count(); ++i) {
        auto* server = static_cast<YNetScannerServer*>(servers_->objectAtIndex(i));
        YSmartPtr<YSocketAddress> first = server->firstAddress();
        if (first && first->isEqual(address)) return server;
    }
    return nullptr;
}

bool YNetScannerIPRange::isRunning() const
{
    std::lock_guard lock(mutex_);
    return thread_ != nullptr;
}

void YNetScannerIPRange::start()
{
    std::lock_guard lock(mutex_);
    if (thread_) return;
    thread_ =
        YThread::threadWithTarget(YMakeSelector(this, &YNetScannerIPRange::workerMain), className(), true);
    if (thread_ && thread_->start() < 0) thread_ = nullptr;
}

void YNetScannerIPRange::stop()
{
    std::unique_lock lock(mutex_);
    YSmartPtr<YThread> thread = thread_;
    YSmartPtr<YThread> finishing = finishing_;
    if (thread) {
        thread->cancel();
        workerCancelled();
    }
    const YSmartPtr<YThread> current = YThread::currentThread();
    lock.unlock();
    for (const YSmartPtr<YThread>& worker : {thread, finishing})
        if (worker && worker != current) worker->join();
    lock.lock();
    if (thread && thread_ == thread && thread != current) thread_ = nullptr;
}

bool YNetScannerIPRange::isCancelled() const
{
    YSmartPtr<YThread> thread = YThread::currentThread();
    return thread && thread->isCancelled();
}

void YNetScannerIPRange::reportServer(YNetScannerServer* server)
{
    mutex_.unlock();
    onServerFound.call(this, server);
    mutex_.lock();
}

void YNetScannerIPRange::pause(double seconds)
{
    mutex_.unlock();
    YThread::sleep(seconds);
    mutex_.lock();
}

void YNetScannerIPRange::workerMain()
{
    std::unique_lock lock(mutex_);
    run();
    YSmartPtr<YThread> self = YThread::currentThread();
    // Idle again before the finished event, so that its handler may start the next run.
    if (thread_ == self) thread_ = nullptr;
    finishing_ = self;
    const bool cancelled = isCancelled();
    lock.unlock();
    if (!cancelled) onFinished.call(this);
    lock.lock();
    if (finishing_ == self) finishing_ = nullptr;
}
