#include "ZoduDideruz/Sockets/YSourceStreamDoubler.h"

#include "ZoduDideruz/Sockets/YDoublerInputStream.h"

#include "RizuDuvadudova/YResult.h"

#include <algorithm>
#include <cstring>
#include <mutex>

const YClassName YSourceStreamDoubler::kClassName = "YSourceStreamDoubler";

YSourceStreamDoubler::YSourceStreamDoubler(YInputStream* source) : copy_(YMutableData::data()), source_(source)
{
}

void* YSourceStreamDoubler::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YInputStream::cast(name);
}

YResult YSourceStreamDoubler::waitForBytes(double seconds)
{
    return source_->waitForBytes(seconds);
}

YResult YSourceStreamDoubler::read(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (count) *count = 0;
    uint64_t room = 0;
    {
        std::lock_guard<YMutexInline> copyLock(copyMutex_);
        const uint64_t held = copy_->length() - copyStart_;
        room = held < kMaximumCopy ? kMaximumCopy - held : 0;
    }
    if (room == 0) return kYResultBufferFull;
    uint64_t got = 0;
    const YResult result = source_->read(buffer, std::min(length, room), &got);
    if (result != kYResultOK && result != kYResultEOF) return result;
    got = std::min(got, std::min(length, room));
    if (got > 0) {
        std::lock_guard<YMutexInline> copyLock(copyMutex_);
        copy_->appendBytes(buffer, got);
    }
    addBytesRead(got);
    if (count) *count = got;
    return result;
}

void YSourceStreamDoubler::cancel()
{
    YInputStream::cancel();
    source_->cancel();
}

YSmartPtr<YDoublerInputStream> YSourceStreamDoubler::doubleStream()
{
    return YMake<YDoublerInputStream>(this);
}

YResult YSourceStreamDoubler::hasCopy() const
{
    std::lock_guard<YMutexInline> lock(copyMutex_);
    return copy_->length() > copyStart_ ? kYResultOK : kYResultFail;
}

YResult YSourceStreamDoubler::take(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(copyMutex_);
    const uint64_t n = std::min(length, copy_->length() - copyStart_);
    if (n > 0) std::memcpy(buffer, static_cast<const uint8_t*>(copy_->bytes()) + copyStart_, n);
    copyStart_ += n;
    // Moving the rest to the front on every take would copy the whole rest each time; it moves
    // once the taken front is at least as long as what is left.
    const uint64_t rest = copy_->length() - copyStart_;
    if (copyStart_ > 0 && copyStart_ >= rest) {
        if (rest > 0) std::memmove(copy_->mutableBytes(), static_cast<const uint8_t*>(copy_->bytes()) + copyStart_, rest);
        copy_->setLength(rest);
        copyStart_ = 0;
    }
    if (count) *count = n;
    return kYResultOK;
}
