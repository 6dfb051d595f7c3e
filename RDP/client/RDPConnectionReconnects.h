#pragma once
// The automatic reconnects of an RDP session: the server's auto-reconnect cookie kept across
// attempts and sessions, whether a series of reconnects runs, its attempt count and the doubling
// wait before each attempt after the first. A series goes on only for a failure other than a
// refused log-on, with the flag that allows it, a cookie and attempts left; the first frame after
// a reconnect ends it. The session fires the user interface's events and waits; its mutex guards
// this.

#include "Engine/RemoteConnection/HVReconnectBackOff.h"
#include "RDP/update/RdpSettings.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class YData;

class RDPConnectionReconnects {
public:
    static constexpr double kFirstWait = 2.0;
    // A series after a reconnect came up again starts with this wait.
    static constexpr double kRestartWait = 1.0;
    static constexpr double kMaximumWait = 16.0;
    static constexpr int64_t kMaximumAttempts = 20;

    // A cookie of the size the server sends (28 bytes); anything else is ignored.
    void setCookie(const YData* cookie);
    // The server's cookie of the attempt, when it gave one.
    void keepServerCookie(const rdpReconnectCookie* cookie);
    bool hasCookie() const { return cookie_.cbLen != 0; }
    const rdpReconnectCookie& cookie() const { return cookie_; }

    // allowed: the session's flag for automatic reconnects.
    bool mayReconnect(YResult failure, bool allowed) const;
    // A reconnect begins: true when it starts a series.
    bool begin();
    bool isReconnecting() const { return reconnecting_; }
    // The attempt has waits before it (all but the series' first).
    bool waitsBeforeAttempt() const { return attempt_ != 0; }
    double nextWait() const { return backOff_.next(); }
    // The wait before this attempt; the next one doubles, up to the maximum.
    double takeWait() { return backOff_.take(); }
    void countAttempt() { ++attempt_; }
    int64_t attempt() const { return attempt_; }
    // The first frame came: true when it ended a series, whose count and wait start over.
    bool finish();

private:
    rdpReconnectCookie cookie_{};
    bool reconnecting_ = false;
    int64_t attempt_ = 0;
    HVReconnectBackOff backOff_{kFirstWait, kMaximumWait};
};
