// How an HVP session goes on after failures, without a connection: the series of reconnects and
// its waits, the one report per connection, the failure kept while paused, and its text.

#include "Engine/HVP/Session/HVRemoteConnectionHVPReconnects.h"

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

// Only a session that once showed a frame reconnects by itself; the n-th reconnect waits 2n
// seconds, the 21st in a row is refused, and a frame after a reconnect starts the series anew.
TEST(HVRemoteConnectionHVPReconnects, ASeriesWaitsLongerEachTimeAndEndsAtItsMaximum)
{
    HVRemoteConnectionHVPReconnects reconnects;
    EXPECT_FALSE(reconnects.mayReconnect()) << "no frame was shown yet";
    reconnects.markEstablished();
    for (int64_t n = 1; n <= HVRemoteConnectionHVPReconnects::kMaximumReconnects; ++n) {
        ASSERT_TRUE(reconnects.mayReconnect()) << n;
        reconnects.begin();
        EXPECT_TRUE(reconnects.isReconnecting());
        EXPECT_EQ(reconnects.count(), n);
        EXPECT_EQ(reconnects.linearDelaySeconds(), 2.0 * double(n));
    }
    EXPECT_EQ(reconnects.linearDelaySeconds(), 40.0);
    EXPECT_FALSE(reconnects.mayReconnect()) << "twenty in a row are the most";
    reconnects.finish();
    EXPECT_FALSE(reconnects.isReconnecting());
    EXPECT_EQ(reconnects.count(), 0);
    EXPECT_TRUE(reconnects.mayReconnect());
}

TEST(HVRemoteConnectionHVPReconnects, AFailureIsReportedOncePerConnection)
{
    HVRemoteConnectionHVPReconnects reconnects;
    EXPECT_TRUE(reconnects.takeErrorReport());
    EXPECT_FALSE(reconnects.takeErrorReport());
    reconnects.reset();
    EXPECT_TRUE(reconnects.takeErrorReport());
}

// While paused the last failure waits; resume hands it over once. A resume without a pause, or a
// pause without a failure, hands over nothing.
TEST(HVRemoteConnectionHVPReconnects, AFailureWhilePausedWaitsForResume)
{
    HVRemoteConnectionHVPReconnects reconnects;
    bool hasPending = true;
    YResult pending = 0;
    EXPECT_FALSE(reconnects.deferWhilePaused(-5)) << "not paused: handled at once";
    EXPECT_FALSE(reconnects.resume(&hasPending, &pending));
    EXPECT_FALSE(hasPending);

    reconnects.pause();
    EXPECT_TRUE(reconnects.resume(&hasPending, &pending));
    EXPECT_FALSE(hasPending);

    reconnects.pause();
    EXPECT_TRUE(reconnects.deferWhilePaused(-5));
    EXPECT_TRUE(reconnects.deferWhilePaused(-10108));
    EXPECT_TRUE(reconnects.resume(&hasPending, &pending));
    EXPECT_TRUE(hasPending);
    EXPECT_EQ(pending, -10108) << "the last one";
    EXPECT_FALSE(reconnects.resume(&hasPending, &pending));
    EXPECT_FALSE(hasPending) << "handed over once";
    EXPECT_FALSE(reconnects.deferWhilePaused(-5));
}

// The failure's text: a text as it is, any other object by its description, nothing without one.
TEST(HVRemoteConnectionHVPReconnects, TheFailuresTextIsItsDetail)
{
    HVRemoteConnectionHVPReconnects reconnects;
    EXPECT_EQ(reconnects.errorText(), nullptr);
    reconnects.setErrorDetail(YStr("file channel refused").get());
    ASSERT_TRUE(reconnects.errorText());
    EXPECT_STREQ(YUTF8OrEmpty(reconnects.errorText().get()), "file channel refused");
    YSmartPtr<YNumber> number = YNumber::numberWithInt(-9);
    reconnects.setErrorDetail(number.get());
    ASSERT_TRUE(reconnects.errorText());
    EXPECT_STREQ(YUTF8OrEmpty(reconnects.errorText().get()), YUTF8OrEmpty(number->description().get()));
    reconnects.setErrorDetail(nullptr);
    EXPECT_EQ(reconnects.errorText(), nullptr);
}
