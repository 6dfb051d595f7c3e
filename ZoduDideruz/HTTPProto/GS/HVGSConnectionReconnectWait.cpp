#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionReconnectWait.h"

#include "RizuDuvadudova/YRandom.h"

#include <algorithm>

void HVGSConnectionReconnectWait::spreadAfterServerFailure()
{
    wait_ = std::max(wait_, static_cast<double>(YRandom::pseudoRandom() % 60 + 30));
}

void HVGSConnectionReconnectWait::grow()
{
    wait_ = std::min(wait_ * 2, kLongestWait);
}

void HVGSConnectionReconnectWait::schedule(YTimer::Target* target)
{
    if (timer_) timer_->invalidate();
    timer_ = YTimer::scheduledTimer(target, false, nullptr, wait_);
}

void HVGSConnectionReconnectWait::cancel()
{
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
}
