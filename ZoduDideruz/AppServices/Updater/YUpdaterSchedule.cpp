/*
 * Keeps at most one timer running by stopping the old one before scheduling the next.
 */
#include "ZoduDideruz/AppServices/Updater/YUpdaterSchedule.h"

void YUpdaterSchedule::arm(double seconds, YTimer::Target* target)
{
    stop();
    timer_ = YTimer::scheduledTimer(target, false, nullptr, seconds);
}

void YUpdaterSchedule::stop()
{
    if (!timer_) return;
    timer_->invalidate();
    timer_ = nullptr;
}
