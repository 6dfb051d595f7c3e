#include "RizuDuvadudova/YFileInputStream.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YResult.h"

#include <mutex>
#include <sys/stat.h>

const YClassName YFileInputStream::kClassName = "YFileInputStream";

YFileInputStream::~YFileInputStream() = default;

void* YFileInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YInputStream::cast(name)) return found;
    if (name == MStreamSeeking::kClassName)
        return const_cast<MStreamSeeking*>(static_cast<const MStreamSeeking*>(this));
    return nullptr;
}

YSmartPtr<YFileInputStream> YFileInputStream::inputStreamWithFile(const YString* path)
{
    YSmartPtr<YFileInputStream> stream = YMake<YFileInputStream>();
    if (stream->openFile(path) < 0) return nullptr;
    return stream;
}

YSmartPtr<YFileInputStream> YFileInputStream::inputStreamWithPath(const YString* path)
{
    YSmartPtr<YFileHandlePosix> handle = YFileHandlePosix::fileHandleForReadingAtPath(path);
    if (!handle) return nullptr;
    return inputStreamWithFileHandle(handle);
}

YSmartPtr<YFileInputStream> YFileInputStream::inputStreamWithFileHandle(YFileHandle* handle)
{
    YSmartPtr<YFileInputStream> stream = YMake<YFileInputStream>();
    if (stream->setFileHandle(handle) < 0) return nullptr;
    return stream;
}

YSmartPtr<YFileHandle> YFileInputStream::fileHandle() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return handle_;
}

YResult YFileInputStream::setFileHandle(YFileHandle* handle)
{
    if (!handle) return kYResultFail;
    struct stat status {};
    const bool known = fstat(handle->fileDescriptor(), &status) == 0;
    std::lock_guard<YMutexInline> lock(mutex_);
    handle_ = handle;
    mayBlock_ = !(known && (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)));
    return kYResultOK;
}

YResult YFileInputStream::openFile(const YString* path)
{
    YSmartPtr<YFileHandlePosix> handle = YFileHandlePosix::fileHandleForReadingAtPath(path);
    if (!handle) return kYResultFail;
    return setFileHandle(handle);
}

YResult YFileInputStream::waitForBytes(double seconds)
{
    YSmartPtr<YFileHandle> handle = fileHandle();
    if (!handle) return kYResultNotReady;
    return handle->waitForData(seconds);
}

YResult YFileInputStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Cancelling closed the file for good: later reads end the same way as a waiting one.
    if (isCancelled()) return kYResultCancelled;
    if (!handle_) return kYResultNotReady;
    if (mayBlock_ && handle_->waitForData(0.0) == kYResultSocketEmpty) {
        if (count) *count = 0;
        return kYResultSocketEmpty;
    }
    uint64_t got = 0;
    const YResult result = handle_->readData(buffer, length, &got);
    if (count) *count = got;
    if (result >= 0) addBytesRead(got);
    return result;
}

void YFileInputStream::cancel()
{
    YInputStream::cancel();
    if (YSmartPtr<YFileHandle> handle = fileHandle()) handle->closeFile();
}

YSmartPtr<MRunLoopSource> YFileInputStream::runLoopSource()
{
    YSmartPtr<YFileHandle> handle = fileHandle();
    if (!handle) return nullptr;
    return YSmartPtr<MRunLoopSource>(static_cast<MRunLoopSourceNative*>(handle.get()));
}

YResult YFileInputStream::seek(int64_t offset)
{
    if (offset < 0) return kYResultInvalidArguments;
    YSmartPtr<YFileHandle> handle = fileHandle();
    return handle ? handle->seekToFileOffset(static_cast<uint64_t>(offset)) : kYResultNotReady;
}

int64_t YFileInputStream::position()
{
    YSmartPtr<YFileHandle> handle = fileHandle();
    return handle ? handle->offsetInFile() : kYResultNotReady;
}

int64_t YFileInputStream::seekToEnd()
{
    YSmartPtr<YFileHandle> handle = fileHandle();
    return handle ? handle->seekToEndOfFile() : kYResultNotReady;
}
