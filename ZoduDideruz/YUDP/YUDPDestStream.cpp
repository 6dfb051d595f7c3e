/*
 * Holds the bytes written to one channel until a sending side takes them, with one mutex guarding
 * the buffer, the wake-ups and the priority. A write appends and signals the sender; a take
 * removes bytes and signals the writers once the fill is below the limit. Both signals go out
 * after the mutex is released, and flush polls the buffer instead of waiting on either wake-up.
 */
#include "ZoduDideruz/YUDP/YUDPDestStream.h"

#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/YUDP/YUDPWakeup.h"

#include <mutex>

namespace {

constexpr int64_t kYUDPDestStreamInitialBuffer = 32768;
constexpr double kYUDPDestStreamFlushStep = 0.01;

} // namespace

const YClassName YUDPDestStream::kClassName = "YUDPDestStream";

YUDPDestStream::YUDPDestStream(YUDPWakeup* sender, YUDPWakeup* writers, uint64_t channel, uint64_t limit)
    : ring_(kYUDPDestStreamInitialBuffer), sender_(sender), writers_(writers), channel_(channel), limit_(limit)
{
}

void* YUDPDestStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // Each interface sits at its own offset in the object, so the pointer must become that base's
    // before it turns into void*.
    if (name == MOutputStreamBufferInfo::kClassName)
        return static_cast<MOutputStreamBufferInfo*>(const_cast<YUDPDestStream*>(this));
    if (name == MOutputStreamFlush::kClassName)
        return static_cast<MOutputStreamFlush*>(const_cast<YUDPDestStream*>(this));
    if (name == MStreamPriority::kClassName) return static_cast<MStreamPriority*>(const_cast<YUDPDestStream*>(this));
    return YOutputStream::cast(name);
}

YResult YUDPDestStream::write(const void* bytes, uint64_t length)
{
    YSmartPtr<YUDPWakeup> sender;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // Cancellation is tested first, so even an empty write on a cancelled stream gives -3.
        // Otherwise an empty write succeeds, even with null bytes, and wakes nobody.
        if (cancelled_) return kYResultCancelled;
        if (length == 0) return kYResultOK;
        if (!bytes) return kYResultInvalidArguments;
        if (!ring_.write(bytes, int64_t(length))) return kYResultOverflow;
        bytesWritten_ += length;
        // This reference keeps the wake-up alive for the signal below, even if detach clears the
        // member in between.
        sender = sender_;
    }
    if (sender) sender->signal();
    return kYResultOK;
}

YResult YUDPDestStream::flush()
{
    for (;;) {
        {
            std::lock_guard<YMutexInline> lock(mutex_);
            // Emptiness is tested first, so a cancelled stream with nothing buffered still gives
            // 0.
            if (ring_.length() == 0) return kYResultOK;
            if (cancelled_) return kYResultCancelled;
        }
        // The mutex is free during the sleep, or takeBytes could never drain the ring.
        YThread::sleep(kYUDPDestStreamFlushStep);
    }
}

void YUDPDestStream::setPriority(int32_t priority)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    priority_ = priority;
}

int32_t YUDPDestStream::priority() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return priority_;
}

uint64_t YUDPDestStream::bufferedBytes() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return uint64_t(ring_.length());
}

YResult YUDPDestStream::canWrite() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // With a limit of 1000, 999 buffered bytes allow a write and 1000 do not.
    return uint64_t(ring_.length()) < limit_ ? kYResultOK : kYResultSocketInProgress;
}

uint64_t YUDPDestStream::takeBytes(void* destination, uint64_t maximum)
{
    YSmartPtr<YUDPWakeup> writers;
    int64_t taken = 0;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        taken = ring_.read(destination, int64_t(maximum));
        if (taken <= 0) return 0;
        // A writer waits for room below the limit: woken above it, it would only wait again,
        // once for every packet the sender takes.
        if (uint64_t(ring_.length()) < limit_) writers = writers_;
    }
    if (writers) writers->signal();
    return uint64_t(taken);
}

void YUDPDestStream::detach()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    sender_ = nullptr;
    writers_ = nullptr;
}
