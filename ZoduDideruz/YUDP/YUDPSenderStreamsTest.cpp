// The order the sender takes the channels' bytes in.

#include "ZoduDideruz/YUDP/YUDPSenderStreams.h"

#include "ZoduDideruz/YUDP/YUDPWakeup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct YUDPSenderStreamsTestTaken {
    uint64_t channel = 0;
    std::string bytes;
};

YUDPSenderStreamsTestTaken yudpStreamsTestTake(YUDPSenderStreams& streams, bool highOnly, uint64_t capacity)
{
    char buffer[64] = {};
    YUDPSenderStreamsTestTaken taken;
    const uint64_t count = streams.take(highOnly, buffer, capacity, &taken.channel);
    taken.bytes.assign(buffer, count);
    return taken;
}

TEST(YUDPSenderStreams, HighPriorityStreamsGoFirstAndEachGroupTakesTurns)
{
    YSmartPtr<YUDPWakeup> sender = YMake<YUDPWakeup>();
    YSmartPtr<YUDPWakeup> writers = YMake<YUDPWakeup>();
    YUDPSenderStreams streams;
    YSmartPtr<YUDPDestStream> low1 = streams.streamForChannel(1, sender, writers, 1 << 20);
    YSmartPtr<YUDPDestStream> low2 = streams.streamForChannel(2, sender, writers, 1 << 20);
    YSmartPtr<YUDPDestStream> high = streams.streamForChannel(3, sender, writers, 1 << 20);
    EXPECT_EQ(streams.streamForChannel(2, sender, writers, 1 << 20).get(), low2.get());
    high->setPriority(9);
    ASSERT_EQ(low1->write("aaaa", 4), 0);
    ASSERT_EQ(low2->write("bbbb", 4), 0);
    ASSERT_EQ(high->write("cc", 2), 0);
    EXPECT_EQ(streams.bufferedBytes(), 10u);

    YUDPSenderStreamsTestTaken first = yudpStreamsTestTake(streams, true, 2);
    EXPECT_EQ(first.channel, 3u);
    EXPECT_EQ(first.bytes, "cc");
    EXPECT_EQ(yudpStreamsTestTake(streams, true, 2).bytes, "");
    // The low group takes turns from where it stopped.
    const char* expected[][2] = {{"1", "aa"}, {"2", "bb"}, {"1", "aa"}, {"2", "bb"}};
    for (const auto& e : expected) {
        YUDPSenderStreamsTestTaken taken = yudpStreamsTestTake(streams, false, 2);
        EXPECT_EQ(std::to_string(taken.channel), e[0]);
        EXPECT_EQ(taken.bytes, e[1]);
    }
    EXPECT_EQ(yudpStreamsTestTake(streams, false, 2).bytes, "");
    EXPECT_EQ(streams.bytesTaken(), 10u);
    EXPECT_EQ(streams.bufferedBytes(), 0u);
    streams.detachAll();
}

} // namespace
