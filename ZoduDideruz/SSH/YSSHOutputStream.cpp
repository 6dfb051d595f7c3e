#include "ZoduDideruz/SSH/YSSHOutputStream.h"

#include "RizuDuvadudova/YResult.h"

#include <libssh2.h>

#include <mutex>

const YClassName YSSHOutputStream::kClassName = "YSSHOutputStream";

namespace {

constexpr double kWriteWait = 120.0;

} // namespace

YSSHOutputStream::YSSHOutputStream(YSSHChannel* channel) : channel_(channel), socket_(channel->socket()) {}

void* YSSHOutputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YOutputStream::cast(name);
}

YResult YSSHOutputStream::writeSome(const void* bytes, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (count) *count = 0;
    if (cancelled_) return kYResultCancelled;
    int64_t written = channel_->write(bytes, length);
    if (written < 0) return YSSHSession::resultFromSSHCode(static_cast<int>(written));
    bytesWritten_ += static_cast<uint64_t>(written);
    if (count) *count = static_cast<uint64_t>(written);
    return kYResultOK;
}

YResult YSSHOutputStream::write(const void* bytes, uint64_t length)
{
    const uint8_t* next = static_cast<const uint8_t*>(bytes);
    std::unique_lock<YMutexInline> lock(mutex_);
    while (length > 0) {
        uint64_t count = 0;
        YResult result = writeSome(next, length, &count);
        if (result == kYResultOK) {
            next += count;
            length -= count;
            continue;
        }
        if (result != kYResultSocketInProgress) return result;
        // The library says which way it waits: for the socket to drain, or for the peer's
        // window update to arrive.
        bool inbound = (channel_->blockDirections() & LIBSSH2_SESSION_BLOCK_INBOUND) != 0;
        lock.unlock();
        YResult polled =
            inbound ? socket_->pollReadWithTimeout(kWriteWait) : socket_->pollWriteWithTimeout(kWriteWait);
        lock.lock();
        if (cancelled_) return kYResultCancelled;
        if (polled == kYResultSocketEmpty || polled == kYResultSocketInProgress || polled == kYResultTimeout)
            return kYResultTimeout;
        if (polled != kYResultOK && polled != kYResultEOF) return polled;
    }
    return kYResultOK;
}

void YSSHOutputStream::close()
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        cancelled_ = true;
    }
    socket_->close();
}
