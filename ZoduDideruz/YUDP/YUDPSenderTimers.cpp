#include "ZoduDideruz/YUDP/YUDPSenderTimers.h"

YUDPSenderTimers::YUDPSenderTimers()
{
    keepAlive_.type = kYUDPPacketData;
    keepAlive_.sequenceNumber = 0;
    keepAlive_.channel = 0;
    keepAlive_.payloadLength = 0;
}

void YUDPSenderTimers::arm(double time, bool queueEmpty)
{
    keepAliveDeadline_ = -1;
    if (!queueEmpty) {
        retransmissionInterval_ = 1.0;
        retransmissionDeadline_ = time + 1.0;
    } else {
        keepAliveCount_ = 0;
        keepAliveDeadline_ = time + kKeepAliveInterval;
        retransmissionDeadline_ = -1;
    }
}

void YUDPSenderTimers::backOff(double time)
{
    retransmissionInterval_ *= 2;
    retransmissionDeadline_ = time + retransmissionInterval_;
}

const YUDPPacket& YUDPSenderTimers::nextKeepAlive(uint16_t transmission)
{
    ++keepAliveCount_;
    keepAlive_.transmissionNumber = transmission;
    return keepAlive_;
}
