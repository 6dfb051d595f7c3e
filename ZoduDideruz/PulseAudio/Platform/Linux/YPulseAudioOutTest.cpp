#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioOut.h"

#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioDevice.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioDevices.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YArray.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/PulseAudioTestServer.h"
#include "Tests/Support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using halvane::test::PulseTestServer;

#define PULSE_OUT_SERVER(server)                                                                                  \
    PulseTestServer server({{"one", "One", 48000}, {"two", "Two", 48000}});                                        \
    HALVANE_REQUIRE(server.failure().empty(), server.failure())

YSmartPtr<YMediaSample> pulseOutSound(size_t bytes)
{
    std::vector<uint8_t> silence(bytes);
    return YMediaSample::sampleWithBytes(nullptr, silence.data(), silence.size(), 0, nullptr, -1.0);
}

YSmartPtr<YPulseAudioOut> stereoPulseOut()
{
    auto out = YMake<YPulseAudioOut>();
    EXPECT_EQ(out->setInputType(YMediaType::pcmType(2, 48000, 16).get()), 0);
    return out;
}

// Asks again until the condition holds or ten seconds pass; for states that only a real
// server's progress brings about.
template <class Condition> bool pulseOutEventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(YPulseAudioOut, TypesAndValuesBeforeAFormat)
{
    auto out = YMake<YPulseAudioOut>();
    std::string types;
    auto supported = out->supportedTypes();
    for (uint64_t i = 0; i < supported->count(); ++i) {
        auto type = supported->objectAtIndexAs<YMediaType>(i);
        EXPECT_EQ(type->intAttribute(kYMediaAttributeDepthBits), 16);
        types += std::to_string(type->intAttribute(kYMediaAttributeChannels)) + "/" +
                 std::to_string(type->intAttribute(kYMediaAttributeSampleRate)) + " ";
    }
    EXPECT_EQ(types, "1/22050 2/22050 1/32000 2/32000 1/44100 2/44100 1/48000 2/48000 ");
    EXPECT_EQ(out->volume(), -1.0f);
    EXPECT_EQ(out->setVolume(0.5f), -1);
    EXPECT_EQ(out->isReady(), -1);
    EXPECT_EQ(out->bufferedDuration(), 0.0);
    EXPECT_EQ(out->putSample(pulseOutSound(4).get()), -1);
    EXPECT_EQ(out->setInputType(YMediaType::audioType(kYMediaFormatOpus).get()), -1);
    EXPECT_EQ(out->setInputType(YMediaType::pcmType(2, 48000, 24).get()), -1);
}

TEST(YPulseAudioOut, BuffersOfTwentyMilliseconds)
{
    PULSE_OUT_SERVER(server);
    auto out = stereoPulseOut();
    EXPECT_EQ(out->bytesPerFrame(), 4);
    EXPECT_EQ(out->bufferSize(), 3840);
    EXPECT_EQ(out->isReady(), 0);
    ASSERT_EQ(out->putSample(pulseOutSound(10000).get()), 0);
    EXPECT_EQ(out->enqueuedSizes(), (std::vector<int32_t>{3840, 3840, 2320}));
    // The same format again keeps the stream and what it holds.
    ASSERT_EQ(out->setInputType(YMediaType::pcmType(2, 48000, 16).get()), 0);
    EXPECT_EQ(out->enqueuedSizes().size(), 3u);

    ASSERT_EQ(out->setInputType(YMediaType::pcmType(1, 22050, 16).get()), 0);
    EXPECT_EQ(out->bytesPerFrame(), 2);
    EXPECT_EQ(out->bufferSize(), 882);
    EXPECT_TRUE(out->enqueuedSizes().empty());
    auto unsigned8 = YMutableMediaType::audioType(kYMediaFormatPCM_U8);
    unsigned8->setIntAttribute(kYMediaAttributeSampleRate, 8000);
    unsigned8->setIntAttribute(kYMediaAttributeChannels, 1);
    unsigned8->setIntAttribute(kYMediaAttributeDepthBits, 8);
    EXPECT_EQ(out->setInputType(unsigned8.get()), 0);

    halvane::test::LogCapture log;
    EXPECT_EQ(out->setDevice(YPulseAudioDevices::deviceWithUID("two").get()), -1);
    EXPECT_TRUE(log.contains("YPulseAudioOut", 3, "you must set device just after constructor."));
}

TEST(YPulseAudioOut, StoppedOutputRefusesInsteadOfWaiting)
{
    PULSE_OUT_SERVER(server);
    auto out = stereoPulseOut();
    ASSERT_EQ(out->putSample(pulseOutSound(YPulseAudioOut::kBufferCount * 3840).get()), 0);
    EXPECT_EQ(out->enqueuedSizes().size(), size_t(YPulseAudioOut::kBufferCount));
    EXPECT_EQ(out->putSample(pulseOutSound(3840).get()), -3) << "never started";
    out->setState(YAudioOut::kStatePlay);
    out->setState(YAudioOut::kStateStop);
    EXPECT_TRUE(out->enqueuedSizes().empty()) << "stop hands every buffer back";
    EXPECT_EQ(out->bufferedDuration(), 0.0);
    EXPECT_EQ(out->putSample(pulseOutSound(3840).get()), 0);
}

TEST(YPulseAudioOut, WriterWaitsForAPlayedBuffer)
{
    PULSE_OUT_SERVER(server);
    auto out = stereoPulseOut();
    out->setState(YAudioOut::kStatePause);
    ASSERT_EQ(out->putSample(pulseOutSound(YPulseAudioOut::kBufferCount * 3840).get()), 0);
    auto writer = std::async(std::launch::async, [&] { return out->putSample(pulseOutSound(3840).get()); });
    ASSERT_TRUE(pulseOutEventually([&] { return out->waitingWriters() == 1; }));
    EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    out->setState(YAudioOut::kStatePlay);
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(writer.get(), 0);

    // A writer waiting in pause is let go by a stop.
    ASSERT_TRUE(out->drain(10));
    out->setState(YAudioOut::kStatePause);
    ASSERT_EQ(out->putSample(pulseOutSound(YPulseAudioOut::kBufferCount * 3840).get()), 0);
    auto stopped = std::async(std::launch::async, [&] {
        return out->putSample(pulseOutSound((YPulseAudioOut::kBufferCount + 1) * 3840).get());
    });
    ASSERT_TRUE(pulseOutEventually([&] { return out->waitingWriters() == 1; }));
    out->setState(YAudioOut::kStateStop);
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(stopped.get(), -3) << "one buffer more than there are does not fit a stopped output";
}

TEST(YPulseAudioOut, UnderrunPausesUntilTheNextWrite)
{
    PULSE_OUT_SERVER(server);
    auto out = stereoPulseOut();
    out->setState(YAudioOut::kStatePlay);
    ASSERT_EQ(out->putSample(pulseOutSound(20 * 3840).get()), 0);
    EXPECT_TRUE(out->isRunning());
    const double queued = out->bufferedDuration();
    EXPECT_GT(queued, 0.0);
    EXPECT_TRUE(pulseOutEventually([&] { return out->bufferedDuration() < queued; })) << "falls while playing";
    ASSERT_TRUE(out->drain(10));
    EXPECT_FALSE(out->isRunning());
    // As much as the first time, so that a busy machine cannot play it all before the look.
    ASSERT_EQ(out->putSample(pulseOutSound(20 * 3840).get()), 0);
    EXPECT_TRUE(out->isRunning());
    ASSERT_TRUE(out->drain(10));
}

// Sound that comes soon after the output ran dry was held on its way: each such hold lengthens
// the lead by a step, up to the most; sound after a long quiet, a pause or a stop leaves it.
TEST(YPulseAudioOut, SoundHeldPastTheLeadLengthensIt)
{
    halvane::test::FakeClock clock;
    PULSE_OUT_SERVER(server);
    auto out = stereoPulseOut();
    out->setState(YAudioOut::kStatePlay);
    // Plays a little more than the lead, until everything has played and the output holds.
    const auto playUntilDry = [&] {
        EXPECT_EQ(out->putSample(pulseOutSound(size_t(out->startBuffers() + 2) * 3840).get()), 0);
        EXPECT_TRUE(out->isRunning());
        EXPECT_TRUE(out->drain(10));
        EXPECT_TRUE(pulseOutEventually([&] { return !out->isRunning(); }));
    };
    EXPECT_EQ(out->startBuffers(), YPulseAudioOut::kStartBuffers);
    EXPECT_EQ(out->serverStartBytes(), YPulseAudioOut::kStartBuffers * 3840);
    halvane::test::LogCapture log;
    for (const int expected : {25, 35, 45, 50, 50}) {
        playUntilDry();
        clock.advanceMicroseconds(uint64_t(YPulseAudioOut::kMostStartBuffers) * 20000 - 1);
        ASSERT_EQ(out->putSample(pulseOutSound(3840).get()), 0);
        EXPECT_EQ(out->startBuffers(), expected);
        EXPECT_EQ(out->bufferCount(), YPulseAudioOut::kBufferCount + 2 * (expected - YPulseAudioOut::kStartBuffers));
        // The server takes the longer lead as it stands.
        EXPECT_TRUE(pulseOutEventually([&] { return out->serverStartBytes() == expected * 3840; }))
            << out->serverStartBytes();
    }
    EXPECT_TRUE(log.contains("YPulseAudioOut", 2, "sound came 999 ms after the output ran dry: playback now starts with "
                                                  "1000 ms queued"))
        << log.messagesOf("YPulseAudioOut");

    // A new output starts with the first lead (the last one goes first: one stream at a time).
    out = nullptr;
    out = stereoPulseOut();
    out->setState(YAudioOut::kStatePlay);
    playUntilDry();
    clock.advanceSeconds(1.0);
    ASSERT_EQ(out->putSample(pulseOutSound(3840).get()), 0);
    EXPECT_EQ(out->startBuffers(), YPulseAudioOut::kStartBuffers) << "a new sound";
    for (const int32_t state : {YAudioOut::kStatePause, YAudioOut::kStateStop}) {
        playUntilDry();
        out->setState(state);
        out->setState(YAudioOut::kStatePlay);
        ASSERT_EQ(out->putSample(pulseOutSound(3840).get()), 0);
        EXPECT_EQ(out->startBuffers(), YPulseAudioOut::kStartBuffers) << "after state " << state;
    }
}

TEST(YPulseAudioOut, ToneReachesTheSink)
{
    PULSE_OUT_SERVER(server);
    HALVANE_REQUIRE_TOOL("parec");
    auto out = YMake<YPulseAudioOut>();
    ASSERT_EQ(out->setDevice(YPulseAudioDevices::deviceWithUID("two").get()), 0);
    ASSERT_EQ(out->setInputType(YMediaType::pcmType(2, 48000, 16).get()), 0);
    out->setState(YAudioOut::kStatePlay);
    EXPECT_NEAR(out->volume(), 1.0f, 0.01f);
    const std::string recording = server.path("recorded.raw");
    // A second and a half of what reaches sink two, while three seconds are played.
    auto recorder = std::async(std::launch::async, [&] {
        return server.tool("timeout 20 parec -d two.monitor --raw --format=s16le --rate=48000 --channels=2 "
                           "--latency-msec=20 | head -c 288000 > '" + recording + "'");
    });
    // The tone starts once parec records.
    ASSERT_TRUE(pulseOutEventually([&] { return !server.tool("pactl list short source-outputs").empty(); }));
    const std::vector<int16_t> tone = halvane::test::sineTone(1000, 48000, 2, 3 * 48000, 0.5);
    for (size_t at = 0; at < tone.size(); at += 1920)
        ASSERT_EQ(out->putSample(YMediaSample::sampleWithBytes(nullptr, tone.data() + at, 3840, 0, nullptr, -1).get()), 0);
    ASSERT_EQ(recorder.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ASSERT_TRUE(out->drain(10));
    const std::vector<uint8_t> bytes = halvane::test::fileBytes(recording);
    std::vector<int16_t> recorded(bytes.size() / 2);
    std::memcpy(recorded.data(), bytes.data(), recorded.size() * 2);
    ASSERT_GT(recorded.size(), 2u * 48000);
    const auto measured = halvane::test::measureTone(recorded, 48000, 2, 0, 24000);
    EXPECT_NEAR(measured.frequency, 1000, 1);
    EXPECT_NEAR(measured.levelDB, halvane::test::sineLevelDB(0.5), 1);
}

// Sound written in 46 ms blocks, each when the one before it would have played, as a remote
// computer's sound arrives (xrdp sends such blocks), held once for 200 ms as a busy machine holds
// it, the blocks held then written together: it reaches the sink whole, never running dry before
// its end; a sound shorter than the start's worth plays too.
TEST(YPulseAudioOut, SoundArrivingAtThePaceItPlaysReachesTheSinkWhole)
{
    PulseTestServer server({{"speakers", "Speakers", 44100}});
    HALVANE_REQUIRE(server.failure().empty(), server.failure());
    HALVANE_REQUIRE_TOOL("parec");
    halvane::test::PulseMonitorRecording recording("speakers");
    ASSERT_EQ(recording.start(), "");
    auto out = YMake<YPulseAudioOut>();
    ASSERT_EQ(out->setInputType(YMediaType::pcmType(2, 44100, 16).get()), 0);
    out->setState(YAudioOut::kStatePlay);
    const std::vector<int16_t> tone = halvane::test::sineTone(880, 44100, 2, 2 * 44100, 0.5);
    constexpr size_t kFrames = 2048;
    halvane::test::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    for (size_t at = 0, block = 0; at < tone.size(); at += 2 * kFrames, ++block) {
        // The writer stands in for the remote computer, which sends sound as it plays it; after
        // the first second it is held for 200 ms.
        auto due = start + std::chrono::microseconds(int64_t(block * kFrames * 1000000 / 44100));
        if (block * kFrames >= 44100) due = std::max(due, start + std::chrono::milliseconds(1200));
        std::this_thread::sleep_until(due);
        const size_t samples = std::min(2 * kFrames, tone.size() - at);
        ASSERT_EQ(out->putSample(
                      YMediaSample::sampleWithBytes(nullptr, tone.data() + at, samples * 2, 0, nullptr, -1).get()),
                  0);
    }
    std::vector<int16_t> recorded;
    halvane::test::LoudSpan span;
    ASSERT_TRUE(recording.waitForTone(8000, 2.0, 30, &recorded, &span));
    EXPECT_EQ(halvane::test::toneDifference(recorded, 44100, 2, span, 880, 2.0, 0.5), "");
    size_t underruns = 0;
    for (const halvane::test::LogRecord& record : log.records())
        underruns += record.tag == "YPulseAudioOut" && record.message.rfind("underrun", 0) == 0;
    EXPECT_LE(underruns, 1u) << "ran dry before the end: " << log.messagesOf("YPulseAudioOut");

    // 30 ms, less than what starts playback, and nothing after it: it plays (the monitor may miss
    // its start, which the sink takes back from what it mixed ahead).
    ASSERT_TRUE(out->drain(10));
    halvane::test::PulseMonitorRecording second("speakers");
    ASSERT_EQ(second.start(), "");
    const std::vector<int16_t> click = halvane::test::sineTone(880, 44100, 2, 1323, 0.5);
    ASSERT_EQ(out->putSample(YMediaSample::sampleWithBytes(nullptr, click.data(), click.size() * 2, 0, nullptr, -1).get()),
              0);
    EXPECT_TRUE(second.waitForTone(8000, 0.03, 30, &recorded, &span)) << recorded.size() / 2 << " frames recorded";
}

TEST(YPulseAudioOut, ServerGoneFailsInsteadOfHanging)
{
    {
        setenv("PULSE_SERVER", "unix:/nonexistent/halvane/native", 1);
        auto out = YMake<YPulseAudioOut>();
        EXPECT_EQ(out->setInputType(YMediaType::pcmType(2, 48000, 16).get()), -1);
        unsetenv("PULSE_SERVER");
    }
    PULSE_OUT_SERVER(server);
    auto out = stereoPulseOut();
    out->setState(YAudioOut::kStatePause);
    ASSERT_EQ(out->putSample(pulseOutSound(YPulseAudioOut::kBufferCount * 3840).get()), 0);
    auto writer = std::async(std::launch::async, [&] { return out->putSample(pulseOutSound(3840).get()); });
    ASSERT_TRUE(pulseOutEventually([&] { return out->waitingWriters() == 1; }));
    server.kill();
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(writer.get(), -1);
    EXPECT_EQ(out->putSample(pulseOutSound(3840).get()), -1);
}

} // namespace
