/*
 * Maps the session's reconnect limits onto the rule of the shared lifecycle, and turns that
 * lifecycle's attempt number back into the count the session reports.
 */
#include "Engine/RFB/Session/RFBConnectionReconnects.h"

HVSessionLifecycle::Rule RFBConnectionReconnects::lifecycleRule()
{
    HVSessionLifecycle::Rule rule;
    rule.delayRule = HVSessionLifecycle::DelayRule::Doubling;
    rule.firstDelay = kFirstDelay;
    rule.maximumDelay = kMaximumDelay;
    rule.restartDelay = kRestartDelay;
    // The first attempt and the attempts counted up to one past the maximum count.
    rule.maximumAttempts = kMaximumCount + 2;
    rule.needsFirstFrame = true;
    rule.waitPlace = HVSessionLifecycle::WaitPlace::SessionThread;
    rule.pauseMode = HVSessionLifecycle::PauseMode::StopsSessionThread;
    return rule;
}

int64_t RFBConnectionReconnects::countOf(const HVSessionLifecycle& lifecycle)
{
    // No attempt and one attempt both give 0; the full 21 attempts give 20.
    return lifecycle.attempts() > 0 ? lifecycle.attempts() - 1 : 0;
}
