#pragma once
// The output stream of one channel in transport mode over a plain stream: writes only copy into
// the stream's buffers and wake the writer, whose thread frames the bytes into data packets. It
// never blocks its writer; once the multichannel writer has failed or been cancelled, writes
// answer that failure instead of letting the bytes vanish.

#include "RizuDuvadudova/Common/YRingBuffer.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "ZoduDideruz/Sockets/MOutputStreamBufferInfo.h"
#include "ZoduDideruz/Sockets/MStreamPriority.h"

#include <cstdint>

class HVPMultichannelWriter;

class HVPMultichannelDest : public YOutputStream, public MOutputStreamBufferInfo, public MStreamPriority {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr int32_t kDefaultPriority = 5;
    static constexpr int64_t kInitialCapacity = 32768;

    HVPMultichannelDest(HVPMultichannelWriter* writer, uint64_t channel);
    ~HVPMultichannelDest() override;
    void* cast(YClassName name) const override;
    using YOutputStream::className;

    // Appends and wakes the writer: 0, or the writer's failure (-3 once cancelled or gone).
    YResult write(const void* bytes, uint64_t length) override;
    // Bytes that go out unframed ahead of any packet.
    YResult writePreRaw(const void* bytes, uint64_t length);
    // Data and pre-raw bytes waiting.
    uint64_t bufferedBytes() const override;
    void setPriority(int32_t priority) override;
    int32_t priority() const override;
    uint64_t channel() const;

    // For the writer: up to `maximum` bytes moved out of the data or the pre-raw buffer.
    uint64_t takeData(void* destination, uint64_t maximum);
    uint64_t takePreRaw(void* destination, uint64_t maximum);
    bool hasData() const;
    // The writer goes: later writes answer -3.
    void detach();

private:
    YResult append(YRingBuffer* ring, const void* bytes, uint64_t length);

    YRingBuffer preRaw_;
    YRingBuffer data_;
    HVPMultichannelWriter* writer_; // not retained: the writer owns its streams and detaches them
    uint64_t channel_;
    int32_t priority_ = kDefaultPriority;
};
