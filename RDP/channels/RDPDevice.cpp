/*
 * Runs a device's request queue: callers append under queueMutex_, and the device's thread takes
 * from the front and handles each request with the mutex released. The same mutex guards
 * accepting_ and thread_, so a request that comes before the start or after a stop is discarded at
 * once.
 */
#include "RDP/channels/RDPDevice.h"

#include "RDP/channels/RDPIRP.h"

#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"

#include <cstring>
#include <algorithm>
#include <mutex>

const YClassName RDPDevice::kClassName = "RDPDevice";

RDPDevice::~RDPDevice()
{
    // A destructor calls this class's own stop(), when the subclass part and its handleIRP are
    // already gone. A subclass must therefore stop the thread in its own destructor.
    stop();
}

void* RDPDevice::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void RDPDevice::preferredDosName(uint8_t out[8]) const
{
    std::memset(out, 0, 8);
    const std::vector<uint8_t> ascii = RDPDeviceASCIIName(name_.get());
    // No terminator is added at full length: "Halvane 6" gives "Halvane" and a space, without the
    // 6.
    std::memcpy(out, ascii.data(), std::min<size_t>(ascii.size(), 8));
}

void RDPDevice::startThread(const char* threadName)
{
    YSmartPtr<YThread> thread = YThread::threadWithTarget(YMakeSelector(this, &RDPDevice::threadBody).get(), threadName, true);
    std::lock_guard<YMutexInline> lock(queueMutex_);
    accepting_ = true;
    thread_ = thread;
    // The mutex is still held, so the new thread cannot take a request before a failed start has
    // been undone.
    if (thread_ && thread_->start() < 0) {
        thread_ = nullptr;
        accepting_ = false;
    }
}

void RDPDevice::stop()
{
    YSmartPtr<YThread> thread;
    std::deque<YSmartPtr<RDPIRP>> dropped;
    {
        std::lock_guard<YMutexInline> lock(queueMutex_);
        accepting_ = false;
        thread = thread_;
        thread_ = nullptr;
        // Cancelling under the mutex means takeIRP cannot miss the broadcast between its check and
        // its wait.
        if (thread) thread->cancel();
        queueCondition_.broadcast();
    }
    // Joined with the mutex released, because the thread needs it to leave its wait.
    if (thread) thread->join();
    std::lock_guard<YMutexInline> lock(queueMutex_);
    dropped.swap(queue_);
    for (YSmartPtr<RDPIRP>& irp : dropped) irp->discard();
}

void RDPDevice::queueIRP(YSmartPtr<RDPIRP> irp)
{
    std::lock_guard<YMutexInline> lock(queueMutex_);
    if (!accepting_) {
        irp->discard();
        return;
    }
    queue_.push_back(std::move(irp));
    queueCondition_.broadcast();
}

YSmartPtr<RDPIRP> RDPDevice::takeIRP(YThread* self)
{
    std::lock_guard<YMutexInline> lock(queueMutex_);
    while (queue_.empty() && !self->isCancelled()) queueCondition_.wait(&queueMutex_, -1.0);
    if (self->isCancelled()) return nullptr;
    YSmartPtr<RDPIRP> irp = queue_.front();
    queue_.pop_front();
    return irp;
}

void RDPDevice::threadBody()
{
    const YSmartPtr<YThread> self = YThread::currentThread();
    while (YSmartPtr<RDPIRP> irp = takeIRP(self.get())) handleIRP(irp.get());
}

std::vector<uint8_t> RDPDeviceASCIIName(const YString* text)
{
    const char* utf8 = YUTF8OrEmpty(text);
    std::vector<uint8_t> out;
    for (const char* p = utf8; *p; ++p) {
        // This works on bytes, not characters: a two-byte UTF-8 letter becomes "__".
        const uint8_t byte = uint8_t(*p);
        out.push_back(byte & 0x80 ? uint8_t('_') : byte);
    }
    return out;
}
