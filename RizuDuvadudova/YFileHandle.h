#pragma once
// A thread-safe wrapper of one open descriptor. Every operation holds the handle's recursive
// mutex, except while `waitForData` sleeps, so another thread can close the handle and end the
// wait. A run loop watches the descriptor through the native run-loop source interface.
//
// Made by the back end's makers (RizuDuvadudova/Platform/Linux/YFileHandlePosix.h) or through
// the file manager's fileHandleFor... operations.

#include "RizuDuvadudova/MRunLoopSourceNative.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YMutableData;

class YFileHandle : public YObject, public MRunLoopSourceNative {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override;

    // Waits until the descriptor is readable: 0 readable, -102 nothing within `timeoutSeconds`
    // (timed by the monotonic clock), -3 the handle was closed meanwhile, -120 closed already,
    // -103 hang-up, -1 an error or invalid descriptor reported, else the errno result of poll.
    virtual YResult waitForData(double timeoutSeconds) = 0;
    // One read (retried when interrupted by a signal): 0 with the count, -103 when nothing was
    // read (end of file), the errno result on failure, -1 when closed. `count` may be null.
    virtual YResult readData(void* buffer, uint64_t size, uint64_t* count) = 0;
    // Writes all bytes, continuing after short writes and signals. 0 when all were written; -1 on
    // failure or a closed handle, with the count of bytes written before it. `count` may be null.
    virtual YResult writeData(const void* bytes, uint64_t length, uint64_t* count) = 0;
    // The new offset, or -1.
    virtual int64_t seekToEndOfFile() = 0;
    // 0, or -1.
    virtual YResult seekToFileOffset(uint64_t offset) = 0;
    // The current offset, or -1.
    virtual int64_t offsetInFile() = 0;
    // The bytes from the current offset to the end; null when there are none or reading fails.
    virtual YSmartPtr<YMutableData> readDataToEndOfFile() = 0;
    // fsync: 0, the errno result, -1 when closed.
    virtual YResult synchronizeFile() = 0;
    // 0 and the descriptor becomes -1; the errno result when close fails; -1 when closed already.
    virtual YResult closeFile() = 0;
    // The descriptor, -1 when closed or never opened.
    virtual int32_t fileDescriptor() const = 0;

    int32_t nativeDescriptor() const override { return fileDescriptor(); }

protected:
    YFileHandle() = default;
};
