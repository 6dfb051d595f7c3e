/*
 * Deflates written bytes into a fixed buffer and passes what each step produced to the target
 * stream. write and finish both drive the compressor under the mutex and send its output through
 * deliver, which releases the mutex during the target's write. Mode and level take hold at the
 * compressor's first call, while the sync-flush flag is read anew by each finish.
 */
#include "ZoduDideruz/ZLib/YGZipStream.h"

#include "RizuDuvadudova/YResult.h"

#include <algorithm>
#include <mutex>

const YClassName YGZipStream::kClassName = "YGZipStream";

YGZipStream::YGZipStream(int32_t mode) : mode_(mode) {}

YGZipStream::~YGZipStream() = default;

void* YGZipStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YOutputStream::cast(name);
}

void YGZipStream::setTargetStream(YOutputStream* stream)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    target_ = stream;
}

void YGZipStream::setSyncFlush(bool syncFlush)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    syncFlush_ = syncFlush;
}

void YGZipStream::setCompressionLevel(int32_t level)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    level_ = level;
}

YResult YGZipStream::deliver(std::unique_lock<YMutexInline>& lock, uint64_t count)
{
    // deflate often keeps input back and produces nothing yet, so a missing target goes unnoticed
    // until there are bytes to deliver.
    if (count == 0) return kYResultOK;
    // The local reference keeps the target alive while the mutex is free and setTargetStream may
    // replace it.
    YSmartPtr<YOutputStream> target = target_;
    if (!target) return kYResultFail;
    lock.unlock();
    const YResult result = target->write(buffer_.data(), count);
    lock.lock();
    if (result >= 0) bytesWritten_ += count;
    return result;
}

YResult YGZipStream::write(const void* bytes, uint64_t length)
{
    std::unique_lock<YMutexInline> lock(mutex_);
    if (length == 0 || !bytes) return kYResultFail;
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    uint64_t remaining = length;
    YResult result = kYResultOK;
    while (remaining > 0) {
        uint32_t inputLength = uint32_t(std::min<uint64_t>(remaining, UINT32_MAX));
        const uint32_t offered = inputLength;
        uint8_t* output = buffer_.data();
        uint32_t room = uint32_t(buffer_.size());
        result =
            compressor_->compressBufferPart(&input, &inputLength, &output, &room, Z_NO_FLUSH, mode_, level_);
        // Only what deflate took is subtracted. If it took 60000 of 100000 bytes before the buffer
        // filled, the next round offers the other 40000.
        remaining -= offered - inputLength;
        if (result < 0) return result;
        if ((result = deliver(lock, buffer_.size() - room)) < 0) return result;
    }
    return result;
}

YResult YGZipStream::finish()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    const int32_t flush = syncFlush_ ? Z_SYNC_FLUSH : Z_FINISH;
    while (true) {
        uint8_t* output = buffer_.data();
        uint32_t room = uint32_t(buffer_.size());
        YResult result =
            compressor_->compressBufferPart(nullptr, nullptr, &output, &room, flush, mode_, level_);
        const bool finished = result == kYResultEOF;
        // deflate had nothing left to flush, as when a sync flush follows another without a write
        // between; that counts as success.
        if (result == kYResultZLibBufError) return kYResultOK;
        if (result < 0 && !finished) return result;
        const uint64_t produced = buffer_.size() - room;
        if (produced == 0) return kYResultOK;
        if ((result = deliver(lock, produced)) < 0) return result;
        // A flush that left room in the buffer is complete.
        if (finished || room > 0) return kYResultOK;
    }
}
