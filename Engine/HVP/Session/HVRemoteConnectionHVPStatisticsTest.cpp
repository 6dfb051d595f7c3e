// The HVP session's statistics: the per-display video dictionary made from a frame record, the
// display keys, and the dictionary of a session with the agent, whose byte counters are the ones
// the agent counted on its side of the socket.

#include "Engine/HVP/Session/HVRemoteConnectionHVPTestSupport.h"

#include "Engine/HVP/Client/SoundClient/HVPSoundClient.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoFrameStatistics.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "RizuDuvadudova/YDictionary.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using hvp_session_test::AgentLogin;
using hvp_session_test::Session;

// The number under the key as int64, or INT64_MIN when there is none.
int64_t HVRemoteConnectionHVPStatisticsNumber(const YDictionary* dictionary, const char* key)
{
    // A null dictionary, a missing key and a value of another type all end as INT64_MIN. None of
    // the expected values equals it, so an absent key can't pass for a zero.
    YSmartPtr<YNumber> number = dictionary ? YCast<YNumber>(dictionary->objectForKey(YStr(key).get()).get()) : nullptr;
    return number ? number->longLongValue() : INT64_MIN;
}

// Looks for presence only, whatever the type of the value, so it also serves for names, nested
// values and keys that must be absent.
bool HVRemoteConnectionHVPStatisticsHas(const YDictionary* dictionary, const char* key)
{
    return dictionary && dictionary->objectForKey(YStr(key).get()) != nullptr;
}

} // namespace

// Delays go from µs to ms truncated toward zero, the latency leaves the processing delay out, and
// quality, rate and names appear only when the record has them.
TEST(HVRemoteConnectionHVPStatistics, VideoDictionaryFromAFrameRecord)
{
    HVPVideoFrameStatistics record;
    // The delays sit off whole milliseconds so that rounding would show: 1500 must give 1 and not
    // 2, 999 must give 0, and 1001 must give 1.
    record.captureDelay = 1500;
    record.encodingDelay = 2500;
    record.processingDelay = 7000;
    record.bufferDelay = 999;
    record.decodingDelay = 1001;
    record.hasRate = true;
    record.rate = 420;
    record.quality = 0.75; // not marked valid
    record.encoderName = YStr("enc");
    YSmartPtr<YDictionary> video = HVRemoteConnectionHVP::videoStatistics(record, YStr("dec").get(), YIntSize{64, 48});
    const struct {
        const char* key;
        // The latency of 6 shows that the sum is taken in microseconds and converted once: 1500 +
        // 2500 + 999 + 1001 = 6000. Adding the converted values would give 1 + 2 + 0 + 1 = 4, and
        // counting the processing delay as well would give 13.
        int64_t value;
    } expected[] = {{"kRemoteConnectionHVPVideoCaptureDelay", 1}, {"kRemoteConnectionHVPVideoEncodingDelay", 2},
                    {"kRemoteConnectionHVPVideoProcessingDelay", 7}, {"kRemoteConnectionHVPVideoBufferDelay", 0},
                    {"kRemoteConnectionHVPVideoDecodingDelay", 1}, {"kRemoteConnectionHVPTotalLatency", 6},
                    {"kRemoteConnectionHVPVideoRate", 420}, {"kRemoteConnectionPhysWidth", 64},
                    {"kRemoteConnectionPhysHeight", 48}, {"kRemoteConnectionHVPVideoEncoderFrameDelay", 0}};
    // The encoder frame delay is expected as a real 0 although the record never sets it here; a
    // missing key would read as INT64_MIN and fail.
    for (const auto& e : expected) EXPECT_EQ(HVRemoteConnectionHVPStatisticsNumber(video.get(), e.key), e.value) << e.key;
    // The record holds 0.75, so the missing key proves that hasQuality decides and not the value.
    EXPECT_FALSE(HVRemoteConnectionHVPStatisticsHas(video.get(), "kRemoteConnectionHVPVideoQuality"));
    EXPECT_FALSE(HVRemoteConnectionHVPStatisticsHas(video.get(), "kRemoteConnectionHVPVideoInName"));
    EXPECT_FALSE(HVRemoteConnectionHVPStatisticsHas(video.get(), "kRemoteConnectionHVPVideoEncoderDebugInfo"));
    EXPECT_TRUE(HVRemoteConnectionHVPStatisticsHas(video.get(), "kRemoteConnectionHVPVideoEncoderName"));
    EXPECT_TRUE(HVRemoteConnectionHVPStatisticsHas(video.get(), "kRemoteConnectionHVPVideoDecoderName"));

    // A negative delay tells truncation from flooring: -1500 must become -1, where flooring would
    // give -2.
    record.captureDelay = -1500;
    record.hasQuality = true;
    // The rate is still 420 in the record; clearing the flag alone must remove the key.
    record.hasRate = false;
    record.encoderName = nullptr;
    video = HVRemoteConnectionHVP::videoStatistics(record, nullptr, YIntSize{});
    EXPECT_EQ(HVRemoteConnectionHVPStatisticsNumber(video.get(), "kRemoteConnectionHVPVideoCaptureDelay"), -1);
    EXPECT_TRUE(HVRemoteConnectionHVPStatisticsHas(video.get(), "kRemoteConnectionHVPVideoQuality"));
    EXPECT_FALSE(HVRemoteConnectionHVPStatisticsHas(video.get(), "kRemoteConnectionHVPVideoRate"));
    EXPECT_FALSE(HVRemoteConnectionHVPStatisticsHas(video.get(), "kRemoteConnectionHVPVideoEncoderName"));
    EXPECT_FALSE(HVRemoteConnectionHVPStatisticsHas(video.get(), "kRemoteConnectionHVPVideoDecoderName"));

    EXPECT_EQ(YUTF8OrEmpty(HVRemoteConnectionHVP::videoDisplayKey(0).get()), std::string("kRemoteConnectionHVPVideoDisplay0"));
    EXPECT_EQ(YUTF8OrEmpty(HVRemoteConnectionHVP::videoDisplayKey(9).get()), std::string("kRemoteConnectionHVPVideoDisplay9"));
    // Keys exist for the indexes 0 to 9 only. Outside that range the result is null, which a
    // caller has to check before using it as a key.
    EXPECT_FALSE(HVRemoteConnectionHVP::videoDisplayKey(10));
    EXPECT_FALSE(HVRemoteConnectionHVP::videoDisplayKey(-1));
}

// Null before the first frame; then the keys whose sources exist, the byte counters as the agent
// counted them, the agent's formats by name, and the panel's HVP lines from them.
TEST(HVRemoteConnectionHVPStatistics, ASessionsDictionaryFollowsItsSources)
{
    HALVANE_REQUIRE_TOOL("python3");
    Session session(hvp_session_test::script({AgentLogin()}));
    ASSERT_TRUE(session.hvp);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    // The recorder's autoContinue is off, so the test takes this step itself and can stop at the
    // state before the first frame.
    session.connection->continueWithInit();
    ASSERT_TRUE(session.agentLogged(R"("type": "StartVideo")"));
    EXPECT_EQ(session.hvp->state(), HVRemoteConnectionHVP::kHVPStateWaitFirstFrame);
    EXPECT_FALSE(session.connection->connectionInfo());
    // The picture is sent only on this cue, so the null check above can't race with a first frame.
    session.cue(hvp_session_test::yvsStream(64, 48));
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();

    YSmartPtr<YDictionary> before = session.connection->connectionInfo();
    ASSERT_TRUE(before);
    EXPECT_TRUE(HVRemoteConnectionHVPStatisticsHas(before.get(), "kRemoteConnectionHVPRTT"));
    EXPECT_FALSE(HVRemoteConnectionHVPStatisticsHas(before.get(), "kRemoteConnectionCloudConnectionType"));
    EXPECT_FALSE(HVRemoteConnectionHVPStatisticsHas(before.get(), "kRemoteConnectionHVPVideoDisplay1"));
    // The expected value is read from the session, so the check holds whether or not this entry
    // has a sound client.
    EXPECT_EQ(HVRemoteConnectionHVPStatisticsHas(before.get(), "kRemoteConnectionHVPAudioJitter"), session.hvp->soundClient() != nullptr);
    YSmartPtr<YDictionary> display = before->dictionaryForKey(YStr("kRemoteConnectionHVPVideoDisplay0").get());
    ASSERT_TRUE(display);
    EXPECT_EQ(HVRemoteConnectionHVPStatisticsNumber(display.get(), "kRemoteConnectionPhysWidth"), 64);
    EXPECT_EQ(HVRemoteConnectionHVPStatisticsNumber(display.get(), "kRemoteConnectionPhysHeight"), 48);
    YSmartPtr<YObject> formats = before->objectForKey(YStr("kRemoteConnectionHVPVideoServerFormats").get());
    ASSERT_TRUE(formats);
    // The agent announces its formats as the numbers 2 and 1; the description is searched for
    // names to show that they were translated.
    const std::string named = YUTF8OrEmpty(formats->description().get());
    EXPECT_NE(named.find("H264"), std::string::npos) << named;
    EXPECT_NE(named.find("YVS"), std::string::npos) << named;

    // What the agent counted lies between the session's counts before and after it counted.
    session.cue(R"({"count_bytes":true})");
    ASSERT_TRUE(session.agentLogged(R"("bytes": {)"));
    std::smatch m;
    const std::string log = session.agent.readFile("agent.log");
    // The matches point into the log text, so it is kept in a named string that outlives them.
    ASSERT_TRUE(std::regex_search(log, m, std::regex(R"re("bytes": \{"in": (\d+), "out": (\d+)\})re")));
    // The directions are mirrored: what the agent took in is what the session sent out, and the
    // reverse.
    const int64_t agentIn = std::stoll(m[1].str()), agentOut = std::stoll(m[2].str());
    // This dictionary was made before the agent counted, so the session can't have received more
    // by then than the agent reports as sent.
    EXPECT_LE(HVRemoteConnectionHVPStatisticsNumber(before.get(), "kRemoteConnectionTotalBytesIn"), agentOut);
    YSmartPtr<YDictionary> after;
    // Bytes the agent has counted may still be on their way, so a new dictionary is fetched on
    // each look until the count catches up. The last one stays in after for the check of the other
    // direction.
    EXPECT_TRUE(session.waitUntil([&] {
        after = session.connection->connectionInfo();
        return HVRemoteConnectionHVPStatisticsNumber(after.get(), "kRemoteConnectionTotalBytesIn") >= agentOut;
    }));
    EXPECT_GE(HVRemoteConnectionHVPStatisticsNumber(after.get(), "kRemoteConnectionTotalBytesOut"), agentIn);
    // With a zero count the bound above would hold without proving anything.
    EXPECT_GT(agentIn, 0);

    YSmartPtr<HVRemoteConnectionInfo> panel = YMake<HVRemoteConnectionInfo>(session.connection.get());
    const std::string text = YUTF8OrEmpty(panel->panelText().get());
    for (const char* line : {"Latency: ", "Bytes in/out:", "VESK Formats: "})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;

    // After cancel the answer holds at most what is left; asking is safe.
    session.connection->cancel();
    // Lets main-thread work left by the cancel run before the dictionary is asked for again.
    halvane::test::pumpPending();
    YSmartPtr<YDictionary> cancelled = session.connection->connectionInfo();
    // A null dictionary passes, and so does one without the jitter key. Only a jitter entry with
    // no sound client behind it fails.
    EXPECT_FALSE(cancelled && HVRemoteConnectionHVPStatisticsHas(cancelled.get(), "kRemoteConnectionHVPAudioJitter") &&
                 !session.hvp->soundClient());
}

// With eleven further displays the first nine are listed under keys 1 to 9, the others not.
TEST(HVRemoteConnectionHVPStatistics, OnlyNineFurtherDisplaysAreListed)
{
    HALVANE_REQUIRE_TOOL("python3");
    AgentLogin login;
    std::vector<int> widths(12, 16);
    // The main display matches the 64x48 picture that run() cues; the eleven others are 16 wide,
    // which makes the layout 64 + 11 * 16 = 240 wide.
    widths[0] = 64;
    login.channels = hvp_session_test::channelsJSON(hvp_session_test::displaysMessage(widths, 48));
    Session session(hvp_session_test::script({login}));
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    // Waits until all eleven further displays have a video client, so that keys 10 and 11 are
    // absent because of the limit and not because a client was still to come.
    ASSERT_TRUE(session.waitUntil([&] {
        YSmartPtr<YArray> others = session.hvp->otherDisplays();
        if (!others || others->count() != 11) return false;
        for (uint64_t i = 0; i < others->count(); ++i)
            if (!YCastPtr<HVRemoteDisplay>(others->objectAtIndex(i))->videoClient) return false;
        return true;
    }));
    YSmartPtr<YDictionary> info = session.connection->connectionInfo();
    ASSERT_TRUE(info);
    for (int index = 0; index <= 11; ++index) {
        // The key is put together by hand because videoDisplayKey gives null for 10 and 11. Index
        // 0 is the main display, so ten keys are expected in all.
        const std::string key = "kRemoteConnectionHVPVideoDisplay" + std::to_string(index);
        EXPECT_EQ(HVRemoteConnectionHVPStatisticsHas(info.get(), key.c_str()), index <= 9) << key;
    }
}
