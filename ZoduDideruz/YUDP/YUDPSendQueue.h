#pragma once
// The YUDP sender's queue of data packets and message fragments in sequence order, from the
// oldest one the peer's cumulative point has not passed, with the bookkeeping of each (sent,
// acknowledged, lost) and the bytes and packets in flight. Buffers come from a free list, so
// steady sending allocates nothing. Not locked: the sender's mutex guards it.

#include "ZoduDideruz/YUDP/YUDPBufferPool.h"
#include "ZoduDideruz/YUDP/YUDPPacket.h"
#include "ZoduDideruz/YUDP/YUDPRing.h"

#include <cstddef>
#include <cstdint>

struct YUDPSendBuffer {
    YUDPPacket packet;
    bool acknowledged = false;
    bool inFlight = false;
    double lastSendTime = -1;
    double enqueueTime = 0;
    // How often the packet was declared lost.
    int64_t lossCount = 0;
};

class YUDPSendQueue {
public:
    // A buffer for a new packet: not acknowledged, not in flight, never lost.
    YUDPSendBuffer* take();
    void giveBack(YUDPSendBuffer* buffer) { pool_.giveBack(buffer); }
    // Appends a packet made from a taken buffer (its number follows the last one's).
    void append(YUDPSendBuffer* buffer) { ring_.insert(ring_.size(), buffer); }

    size_t size() const { return ring_.size(); }
    bool empty() const { return ring_.empty(); }
    YUDPSendBuffer* at(size_t index) const { return ring_[index]; }
    // The queue index of a sequence number (a 16-bit distance from the first one), when queued.
    bool indexOf(uint16_t sequence, size_t* index) const;

    void enterFlight(YUDPSendBuffer* buffer);
    void leaveFlight(YUDPSendBuffer* buffer);
    int64_t bytesInFlight() const { return bytesInFlight_; }
    int64_t packetsInFlight() const { return packetsInFlight_; }

    // Removes every packet not after the cumulative number and answers the bytes it newly
    // acknowledges; the one sent with the echoed transmission number gives *sample (now minus
    // its send time minus the peer's delay), else *sample is left alone.
    int64_t removeThrough(uint16_t cumulative, uint16_t echo, double now, double delay, double* sample);

    size_t buffersAllocated() const { return pool_.allocated(); }

private:
    YUDPBufferPool<YUDPSendBuffer> pool_;
    YUDPRing<YUDPSendBuffer*> ring_;
    int64_t bytesInFlight_ = 0;
    int64_t packetsInFlight_ = 0;
};
