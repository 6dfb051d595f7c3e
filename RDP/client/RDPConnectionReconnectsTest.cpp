// The RDP session's reconnect series without a server: when a failure may be retried, the cookie
// taken only at its wire size, the waits of a series (none before its first attempt, then
// doubling to the ceiling) and a series ended by the first frame, whose next one starts at 1 s.

#include "RDP/client/RDPConnectionReconnects.h"

#include "RizuDuvadudova/YData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

rdpReconnectCookie rdpConnectionReconnectsCookie(uint32_t logonId)
{
    rdpReconnectCookie cookie{};
    cookie.cbLen = sizeof cookie;
    cookie.version = 1;
    cookie.logonId = logonId;
    return cookie;
}

} // namespace

// Only a failure other than a refused log-on, with reconnects allowed, a cookie and attempts left.
TEST(RDPConnectionReconnects, AFailureIsRetriedOnlyWithTheFlagACookieAndAttemptsLeft)
{
    RDPConnectionReconnects withCookie;
    const rdpReconnectCookie cookie = rdpConnectionReconnectsCookie(7);
    withCookie.keepServerCookie(&cookie);
    const struct {
        const RDPConnectionReconnects* reconnects;
        YResult failure;
        bool allowed;
        bool expected;
    } cases[] = {
        {&withCookie, kYResultRFBClientConnectionError, true, true},
        {&withCookie, kYResultRFBClientAuthFailed, true, false},
        {&withCookie, kYResultRFBClientConnectionError, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.failure << " allowed " << c.allowed);
        EXPECT_EQ(c.reconnects->mayReconnect(c.failure, c.allowed), c.expected);
    }
    RDPConnectionReconnects none;
    EXPECT_FALSE(none.mayReconnect(kYResultRFBClientConnectionError, true)) << "no cookie";

    for (int64_t i = 0; i < RDPConnectionReconnects::kMaximumAttempts; ++i) {
        EXPECT_TRUE(withCookie.mayReconnect(kYResultRFBClientConnectionError, true)) << "attempt " << i;
        withCookie.countAttempt();
    }
    EXPECT_FALSE(withCookie.mayReconnect(kYResultRFBClientConnectionError, true)) << "attempts used up";
}

// A cookie handed in is taken only at the 28 bytes the server sends; a server's cookie replaces it.
TEST(RDPConnectionReconnects, OnlyACookieOfTheWireSizeIsTaken)
{
    static_assert(sizeof(rdpReconnectCookie) == 28);
    RDPConnectionReconnects reconnects;
    const rdpReconnectCookie cookie = rdpConnectionReconnectsCookie(41);
    reconnects.setCookie(YData::dataWithBytes(&cookie, sizeof cookie - 1).get());
    EXPECT_FALSE(reconnects.hasCookie());
    reconnects.setCookie(nullptr);
    EXPECT_FALSE(reconnects.hasCookie());
    reconnects.setCookie(YData::dataWithBytes(&cookie, sizeof cookie).get());
    ASSERT_TRUE(reconnects.hasCookie());
    EXPECT_EQ(reconnects.cookie().logonId, 41u);

    const rdpReconnectCookie server = rdpConnectionReconnectsCookie(42);
    reconnects.keepServerCookie(&server);
    reconnects.keepServerCookie(nullptr);
    EXPECT_EQ(reconnects.cookie().logonId, 42u);
}

// A series: the first attempt goes at once, then 2, 4, 8, 16, 16 s; the first frame ends it
// (once), and the next series waits 1 s, then 2 s.
TEST(RDPConnectionReconnects, ASeriesWaitsDoublingAndTheFirstFrameEndsIt)
{
    RDPConnectionReconnects reconnects;
    EXPECT_FALSE(reconnects.finish()) << "no series runs";
    EXPECT_TRUE(reconnects.begin());
    EXPECT_FALSE(reconnects.begin()) << "the series started once";
    EXPECT_TRUE(reconnects.isReconnecting());
    EXPECT_FALSE(reconnects.waitsBeforeAttempt());
    reconnects.countAttempt();
    std::vector<double> waits;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(reconnects.waitsBeforeAttempt());
        const double logged = reconnects.nextWait();
        waits.push_back(reconnects.takeWait());
        EXPECT_EQ(logged, waits.back()) << "the logged wait is the one taken";
        reconnects.countAttempt();
    }
    EXPECT_EQ(waits, (std::vector<double>{2, 4, 8, 16, 16}));
    EXPECT_EQ(reconnects.attempt(), 6);
    EXPECT_EQ(reconnects.nextWait(), RDPConnectionReconnects::kMaximumWait);

    EXPECT_TRUE(reconnects.finish());
    EXPECT_FALSE(reconnects.isReconnecting());
    EXPECT_EQ(reconnects.attempt(), 0);
    EXPECT_FALSE(reconnects.finish());
    EXPECT_TRUE(reconnects.begin());
    reconnects.countAttempt();
    EXPECT_EQ(reconnects.takeWait(), RDPConnectionReconnects::kRestartWait);
    EXPECT_EQ(reconnects.takeWait(), 2.0);
}
