// The HVP session's screen lock on its own: a request made before video runs waits for a frame
// after the agent says locking is available, and the agent's reports do not overwrite the
// requested state while it waits.

#include "Engine/HVP/Session/HVRemoteConnectionHVPScreenLock.h"

#include <gtest/gtest.h>

// Drives the lock object through request, takeStatus and takeRequestForFrame, with no session or
// agent behind it. The last argument of request says whether video runs: with true the call
// returns true and nothing waits, with false the request is kept until a takeStatus call and then
// a takeRequestForFrame call let it out, in that order. Each test builds its own object, so no
// state passes from one to the next.
TEST(HVRemoteConnectionHVPScreenLock, ARequestWithVideoGoesOutAtOnceAndForgetsTheState)
{
    HVRemoteConnectionHVPScreenLock lock;
    EXPECT_TRUE(lock.isStateKnown());
    EXPECT_FALSE(lock.isLocked());
    EXPECT_TRUE(lock.request(true, YStr("away").get(), true));
    EXPECT_FALSE(lock.isStateKnown());
    EXPECT_FALSE(lock.isLocked()) << "the agent's report says whether it locked";
    EXPECT_FALSE(lock.isRequestPending());
    ASSERT_NE(lock.message(), nullptr);
    EXPECT_TRUE(lock.message()->isEqualToString(YStr("away").get()));
    bool locked = false;
    EXPECT_FALSE(lock.takeRequestForFrame(&locked)) << "nothing waits";
    EXPECT_TRUE(lock.takeStatus(true, true));
    EXPECT_TRUE(lock.isStateKnown());
    EXPECT_TRUE(lock.isLocked());
}

TEST(HVRemoteConnectionHVPScreenLock, AWaitingRequestGoesOutWithTheFirstFrameAfterLockingIsAvailable)
{
    HVRemoteConnectionHVPScreenLock lock;
    EXPECT_FALSE(lock.request(true, YStr("back soon").get(), false));
    EXPECT_TRUE(lock.isLocked()) << "the requested state is shown while it waits";
    EXPECT_TRUE(lock.isRequestPending());

    bool locked = false;
    EXPECT_FALSE(lock.takeRequestForFrame(&locked)) << "the agent has not said that locking is available";
    EXPECT_TRUE(lock.isRequestPending()) << "a frame before that keeps the request";

    // The report says unlocked while a lock is wanted, so it returns false and changes nothing
    // that is shown, yet it is what lets the next frame release the request.
    EXPECT_FALSE(lock.takeStatus(false, true)) << "a report while the request waits leaves the shown state";
    EXPECT_TRUE(lock.isLocked());
    EXPECT_TRUE(lock.isStateKnown());

    EXPECT_TRUE(lock.takeRequestForFrame(&locked));
    EXPECT_TRUE(locked);
    EXPECT_FALSE(lock.isRequestPending());
    EXPECT_FALSE(lock.takeRequestForFrame(&locked)) << "it goes out once";

    // The same report as before, now with nothing waiting, is accepted and turns the shown state
    // to unlocked.
    EXPECT_TRUE(lock.takeStatus(false, true));
    EXPECT_FALSE(lock.isLocked());
}

TEST(HVRemoteConnectionHVPScreenLock, ALaterRequestReplacesTheWaitingOne)
{
    HVRemoteConnectionHVPScreenLock lock;
    lock.request(true, YStr("first").get(), false);
    lock.request(false, nullptr, false);
    EXPECT_EQ(lock.message(), nullptr);
    lock.takeStatus(true, true);
    // Starts opposite to the expected value, so a call that returned true without writing it would
    // be noticed.
    bool locked = true;
    ASSERT_TRUE(lock.takeRequestForFrame(&locked));
    EXPECT_FALSE(locked);
}
