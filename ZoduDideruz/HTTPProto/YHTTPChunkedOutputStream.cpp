/*
 * Refuses writes of both kinds and passes cancellation on to a destination, which may be null. The
 * constructor asks the destination once for its asynchronous interface and keeps the answer as a
 * plain pointer, usable as long as destination_ holds the stream.
 */
#include "ZoduDideruz/HTTPProto/YHTTPChunkedOutputStream.h"

#include "RizuDuvadudova/YResult.h"

#include <mutex>

const YClassName YHTTPChunkedOutputStream::kClassName = "YHTTPChunkedOutputStream";

YHTTPChunkedOutputStream::YHTTPChunkedOutputStream(YOutputStream* destination)
    : destination_(destination),
      asyncWriter_(destination ? static_cast<MOutputStreamAsyncWrite*>(destination->cast(MOutputStreamAsyncWrite::kClassName))
                               : nullptr)
{
}

void* YHTTPChunkedOutputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The interface is a second base with its own address inside the object, so the pointer must
    // be converted before it becomes void*.
    if (name == MOutputStreamAsyncWrite::kClassName)
        return const_cast<MOutputStreamAsyncWrite*>(static_cast<const MOutputStreamAsyncWrite*>(this));
    return YOutputStream::cast(name);
}

YResult YHTTPChunkedOutputStream::write(const void*, uint64_t)
{
    return kYResultFail;
}

YResult YHTTPChunkedOutputStream::writeAsync(YRunLoop*, const void*, uint64_t, Completion*)
{
    return kYResultNotImplemented;
}

void YHTTPChunkedOutputStream::cancelAsyncWrite()
{
    if (asyncWriter_) asyncWriter_->cancelAsyncWrite();
}

void YHTTPChunkedOutputStream::cancel()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YOutputStream::cancel();
    if (destination_) destination_->cancel();
}
