#pragma once
// The data of an SSH channel as an input stream, for a session in non-blocking mode. It reads
// ahead up to 32 KiB while waiting and keeps the channel's receive window above 256 KiB. Its
// run-loop source is the session's socket; it names no socket of its own. Cancelling it only
// marks it cancelled.

#include "ZoduDideruz/SSH/YSSHChannel.h"

#include "RizuDuvadudova/YInputStream.h"

class YSSHInputStream : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint64_t kReadAheadSize = 32768;

    explicit YSSHInputStream(YSSHChannel* channel);
    void* cast(YClassName name) const override;

    YResult waitForBytes(double seconds) override;
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
    YSmartPtr<MRunLoopSource> runLoopSource() override;

private:
    // False while a window update is still in progress.
    bool keepWindowOpen();

    YSmartPtr<YSSHChannel> channel_;
    YSmartPtr<YSocket> socket_;
    uint8_t readAhead_[kReadAheadSize];
    uint64_t waiting_ = 0;
};
