#pragma once
// An output stream through a file handle, with flushing and seeking. It neither waits nor counts
// bytes written; the handle's own mutex serialises the file operations.

#include "RizuDuvadudova/MOutputStreamFlush.h"
#include "RizuDuvadudova/YFileHandle.h"
#include "RizuDuvadudova/YOutputStream.h"

class YString;

class YFileOutputStream : public YOutputStream, public MOutputStreamFlush {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YFileOutputStream() = default;
    ~YFileOutputStream() override;
    void* cast(YClassName name) const override;

    // Over the handle (retained); null for no handle.
    static YSmartPtr<YFileOutputStream> outputStreamWithFileHandle(YFileHandle* handle);
    // Over descriptor 1, which is not closed when the stream goes.
    static YSmartPtr<YFileOutputStream> outputStreamWithStandardOutput();

    // 0 when every byte was written, the handle's failure (-1) otherwise, -103 when fewer bytes
    // were taken without a failure. -120 without a handle.
    YResult write(const void* bytes, uint64_t length) override;
    // 0, or -1 for no handle.
    virtual YResult setFileHandle(YFileHandle* handle);
    // Creates or truncates the file (mode 0644); -1 when it cannot be opened.
    virtual YResult openFile(const YString* path);
    // Pushes the file's bytes to the device (fsync).
    YResult flush() override;
    // -1 for a negative offset (the file is not touched).
    virtual YResult seek(int64_t offset);
    virtual int64_t position();
    virtual int64_t seekToEnd();

    YSmartPtr<YFileHandle> fileHandle() const;

private:
    YSmartPtr<YFileHandle> handle_;
};
