#include "ZoduDideruz/YUDP/YUDPCCCubic.h"

#include "RizuDuvadudova/YLog.h"

#include <cmath>

const YClassName YUDPCCCubic::kClassName = "YUDPCCCubic";

YUDPCCCubic::YUDPCCCubic(int64_t peerWindow, int64_t maximumPacketSize) : YUDPCC(peerWindow, maximumPacketSize) {}

void* YUDPCCCubic::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YUDPCC::cast(name);
}

void YUDPCCCubic::onTimeout()
{
    YUDPCC::onTimeout();
    lastMaximum_ = 0;
    epochStart_ = originPoint_ = minimumDelay_ = k_ = 0;
}

int64_t YUDPCCCubic::growthCount(double now)
{
    if (epochStart_ == 0) {
        epochStart_ = now;
        if (lastMaximum_ > window_) {
            k_ = std::cbrt(double(lastMaximum_ - window_) / c_);
            originPoint_ = double(lastMaximum_);
        } else {
            k_ = 0;
            originPoint_ = double(window_);
        }
    }
    const double t = now + minimumDelay_ - epochStart_ - k_;
    const int64_t target = int64_t(c_ * t * t * t + originPoint_);
    return target > window_ ? window_ / (target - window_) : 100 * window_;
}

void YUDPCCCubic::onAck(int64_t acknowledged, int64_t inFlight, double smoothedRTT, double now)
{
    minimumDelay_ = minimumDelay_ == 0 ? smoothedRTT : std::min(minimumDelay_, smoothedRTT);
    if (window_ <= threshold_) {
        slowStartAck(acknowledged, inFlight);
        return;
    }
    accumulator_ += acknowledged;
    if (acknowledged + inFlight < window_) return;
    if (accumulator_ > growthCount(now)) {
        window_ += segmentSize();
        accumulator_ = 0;
    } else {
        YLog("YUDPCC", this, kYLogLevelDebug, "skip inc");
    }
}

void YUDPCCCubic::onLoss(int64_t)
{
    epochStart_ = 0;
    if (window_ < lastMaximum_ && fastConvergence_)
        lastMaximum_ = int64_t(double(window_) * (2 - beta_) / 2);
    else
        lastMaximum_ = window_;
    window_ = threshold_ = int64_t(double(window_) * (1 - beta_));
}
