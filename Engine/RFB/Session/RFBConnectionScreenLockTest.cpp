// The VNC session's screen lock on its own: a request before the session runs waits for the
// server's first report and is resent only when that differs; a running session's request is
// sent at once and the next report is the server's word; a new connection after a drop asks
// again for the lock the old one had; of two requests before it runs, the last counts.

#include "Engine/RFB/Session/RFBConnectionScreenLock.h"

#include <gtest/gtest.h>

using Request = RFBConnectionScreenLock::Request;

TEST(RFBConnectionScreenLock, ARequestBeforeRunningWaitsForTheServersReport)
{
    struct Case {
        const char* name;
        bool serverLocked;
        bool resent;
    };
    for (const Case& c : {Case{"differs", false, true}, Case{"matches", true, false}}) {
        SCOPED_TRACE(c.name);
        RFBConnectionScreenLock lock;
        EXPECT_EQ(lock.request(true, YStr("Back soon").get(), false), Request::Delayed);
        EXPECT_FALSE(lock.isLocked()) << "the shown state waits for the server";
        ASSERT_NE(lock.message(), nullptr);
        EXPECT_TRUE(lock.message()->isEqualToString(YStr("Back soon").get()));

        bool resend = false;
        EXPECT_EQ(lock.takeServerState(c.serverLocked, &resend), !c.resent);
        EXPECT_TRUE(lock.isLocked());
        if (c.resent) {
            EXPECT_TRUE(resend);
            EXPECT_FALSE(lock.isStateKnown()) << "the server has not confirmed the resent state";
        } else {
            EXPECT_TRUE(lock.isStateKnown());
        }
        // The request is taken once: the next report is the server's word.
        EXPECT_TRUE(lock.takeServerState(false, &resend));
        EXPECT_FALSE(lock.isLocked());
        EXPECT_TRUE(lock.isStateKnown());
    }
}

TEST(RFBConnectionScreenLock, ARunningRequestIsSentAtOnceAndARepeatIsNot)
{
    RFBConnectionScreenLock lock;
    bool resend = false;
    ASSERT_TRUE(lock.takeServerState(false, &resend));
    EXPECT_EQ(lock.request(false, YStr("ignored").get(), true), Request::AlreadyThere);
    EXPECT_EQ(lock.message(), nullptr) << "a request that changes nothing keeps the old message";

    EXPECT_EQ(lock.request(true, nullptr, true), Request::SendNow);
    EXPECT_TRUE(lock.isLocked());
    EXPECT_FALSE(lock.isStateKnown());
    EXPECT_EQ(lock.request(true, YStr("again").get(), true), Request::AlreadyThere);

    // The server's report after a sent request is taken as it is, even when it differs.
    EXPECT_TRUE(lock.takeServerState(false, &resend));
    EXPECT_FALSE(lock.isLocked());
}

TEST(RFBConnectionScreenLock, AReconnectAsksAgainForTheOldLock)
{
    RFBConnectionScreenLock lock;
    bool resend = false;
    ASSERT_TRUE(lock.takeServerState(true, &resend));
    lock.forgetState();
    lock.keepForReconnect();
    EXPECT_FALSE(lock.isStateKnown());

    // The new connection's server comes up unlocked: the old lock goes out again.
    EXPECT_FALSE(lock.takeServerState(false, &resend));
    EXPECT_TRUE(resend);
    EXPECT_TRUE(lock.isLocked());
}

// Two requests before the session runs: the last one is what the server is asked for. A lock
// then an unlock leaves nothing to send when the server reports the screen unlocked.
TEST(RFBConnectionScreenLock, TheLastRequestBeforeRunningIsTheOneThatCounts)
{
    RFBConnectionScreenLock lock;
    bool resend = true;
    EXPECT_EQ(lock.request(true, YStr("Back soon").get(), false), Request::Delayed);
    EXPECT_EQ(lock.request(true, YStr("again").get(), false), Request::AlreadyThere);
    EXPECT_EQ(lock.request(false, nullptr, false), Request::AlreadyThere);
    EXPECT_TRUE(lock.takeServerState(false, &resend)) << "the withdrawn lock is not sent";
    EXPECT_FALSE(lock.isLocked());

    // Withdrawn while the server is locked by someone else: its report is shown as it is.
    RFBConnectionScreenLock other;
    EXPECT_EQ(other.request(true, nullptr, false), Request::Delayed);
    EXPECT_EQ(other.request(false, nullptr, false), Request::AlreadyThere);
    EXPECT_TRUE(other.takeServerState(true, &resend));
    EXPECT_TRUE(other.isLocked());
}
