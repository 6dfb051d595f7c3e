#include "ZoduDideruz/YUDP/YUDPAckPacer.h"

#include <cstring>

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
    held_.type = ack.type;
    held_.sequenceNumber = ack.sequenceNumber;
    held_.transmissionNumber = ack.transmissionNumber;
    held_.arrivalTimeMs = ack.arrivalTimeMs;
    held_.sendTimeMs = ack.sendTimeMs;
    held_.receiveWindow = ack.receiveWindow;
    held_.payloadLength = ack.payloadLength <= kYUDPPayloadCapacity ? ack.payloadLength : 0;
    std::memcpy(held_.payload, ack.payload, held_.payloadLength);
    pending_ = true;
}

YUDPPacket* YUDPAckPacer::due(double time)
{
    return pending_ && lastSent_ > 0 && time > lastSent_ + kHoldTime ? &held_ : nullptr;
}
