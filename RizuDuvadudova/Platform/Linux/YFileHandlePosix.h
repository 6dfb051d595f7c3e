#pragma once
// The POSIX file handle: one descriptor, closed at destruction unless it was borrowed.

#include "RizuDuvadudova/YFileHandle.h"
#include "RizuDuvadudova/YMutexInline.h"

class YString;

class YFileHandlePosix : public YFileHandle {
    Y_DECLARE_CLASS_NAME()
public:
    YFileHandlePosix() = default;
    ~YFileHandlePosix() override;

    void* cast(YClassName name) const override;

    // New handles, retained for the caller; null when the open fails. Every descriptor is opened
    // close-on-exec.
    static YSmartPtr<YFileHandlePosix> fileHandleForReadingAtPath(const YString* path);
    // Write-only, created when missing and truncated, mode 0644.
    static YSmartPtr<YFileHandlePosix> fileHandleForWritingAtPath(const YString* path);
    // Write-only, appending; the file must exist.
    static YSmartPtr<YFileHandlePosix> fileHandleForAppendingAtPath(const YString* path);
    static YSmartPtr<YFileHandlePosix> fileHandleWithFileDescriptor(int32_t fd, bool closeOnDestruction);
    // Descriptors 0, 1 and 2, never closed on destruction.
    static YSmartPtr<YFileHandlePosix> fileHandleWithStandardInput();
    static YSmartPtr<YFileHandlePosix> fileHandleWithStandardOutput();
    static YSmartPtr<YFileHandlePosix> fileHandleWithStandardError();

    // 0 and `handle` replaced, or the errno result with `handle` left alone.
    static YResult fileHandleForReading(const YString* path, YSmartPtr<YFileHandle>& handle);
    static YResult fileHandleForWriting(const YString* path, YSmartPtr<YFileHandle>& handle);
    static YResult fileHandleForAppending(const YString* path, YSmartPtr<YFileHandle>& handle);
    // Always 0.
    static YResult fileHandleForDescriptor(int32_t fd, YSmartPtr<YFileHandle>& handle,
                                           bool closeOnDestruction);

    // Opens on an existing handle (closing an owned descriptor first): 0 or -1.
    YResult openForReading(const YString* path);
    YResult openForWriting(const YString* path);
    YResult openForAppending(const YString* path);
    void setFileDescriptor(int32_t fd, bool closeOnDestruction);

    YResult waitForData(double timeoutSeconds) override;
    YResult readData(void* buffer, uint64_t size, uint64_t* count) override;
    YResult writeData(const void* bytes, uint64_t length, uint64_t* count) override;
    int64_t seekToEndOfFile() override;
    YResult seekToFileOffset(uint64_t offset) override;
    int64_t offsetInFile() override;
    YSmartPtr<YMutableData> readDataToEndOfFile() override;
    YResult synchronizeFile() override;
    YResult closeFile() override;
    int32_t fileDescriptor() const override;

private:
    static YSmartPtr<YFileHandlePosix> openedHandle(const YString* path, int flags);
    // The errno result of a failed open.
    YResult openPath(const YString* path, int flags);
    YResult pollSlice(int timeoutMilliseconds, short& events);

    mutable YMutexInline mutex_;
    bool closeOnDestruction_ = true;
    int32_t descriptor_ = -1;
};
