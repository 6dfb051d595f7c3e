/*
 * Holds one cookie that either setter replaces whole, and decides from it whether a failed session
 * may try again.
 */
#include "RDP/client/RDPConnectionReconnectCookie.h"

#include "RizuDuvadudova/YData.h"

#include <cstring>

void RDPConnectionReconnectCookie::setCookie(const YData* cookie)
{
    // On a null or wrong-sized cookie, the one already held stays.
    if (cookie && cookie->length() == sizeof cookie_) std::memcpy(&cookie_, cookie->bytes(), sizeof cookie_);
}

void RDPConnectionReconnectCookie::keepServerCookie(const rdpReconnectCookie* cookie)
{
    if (cookie) cookie_ = *cookie;
}

bool RDPConnectionReconnectCookie::mayReconnectAfter(YResult failure, bool allowed) const
{
    // A refused log-on would be refused again.
    return failure != kYResultRFBClientAuthFailed && allowed && hasCookie();
}
