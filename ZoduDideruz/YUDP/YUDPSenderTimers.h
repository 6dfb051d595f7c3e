#pragma once
// The YUDP sender's two timers: the retransmission timer while packets wait (1 s, doubled at
// each expiry, given up at 30 s) and the keep-alive of an idle connection (an empty data packet
// every 30 s, given up after 4 unanswered). A deadline below 0 is off. Not locked: the sender's
// mutex guards it.

#include "ZoduDideruz/YUDP/YUDPPacket.h"

#include <cstdint>

class YUDPSenderTimers {
public:
    static constexpr int64_t kKeepAliveAttempts = 4;
    static constexpr double kKeepAliveInterval = 30.0;
    static constexpr double kRetransmissionLimit = 30.0;

    YUDPSenderTimers();

    // After packets were sent or acknowledged: the retransmission timer when packets wait,
    // else the keep-alive, counted from none sent.
    void arm(double time, bool queueEmpty);

    bool retransmissionDue(double time) const { return retransmissionDeadline_ >= 0 && time >= retransmissionDeadline_; }
    bool retransmissionGivenUp() const { return retransmissionInterval_ >= kRetransmissionLimit; }
    // The timer expired and was served: it waits twice as long.
    void backOff(double time);
    double retransmissionInterval() const { return retransmissionInterval_; }
    // The interval a round-trip sample gives.
    void setRetransmissionInterval(double interval) { retransmissionInterval_ = interval; }

    bool keepAliveDue(double time) const { return keepAliveDeadline_ >= 0 && time >= keepAliveDeadline_; }
    bool keepAliveGivenUp() const { return keepAliveCount_ >= kKeepAliveAttempts; }
    // The next keep-alive, counted, with its transmission number.
    const YUDPPacket& nextKeepAlive(uint16_t transmission);
    // It went out (or the socket was full): the next one waits the interval.
    void keepAliveSent(double time) { keepAliveDeadline_ = time + kKeepAliveInterval; }

private:
    double retransmissionInterval_ = 1.0;
    double retransmissionDeadline_ = -1;
    YUDPPacket keepAlive_;
    int64_t keepAliveCount_ = 0;
    double keepAliveDeadline_ = -1;
};
