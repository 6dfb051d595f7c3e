#pragma once
// The send side of one YUDP connection. Its thread ("YUDPSender") sends the connection request
// until it is answered, cuts the bytes written into the channels' streams into numbered data
// packets (streams of priority 9 or more first, each group in turn), sends message fragments,
// keeps no more in flight than the peer's receive window and the window controller allow (at
// most 4 packets a round), takes the peer's acknowledgements, repairs losses (fast retransmit,
// recovery, a retransmission timer that doubles up to 32 s), tells the peer to skip lost
// messages, keeps an idle connection alive and sends the acknowledgements the receive queue
// prepares, holding a second one for up to 50 ms.
//
// Every time is read from the monotonic clock through its seam, so a test's clock drives the
// timers. Writes, acknowledgements and requests wake the thread at once; otherwise it looks at
// its timers every 0.1 s when idle and every 1 ms between busy rounds.
//
// A failure (-107 connection requests unanswered, -2 retransmission or keep-alive time-out, a
// send error) ends the thread and is reported to the failure targets once, without the
// sender's mutex held.

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "ZoduDideruz/Sockets/MNetworkRateInfo.h"
#include "ZoduDideruz/YUDP/YUDPAckInbox.h"
#include "ZoduDideruz/YUDP/YUDPAckPacer.h"
#include "ZoduDideruz/YUDP/YUDPPacket.h"
#include "ZoduDideruz/YUDP/YUDPRoundTrip.h"
#include "ZoduDideruz/YUDP/YUDPSendQueue.h"
#include "ZoduDideruz/YUDP/YUDPSenderConnectRequest.h"
#include "ZoduDideruz/YUDP/YUDPSenderRecovery.h"
#include "ZoduDideruz/YUDP/YUDPSenderStreams.h"
#include "ZoduDideruz/YUDP/YUDPSenderTimers.h"
#include "ZoduDideruz/YUDP/YUDPSenderWire.h"

#include <cstdint>
#include <vector>

class YData;
class YSocket;
class YSocketEndpoint;
class YThread;
class YUDPCC;
class YUDPWakeup;

class YUDPSender : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    using FailureTarget = YSelectorMethod<YResult>;

    static constexpr int32_t kBurst = 4;
    static constexpr int64_t kConnectAttempts = YUDPSenderConnectRequest::kAttempts;
    static constexpr double kConnectInterval = YUDPSenderConnectRequest::kInterval;
    static constexpr int64_t kKeepAliveAttempts = YUDPSenderTimers::kKeepAliveAttempts;
    static constexpr double kKeepAliveInterval = YUDPSenderTimers::kKeepAliveInterval;
    static constexpr double kRetransmissionLimit = YUDPSenderTimers::kRetransmissionLimit;
    static constexpr int32_t kHighPriority = YUDPSenderStreams::kHighPriority;

    YUDPSender(YSocket* datagramSocket, const YSocketEndpoint* peer, uint64_t maximumPacketSize, uint64_t peerWindow);
    ~YUDPSender() override;
    void* cast(YClassName name) const override;

    // Starts the thread once: 0, or -1 when it cannot run.
    YResult start();
    // Ends the thread and waits for it (unless called on it).
    void stop();
    // Ends the thread without waiting for it (for callers that hold a lock its failure report
    // takes).
    void cancel();
    void addFailureTarget(FailureTarget* target);

    // Sends connection requests with the window, every 0.5 s, until connectAccepted.
    void queueConnectRequest(uint32_t window);
    void connectAccepted();
    // The window of the peer's accept, for the window controller's threshold.
    void setPeerWindow(uint64_t window);
    // From now on payloads go in the envelope of the key's first 16 bytes (null: in clear).
    // -5 for a key shorter than 16 bytes (encryption is then off).
    YResult setEncryptionKey(const YData* key);

    // The stream of the channel, made on first request with the writers' wake-up and the limit.
    YSmartPtr<YUDPDestStream> destStreamForChannel(uint64_t channel, YUDPWakeup* writers, uint64_t limit);
    // Queues the message as fragments on the channel (16-bit). The time does not matter.
    void writeMessage(uint16_t channel, const void* bytes, uint64_t length, double time);
    // An acknowledgement from the peer, handled at once.
    void handleAck(const YUDPPacket& ack);
    // An acknowledgement from the peer, copied for the thread to handle at the start of its next
    // round: the caller (the receiver's thread) does not wait for the sender's mutex, which a
    // round holds while it sends.
    void postAck(const YUDPPacket& ack);
    // Signalled when an acknowledgement the thread handled leaves no packet waiting for one (a
    // close lingers for that).
    void setSettledWakeup(YUDPWakeup* wakeup);
    // An acknowledgement the receive queue prepared: sent now, with the sender's mutex released
    // for the send, or held (see YUDPAckPacer). 0, or the datagram socket's failure.
    YResult sendAck(YUDPPacket* ack, bool now, bool fromRead);

    YNetworkRateInfo rateInfo();
    // Payload bytes taken from the streams into data packets.
    uint64_t bytesTaken();
    // Whether everything written has been sent and acknowledged (or given up, for messages):
    // the streams are empty and no packet waits.
    bool isDrained();

    // The state the tests look at.
    double retransmissionInterval();
    int64_t bytesInFlight();
    size_t queuedPackets();
    int32_t recoveryState();
    bool ackPending();
    uint16_t nextSequenceNumber();
    int64_t congestionWindow();
    uint64_t peerWindow();
    size_t buffersAllocated();

private:
    // The current time, seconds on the monotonic clock.
    static double now();
    static void clockAdvanced(void* context);

    void run();
    // How long the thread waits for a signal after a round that sent `sent` packets.
    static double pauseAfterRound(int32_t sent);
    // One pass of the thread's loop at `time`; the count of packets the round sent.
    YResult step(double time, int32_t* sent);
    YResult sendConnectRequest(double time);
    YResult retransmissionExpired(double time);
    YResult keepAliveExpired(double time);
    void armTimers(double time);
    YResult sendingRound(double time, int32_t* sent);
    YUDPSendBuffer* makeDataPacket(double time);
    bool fillFromStreams(YUDPSendBuffer* buffer, bool highOnly, double time);

    YResult send(YUDPSendBuffer* buffer, double time);
    YResult fastRetransmit(YUDPSendBuffer* buffer, double time);
    // The pacer's due acknowledgement, sent from the thread's round.
    YResult transmitAck(YUDPPacket* ack, double time);
    // An acknowledgement the socket could not take now goes with the pacer's next due one.
    void holdUnsent(const YUDPPacket& ack);

    void handleAckLocked(const YUDPPacket& ack);
    // Handles what postAck left, before the round sends.
    void handlePostedAcks();
    // The steps of handleAck; false for a malformed acknowledgement.
    bool applyRanges(const YUDPPacket& ack, double time, double delay, int64_t* bytes, double* sample);
    bool findLosses(const YUDPPacket& ack, double time);
    void declareLost(YUDPSendBuffer* buffer, double time);
    void updateCongestion(int64_t acknowledged, double time);
    void shiftCheck();

    YMutexInline mutex_;
    YSmartPtr<YUDPWakeup> wakeup_;
    YSmartPtr<YUDPWakeup> settled_;
    YUDPAckInbox inbox_;
    std::vector<YUDPPacket*> postedAcks_;
    bool observingClock_ = false;
    double startTime_;
    YUDPSenderWire wire_;
    YSmartPtr<YThread> thread_;
    YUDPSendQueue queue_;
    uint16_t peerCumulative_ = 0;
    uint16_t lastEcho_ = 0;
    bool echoSeen_ = false;
    uint64_t peerWindow_;
    uint16_t nextSequence_ = 1;
    uint16_t nextTransmission_ = 1;
    double lastDataArrival_ = -1;
    YUDPAckPacer pacer_;
    YUDPRoundTrip roundTrip_;
    YUDPSenderTimers timers_;
    YSmartPtr<YUDPCC> congestion_;
    YUDPSenderConnectRequest connectRequest_;
    YUDPSenderStreams streams_;
    YUDPSenderRecovery recovery_;
    std::vector<YSmartPtr<FailureTarget>> failureTargets_;
    bool failed_ = false;
};
