#pragma once
// Multiplexes the channels of an HVP session onto its one output stream (transport mode over a
// plain stream). Each channel writes into its own HVPMultichannelDest; the thread
// "HVPMultichannelWriter" drains them as type-0 packets ([0][varint channel][varint length]
// [at most 65,536 bytes]), high-priority streams (9 or more) first, the others in creation order,
// and writes the queued control packets (acks) after every data packet. From the peer's acks it
// estimates the delivery rate.

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/Sockets/MMultichannelDest.h"
#include "ZoduDideruz/Sockets/MNetworkRateInfo.h"

#include "Engine/HVP/HVPMultichannelDest.h"

#include <atomic>
#include <cstdint>
#include <vector>

class HVPMultichannelWriter : public YObject, public MMultichannelDest, public MNetworkRateInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr uint64_t kPacketDataLimit = 65536;
    static constexpr uint64_t kControlWriteLimit = 8192;
    static constexpr int32_t kHighPriority = 9;
    static constexpr uint64_t kAckPayloadLength = 12;

    explicit HVPMultichannelWriter(YOutputStream* output);
    ~HVPMultichannelWriter() override;
    void* cast(YClassName name) const override;
    using YObject::className;

    YResult start();
    void cancel();

    // The channel's stream, made (priority 5) on first use.
    YSmartPtr<HVPMultichannelDest> outputStreamForChannel(uint64_t channel);
    YSmartPtr<YOutputStream> destStreamForChannel(uint8_t channel) override;
    // Not offered here: -1.
    YResult writeMessage(uint16_t channel, const void* bytes, uint64_t length, double time) override;
    // Queues one complete control packet and wakes the thread.
    void enqueueControlPacket(const void* bytes, uint64_t length);
    // An ack payload (u32 bytes received, u32 time of the last data, u32 send time; shorter ones
    // are ignored).
    void handleAck(const void* payload, uint64_t length);
    // Round trip 0, the rate, the bytes waiting in all streams and the current time.
    YNetworkRateInfo rateInfo() override;
    // Waits until the streams hold at most `limit` bytes, the writer ends or `seconds` pass: a
    // producer's flow control, woken as packets go out; whether they hold no more.
    bool waitForBacklog(uint64_t limit, double seconds);

    // The failure that ended the thread (-3 once cancelled), or 0 while it runs.
    YResult failure() const { return failure_.load(); }
    // Wakes the thread (streams call it after queueing bytes).
    void wake();
    // Raised with the failure's code when a write ends the thread.
    YCallback<YResult>& errorEvent() { return errorEvent_; }

private:
    void run();
    YResult flushControlQueueLocked();
    YResult schedulingPassLocked();
    YResult writePreRawLocked(const std::vector<YSmartPtr<HVPMultichannelDest>>& streams);
    // 1 when a packet went out, 0 when the stream had no data, else the failure.
    YResult writeDataPacketLocked(HVPMultichannelDest* stream);
    YResult writeUnlocked(const void* bytes, uint64_t length);
    bool anyPendingLocked() const;
    void failLocked(YResult result, const char* line);

    YMutexInline mutex_;
    YConditionInline condition_;
    // Broadcast as packets go out and when the writer ends.
    YConditionInline drained_;
    bool cancelled_ = false;
    YSmartPtr<YOutputStream> output_;
    YSmartPtr<YThread> thread_;
    std::vector<uint64_t> channels_;
    std::vector<uint8_t> controlQueue_;
    uint64_t rate_ = 0;
    int64_t lastAckTime_ = 0;
    uint32_t lastAckBytes_ = 0;
    uint32_t lastAckDataTime_ = 0;
    uint32_t lastAckSendTime_ = 0;
    uint64_t byteCountExtension_ = 0;
    uint64_t acknowledgedTotal_ = 0;
    std::vector<YSmartPtr<HVPMultichannelDest>> streams_;
    bool wake_ = false;
    std::atomic<YResult> failure_{0};
    YCallback<YResult> errorEvent_;
    std::vector<uint8_t> packet_; // the thread's packet being written
};
