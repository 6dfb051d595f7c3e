/*
 * Checks the time-ordered jitter buffer beside the plain first-in, first-out samples buffer. Small
 * tagged samples go in and come out again, and the tag bytes or the times show the order in which
 * they leave. The last test runs a producer thread against the main thread and counts what
 * arrives, so a lost or repeated sample shows up as a wrong total.
 */
#include "ZoduDideruz/Media/YMediaJitterBuffer.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSamplesBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Builds a sample with no media type whose payload is the tag text. A time of 0 or more sets flag
// 0x8 by itself, so flags need passing only for special cases.
YSmartPtr<YMediaSample> timed(double time, const char* tag = "", uint64_t flags = 0)
{
    return YMediaSample::sampleWithBytes(nullptr, tag, std::char_traits<char>::length(tag), flags, nullptr, time);
}

std::string tagOf(const YMediaSample* sample)
{
    return std::string(reinterpret_cast<const char*>(sample->bytes()), sample->length());
}

} // namespace

TEST(YMediaJitterBuffer, LeavesInTimeOrder)
{
    YSmartPtr<YMediaJitterBuffer> jitter = YMake<YMediaJitterBuffer>(0.2);
    EXPECT_EQ(jitter->delay(), 0.2);
    // Each temporary sample dies at the end of its statement, so the queue must hold a reference
    // of its own.
    for (double time : {0.3, 0.1, 0.2}) EXPECT_EQ(jitter->addSample(timed(time).get()), 0);
    for (double time : {0.1, 0.2, 0.3}) EXPECT_EQ(jitter->takeFirstSample()->time(), time);
    EXPECT_FALSE(jitter->takeFirstSample());
}

TEST(YMediaJitterBuffer, EqualTimesKeepArrivalAndUntimedGoFirst)
{
    YSmartPtr<YMediaJitterBuffer> jitter = YMake<YMediaJitterBuffer>(0.0);
    // The queue grows as a; a b; c a b; untimed1 c a b. The coded-only sample then passes
    // untimed1, equal at -1.0, and stops before c.
    jitter->addSample(timed(0.5, "a").get());
    jitter->addSample(timed(0.5, "b").get());
    jitter->addSample(timed(0.1, "c").get());
    jitter->addSample(timed(-1.0, "untimed1").get());
    jitter->addSample(timed(-1.0, "coded-only", 0x10).get()); // 0x10 alone: no valid time
    for (const char* tag : {"untimed1", "coded-only", "c", "a", "b"}) EXPECT_EQ(tagOf(jitter->takeFirstSample().get()), tag);
}

TEST(YMediaSamplesBuffer, FirstInFirstOutWithDuration)
{
    YSmartPtr<YMediaSamplesBuffer> queue = YMake<YMediaSamplesBuffer>();
    EXPECT_EQ(queue->duration(), 0.0);
    EXPECT_EQ(queue->firstSampleTime(), -1.0);
    queue->addSample(timed(1.0, "x").get());
    EXPECT_DOUBLE_EQ(queue->duration(), 0.02);
    queue->addSample(timed(1.1, "y").get());
    // 1.1 - 1.0 plus the 0.02 that a single sample already counted gives 0.12, compared with a
    // tolerance because the sum is not exact in binary.
    EXPECT_NEAR(queue->duration(), 0.12, 1e-12);
    queue->addSample(timed(0.5, "z").get()); // no reordering
    EXPECT_EQ(queue->count(), 3u);
    // The front is still x at 1.0, although z carries the earlier time 0.5.
    EXPECT_EQ(queue->firstSampleTime(), 1.0);
    EXPECT_EQ(tagOf(queue->takeFirstSample().get()), "x");
    EXPECT_EQ(tagOf(queue->takeFirstSample().get()), "y");
    queue->removeAllSamples();
    EXPECT_EQ(queue->count(), 0u);
    EXPECT_FALSE(queue->takeFirstSample());

    queue->addSample(timed(-1.0, "", 0x10).get());
    EXPECT_EQ(queue->firstSampleTime(), -1.0);
}

TEST(YMediaSamplesBuffer, ProducerAndConsumerThreads)
{
    YSmartPtr<YMediaSamplesBuffer> queue = YMake<YMediaSamplesBuffer>();
    YSmartPtr<YMediaJitterBuffer> jitter = YMake<YMediaJitterBuffer>(0.1);
    constexpr int kSamples = 2000;
    std::thread producer([&] {
        for (int i = 0; i < kSamples; ++i) {
            // Times rise strictly from 0.0, so the consumer can demand that each one is greater
            // than the last. Both queues share the same sample object.
            YSmartPtr<YMediaSample> sample = timed(i * 0.01);
            queue->addSample(sample.get());
            jitter->addSample(sample.get());
        }
    });
    int taken = 0;
    double last = -1.0;
    // The deadline ends the loop if samples go missing, so the count check fails instead of the
    // test hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (taken < kSamples && std::chrono::steady_clock::now() < deadline) {
        if (YSmartPtr<YMediaSample> sample = queue->takeFirstSample()) {
            EXPECT_GT(sample->time(), last);
            last = sample->time();
            ++taken;
            // The result is dropped; the call reads the queue while the producer may be adding to
            // it.
            queue->duration();
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_EQ(taken, kSamples);
    // Drained after the join, when no other thread touches the jitter buffer.
    int fromJitter = 0;
    while (jitter->takeFirstSample()) ++fromJitter;
    EXPECT_EQ(fromJitter, kSamples);
}
