/*
 * Turns the times passed to heard and check into wait, probe or lost.
 */
#include "Engine/RemoteConnection/HVServerSilence.h"

void HVServerSilence::heard(double now)
{
    heardAt_ = now;
    probedAt_ = now;
    firstProbeAt_ = -1;
}

HVServerSilence::Step HVServerSilence::check(double now)
{
    if (silentFor(now) >= kLostAfter && firstProbeAt_ >= 0 && now - firstProbeAt_ >= kLostAfter - kProbeAfter)
        return Step::Lost;
    if (now - probedAt_ < kProbeAfter) return Step::Wait;
    // Each probe restarts the interval, while firstProbeAt_ keeps the first one's time.
    probedAt_ = now;
    if (firstProbeAt_ < 0) firstProbeAt_ = now;
    return Step::Probe;
}
