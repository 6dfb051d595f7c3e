#pragma once
// A window controller with CUBIC growth in congestion avoidance and a window of 0.8 after a
// loss. The peer window, the window, the threshold and leaving recovery are YUDPCC's, so it
// can stand in for it; the sender does not choose it.

#include "ZoduDideruz/YUDP/YUDPCC.h"

class YUDPCCCubic : public YUDPCC {
    Y_DECLARE_CLASS_NAME()
public:
    YUDPCCCubic(int64_t peerWindow, int64_t maximumPacketSize);
    void* cast(YClassName name) const override;

    void onTimeout() override;
    void onAck(int64_t acknowledged, int64_t inFlight, double smoothedRTT, double now) override;
    void onLoss(int64_t lost) override;

    int64_t lastMaximumWindow() const { return lastMaximum_; }

private:
    // The acknowledged bytes that earn one more segment at the time.
    int64_t growthCount(double now);

    double beta_ = 0.2;
    bool fastConvergence_ = true;
    double c_ = 0.4;
    int64_t lastMaximum_ = 0;
    double epochStart_ = 0;
    double originPoint_ = 0;
    double minimumDelay_ = 0;
    double k_ = 0;
};
