#pragma once
// An input stream through a file handle, with waiting, run-loop scheduling and seeking. Reads
// never block: on a pipe, FIFO, socket or terminal the descriptor is polled first and an empty
// one answers -102. Cancelling closes the file for good, which also ends another thread's wait
// with -3.

#include "RizuDuvadudova/MStreamSeeking.h"
#include "RizuDuvadudova/YFileHandle.h"
#include "RizuDuvadudova/YInputStream.h"

class YString;

class YFileInputStream : public YInputStream, public MStreamSeeking {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YFileInputStream() = default;
    ~YFileInputStream() override;
    void* cast(YClassName name) const override;

    // A new stream on which openFile is called; null when that fails.
    static YSmartPtr<YFileInputStream> inputStreamWithFile(const YString* path);
    // The file opened for reading; null when it cannot be opened.
    static YSmartPtr<YFileInputStream> inputStreamWithPath(const YString* path);
    // Over the handle (retained); null for no handle.
    static YSmartPtr<YFileInputStream> inputStreamWithFileHandle(YFileHandle* handle);

    YResult waitForBytes(double seconds) override;
    // -103 at the end of the file; -120 without a handle; -3 once cancelled.
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
    void cancel() override;
    YSmartPtr<MRunLoopSource> runLoopSource() override;

    // 0, or -1 for no handle.
    virtual YResult setFileHandle(YFileHandle* handle);
    // -1 when the file cannot be opened.
    virtual YResult openFile(const YString* path);
    YResult seek(int64_t offset) override;
    int64_t position() override;
    int64_t seekToEnd() override;

    YSmartPtr<YFileHandle> fileHandle() const;

private:
    YSmartPtr<YFileHandle> handle_;
    // Regular files and block devices never make a read wait; anything else is polled first.
    bool mayBlock_ = true;
};
