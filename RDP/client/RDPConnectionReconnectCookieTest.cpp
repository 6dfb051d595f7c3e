// The RDP session's reconnect cookie without a server: which failures may be retried, and the
// cookie taken only at its wire size.

#include "RDP/client/RDPConnectionReconnectCookie.h"

#include "RizuDuvadudova/YData.h"

#include <gtest/gtest.h>

namespace {

rdpReconnectCookie rdpConnectionReconnectCookieOf(uint32_t logonId)
{
    rdpReconnectCookie cookie{};
    cookie.cbLen = sizeof cookie;
    cookie.version = 1;
    cookie.logonId = logonId;
    return cookie;
}

} // namespace

// Only a failure other than a refused log-on, with reconnects allowed and a cookie.
TEST(RDPConnectionReconnectCookie, AFailureIsRetriedOnlyWithTheFlagAndACookie)
{
    RDPConnectionReconnectCookie withCookie;
    const rdpReconnectCookie cookie = rdpConnectionReconnectCookieOf(7);
    withCookie.keepServerCookie(&cookie);
    const struct {
        const RDPConnectionReconnectCookie* reconnects;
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
        EXPECT_EQ(c.reconnects->mayReconnectAfter(c.failure, c.allowed), c.expected);
    }
    RDPConnectionReconnectCookie none;
    EXPECT_FALSE(none.mayReconnectAfter(kYResultRFBClientConnectionError, true)) << "no cookie";
}

// A cookie handed in is taken only at the 28 bytes the server sends; a server's cookie replaces it.
TEST(RDPConnectionReconnectCookie, OnlyACookieOfTheWireSizeIsTaken)
{
    static_assert(sizeof(rdpReconnectCookie) == 28);
    RDPConnectionReconnectCookie reconnects;
    const rdpReconnectCookie cookie = rdpConnectionReconnectCookieOf(41);
    reconnects.setCookie(YData::dataWithBytes(&cookie, sizeof cookie - 1).get());
    EXPECT_FALSE(reconnects.hasCookie());
    reconnects.setCookie(nullptr);
    EXPECT_FALSE(reconnects.hasCookie());
    reconnects.setCookie(YData::dataWithBytes(&cookie, sizeof cookie).get());
    ASSERT_TRUE(reconnects.hasCookie());
    EXPECT_EQ(reconnects.cookie().logonId, 41u);

    const rdpReconnectCookie server = rdpConnectionReconnectCookieOf(42);
    reconnects.keepServerCookie(&server);
    reconnects.keepServerCookie(nullptr);
    EXPECT_EQ(reconnects.cookie().logonId, 42u);
}
