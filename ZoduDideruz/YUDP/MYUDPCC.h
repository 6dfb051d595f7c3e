#pragma once
// The sender's window controller: it keeps the congestion window that, together with the peer's
// receive window, bounds the bytes a YUDP sender keeps in flight. Sizes are bytes, times seconds.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class MYUDPCC : public MObject {
public:
    static const YClassName kClassName; // "MYUDPCC"

    virtual void setEncrypted(bool encrypted) = 0;
    // The window the peer announced in its connection accept.
    virtual void setPeerWindow(int64_t window) = 0;
    // The retransmission deadline passed.
    virtual void onTimeout() = 0;
    // An acknowledgement without losses outside recovery.
    virtual void onAck(int64_t acknowledged, int64_t inFlight, double smoothedRTT, double now) = 0;
    // An acknowledgement that showed `lost` packets lost, outside recovery.
    virtual void onLoss(int64_t lost) = 0;
    virtual int64_t window() const = 0;
    virtual int64_t slowStartThreshold() const = 0;
    // The cumulative point reached the recovery point.
    virtual void exitRecovery() = 0;

protected:
    MYUDPCC() = default;
    ~MYUDPCC() = default;
};
