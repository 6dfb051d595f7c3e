/*
 * Keeps sent and waiting packets in sequence order, so a number's distance from the first gives
 * its place, and counts a packet's bytes only between entering and leaving flight.
 */
#include "ZoduDideruz/YUDP/YUDPSendQueue.h"

YUDPSendBuffer* YUDPSendQueue::take()
{
    YUDPSendBuffer* buffer = pool_.take();
    buffer->acknowledged = false;
    buffer->inFlight = false;
    buffer->lastSendTime = -1;
    buffer->lossCount = 0;
    buffer->packet.payloadLength = 0;
    return buffer;
}

bool YUDPSendQueue::indexOf(uint16_t sequence, size_t* index) const
{
    if (ring_.empty()) return false;
    // Wraps at 16 bits: with 65534 first, number 1 is at distance 3, while 65533 gives 65535 and
    // fails the size check.
    const size_t distance = uint16_t(sequence - ring_[0]->packet.sequenceNumber);
    if (distance >= ring_.size()) return false;
    *index = distance;
    return true;
}

void YUDPSendQueue::enterFlight(YUDPSendBuffer* buffer)
{
    buffer->inFlight = true;
    bytesInFlight_ += buffer->packet.payloadLength;
    ++packetsInFlight_;
}

void YUDPSendQueue::leaveFlight(YUDPSendBuffer* buffer)
{
    // Makes a second call harmless, so the bytes are not subtracted twice.
    if (!buffer->inFlight) return;
    buffer->inFlight = false;
    bytesInFlight_ -= buffer->packet.payloadLength;
    --packetsInFlight_;
}

int64_t YUDPSendQueue::removeThrough(uint16_t cumulative, uint16_t echo, double now, double delay, double* sample)
{
    int64_t acknowledged = 0;
    while (!ring_.empty() && !YUDPPacket::seqAfter(ring_[0]->packet.sequenceNumber, cumulative)) {
        YUDPSendBuffer* buffer = ring_[0];
        const bool wasInFlight = buffer->inFlight;
        leaveFlight(buffer);
        if (buffer->packet.type == kYUDPPacketData) {
            // Data a range acknowledged earlier was counted then, and has left flight.
            if (!buffer->acknowledged && wasInFlight) acknowledged += buffer->packet.payloadLength;
        } else if (buffer->acknowledged || buffer->lossCount == 0) {
            acknowledged += buffer->packet.payloadLength;
        }
        // Matching the transmission number ties the sample to one particular sending.
        if (buffer->packet.transmissionNumber == echo && buffer->lastSendTime >= 0)
            *sample = now - buffer->lastSendTime - delay;
        ring_.popFront();
        pool_.giveBack(buffer);
    }
    return acknowledged;
}
