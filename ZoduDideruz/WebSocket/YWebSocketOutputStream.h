#pragma once
// Turns every write into one binary WebSocket frame (FIN set, never fragmented) on the
// connection's output stream; a client masks each frame with a fresh random key. Each frame is
// built and written whole under the stream's mutex, so a control frame sent from the reading
// thread never lands inside a data frame.

#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"
#include "ZoduDideruz/Sockets/YSocket.h"

#include "RizuDuvadudova/MOutputStreamAsyncWrite.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YOutputStream.h"

class YWebSocketOutputStream : public YOutputStream, public MOutputStreamAsyncWrite, public MStreamSocketInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr uint64_t kInitialFrameCapacity = 32768;

    YWebSocketOutputStream(YOutputStream* output, bool masking);
    void* cast(YClassName name) const override;

    // One binary frame of all the bytes, written with the underlying blocking write.
    YResult write(const void* bytes, uint64_t length) override;
    // One binary frame handed to the underlying asynchronous write (-1 when it has none).
    YResult writeAsync(YRunLoop* runLoop, const void* bytes, uint64_t length, Completion* completion) override;
    void cancelAsyncWrite() override;

    // Empty control frames through the underlying asynchronous write.
    YResult sendPing(YRunLoop* runLoop, Completion* completion);
    YResult sendPong(YRunLoop* runLoop, Completion* completion);
    YResult sendClose(YRunLoop* runLoop, Completion* completion);
    // A control frame with its payload (at most 125 bytes), written blocking: the reader's
    // answer to a ping or a close.
    YResult writeControlFrame(int32_t opcode, const void* payload, uint64_t length);

    // Cancels the underlying stream, then this one.
    void cancel() override;
    YSmartPtr<YSocket> socket() const override;

private:
    // Builds the frame into frame_; the caller holds the mutex. -1 when no key can be had.
    YResult buildFrame(int32_t opcode, const uint8_t* payload, uint64_t length);
    YResult writeFrame(int32_t opcode, const void* payload, uint64_t length);
    YResult sendFrameAsync(int32_t opcode, const void* payload, uint64_t length, YRunLoop* runLoop,
                           Completion* completion);

    YSmartPtr<YOutputStream> output_;
    MOutputStreamAsyncWrite* asyncOutput_ = nullptr;
    // Takes the next frame's key from the pool, refilled from the kernel's generator when used up.
    YResult nextKey();

    YSmartPtr<YMutableData> frame_;
    bool masking_;
    uint8_t key_[4] = {0, 0, 0, 0};
    // Keys for the next frames: one call to the generator serves many frames.
    uint8_t keyPool_[256] = {};
    uint32_t keyPoolUsed_ = sizeof keyPool_;
};
