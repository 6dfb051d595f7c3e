#pragma once
// The server's auto-reconnect cookie of an RDP session, kept across attempts and sessions, and
// which failures an automatic reconnect may follow: any but a refused log-on, with the flag that
// allows it and a cookie. The series itself (its attempts and waits) is the session's lifecycle;
// the session's mutex guards this.

#include "RDP/update/RdpSettings.h"
#include "RizuDuvadudova/YResult.h"

class YData;

class RDPConnectionReconnectCookie {
public:
    // A cookie of the size the server sends (28 bytes); anything else is ignored.
    void setCookie(const YData* cookie);
    // The server's cookie of the attempt, when it gave one.
    void keepServerCookie(const rdpReconnectCookie* cookie);
    bool hasCookie() const { return cookie_.cbLen != 0; }
    const rdpReconnectCookie& cookie() const { return cookie_; }

    // allowed: the session's flag for automatic reconnects.
    bool mayReconnectAfter(YResult failure, bool allowed) const;

private:
    rdpReconnectCookie cookie_{};
};
