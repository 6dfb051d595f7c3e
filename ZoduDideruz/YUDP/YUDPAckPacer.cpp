#include "ZoduDideruz/YUDP/YUDPAckPacer.h"


bool YUDPAckPacer::shouldSendNow(const YUDPPacket& ack, bool now, bool fromRead, double time)
{
    const bool sendNow = lastSent_ < 0 || time > lastSent_ + kHoldTime ||
                         uint16_t(ack.sequenceNumber - lastCumulative_) > 2 ||
                         (ack.payloadLength > 0 && !fromRead) || now;
    if (!sendNow) hold(ack);
    return sendNow;
}

void YUDPAckPacer::sent(const YUDPPacket& ack, double time)
{
    pending_ = false;
    lastCumulative_ = ack.sequenceNumber;
    lastSent_ = time;
}

void YUDPAckPacer::hold(const YUDPPacket& ack)
{
    held_.copyFrom(ack);
    pending_ = true;
}

YUDPPacket* YUDPAckPacer::due(double time)
{
    return pending_ && lastSent_ > 0 && time > lastSent_ + kHoldTime ? &held_ : nullptr;
}
