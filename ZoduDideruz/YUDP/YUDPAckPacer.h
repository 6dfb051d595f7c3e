#pragma once
// When the YUDP sender sends an acknowledgement the receive queue prepared and when it holds it:
// the first one, any after 50 ms, one whose cumulative number moved on by more than 2, one with
// ranges (not after a read) and one asked for at once go at once; any other waits, the latest
// such one replacing those before, and goes 50 ms after the last one sent. Times are seconds.
// Not locked: the sender's mutex guards it.

#include "ZoduDideruz/YUDP/YUDPPacket.h"

class YUDPAckPacer {
public:
    static constexpr double kHoldTime = 0.05;

    // Whether the acknowledgement goes now; if not, it is kept as the pending one.
    bool shouldSendNow(const YUDPPacket& ack, bool now, bool fromRead, double time);
    // An acknowledgement went out at the time: nothing is pending any more.
    void sent(const YUDPPacket& ack, double time);
    // Keeps the acknowledgement as the pending one (also after a send that would block).
    void hold(const YUDPPacket& ack);
    // The pending acknowledgement when it is due at the time, else null.
    YUDPPacket* due(double time);
    bool pending() const { return pending_; }

private:
    double lastSent_ = -1;
    uint16_t lastCumulative_ = 0;
    bool pending_ = false;
    YUDPPacket held_;
};
