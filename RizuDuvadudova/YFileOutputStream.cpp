#include "RizuDuvadudova/YFileOutputStream.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YResult.h"

#include <mutex>

const YClassName YFileOutputStream::kClassName = "YFileOutputStream";

YSmartPtr<YOutputStream> YOutputStream::outputStreamWithFile(const YString* path)
{
    YSmartPtr<YFileOutputStream> stream = YMake<YFileOutputStream>();
    if (stream->openFile(path) < 0) return nullptr;
    return stream;
}

YFileOutputStream::~YFileOutputStream() = default;

void* YFileOutputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YOutputStream::cast(name)) return found;
    if (name == MOutputStreamFlush::kClassName)
        return const_cast<MOutputStreamFlush*>(static_cast<const MOutputStreamFlush*>(this));
    return nullptr;
}

YSmartPtr<YFileOutputStream> YFileOutputStream::outputStreamWithFileHandle(YFileHandle* handle)
{
    if (!handle) return nullptr;
    YSmartPtr<YFileOutputStream> stream = YMake<YFileOutputStream>();
    stream->setFileHandle(handle);
    return stream;
}

YSmartPtr<YFileOutputStream> YFileOutputStream::outputStreamWithStandardOutput()
{
    YSmartPtr<YFileHandlePosix> handle = YFileHandlePosix::fileHandleWithStandardOutput();
    return outputStreamWithFileHandle(handle);
}

YSmartPtr<YFileHandle> YFileOutputStream::fileHandle() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return handle_;
}

YResult YFileOutputStream::write(const void* bytes, uint64_t length)
{
    YSmartPtr<YFileHandle> handle = fileHandle();
    if (!handle) return kYResultNotReady;
    if (length == 0) return kYResultOK;
    uint64_t written = 0;
    const YResult result = handle->writeData(bytes, length, &written);
    if (result < 0) return result;
    return written < length ? kYResultEOF : kYResultOK;
}

YResult YFileOutputStream::setFileHandle(YFileHandle* handle)
{
    if (!handle) return kYResultFail;
    std::lock_guard<YMutexInline> lock(mutex_);
    handle_ = handle;
    return kYResultOK;
}

YResult YFileOutputStream::openFile(const YString* path)
{
    YSmartPtr<YFileHandlePosix> handle = YFileHandlePosix::fileHandleForWritingAtPath(path);
    if (!handle) return kYResultFail;
    return setFileHandle(handle);
}

YResult YFileOutputStream::flush()
{
    YSmartPtr<YFileHandle> handle = fileHandle();
    return handle ? handle->synchronizeFile() : kYResultNotReady;
}

YResult YFileOutputStream::seek(int64_t offset)
{
    if (offset < 0) return kYResultFail;
    YSmartPtr<YFileHandle> handle = fileHandle();
    return handle ? handle->seekToFileOffset(static_cast<uint64_t>(offset)) : kYResultNotReady;
}

int64_t YFileOutputStream::position()
{
    YSmartPtr<YFileHandle> handle = fileHandle();
    return handle ? handle->offsetInFile() : kYResultNotReady;
}

int64_t YFileOutputStream::seekToEnd()
{
    YSmartPtr<YFileHandle> handle = fileHandle();
    return handle ? handle->seekToEndOfFile() : kYResultNotReady;
}
