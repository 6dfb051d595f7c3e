/*
 * Serves reads from one block of memory, taken either from a retained data object or from the
 * caller. Setting a source resets the position and the end mark; reads then advance the position
 * and seeks move it. The mutex guards all of that state, so each of these calls sees a source,
 * position and end mark that belong together.
 */
#include "RizuDuvadudova/YDataInputStream.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YResult.h"

#include <algorithm>
#include <cstring>
#include <mutex>

const YClassName YDataInputStream::kClassName = "YDataInputStream";

// Empty data has no bytes pointer; reads of it must still find the end, not fail.
static const uint8_t kNoBytes[1] = {0};

YDataInputStream::YDataInputStream() = default;

YDataInputStream::~YDataInputStream() = default;

void* YDataInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YInputStream::cast(name)) return found;
    // The seeking interface is a second base class, so its address may differ from self() and has
    // to come from the static_cast.
    if (name == MStreamSeeking::kClassName)
        return const_cast<MStreamSeeking*>(static_cast<const MStreamSeeking*>(this));
    return nullptr;
}

YSmartPtr<YDataInputStream> YDataInputStream::inputStreamWithData(const YData* data)
{
    if (!data) return nullptr;
    YSmartPtr<YDataInputStream> stream = YMake<YDataInputStream>();
    stream->setData(data);
    return stream;
}

YSmartPtr<YDataInputStream> YDataInputStream::inputStreamWithBytes(const void* bytes, uint64_t length)
{
    YSmartPtr<YDataInputStream> stream = YMake<YDataInputStream>();
    stream->setBytes(bytes, length);
    return stream;
}

YResult YDataInputStream::waitForBytes(double)
{
    return kYResultOK;
}

YResult YDataInputStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!bytes_) return kYResultFail;
    // This early return leaves count untouched, whereas the read that discovers the end stores 0
    // in it.
    if (atEnd_) return kYResultEOF;
    if (position_ < length_) {
        // With 10 bytes and position 7, a request for 4 takes 3 and returns OK; the end is
        // reported by the next read.
        const uint64_t n = std::min(length, length_ - position_);
        if (n > 0 && !buffer) return kYResultInvalidArguments;
        if (n > 0) std::memcpy(buffer, bytes_ + position_, n);
        position_ += n;
        addBytesRead(n);
        if (count) *count = n;
        return kYResultOK;
    }
    // Seeking does not clear this mark, so moving back after a reported end does not make the
    // bytes readable again.
    atEnd_ = true;
    if (count) *count = 0;
    return kYResultEOF;
}

YResult YDataInputStream::seek(int64_t offset)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (offset < 0 || static_cast<uint64_t>(offset) > length_) return kYResultInvalidArguments;
    position_ = static_cast<uint64_t>(offset);
    return kYResultOK;
}

int64_t YDataInputStream::position()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return static_cast<int64_t>(position_);
}

int64_t YDataInputStream::seekToEnd()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    position_ = length_;
    return static_cast<int64_t>(length_);
}

void YDataInputStream::setData(const YData* data)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    data_ = const_cast<YData*>(data);
    bytes_ = data ? static_cast<const uint8_t*>(data->bytes()) : nullptr;
    length_ = data ? data->length() : 0;
    if (data && !bytes_) bytes_ = kNoBytes;
    position_ = 0;
    atEnd_ = false;
}

void YDataInputStream::setBytes(const void* bytes, uint64_t length)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    bytes_ = static_cast<const uint8_t*>(bytes);
    length_ = bytes ? length : 0;
    // Null with length 0 is empty input and reads as the end; null with length 3 keeps bytes_
    // null, so reads fail.
    if (!bytes_ && length == 0) bytes_ = kNoBytes;
    position_ = 0;
    atEnd_ = false;
}
