#include "Engine/HVP/Client/SoundClient/HVPSoundClient.h"

#include "Engine/HVP/Client/HVPChannelTestSupport.h"
#include "Engine/HVP/Client/SoundClient/HVPSoundClientTestSupport.h"
#include "Engine/HVP/HVPRecording.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageClientFormats.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageReinit.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageSample.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageServerFormats.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/PulseAudioTestServer.h"

#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaSample.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/HVPAgentCoder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

using hvp_channel_test::LoggedInSession;
using hvp_channel_test::Recorder;
using hvp_sound_test::RecordingOutput;

namespace {

void HVPSoundClientTestOffer(HVPSoundClient* sound, std::vector<YSmartPtr<YMediaType>> types)
{
    YSmartPtr<YMutableArray> formats = YMake<YMutableArray>();
    for (const YSmartPtr<YMediaType>& type : types) formats->addObject(type.get());
    HVPSoundMessageServerFormats offer(formats.get());
    hvp_channel_test::deliverMessage(sound, hvp_channel_test::coded(&offer));
}

// A 20 ms block of 48000 Hz stereo silence at the media time, with the format index.
void HVPSoundClientTestSample(HVPSoundClient* sound, double time, int64_t index = 0)
{
    YSmartPtr<YMutableMediaSample> sample = YMutableMediaSample::sampleWithType(nullptr, nullptr, 0, time);
    EXPECT_EQ(sample->setLength(960 * 4), 0);
    HVPSoundMessageSample message(sample.get(), index, 1500);
    hvp_channel_test::deliverMessage(sound, hvp_channel_test::coded(&message));
}

// The output the client made of the test's factory (after its first formats).
// Held by the test too, so that it outlives the client's release of it.
YSmartPtr<RecordingOutput> HVPSoundClientTestOutput()
{
    EXPECT_TRUE(hvp_channel_test::eventually([] { return RecordingOutput::last.load() != nullptr; }));
    return RecordingOutput::last.load();
}

class HVPSoundClientTestErrors : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    void onError(HVPClientModule*, int32_t code, YString* text) { recorder.add(std::to_string(code) + " " + (text ? YUTF8OrEmpty(text) : "(null)")); }
    Recorder recorder;
};
const YClassName HVPSoundClientTestErrors::kClassName = "HVPSoundClientTestErrors";

// The test's factory, with the output's types for this test; the last output forgotten.
struct HVPSoundClientTestFactory {
    explicit HVPSoundClientTestFactory(std::vector<YSmartPtr<YMediaType>> supported = {})
    {
        RecordingOutput::last = nullptr;
        RecordingOutput::nextSupported = std::move(supported);
        hvp_sound_test::Session::answer = 0;
    }
    ~HVPSoundClientTestFactory()
    {
        RecordingOutput::nextSupported.clear();
        hvp_sound_test::Session::answer = 0;
    }
    YSmartPtr<YClassFactory> factory = hvp_sound_test::makeFactory();
};

// The agent's sound channel: the formats answer the hello.
std::string HVPSoundClientTestChannels(const std::string& formats)
{
    return R"({"SOUND":{"result":0,"replies":{"ClientHello":[{"type":"ServerFormats","param":1,"formats":[)" + formats + "]}]}}}";
}

const char* const kHVPSoundClientTestOpusJSON = R"({"kind":1,"format":1106,"attributes":[[18,{"int":48000}],[19,{"int":2}]]})";
const char* const kHVPSoundClientTestPCMJSON =
    R"({"kind":1,"format":1000,"attributes":[[19,{"int":2}],[18,{"int":48000}],[20,{"int":16}]]})";

} // namespace

// ClientHello 2 on open; the agent's PCM, Opus, AAC and MP3 answered in its order with what plays
// here: AAC only in a live session that is not recorded, MP3 never. A recorded session also
// writes its answer into the recording as if it had been received.
TEST(HVPSoundClient, AnswersTheAgentsFormatsWithWhatItPlays)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string aac = R"({"kind":1,"format":1103,"attributes":[[18,{"int":48000}],[19,{"int":2}]]})";
    const std::string mp3 = R"({"kind":1,"format":1102,"attributes":[[18,{"int":48000}],[19,{"int":2}]]})";
    const std::string offered = std::string(kHVPSoundClientTestPCMJSON) + "," + kHVPSoundClientTestOpusJSON + "," + aac + "," + mp3;
    for (bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "recorded" : "live");
        HVPSoundClientTestFactory test;
        LoggedInSession session(HVPSoundClientTestChannels(offered));
        ASSERT_TRUE(session.loggedIn);
        YSmartPtr<YMutableData> recordedBytes = YMutableData::data();
        YSmartPtr<HVPRecording> recording = YMake<HVPRecording>(YMake<YDataOutputStream>(recordedBytes.get()).get());
        if (recorded) {
            ASSERT_EQ(recording->writeHeader(1, 3, 0), 0);
            session.source()->setRecording(recording.get());
        }
        YSmartPtr<HVPSoundClient> sound = YMake<HVPSoundClient>(recorded, test.factory.get());
        ASSERT_EQ(sound->start(session.source(), session.destination()), 0);
        EXPECT_TRUE(session.agentLogged(R"({"open": {"name": "SOUND", "number": 1}})"));
        EXPECT_TRUE(session.agentLogged(R"({"type": "ClientHello", "value": 2})"));
        ASSERT_TRUE(session.agentLogged(R"("type": "ClientFormats")"));
        const std::vector<std::string> answers = session.loggedMessages("ClientFormats");
        ASSERT_EQ(answers.size(), 1u);
        const std::string& answer = answers[0];
        EXPECT_NE(answer.find(R"("param": 0)"), std::string::npos) << answer;
        const size_t pcm = answer.find(R"("format": 1000)"), opus = answer.find(R"("format": 1106)");
        ASSERT_NE(pcm, std::string::npos) << answer;
        ASSERT_NE(opus, std::string::npos) << answer;
        EXPECT_LT(pcm, opus);
        EXPECT_EQ(answer.find(R"("format": 1102)"), std::string::npos) << answer;
        const size_t found = answer.find(R"("format": 1103)");
        EXPECT_EQ(found != std::string::npos, !recorded) << answer;
        if (!recorded) EXPECT_LT(opus, found);
        sound->stop();
        if (!recorded) continue;
        session.source()->setRecording(nullptr);
        ASSERT_EQ(recording->finish(nullptr), 0);
        // The answer as the client coded it is among the recorded channel data.
        std::string raw = answer.substr(answer.find(R"("raw": ")") + 8);
        raw = raw.substr(0, raw.find('"'));
        const uint8_t* bytes = static_cast<const uint8_t*>(recordedBytes->bytes());
        session.agent.writeFile("session.hvrec", std::string(bytes, bytes + recordedBytes->length()));
        const std::string printed = halvane::test::commandOutput("/usr/bin/python3 '" + hvp_client_test::agentFolder() +
                                                                 "/hvp_tool.py' recording '" + session.agent.path("session.hvrec") + "'");
        EXPECT_NE(printed.find(raw), std::string::npos) << raw << "\n" << printed;
    }
}

// Against the agent: a Training of 1000 bytes is answered with its stamp and 1000; the agent's
// Opus packets (opusenc's, alternately of two equal formats) are decoded, converted when the
// output plays another rate, and played without the pipeline ever being rebuilt; each played
// sample is acknowledged with its time and the output's buffered time.
TEST(HVPSoundClient, PlaysTheAgentsOpusPacketsAndAcknowledgesThem)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_TOOL("opusenc");
    for (int rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        halvane::test::LogCapture logs;
        HVPSoundClientTestFactory test({YMediaType::pcmType(2, rate, 16)});
        LoggedInSession session(HVPSoundClientTestChannels(std::string(kHVPSoundClientTestOpusJSON) + "," + kHVPSoundClientTestOpusJSON));
        ASSERT_TRUE(session.loggedIn);
        YSmartPtr<HVPSoundClient> sound = YMake<HVPSoundClient>(false, test.factory.get());
        ASSERT_EQ(sound->start(session.source(), session.destination()), 0);
        ASSERT_TRUE(session.agentLogged(R"("type": "ClientFormats")"));
        YSmartPtr<RecordingOutput> output = HVPSoundClientTestOutput();
        ASSERT_TRUE(output);
        {
            std::lock_guard<std::mutex> lock(output->mutex);
            output->bufferedSeconds = 0.03;
        }
        session.cue(R"({"send":"SOUND","message":{"type":"Training","stamp":4242,"size":1000}})");
        EXPECT_TRUE(session.agentLogged(R"({"size": 1000, "stamp": 4242, "type": "TrainingAck"})"));
        session.cue(R"({"sound_stream":"SOUND","gap":0,"stream":{"codec":"opus","seconds":0.2,"index":[0,1],"delay":1500}})");
        ASSERT_TRUE(session.cueDone(2));
        // opusenc's packets: the tone's ten and one more for the encoder's delay.
        ASSERT_TRUE(session.agentLogged(R"("time": 0.2, "type": "SampleAck")"));
        const std::vector<std::string> acks = session.loggedMessages("SampleAck");
        ASSERT_EQ(acks.size(), 11u);
        EXPECT_NE(acks[0].find(R"({"buffered": 30000, "time": 0.0, "type": "SampleAck"})"), std::string::npos) << acks[0];
        EXPECT_NE(acks[5].find(R"({"buffered": 30000, "time": 0.1, "type": "SampleAck"})"), std::string::npos) << acks[5];
        EXPECT_NE(acks[10].find(R"({"buffered": 30000, "time": 0.2, "type": "SampleAck"})"), std::string::npos) << acks[10];
        EXPECT_STREQ(YUTF8OrEmpty(sound->decoderName().get()), "opus");
        EXPECT_EQ(sound->encoderName(), nullptr);
        int64_t encodingDelay = 0, bufferedTime = 0;
        sound->timings(&encodingDelay, &bufferedTime);
        EXPECT_EQ(encodingDelay, 1500);
        EXPECT_TRUE(logs.contains("HVPSoundClient", 3, "starting playback"));
        EXPECT_FALSE(logs.contains("HVPSoundClient", 3, "stopping playback"));
        {
            std::lock_guard<std::mutex> lock(output->mutex);
            // Played once it began, never stopped for a new pipeline.
            EXPECT_EQ(output->states, std::vector<int32_t>({YAudioOut::kStatePlay}));
            ASSERT_EQ(output->inputTypes.size(), 1u);
            EXPECT_EQ(output->inputTypes[0]->longAttribute(kYMediaAttributeSampleRate), rate);
            uint64_t bytes = 0;
            for (const RecordingOutput::Chunk& chunk : output->chunks) {
                EXPECT_EQ(chunk.type->longAttribute(kYMediaAttributeSampleRate), rate);
                bytes += chunk.length;
            }
            // 11 packets of 20 ms, 4 bytes a frame; the converter may still hold a few frames back.
            const double expected = 11 * 0.02 * rate * 4;
            EXPECT_NEAR(double(bytes), expected, rate == 48000 ? 0.0 : 400.0 * 4);
        }
        sound->stop();
    }
}

// A sample without a type plays with the accepted format its index names; an index outside the
// list is ignored. Every type the client does not take (its own messages, Reinit, unknown ones)
// is reported once as "decoding message fail" and the channel goes on.
TEST(HVPSoundClient, UsesTheFormatIndexAndRefusesOtherTypes)
{
    halvane::test::LogCapture logs;
    HVPSoundClientTestFactory test({YMediaType::pcmType(2, 44100, 16), YMediaType::pcmType(2, 48000, 16)});
    YSmartPtr<HVPSoundClient> sound = YMake<HVPSoundClient>(false, test.factory.get());
    YSmartPtr<HVPSoundClientTestErrors> errors = YMake<HVPSoundClientTestErrors>();
    sound->errorCallback.addSynchronous(errors.get(), &HVPSoundClientTestErrors::onError);
    HVPSoundClientTestOffer(sound.get(), {YMediaType::pcmType(2, 44100, 16), YMediaType::pcmType(2, 48000, 16)});
    YSmartPtr<RecordingOutput> output = HVPSoundClientTestOutput();
    ASSERT_TRUE(output);
    HVPSoundClientTestSample(sound.get(), 0.0, 1);
    ASSERT_TRUE(output->waitUntil([&] { return output->chunks.size() == 1; }, hvp_client_test::kBound));
    HVPSoundClientTestSample(sound.get(), 0.02, 2);
    HVPSoundClientTestSample(sound.get(), 0.04, -1);
    for (uint8_t type : {0, 2, 4, 6, 8, 9, 200}) {
        SCOPED_TRACE(int(type));
        const std::vector<uint8_t> bare = {0x00, uint8_t(type * 2)};
        hvp_channel_test::deliverMessage(sound.get(), type < 64 ? bare : std::vector<uint8_t>{0x00, 0x90, 0x03});
    }
    HVPSoundMessageReinit reinit;
    hvp_channel_test::deliverMessage(sound.get(), hvp_channel_test::coded(&reinit));
    HVPSoundClientTestSample(sound.get(), 0.06, 1);
    ASSERT_TRUE(output->waitUntil([&] { return output->chunks.size() == 2; }, hvp_client_test::kBound));
    {
        std::lock_guard<std::mutex> lock(output->mutex);
        ASSERT_EQ(output->inputTypes.size(), 1u);
        EXPECT_EQ(output->inputTypes[0]->longAttribute(kYMediaAttributeSampleRate), 48000);
        EXPECT_DOUBLE_EQ(output->chunks[1].time, 0.06);
        EXPECT_TRUE(logs.contains("HVPSoundClient", 3, "Got client formats"));
        // 0, 4, 6, 8, 9, 200 and the Reinit; ClientFormats (2) is taken.
        EXPECT_EQ(errors->recorder.entries(), std::vector<std::string>(7, "-1 decoding message fail"));
    }
    sound->stop();
}

// On the test clock: two samples whose arrival gap is 30 ms more than their media-time gap give
// a target of 30,000 µs; a 3 s spike 2,000,000; 10 s after it, with regular samples, the target
// falls back. A muted client (rate 2/1) keeps no sound and pauses at its first look.
TEST(HVPSoundClient, SetsItsTargetDelayFromTheArrivalJitter)
{
    halvane::test::FakeClock clock;
    halvane::test::LogCapture logs;
    HVPSoundClientTestFactory test;
    YSmartPtr<HVPSoundClient> sound = YMake<HVPSoundClient>(false, test.factory.get());
    sound->setPlaybackRate(2, 1);
    HVPSoundClientTestOffer(sound.get(), {YMediaType::pcmType(2, 48000, 16)});
    YSmartPtr<RecordingOutput> output = HVPSoundClientTestOutput();
    ASSERT_TRUE(output);
    EXPECT_DOUBLE_EQ(sound->targetDelay(), 0.1);
    HVPSoundClientTestSample(sound.get(), 0.0);
    EXPECT_DOUBLE_EQ(sound->targetDelay(), 0.0);
    clock.advanceMicroseconds(50000);
    HVPSoundClientTestSample(sound.get(), 0.02);
    EXPECT_DOUBLE_EQ(sound->targetDelay(), 0.03);
    // Muted from the first sample: silence counts from the start, so the first look pauses.
    EXPECT_TRUE(logs.waitForCount("HVPSoundClient", "silence for 2 sec, pausing", 1, hvp_client_test::kBound));
    EXPECT_TRUE(output->waitUntil([&] { return !output->states.empty() && output->states.back() == YAudioOut::kStatePause; },
                                  hvp_client_test::kBound));

    // Times that microseconds hold exactly, so that regular samples have no jitter at all.
    clock.advanceMicroseconds(3000000);
    HVPSoundClientTestSample(sound.get(), 0.5);
    EXPECT_DOUBLE_EQ(sound->targetDelay(), 2.0);
    for (int second = 1; second <= 11; ++second) {
        clock.advanceMicroseconds(1000000);
        HVPSoundClientTestSample(sound.get(), 0.5 + second);
        // The spike leaves the window once more than 10 s have passed since it.
        EXPECT_DOUBLE_EQ(sound->targetDelay(), second <= 10 ? 2.0 : 0.0) << second;
    }
    // A time no microsecond count holds is held to the largest one: the target is the largest.
    HVPSoundClientTestSample(sound.get(), 1e300);
    EXPECT_DOUBLE_EQ(sound->targetDelay(), 2.0);
    EXPECT_EQ(HVPSoundClient::microsecondsOf(-1e300), -HVPSoundClient::microsecondsOf(1e300));
    EXPECT_EQ(HVPSoundClient::microsecondsOf(std::nan("")), -1000000);
    {
        std::lock_guard<std::mutex> lock(output->mutex);
        EXPECT_TRUE(output->chunks.empty());
    }
    sound->stop();
}

// The drop rule: nothing is dropped while the output holds 60 ms or less, nor among the first 5
// samples; otherwise when output and queue are more than 60 ms over the target.
TEST(HVPSoundClient, DropsSoundOnlyWhenTheDelayRunsAway)
{
    struct Case {
        int64_t output, queued, target, processed;
        bool dropped;
    };
    const Case cases[] = {
        {50000, 5000000, 0, 100, false}, {60000, 5000000, 0, 100, false}, {80000, 200000, 100000, 6, true},
        {80000, 200000, 100000, 5, false}, {80000, 80000, 100000, 6, false}, {80000, 80001, 100000, 6, true},
        {2000000, 0, 2000000, 50, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HVPSoundClient::shouldDrop(c.output, c.queued, c.target, c.processed), c.dropped)
            << c.output << " " << c.queued << " " << c.target << " " << c.processed;
}

// No sound for 2 s pauses the output once, and the thread then waits without waking; the next
// sample plays again.
TEST(HVPSoundClient, PausesAfterTwoSecondsOfSilence)
{
    halvane::test::FakeClock clock;
    halvane::test::LogCapture logs;
    HVPSoundClientTestFactory test;
    YSmartPtr<HVPSoundClient> sound = YMake<HVPSoundClient>(false, test.factory.get());
    HVPSoundClientTestOffer(sound.get(), {YMediaType::pcmType(2, 48000, 16)});
    YSmartPtr<RecordingOutput> output = HVPSoundClientTestOutput();
    ASSERT_TRUE(output);
    HVPSoundClientTestSample(sound.get(), 0.0);
    ASSERT_TRUE(output->waitUntil([&] { return output->chunks.size() == 1; }, hvp_client_test::kBound));
    // The thread looks every 10 ms of the clock: move it on until it has seen 2 s of silence.
    for (int step = 0; step < 40 && !logs.contains("HVPSoundClient", 3, "silence for 2 sec"); ++step) {
        const uint64_t reads = clock.reads();
        clock.advanceMicroseconds(100000);
        hvp_channel_test::eventually([&] { return clock.reads() > reads || logs.contains("HVPSoundClient", 3, "silence for 2 sec"); });
    }
    ASSERT_TRUE(logs.contains("HVPSoundClient", 3, "silence for 2 sec, pausing"));
    clock.advanceMicroseconds(5000000);
    HVPSoundClientTestSample(sound.get(), 0.02);
    ASSERT_TRUE(logs.waitForCount("HVPSoundClient", "starting playback", 2, hvp_client_test::kBound));
    // Told to play again once the sample is written.
    ASSERT_TRUE(output->waitUntil([&] { return output->chunks.size() == 2 && output->states.size() == 3; }, hvp_client_test::kBound));
    size_t pauses = 0;
    for (const halvane::test::LogRecord& record : logs.records()) pauses += record.message == "silence for 2 sec, pausing";
    EXPECT_EQ(pauses, 1u);
    {
        std::lock_guard<std::mutex> lock(output->mutex);
        EXPECT_EQ(output->states, std::vector<int32_t>({YAudioOut::kStatePlay, YAudioOut::kStatePause, YAudioOut::kStatePlay}));
    }
    sound->stop();
}

// stop ends the sound once, also while the thread waits in an output whose buffers are all full:
// the output is stopped first, which hands the writer its buffer back.
TEST(HVPSoundClient, StopsOnceAlsoWhileTheOutputIsFull)
{
    halvane::test::LogCapture logs;
    HVPSoundClientTestFactory test;
    YSmartPtr<HVPSoundClient> sound = YMake<HVPSoundClient>(false, test.factory.get());
    HVPSoundClientTestOffer(sound.get(), {YMediaType::pcmType(2, 48000, 16)});
    YSmartPtr<RecordingOutput> output = HVPSoundClientTestOutput();
    ASSERT_TRUE(output);
    {
        std::lock_guard<std::mutex> lock(output->mutex);
        output->holdWrites = true;
    }
    HVPSoundClientTestSample(sound.get(), 0.0);
    ASSERT_TRUE(output->waitUntil([&] { return output->waiting == 1; }, hvp_client_test::kBound));
    EXPECT_TRUE(sound->hasThread());
    sound->stop();
    sound->stop();
    EXPECT_FALSE(sound->hasThread());
    size_t stops = 0;
    for (const halvane::test::LogRecord& record : logs.records()) stops += record.message == "stopping thread";
    EXPECT_EQ(stops, 1u);
    // Nothing starts again after the stop.
    HVPSoundClientTestSample(sound.get(), 0.02);
    EXPECT_FALSE(sound->hasThread());
}

// An audio session that refuses: "audio session fail" through the error event, the channel stays
// open, and the samples after it find no output ("Failed to reinit pipe") until formats come
// that the session lets play.
TEST(HVPSoundClient, ARefusingAudioSessionLeavesTheChannelOpen)
{
    halvane::test::LogCapture logs;
    HVPSoundClientTestFactory test;
    YSmartPtr<HVPSoundClient> sound = YMake<HVPSoundClient>(false, test.factory.get());
    YSmartPtr<HVPSoundClientTestErrors> errors = YMake<HVPSoundClientTestErrors>();
    sound->errorCallback.addSynchronous(errors.get(), &HVPSoundClientTestErrors::onError);
    HVPSoundClientTestOffer(sound.get(), {YMediaType::pcmType(2, 48000, 16)});
    YSmartPtr<RecordingOutput> first = HVPSoundClientTestOutput();
    ASSERT_TRUE(first);
    HVPSoundClientTestSample(sound.get(), 0.0);
    ASSERT_TRUE(first->waitUntil([&] { return first->chunks.size() == 1; }, hvp_client_test::kBound));
    // Every offer starts the sound anew: the output of the one before is stopped and let go.
    hvp_sound_test::Session::answer = -1;
    HVPSoundClientTestOffer(sound.get(), {YMediaType::pcmType(2, 48000, 16)});
    EXPECT_EQ(errors->recorder.entries(), std::vector<std::string>({"-1 audio session fail"}));
    EXPECT_FALSE(sound->hasThread());
    {
        std::lock_guard<std::mutex> lock(first->mutex);
        EXPECT_EQ(first->states.back(), YAudioOut::kStateStop);
    }
    HVPSoundClientTestSample(sound.get(), 0.02);
    HVPSoundClientTestSample(sound.get(), 0.04);
    EXPECT_TRUE(logs.waitForCount("HVPSoundClient", "Failed to reinit pipe", 2, hvp_client_test::kBound));
    EXPECT_EQ(errors->recorder.entries().size(), 1u);
    // Once the session agrees again, a new output plays.
    hvp_sound_test::Session::answer = 0;
    HVPSoundClientTestOffer(sound.get(), {YMediaType::pcmType(2, 48000, 16)});
    YSmartPtr<RecordingOutput> second = RecordingOutput::last.load();
    ASSERT_NE(second.get(), first.get());
    HVPSoundClientTestSample(sound.get(), 0.06);
    EXPECT_TRUE(second->waitUntil([&] { return second->chunks.size() == 1; }, hvp_client_test::kBound));
    sound->stop();
}

// Playback of a recording the agent wrote: its samples play, the recorded client formats are
// noted, and nothing is answered.
TEST(HVPSoundClient, PlaysARecording)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    halvane::test::TestDaemon folder("hvp-sound-playback");
    HVPSoundClientTestFactory test;
    std::vector<std::string> messages = {
        std::string(R"({"type":"ServerFormats","param":1,"formats":[)") + kHVPSoundClientTestPCMJSON + "]}",
        std::string(R"({"type":"ClientFormats","param":0,"formats":[)") + kHVPSoundClientTestPCMJSON + "]}",
        R"({"type":"Training","stamp":1,"size":10})",
    };
    for (int n = 0; n < 3; ++n)
        messages.push_back(R"({"type":"Sample","index":0,"sample":{"flags":8,"time":)" + std::to_string(n * 0.02) + R"(,"bytes":")" +
                           std::string(960 * 8, '0') + R"("}})");
    const std::string path = hvp_channel_test::agentRecording(folder, "sound", 4, messages);
    ASSERT_NE(path, "");
    YSmartPtr<HVPTransportSrc> source = YMake<HVPTransportSrc>(nullptr);
    HVPVersion version;
    YSmartPtr<YDictionary> info;
    ASSERT_EQ(source->readPlaybackInfo(YFileInputStream::inputStreamWithPath(YStr(path.c_str()).get()).get(), &version, &info), 0);
    YSmartPtr<HVPSoundClient> sound = YMake<HVPSoundClient>(false, test.factory.get());
    ASSERT_EQ(sound->startRecordedAudio(source.get(), 4), 0);
    ASSERT_EQ(source->start(), 0);
    YSmartPtr<RecordingOutput> output = HVPSoundClientTestOutput();
    ASSERT_TRUE(output);
    ASSERT_TRUE(output->waitUntil([&] { return output->chunks.size() == 3; }, hvp_client_test::kBound));
    EXPECT_TRUE(logs.contains("HVPSoundClient", 3, "starting recorded audio"));
    EXPECT_TRUE(logs.contains("HVPSoundClient", 3, "Got client formats"));
    sound->stop();
    source->cancel();
}

// Live against the agent and a private PulseAudio: opusenc's tone, sent as it plays and
// alternately of two equal formats, is heard on the null sink's monitor unbroken at 1 kHz (a
// pipeline rebuilt for each sample would stop and restart the output every 20 ms).
TEST(HVPSoundClient, PlaysAnUnbrokenToneIntoPulseAudio)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_TOOL("opusenc");
    halvane::test::PulseTestServer server({{"speakers", "Speakers", 48000}});
    HALVANE_REQUIRE(server.failure().empty(), server.failure());
    HALVANE_REQUIRE_TOOL("parec");
    LoggedInSession session(HVPSoundClientTestChannels(std::string(kHVPSoundClientTestOpusJSON) + "," + kHVPSoundClientTestOpusJSON));
    ASSERT_TRUE(session.loggedIn);
    YSmartPtr<HVPSoundClient> sound = YMake<HVPSoundClient>(false);
    ASSERT_EQ(sound->start(session.source(), session.destination()), 0);
    ASSERT_TRUE(session.agentLogged(R"("type": "ClientFormats")"));
    // One play of the tone, recorded: an empty text when it was heard whole and unbroken, else what
    // was wrong with it.
    int cue = 0;
    auto playedUnbroken = [&](int attempt) -> std::string {
        const std::string recording = server.path("recorded-" + std::to_string(attempt) + ".raw");
        // Three seconds of what reaches the sink while one second of tone plays.
        auto recorder = std::async(std::launch::async, [&] {
            return server.tool("timeout 20 parec -d speakers.monitor --raw --format=s16le --rate=48000 --channels=2 "
                               "--latency-msec=20 | head -c 576000 > '" + recording + "'");
        });
        if (!hvp_channel_test::eventually([&] { return !halvane::test::fileBytes(recording).empty(); }))
            return "nothing recorded";
        if (attempt == 0) {
            // A quiet lead-in first: the output opens while it plays, so the tone after it finds the
            // pipeline built and does not pile up behind its first sample (which the drop rule would cut).
            session.cue(R"({"sound_stream":"SOUND","gap":0.02,"stream":{"codec":"opus","seconds":0.3,"amplitude":0.02}})");
            if (!session.cueDone(++cue)) return "the lead-in was not sent";
            if (!hvp_channel_test::eventually([&] { return session.loggedMessages("SampleAck").size() >= 16; }))
                return "the lead-in was not acknowledged";
        }
        session.cue(R"({"sound_stream":"SOUND","gap":0.02,"stream":{"codec":"opus","seconds":1.0,"index":[0,1],"amplitude":0.5}})");
        if (!session.cueDone(++cue)) return "the tone was not sent";
        if (recorder.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return "the recording did not end";
        const std::vector<uint8_t> bytes = halvane::test::fileBytes(recording);
        std::vector<int16_t> recorded(bytes.size() / 2);
        std::memcpy(recorded.data(), bytes.data(), recorded.size() * 2);
        if (recorded.size() != 3u * 48000 * 2) return "recorded " + std::to_string(recorded.size()) + " samples";
        size_t first = recorded.size(), last = 0;
        for (size_t frame = 0; frame < recorded.size() / 2; ++frame) {
            if (std::abs(recorded[2 * frame]) < 8000) continue;
            first = std::min(first, frame);
            last = frame;
        }
        if (first >= last) return "no tone recorded";
        // Unbroken: no stretch of 10 ms without a loud sample inside the tone (a 1 kHz sine at half
        // scale is loud twice a millisecond). An output stopped and restarted for every sample would
        // lose what it held each time.
        size_t longestQuiet = 0, quiet = 0;
        for (size_t frame = first; frame <= last; ++frame) {
            quiet = std::abs(recorded[2 * frame]) < 8000 ? quiet + 1 : 0;
            longestQuiet = std::max(longestQuiet, quiet);
        }
        const auto tone = halvane::test::measureTone(recorded, 48000, 2, 0, first, last - first);
        const double seconds = double(last - first) / 48000;
        if (std::fabs(seconds - 1.0) > 0.06 || longestQuiet >= 480 || std::fabs(tone.frequency - 1000) > 5 ||
            std::fabs(tone.levelDB - halvane::test::sineLevelDB(0.5)) > 1.5)
            return "tone of " + std::to_string(seconds) + " s, longest quiet " + std::to_string(longestQuiet) +
                   " samples, " + std::to_string(tone.frequency) + " Hz, " + std::to_string(tone.levelDB) + " dB";
        return "";
    };
    // A machine busy enough to starve the private PulseAudio server or the player for a fifth of a
    // second breaks one play; the fault looked for breaks every one, so a play is tried three times.
    std::string wrong;
    for (int attempt = 0; attempt < 3; ++attempt) {
        wrong = playedUnbroken(attempt);
        if (wrong.empty()) break;
        std::printf("play %d: %s\n", attempt + 1, wrong.c_str());
    }
    EXPECT_EQ(wrong, "") << "no play of three was heard whole and unbroken";
    sound->stop();
}

// The volume is kept for the outputs to come and given to the one there is.
TEST(HVPSoundClient, GivesItsVolumeToEveryOutput)
{
    HVPSoundClientTestFactory test;
    YSmartPtr<HVPSoundClient> sound = YMake<HVPSoundClient>(false, test.factory.get());
    sound->setVolume(0.25);
    EXPECT_DOUBLE_EQ(sound->volume(), 0.25);
    HVPSoundClientTestOffer(sound.get(), {YMediaType::pcmType(2, 48000, 16)});
    YSmartPtr<RecordingOutput> output = HVPSoundClientTestOutput();
    ASSERT_TRUE(output);
    sound->setVolume(0.5);
    EXPECT_DOUBLE_EQ(sound->volume(), 0.5);
    {
        std::lock_guard<std::mutex> lock(output->mutex);
        EXPECT_EQ(output->volumes, std::vector<float>({0.25f, 0.5f}));
    }
    sound->stop();
}
