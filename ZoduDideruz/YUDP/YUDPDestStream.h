#pragma once
// The output stream of one channel of a YUDP connection: written bytes wait in a ring buffer
// (which grows; the limit is applied by the socket, not by writes) until the sender takes them
// into data packets. A write wakes the sender; taking bytes wakes the writers.

#include "RizuDuvadudova/Common/YRingBuffer.h"
#include "RizuDuvadudova/MOutputStreamFlush.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "ZoduDideruz/Sockets/MOutputStreamBufferInfo.h"
#include "ZoduDideruz/Sockets/MStreamPriority.h"

class YUDPWakeup;

class YUDPDestStream : public YOutputStream,
                       public MOutputStreamBufferInfo,
                       public MOutputStreamFlush,
                       public MStreamPriority {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr int32_t kDefaultPriority = 5;

    YUDPDestStream(YUDPWakeup* sender, YUDPWakeup* writers, uint64_t channel, uint64_t limit);
    void* cast(YClassName name) const override;
    using YOutputStream::className;

    // Appends every byte and wakes the sender: 0 (-3 when cancelled, -4 when memory runs out).
    YResult write(const void* bytes, uint64_t length) override;
    // Waits in steps of 10 ms until the sender took every byte: 0, or -3 when cancelled first.
    YResult flush() override;
    void setPriority(int32_t priority) override;
    int32_t priority() const override;
    uint64_t bufferedBytes() const override;

    // 0 while the buffered bytes are below the limit, else -101.
    YResult canWrite() const;
    // Moves up to `maximum` bytes out and wakes the writers; the count moved.
    uint64_t takeBytes(void* destination, uint64_t maximum);
    uint64_t channel() const { return channel_; }
    uint64_t limit() const { return limit_; }
    // Forgets both wake-ups (the sender goes; the stream may live on).
    void detach();

private:
    YRingBuffer ring_;
    YSmartPtr<YUDPWakeup> sender_;
    YSmartPtr<YUDPWakeup> writers_;
    uint64_t channel_;
    uint64_t limit_;
    int32_t priority_ = kDefaultPriority;
};
