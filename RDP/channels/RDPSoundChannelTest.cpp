// The audio output channel on "rdpsnd" through a real channel manager and the plugin's own thread,
// fed with PDUs from the Python encoder of Tests/RDPPeer (written from the protocol's description)
// and answered in PDUs that module decodes. The output is a recording stand-in made by a private
// class factory, timed by a test clock; one test plays into a PulseAudio null sink and records
// what reaches it with parec.

#include "RDP/channels/RDPChannelPeerFixtures.h"
#include "RDP/channels/RDPSoundChannel.h"
#include "RDP/channels/rdpsndPlugin.h"
#include "RDP/channels/RDPChanMan.h"
#include "RDP/core/RdpChannels.h"
#include "RDP/core/RdpConnectionTestSupport.h"

#include "ZoduDideruz/Media/YAudioDecoder.h"
#include "ZoduDideruz/Media/YAudioOut.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/PulseAudioTestServer.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using halvane::test::LogCapture;
using Bytes = std::vector<uint8_t>;
using Strings = std::vector<std::string>;

std::mutex rdpSoundChannelTestWrittenMutex;
std::vector<std::string> rdpSoundChannelTestWritten;

bool rdpSoundChannelTestSender(rdpInstance*, uint16_t, const uint8_t* data, uint64_t length)
{
    std::lock_guard<std::mutex> lock(rdpSoundChannelTestWrittenMutex);
    rdpSoundChannelTestWritten.push_back(std::string(reinterpret_cast<const char*>(data), length));
    return true;
}

const std::map<std::string, Bytes>& rdpSoundChannelTestFixtures()
{
    static const std::map<std::string, Bytes> fixtures = halvane::test::rdp::peerFixtures("rdpsnd_pdus.py");
    return fixtures;
}

std::string rdpSoundChannelTestDecode(const std::string& message)
{
    return halvane::test::rdp::peerDecode("rdpsnd_pdus.py", Bytes(message.begin(), message.end()));
}

// A sound output that records what it is told. It plays PCM 44100 Hz stereo 16-bit only and says
// that a set amount of sound is queued.
class RDPSoundTestOutput : public YAudioOut {
public:
    static inline RDPSoundTestOutput* last = nullptr;
    static YObject* make() { return last = new RDPSoundTestOutput(); }

    YClassName className() const override { return "RDPSoundTestOutput"; }
    YResult isReady() const override { return type() ? 0 : -1; }
    double bufferedDuration() const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return queuedSeconds;
    }
    int32_t state() const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return state_;
    }
    YResult setState(int32_t state) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        state_ = state;
        states.push_back(state);
        return 0;
    }
    YResult setVolume(float volume) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        volumes.push_back(volume);
        return 0;
    }
    YResult setInputType(YMediaType* type) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (refuseTypes) return -1;
        type_ = type;
        return 0;
    }
    YResult putSample(YMediaSample* sample) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        samples.emplace_back(sample->bytes(), sample->bytes() + sample->length());
        times.push_back(sample->time());
        return 0;
    }
    YSmartPtr<YMediaType> type() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return type_;
    }

    mutable std::mutex mutex;
    double queuedSeconds = 0.2;
    bool refuseTypes = false;
    std::vector<int32_t> states;
    std::vector<float> volumes;
    std::vector<Bytes> samples;
    std::vector<double> times;

private:
    int32_t state_ = kStateStop;
    YSmartPtr<YMediaType> type_;
};

// An AAC "decoder" that hands each block on unchanged as PCM 44100 Hz stereo.
class RDPSoundTestDecoder : public YAudioDecoder {
public:
    static YObject* make() { return new RDPSoundTestDecoder(); }
    YClassName className() const override { return "RDPSoundTestDecoder"; }
    YResult setInputType(YMediaType* type) override { return type && type->format() == kYMediaFormatMP4A ? 0 : -1; }
    YResult putSample(YMediaSample* sample) override
    {
        pending_ = YMediaSample::sampleWithBytes(outputType().get(), sample->bytes(), sample->length(), 0, nullptr,
                                                 sample->time());
        return 0;
    }
    YSmartPtr<YMediaSample> pullSample() override
    {
        YSmartPtr<YMediaSample> out = pending_;
        pending_ = nullptr;
        return out;
    }
    YSmartPtr<YArray> outputTypes() override { return YMutableArray::array(); }
    YSmartPtr<YMediaType> outputType() override { return YMediaType::pcmType(2, 44100, 16); }
    YResult setOutputType(YMediaType*) override { return -1; }

private:
    YSmartPtr<YMediaSample> pending_;
};

template <class Condition> bool rdpSoundChannelTestEventually(Condition condition, double seconds = 10.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

class RDPSoundChannelTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        RdpConnectionTest::SetUp();
        ASSERT_FALSE(rdpSoundChannelTestFixtures().empty()) << "the fixture encoder did not run";
        rdpSoundChannelTestWritten.clear();
        instance->channelSender = rdpSoundChannelTestSender;
        manager = YMake<RDPChanMan>();
        factory = YMake<YClassFactory>();
        RDPSoundTestOutput::last = nullptr;
    }
    void TearDown() override
    {
        manager->close(instance.get());
        plugin = nullptr;
        RdpConnectionTest::TearDown();
    }
    void withOutput() { factory->registerImplementation("RDPSoundTestOutput", YAudioOut::kClassName, RDPSoundTestOutput::make, 1); }
    void withDecoder() { factory->registerImplementation("RDPSoundTestDecoder", YAudioDecoder::kClassName, RDPSoundTestDecoder::make, 1); }
    // Connects the plugin in its quality mode; its thread makes the channel (and the output).
    void connect(uint16_t qualityMode = 0, const YClassFactory* from = nullptr)
    {
        plugin = YMake<rdpsndPlugin>(qualityMode, from ? from : factory.get());
        ASSERT_EQ(manager->loadPlugin(settings, plugin.get()), 0);
        for (uint32_t i = 0; i < settings->staticChannelCount; ++i) settings->staticChannels[i].channelId = 1004 + i;
        manager->postConnect(instance.get());
        ASSERT_TRUE(rdpSoundChannelTestEventually([&] { return plugin->channel() != nullptr; }));
        channel = plugin->channel();
        EXPECT_EQ(answersUpTo(), Strings{}); // the channel has connected behind this
        output = RDPSoundTestOutput::last;
    }
    void feed(const std::string& fixture)
    {
        const Bytes& bytes = rdpSoundChannelTestFixtures().at(fixture);
        ASSERT_EQ(manager->receiveData(instance.get(), 1004, bytes.data(), bytes.size(),
                                       kChannelFlagFirst | kChannelFlagLast, bytes.size()),
                  0)
            << fixture;
    }
    // Sends what the plugin queued and takes it.
    std::vector<std::string> takeWritten()
    {
        manager->checkFileDescriptor(instance.get());
        std::lock_guard<std::mutex> lock(rdpSoundChannelTestWrittenMutex);
        std::vector<std::string> out;
        out.swap(rdpSoundChannelTestWritten);
        return out;
    }
    // Waits until the plugin's thread has written count messages; takes them, decoded.
    Strings answers(size_t count)
    {
        std::vector<std::string> messages;
        rdpSoundChannelTestEventually([&] {
            for (std::string& m : takeWritten()) messages.push_back(m);
            return messages.size() >= count;
        });
        Strings out;
        for (const std::string& m : messages) out.push_back(rdpSoundChannelTestDecode(m));
        return out;
    }
    // Everything fed so far has been handled: a training PDU behind it has been answered.
    Strings answersUpTo()
    {
        feed("training");
        Strings out = answers(1);
        while (!out.empty() && out.back().find(R"("type":6)") == std::string::npos) {
            Strings more = answers(1);
            out.insert(out.end(), more.begin(), more.end());
        }
        EXPECT_FALSE(out.empty()) << "the training PDU was never answered";
        if (!out.empty()) out.pop_back();
        return out;
    }

    YSmartPtr<RDPChanMan> manager;
    YSmartPtr<YClassFactory> factory;
    YSmartPtr<rdpsndPlugin> plugin;
    YSmartPtr<RDPSoundChannel> channel;
    RDPSoundTestOutput* output = nullptr;
};

const char* const kRDPSoundChannelTestPCMRecord = "0100020044ac000010b10200040010000000";

TEST_F(RDPSoundChannelTest, FormatsOfferWhatTheOutputPlaysAndQualityModeFollowsVersion6)
{
    withOutput();
    connect(1);
    feed("formats_v6"); // ADPCM 22050, PCM 44100 stereo, PCM 96000
    const Strings answer = answers(2);
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0], std::string(R"({"type":7,"bodySize":38,"bytes":42,"flags":1,"volume":0,"pitch":0,"port":0,)"
                                     R"("count":1,"lastConfirmed":0,"version":6,"formats":[{"tag":1,"channels":2,)"
                                     R"("rate":44100,"avg":176400,"align":4,"bits":16,"hex":")") +
                             kRDPSoundChannelTestPCMRecord + R"("}]})");
    EXPECT_EQ(answer[1], R"({"type":12,"bodySize":4,"bytes":8,"mode":1,"reserved":0})");
    ASSERT_EQ(channel->clientFormats().size(), 1u);
    EXPECT_EQ(channel->clientFormats()[0].nSamplesPerSec, 44100u);

    feed("formats_v5");
    const Strings older = answersUpTo();
    ASSERT_EQ(older.size(), 1u) << "no quality mode for version 5";
    EXPECT_NE(older[0].find(R"("count":1)"), std::string::npos);
}

TEST_F(RDPSoundChannelTest, TrainingIsAnsweredWithItsValuesAndAnEmptyListWithNothing)
{
    withOutput();
    connect();
    feed("formats_none");
    feed("unknown");
    EXPECT_EQ(answersUpTo(), Strings{});
    feed("training");
    EXPECT_EQ(answers(1), Strings{R"({"type":6,"bodySize":4,"bytes":8,"timestamp":4660,"packSize":1024})"});
}

TEST_F(RDPSoundChannelTest, AACIsOfferedOnlyWhenARegisteredDecoderTakesIt)
{
    withOutput();
    connect();
    feed("formats_aac");
    const Strings without = answers(2);
    ASSERT_FALSE(without.empty());
    EXPECT_NE(without[0].find(R"("count":1)"), std::string::npos) << without[0];
    EXPECT_EQ(without[0].find(R"("tag":41222)"), std::string::npos);

    withDecoder();
    feed("formats_aac");
    const Strings with = answers(2);
    ASSERT_FALSE(with.empty());
    EXPECT_NE(with[0].find(R"("count":2,)"), std::string::npos) << with[0];
    EXPECT_NE(with[0].find(R"("tag":41222,"channels":2,"rate":44100,"avg":176400,"align":4,"bits":16,)"
                           R"("hex":"06a1020044ac000010b102000400100002001210")"),
              std::string::npos) << with[0];
}

TEST_F(RDPSoundChannelTest, WaveBlocksPlayAndAreConfirmedWhenTheirQueuedSoundIsDue)
{
    halvane::test::FakeClock clock;
    withOutput();
    connect();
    feed("formats_v5");
    answers(1);
    const uint64_t before = clock.reads();
    feed("wave_info"); // wTimeStamp 0x0100, block 7, 1024 bytes
    ASSERT_TRUE(rdpSoundChannelTestEventually([&] { return clock.reads() > before; })) << "arrival not taken";
    clock.advanceMicroseconds(30000); // handling time between the information and its data
    feed("wave_data");
    EXPECT_EQ(answersUpTo(), Strings{}) << "200 ms are still queued";
    ASSERT_EQ(output->samples.size(), 1u);
    Bytes expected;
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 256; ++b) expected.push_back(uint8_t(b));
    EXPECT_EQ(output->samples[0], expected) << "the first four bytes come from the wave information";
    EXPECT_DOUBLE_EQ(output->times[0], 0x100 / 1000.0);
    EXPECT_EQ(output->states, std::vector<int32_t>{YAudioOut::kStatePlay});
    ASSERT_TRUE(output->type());
    EXPECT_EQ(output->type()->intAttribute(kYMediaAttributeSampleRate), 44100);

    clock.advanceMicroseconds(199000);
    const uint64_t reads = clock.reads();
    ASSERT_TRUE(rdpSoundChannelTestEventually([&] { return clock.reads() > reads + 2; })) << "no ticks";
    EXPECT_EQ(takeWritten().size(), 0u) << "1 ms early";
    clock.advanceMicroseconds(1000);
    EXPECT_EQ(answers(1), Strings{R"({"type":5,"bodySize":4,"bytes":8,"timestamp":486,"block":7,"pad":0})"})
        << "0x100 + 30 ms handling + 200 ms queued";
    EXPECT_EQ(channel->pendingConfirmCount(), 0u);

    // The time stamp wraps at 16 bits.
    feed("wave_info_wrap");
    feed("wave_data_wrap");
    answersUpTo();
    clock.advanceMicroseconds(200000);
    EXPECT_EQ(answers(1), Strings{R"({"type":5,"bodySize":4,"bytes":8,"timestamp":184,"block":10,"pad":0})"});
}

// A wave block that takes notably longer from the server's stamp to the channel than the quickest
// so far is logged with what the output still held: the log tells a hold between the server and
// this program from one before the server stamped its blocks.
TEST_F(RDPSoundChannelTest, AWaveBlockHeldAfterTheServersStampIsLogged)
{
    halvane::test::FakeClock clock;
    withOutput();
    connect();
    feed("formats_v5");
    answers(1);
    LogCapture log;
    // Milliseconds each block comes after the one before; the blocks are stamped 100 ms apart.
    const struct {
        uint64_t after;
        const char* logged;
    } cases[] = {
        {0, nullptr},
        {50, nullptr},   // 50 ms quicker than the first: the quickest from here on
        {199, nullptr},  // 99 ms later than the quickest
        {151, "wave block 3 came 150 ms later"},
        {50, "wave block 4 came 100 ms later"},
        {0, nullptr},
    };
    char name[32];
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        clock.advanceMicroseconds(cases[i].after * 1000);
        std::snprintf(name, sizeof name, "sine_info_%02d", i);
        feed(name);
        std::snprintf(name, sizeof name, "sine_data_%02d", i);
        feed(name);
        ASSERT_TRUE(rdpSoundChannelTestEventually([&] {
            std::lock_guard<std::mutex> lock(output->mutex);
            return output->samples.size() == size_t(i + 1);
        })) << "block " << i << " not played";
        const std::string messages = log.messagesOf("RDPSoundChannel");
        if (cases[i].logged) EXPECT_NE(messages.find(cases[i].logged), std::string::npos) << messages;
        size_t lines = 0;
        for (size_t at = messages.find("later after the server's stamp"); at != std::string::npos;
             at = messages.find("later after the server's stamp", at + 1))
            ++lines;
        EXPECT_EQ(lines, size_t(cases[i].logged != nullptr)) << messages;
        log.clear();
    }
}

TEST_F(RDPSoundChannelTest, BadWaveDataIsDroppedWithoutConfirmAndTheNextPDUIsAHeader)
{
    halvane::test::FakeClock clock; // nothing comes due
    withOutput();
    connect();
    LogCapture log;
    feed("formats_v6");
    answers(2);
    // Wrong size: dropped; the training behind it is read as a PDU of its own.
    feed("wave_info");
    feed("wave_data_long");
    EXPECT_EQ(answersUpTo(), Strings{});
    EXPECT_TRUE(log.contains("RDPSoundChannel", kYLogLevelDebug, "size error"));
    // A format number beyond the client's list: its data is taken and dropped.
    feed("wave_info_far_format");
    feed("wave_data_far_format");
    // BodySize too short for the wave information, and a Wave2 PDU (never asked for).
    feed("wave_short");
    feed("wave2");
    EXPECT_EQ(answersUpTo(), Strings{});
    EXPECT_TRUE(log.contains("RDPSoundChannel", kYLogLevelDebug, "wFormatNo 5 beyond the 1 client formats"));
    EXPECT_TRUE(log.contains("RDPSoundChannel", kYLogLevelDebug, "unknown msgType 13"));
    EXPECT_TRUE(output->samples.empty());
    EXPECT_EQ(channel->pendingConfirmCount(), 0u);
    // And a good block still plays.
    feed("wave_info");
    feed("wave_data");
    answersUpTo();
    EXPECT_EQ(output->samples.size(), 1u);
    EXPECT_EQ(channel->pendingConfirmCount(), 1u);
}

TEST_F(RDPSoundChannelTest, MalformedFormatListsKeepTheFormatsAgreedBefore)
{
    withOutput();
    connect();
    LogCapture log;
    feed("formats_v5");
    answers(1);
    for (const char* bad : {"formats_cbsize_past", "formats_short_body", "formats_truncated", "training_short"}) {
        feed(bad);
        EXPECT_EQ(answersUpTo(), Strings{}) << bad;
        EXPECT_EQ(channel->clientFormats().size(), 1u) << bad;
    }
    EXPECT_TRUE(log.contains("RDPSoundChannel", kYLogLevelDebug, "format 1 runs past the PDU"));
    EXPECT_TRUE(log.contains("RDPSoundChannel", kYLogLevelDebug, "formats PDU too short"));
}

TEST_F(RDPSoundChannelTest, WithoutOutputOrWithARefusingOneNothingIsOfferedOrConfirmed)
{
    LogCapture log;
    connect(); // the factory has no output
    EXPECT_TRUE(log.contains("RDPSoundChannel", kYLogLevelDebug, "no sound device."));
    feed("formats_v5");
    const Strings answer = answers(1);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_NE(answer[0].find(R"("count":0,)"), std::string::npos) << answer[0];
    feed("wave_info");
    feed("wave_data");
    EXPECT_EQ(answersUpTo(), Strings{});
    EXPECT_EQ(channel->pendingConfirmCount(), 0u);
}

TEST_F(RDPSoundChannelTest, AnOutputThatRefusesTheTypeGetsNoBlocks)
{
    withOutput();
    connect();
    output->refuseTypes = true;
    feed("formats_v5");
    answers(1);
    feed("wave_info");
    feed("wave_data");
    EXPECT_EQ(answersUpTo(), Strings{});
    EXPECT_TRUE(output->samples.empty());
    EXPECT_EQ(channel->pendingConfirmCount(), 0u);
}

TEST_F(RDPSoundChannelTest, CloseStopsTheOutputOnlyAfterTwoSecondsWithoutWaveInformation)
{
    halvane::test::FakeClock clock;
    withOutput();
    connect();
    LogCapture log;
    feed("formats_v5");
    answers(1);
    feed("wave_info");
    feed("wave_data");
    answersUpTo();
    clock.advanceMicroseconds(200000);
    answers(1); // the confirm
    feed("close");
    answersUpTo();
    clock.advanceMicroseconds(1500000);
    feed("wave_info"); // within the grace time: the output keeps running
    feed("wave_data");
    answersUpTo();
    clock.advanceMicroseconds(1000000);
    answers(1);
    uint64_t reads = clock.reads();
    ASSERT_TRUE(rdpSoundChannelTestEventually([&] { return clock.reads() > reads + 2; }));
    EXPECT_TRUE(channel->outputConfigured());
    EXPECT_FALSE(log.contains("RDPSoundChannel", kYLogLevelDebug, "processed close"));

    feed("close");
    answersUpTo();
    clock.advanceMicroseconds(2000000);
    ASSERT_TRUE(rdpSoundChannelTestEventually([&] { return !channel->outputConfigured(); }));
    EXPECT_TRUE(log.contains("RDPSoundChannel", kYLogLevelDebug, "processed close"));
    // A close leaves what is queued playing: only the processed close stops the output.
    const std::vector<int32_t> states{YAudioOut::kStatePlay, YAudioOut::kStateStop};
    EXPECT_EQ(output->states, states);
    // Nothing queued and the output stopped: the plugin no longer ticks.
    reads = clock.reads();
    clock.advanceMicroseconds(1000000);
    feed("formats_none");
    answersUpTo();
    EXPECT_EQ(clock.reads(), reads) << "a tick read the clock";
}

TEST_F(RDPSoundChannelTest, VolumeIsTheLouderChannelOfFullScale)
{
    withOutput();
    connect();
    feed("volume");      // left 0x4000, right 0xC000
    feed("volume_full"); // both 0xFFFF
    answersUpTo();
    ASSERT_EQ(output->volumes.size(), 2u);
    EXPECT_FLOAT_EQ(output->volumes[0], float(0xC000) / 65535.0f);
    EXPECT_FLOAT_EQ(output->volumes[1], 1.0f);
}

TEST_F(RDPSoundChannelTest, ASineOfWaveBlocksPlaysIntoAPulseAudioNullSink)
{
    halvane::test::PulseTestServer server({{"speakers", "Speakers", 44100}});
    HALVANE_REQUIRE(server.failure().empty(), server.failure());
    HALVANE_REQUIRE_TOOL("parec");
    connect(2, YClassFactory::sharedFactory().get());
    feed("formats_v6");
    answers(2);
    const std::string recording = server.path("recorded.raw");
    // Three seconds of what reaches the sink, while two seconds of sine are played.
    auto recorder = std::async(std::launch::async, [&] {
        return server.tool("timeout 20 parec -d speakers.monitor --raw --format=s16le --rate=44100 --channels=2 "
                           "--latency-msec=20 | head -c 529200 > '" + recording + "'");
    });
    // The tone starts once silence is being recorded, so that all of it is.
    ASSERT_TRUE(rdpSoundChannelTestEventually([&] { return !halvane::test::fileBytes(recording).empty(); }));
    for (int i = 0; i < 20; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "sine_info_%02d", i);
        feed(name);
        std::snprintf(name, sizeof name, "sine_data_%02d", i);
        feed(name);
    }
    // Every block is confirmed once it has played.
    size_t confirms = 0;
    rdpSoundChannelTestEventually([&] {
        confirms += takeWritten().size();
        return confirms >= 20;
    }, 20.0);
    EXPECT_EQ(confirms, 20u);
    ASSERT_EQ(recorder.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const std::vector<uint8_t> bytes = halvane::test::fileBytes(recording);
    std::vector<int16_t> recorded(bytes.size() / 2);
    std::memcpy(recorded.data(), bytes.data(), recorded.size() * 2);
    ASSERT_EQ(recorded.size(), 3u * 44100 * 2);
    const halvane::test::LoudSpan span = halvane::test::loudSpan(recorded, 2, 8000);
    ASSERT_FALSE(span.empty()) << "no tone recorded";
    EXPECT_EQ(halvane::test::toneDifference(recorded, 44100, 2, span, 1000, 2.0, 0.5), "");
}

} // namespace
