/*
 * Keeps the state of a reconnect series: begin opens it, counted attempts use up its limit, and
 * finish resets it.
 */
#include "RDP/client/RDPConnectionReconnects.h"

#include "RizuDuvadudova/YData.h"

#include <cstring>

void RDPConnectionReconnects::setCookie(const YData* cookie)
{
    if (cookie && cookie->length() == sizeof cookie_) std::memcpy(&cookie_, cookie->bytes(), sizeof cookie_);
}

void RDPConnectionReconnects::keepServerCookie(const rdpReconnectCookie* cookie)
{
    if (cookie) cookie_ = *cookie;
}

// attempt_ counts attempts already made, so 19 still allows a twentieth and 20 refuses.
bool RDPConnectionReconnects::mayReconnect(YResult failure, bool allowed) const
{
    // A refused log-on would be refused again.
    return failure != kYResultRFBClientAuthFailed && allowed && hasCookie() && attempt_ < kMaximumAttempts;
}

bool RDPConnectionReconnects::begin()
{
    if (reconnecting_) return false;
    reconnecting_ = true;
    return true;
}

bool RDPConnectionReconnects::finish()
{
    if (!reconnecting_) return false;
    reconnecting_ = false;
    // Zero lets the next series' first attempt go unwaited; its later waits run 1, 2, 4 s.
    attempt_ = 0;
    backOff_.restart(kRestartWait);
    return true;
}
