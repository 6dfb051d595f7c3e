// The timing of the video client's frames on its own, on times the test gives: one record per
// received frame with the agent's timing and the sample's debug text, taken or dropped in order,
// and the shown frame's record with its queue and decode delays as the current statistics.

#include "Engine/HVP/Client/VideoClient/HVPVideoClientStatistics.h"

#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameData.h"

#include "ZoduDideruz/Media/YMutableMediaSample.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

namespace {

YSmartPtr<HVPVideoMessageFrameData>
HVPVideoClientStatisticsTestFrame(const char* debugInfo, const HVPVideoMessageFrameData::Timing* timing)
{
    YSmartPtr<YMutableMediaSample> sample = YMutableMediaSample::sampleWithType(nullptr, nullptr, 0, 0.25);
    if (debugInfo) sample->setAttachment(YStr("debugInfo").get(), YStr(debugInfo).get());
    return YMake<HVPVideoMessageFrameData>(static_cast<YMediaSample*>(sample.get()), false, timing);
}

HVPVideoMessageFrameData::Timing HVPVideoClientStatisticsTestTiming()
{
    HVPVideoMessageFrameData::Timing timing;
    timing.captureDelay = 1000;
    timing.encodingDelay = 2000;
    timing.processingDelay = 3000;
    timing.hasQuality = true;
    timing.quality = 0.75;
    timing.hasRate = true;
    timing.rate = 7;
    timing.encoderName = YStr("enc");
    timing.encoderFrameDelay = 4;
    timing.inputName = YStr("screen");
    return timing;
}

} // namespace

// Records wait in the order the frames came, each with its frame's timing, debug text and
// arrival; a dropped frame's record goes; with none waiting an empty record is taken.
TEST(HVPVideoClientStatistics, KeepsARecordPerReceivedFrameInOrder)
{
    HVPVideoClientStatistics statistics;
    const HVPVideoMessageFrameData::Timing timing = HVPVideoClientStatisticsTestTiming();
    statistics.arrived(HVPVideoClientStatisticsTestFrame("frame 1", &timing).get(), 100);
    statistics.arrived(HVPVideoClientStatisticsTestFrame(nullptr, nullptr).get(), 200);
    statistics.arrived(YMake<HVPVideoMessageFrameData>().get(), 300);
    statistics.arrived(HVPVideoClientStatisticsTestFrame("frame 4", nullptr).get(), 400);
    EXPECT_EQ(statistics.pendingCount(), 4u);

    const HVPVideoFrameRecord first = statistics.takeNext();
    EXPECT_EQ(first.arrivalTime, 100);
    EXPECT_EQ(first.captureDelay, 1000);
    EXPECT_EQ(first.encodingDelay, 2000);
    EXPECT_EQ(first.processingDelay, 3000);
    EXPECT_TRUE(first.hasQuality);
    EXPECT_DOUBLE_EQ(first.quality, 0.75);
    EXPECT_TRUE(first.hasRate);
    EXPECT_EQ(first.rate, 7);
    EXPECT_STREQ(YUTF8OrEmpty(first.encoderName.get()), "enc");
    EXPECT_EQ(first.encoderFrameDelay, 4);
    EXPECT_STREQ(YUTF8OrEmpty(first.inputName.get()), "screen");
    EXPECT_STREQ(YUTF8OrEmpty(YCastPtr<YString>(first.debugInfo.get())), "frame 1");

    statistics.dropNext();
    // A frame without a sample has no debug text.
    const HVPVideoFrameRecord third = statistics.takeNext();
    EXPECT_EQ(third.arrivalTime, 300);
    EXPECT_EQ(third.debugInfo, nullptr);
    const HVPVideoFrameRecord fourth = statistics.takeNext();
    EXPECT_EQ(fourth.arrivalTime, 400);
    EXPECT_FALSE(fourth.hasQuality);
    EXPECT_EQ(fourth.encoderName, nullptr);
    EXPECT_STREQ(YUTF8OrEmpty(YCastPtr<YString>(fourth.debugInfo.get())), "frame 4");
    EXPECT_EQ(statistics.pendingCount(), 0u);

    statistics.dropNext();
    const HVPVideoFrameRecord none = statistics.takeNext();
    EXPECT_EQ(none.arrivalTime, 0);
    EXPECT_EQ(none.captureDelay, 0);
    EXPECT_EQ(statistics.pendingCount(), 0u);
}

// The shown frame's record becomes the statistics with the time it waited (taken minus arrival)
// and its decode time, replacing the last frame's whole; each shown frame counts for the rate.
TEST(HVPVideoClientStatistics, TheShownFrameBecomesTheStatistics)
{
    HVPVideoClientStatistics statistics;
    const HVPVideoMessageFrameData::Timing timing = HVPVideoClientStatisticsTestTiming();
    statistics.arrived(HVPVideoClientStatisticsTestFrame("frame 1", &timing).get(), 1000);
    statistics.arrived(HVPVideoClientStatisticsTestFrame(nullptr, nullptr).get(), 5000);

    statistics.shown(statistics.takeNext(), 21000, 1500, 2000000);
    HVPVideoFrameStatistics current = statistics.current();
    EXPECT_EQ(current.bufferDelay, 20000);
    EXPECT_EQ(current.decodingDelay, 1500);
    EXPECT_EQ(current.captureDelay, 1000);
    EXPECT_EQ(current.arrivalTime, 1000);
    EXPECT_STREQ(YUTF8OrEmpty(current.encoderName.get()), "enc");
    // One frame in the two seconds since the rate was last taken (at 0).
    EXPECT_DOUBLE_EQ(statistics.framesPerSecond(), 0.5);

    statistics.shown(statistics.takeNext(), 5000, 0, 2040000);
    current = statistics.current();
    EXPECT_EQ(current.bufferDelay, 0);
    EXPECT_EQ(current.decodingDelay, 0);
    EXPECT_EQ(current.captureDelay, 0);
    EXPECT_FALSE(current.hasQuality);
    EXPECT_EQ(current.encoderName, nullptr);
    EXPECT_EQ(current.debugInfo, nullptr);
    EXPECT_DOUBLE_EQ(statistics.framesPerSecond(), 0.5);
}
