#include "Engine/HVP/HVPMultichannelDest.h"

#include "Engine/HVP/HVPMultichannelWriter.h"

#include "RizuDuvadudova/YResult.h"

#include <mutex>

const YClassName HVPMultichannelDest::kClassName = "HVPMultichannelDest";

HVPMultichannelDest::HVPMultichannelDest(HVPMultichannelWriter* writer, uint64_t channel)
    : data_(kInitialCapacity), writer_(writer), channel_(channel)
{
}

HVPMultichannelDest::~HVPMultichannelDest() = default;

void* HVPMultichannelDest::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MOutputStreamBufferInfo::kClassName)
        return static_cast<MOutputStreamBufferInfo*>(const_cast<HVPMultichannelDest*>(this));
    if (name == MStreamPriority::kClassName) return static_cast<MStreamPriority*>(const_cast<HVPMultichannelDest*>(this));
    return YOutputStream::cast(name);
}

YResult HVPMultichannelDest::append(YRingBuffer* ring, const void* bytes, uint64_t length)
{
    YSmartPtr<HVPMultichannelWriter> writer;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (cancelled_ || !writer_ || !writer_->retainIfAlive()) return kYResultCancelled;
        writer = YSmartPtr<HVPMultichannelWriter>::adopt(writer_);
        if (const YResult failure = writer->failure(); failure < 0) return failure;
        if (length == 0) return kYResultOK;
        if (!bytes) return kYResultInvalidArguments;
        if (!ring->write(bytes, static_cast<int64_t>(length))) return kYResultOverflow;
        bytesWritten_ += length;
    }
    // Our lock is let go first: the writer takes its own before any stream's.
    writer->wake();
    return kYResultOK;
}

YResult HVPMultichannelDest::write(const void* bytes, uint64_t length)
{
    return append(&data_, bytes, length);
}

YResult HVPMultichannelDest::writePreRaw(const void* bytes, uint64_t length)
{
    return append(&preRaw_, bytes, length);
}

uint64_t HVPMultichannelDest::bufferedBytes() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return static_cast<uint64_t>(data_.length() + preRaw_.length());
}

void HVPMultichannelDest::setPriority(int32_t priority)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    priority_ = priority;
}

int32_t HVPMultichannelDest::priority() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return priority_;
}

uint64_t HVPMultichannelDest::channel() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return channel_;
}

uint64_t HVPMultichannelDest::takeData(void* destination, uint64_t maximum)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return static_cast<uint64_t>(data_.read(destination, static_cast<int64_t>(maximum)));
}

uint64_t HVPMultichannelDest::takePreRaw(void* destination, uint64_t maximum)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return static_cast<uint64_t>(preRaw_.read(destination, static_cast<int64_t>(maximum)));
}

bool HVPMultichannelDest::hasData() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return data_.length() > 0;
}

void HVPMultichannelDest::detach()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    writer_ = nullptr;
}
