#include "Engine/HVP/HVPTransportSrcAcks.h"

#include <algorithm>

void HVPTransportSrcAcks::request(int64_t interval, int64_t now)
{
    if (interval == -1) {
        acking_ = false;
        return;
    }
    acking_ = true;
    interval_ = interval;
    lastAck_ = now;
}

double HVPTransportSrcAcks::secondsUntilDue(int64_t now) const
{
    return std::max<int64_t>(0, interval_ - (now - lastAck_)) / 1e6;
}

void HVPTransportSrcAcks::noteData(uint64_t length, int64_t now)
{
    receivedBytes_ += length;
    lastData_ = now;
}
