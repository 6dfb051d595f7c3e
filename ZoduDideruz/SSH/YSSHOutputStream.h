#pragma once
// The data direction of an SSH channel as an output stream. write takes every byte, waiting for
// the session's socket (at most 120 seconds a time) while the channel would block; close ends
// the whole SSH connection.

#include "ZoduDideruz/SSH/YSSHChannel.h"

#include "RizuDuvadudova/YOutputStream.h"

class YSSHOutputStream : public YOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YSSHOutputStream(YSSHChannel* channel);
    void* cast(YClassName name) const override;

    // One write of what the channel takes now: 0 with the count, -101 when it would block, or
    // the converted failure.
    YResult writeSome(const void* bytes, uint64_t length, uint64_t* count);
    YResult write(const void* bytes, uint64_t length) override;
    // Marks the stream cancelled and closes the session's socket.
    void close();

private:
    YSmartPtr<YSSHChannel> channel_;
    YSmartPtr<YSocket> socket_;
};
