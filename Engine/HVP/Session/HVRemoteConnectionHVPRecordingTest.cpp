// Recording a live HVP session against the agent and playing the recording with the same class:
// the recording starts the channels over so that every opening is in it, its trailer is what the
// agent's reader expects, and the player shows the same picture, passes a reconnect marker,
// lays recorded displays side by side, tells the end and starts over on a new stream.

#include "Engine/HVP/Session/HVRemoteConnectionHVPTestSupport.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using hvp_session_test::AgentLogin;
using hvp_session_test::Session;

// A session that plays the recording at the path, watched; cancelled when it goes.
struct HVRemoteConnectionHVPRecordingPlayer {
    explicit HVRemoteConnectionHVPRecordingPlayer(const std::string& path)
    {
        YSmartPtr<YError> error;
        YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
        args->settings = HVSettingsFromURL::settingsFromURL(YURL::URLWithString(YStr("halvane://127.0.0.1?type=hvp").get()).get(),
                                                            &error, nullptr, nullptr);
        args->flags = kHVInitFlagNoConnectionInfoUpload;
        connection = HVRemoteConnection::create(args.get());
        hvp = connection ? YCastPtr<HVRemoteConnectionHVP>(connection.get()) : nullptr;
        if (!hvp) return;
        connection->setRenderer(renderer.get());
        recorder->watch(hvp);
        hvp->setPlaybackStream(YFileInputStream::inputStreamWithPath(YStr(path.c_str()).get()).get());
    }
    ~HVRemoteConnectionHVPRecordingPlayer()
    {
        if (connection) connection->cancel();
        halvane::test::pumpPending();
    }
    // From the start to the running picture.
    bool play()
    {
        if (connection->start() < 0 || !recorder->waitFor("auth 0")) return false;
        connection->continueWithInit();
        if (!recorder->waitFor("validated")) return false;
        connection->continueWithInit();
        return hvp->state() == HVRemoteConnectionHVP::kHVPStatePlaying;
    }

    // Starts the recording and waits until its video plays.
    bool startPlaying()
    {
        return connection->start() == 0 &&
               halvane::test::pumpUntil([&] { return hvp->mainDisplay()->videoClient && hvp->isPlaying(); },
                                        hvp_session_test::kBound);
    }

    bool waitForCount(const std::string& event, size_t count)
    {
        return halvane::test::pumpUntil([&] { return recorder->count(event) >= count; }, hvp_session_test::kBound);
    }

    YSmartPtr<HVRemoteConnection> connection;
    HVRemoteConnectionHVP* hvp = nullptr;
    YSmartPtr<HVGLRenderer> renderer = YMake<HVGLRenderer>();
    YSmartPtr<hvp_session_test::Recorder> recorder = YMake<hvp_session_test::Recorder>();
};

bool HVRemoteConnectionHVPRecordingSamePixels(RFBFramebuffer* a, RFBFramebuffer* b)
{
    if (a->size() != b->size() || a->size().width == 0) return false;
    for (int64_t y = 0; y < a->size().height; ++y)
        if (std::memcmp(a->pixelData() + y * a->rowBytes(), b->pixelData() + y * b->rowBytes(), size_t(a->size().width * 4)) != 0)
            return false;
    return true;
}

// The recording the JSON spec describes (hvp_tool.py's write-recording), written as the named file
// of the folder; its path, or "" when the tool did not write it.
std::string HVRemoteConnectionHVPRecordingWrite(const halvane::test::TestDaemon& folder,
                                                const std::string& spec, const std::string& name)
{
    folder.writeFile("spec.json", spec);
    const std::string path = folder.path(name);
    const std::string said = halvane::test::commandOutput(
        "/usr/bin/python3 '" + hvp_client_test::agentFolder() + "/hvp_tool.py' write-recording '" +
        folder.path("spec.json") + "' '" + path + "'");
    return said.find("written") != std::string::npos ? path : "";
}

std::string HVRemoteConnectionHVPRecordingReading(const std::string& path)
{
    return halvane::test::commandOutput("/usr/bin/python3 '" + hvp_client_test::agentFolder() + "/hvp_tool.py' recording '" + path + "'");
}

} // namespace

// Recording from a running session starts its channels over on the same client (the agent
// closes channels); a session change while recording leaves a reconnect marker. The agent's
// reader takes the file with the entry's machine id in its trailer, and the player goes the
// session's states to the same picture, continues after the marker, fires the end, and starts
// over when given the recording again.
TEST(HVRemoteConnectionHVPRecording, RecordsALiveSessionAndPlaysItBack)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    AgentLogin login;
    login.messageTypes = "[52]";
    Session session(hvp_session_test::script({login}), kHVInitFlagClipboard,
                    [](HVPSettings* entry) { entry->setAgentMachineUID(YStr("machine-7").get()); });
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    const std::string path = session.agent.path("session.hvrec");
    session.hvp->startRecording(YOutputStream::outputStreamWithFile(YStr(path.c_str()).get()).get());
    ASSERT_TRUE(session.recorder->waitFor("recording on")) << session.recorder->all();
    EXPECT_FALSE(session.recorder->seen("reconnect starting"));
    ASSERT_TRUE(session.waitUntil([&] { return session.agentLogCount(R"("type": "StartVideo")") == 2; }));
    session.cue(hvp_session_test::yvsStream(64, 48));
    ASSERT_TRUE(session.waitUntil([&] { return session.recorder->count("validated") == 2; })) << session.recorder->all();
    session.connection->continueWithInit();

    session.serverError(-10118);
    ASSERT_TRUE(session.waitUntil([&] { return session.agentLogCount(R"("type": "StartVideo")") == 3; }));
    session.cue(hvp_session_test::yvsStream(64, 48));
    ASSERT_TRUE(session.recorder->waitFor("reconnect finished")) << session.recorder->all();
    session.hvp->finishRecording();
    EXPECT_TRUE(session.recorder->waitFor("recording off"));
    const std::string reading = HVRemoteConnectionHVPRecordingReading(path);
    EXPECT_NE(reading.find(R"("machineuid":"machine-7")"), std::string::npos) << reading;
    EXPECT_NE(reading.find("564944454f"), std::string::npos) << "the video channel's opening is recorded";
    EXPECT_NE(reading.find("[131,0,"), std::string::npos) << "a reconnect marker: " << reading;

    // The player answers as a viewer does; the picture before the marker may be passed over
    // when the marker comes before the answer.
    HVRemoteConnectionHVPRecordingPlayer player(path);
    ASSERT_TRUE(player.hvp);
    player.recorder->autoContinue = true;
    player.connection->pause(); // a marker is handled at once, also while paused
    ASSERT_EQ(player.connection->start(), 0);
    ASSERT_TRUE(player.recorder->waitFor("reconnect finished")) << player.recorder->all();
    EXPECT_EQ(player.hvp->state(), HVRemoteConnectionHVP::kHVPStatePlaying);
    EXPECT_EQ(player.recorder->count("auth 0"), 1u);
    EXPECT_TRUE(logs.contains("HVRemoteConnHVP", kYLogLevelInfo, "continuing playback stream"));
    ASSERT_TRUE(player.recorder->waitFor("playback ended")) << player.recorder->all();
    EXPECT_TRUE(HVRemoteConnectionHVPRecordingSamePixels(player.hvp->mainDisplay()->framebuffer.get(),
                                                         session.hvp->mainDisplay()->framebuffer.get()));
    EXPECT_FALSE(player.recorder->seen("error 0"));

    // Given the recording again while playing, the player starts over.
    player.hvp->setPlaybackStream(YFileInputStream::inputStreamWithPath(YStr(path.c_str()).get()).get());
    EXPECT_TRUE(logs.contains("HVRemoteConnHVP", kYLogLevelInfo, "restarting playback"));
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return player.recorder->count("playback ended") == 2; }, hvp_session_test::kBound));
}

// A session of two displays recorded from its start: the player opens a video client for each
// recorded video channel and, once both have their display, lays them out side by side.
TEST(HVRemoteConnectionHVPRecording, TwoRecordedDisplaysPlaySideBySide)
{
    HALVANE_REQUIRE_TOOL("python3");
    AgentLogin login;
    login.channels = hvp_session_test::channelsJSON(hvp_session_test::displaysMessage({64, 32}, 48));
    Session session(hvp_session_test::script({login}));
    ASSERT_TRUE(session.hvp);
    const std::string path = session.agent.path("two.hvrec");
    session.hvp->startRecording(YOutputStream::outputStreamWithFile(YStr(path.c_str()).get()).get());
    ASSERT_TRUE(session.run()) << session.recorder->all();
    EXPECT_TRUE(session.recorder->seen("recording on"));
    ASSERT_TRUE(session.waitUntil([&] { return session.agentLogCount(R"("display": 2, "logical")") >= 1; }));
    session.cue(R"({"video_stream":"VIDEO","stream":{"codec":"yvs","width":32,"height":48,"seed":5,"frames":[)"
                R"({"ack":true,"time":1.5,"yvs":{"tables":"default","factor":4,"rects":[{"x":0,"y":0,"w":32,"h":48}]}}]}})");
    ASSERT_TRUE(session.agentLogged(R"({"cue": 2})"));
    session.connection->cancel(); // finishes the recording
    const std::string reading = HVRemoteConnectionHVPRecordingReading(path);
    ASSERT_NE(reading.find(R"("trailer")"), std::string::npos) << reading;

    HVRemoteConnectionHVPRecordingPlayer player(path);
    ASSERT_TRUE(player.hvp);
    ASSERT_TRUE(player.play()) << player.recorder->all();
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return player.hvp->otherDisplays()->count() == 1 &&
                                                      YCastPtr<HVRemoteDisplay>(player.hvp->otherDisplays()->objectAtIndex(0))->displayID == 2; },
                                         hvp_session_test::kBound));
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return player.renderer->desktopRect() == YIntRect{0, 0, 96, 48}; }, hvp_session_test::kBound))
        << player.renderer->desktopRect().width;
}

// A file that is no recording fails the player once: one without the recording's header at its
// reading ("bad playback info" logged), one with the header and no whole record after it as it
// plays.
TEST(HVRemoteConnectionHVPRecording, AFileThatIsNoRecordingFailsOnce)
{
    halvane::test::TestDaemon folder{"hvp-recording"};
    folder.writeFile("headless.hvrec", "not a recording at all");
    folder.writeFile("broken.hvrec", "HVP001.003.000 and then nothing that ends like a recording");
    for (const char* name : {"headless.hvrec", "broken.hvrec"}) {
        SCOPED_TRACE(name);
        halvane::test::LogCapture logs;
        HVRemoteConnectionHVPRecordingPlayer player(folder.path(name));
        ASSERT_TRUE(player.hvp);
        ASSERT_EQ(player.connection->start(), 0);
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return player.hvp->isCancelled(); }, hvp_session_test::kBound));
        size_t errors = 0;
        for (const std::string& event : player.recorder->events) errors += event.rfind("error -", 0) == 0;
        EXPECT_EQ(errors, 1u) << player.recorder->all();
        EXPECT_FALSE(player.recorder->seen("playback ended"));
        bool logged = false;
        for (const halvane::test::LogRecord& record : logs.records())
            logged = logged || record.message.find("bad playback info") != std::string::npos;
        EXPECT_EQ(logged, std::string(name) == "headless.hvrec");
    }
}

// The player's position and length in seconds on a test clock: a recording whose end lies at
// 90,500,000 microseconds ends there, at 90.5 s of 90.5 s, with the end told once; the speed can
// be set while it plays.
TEST(HVRemoteConnectionHVPRecording, PositionAndDurationInSeconds)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::FakeClock clock;
    halvane::test::TestDaemon folder{"hvp-recording"};
    const std::string path = HVRemoteConnectionHVPRecordingWrite(
        folder,
        R"({"version":[1,3,0],"records":[["open",1,0,"564944454f"],["end",90500000]],"info":{"duration":90500}})",
        "long.hvrec");
    ASSERT_FALSE(path.empty());
    HVRemoteConnectionHVPRecordingPlayer player(path);
    ASSERT_TRUE(player.hvp);
    ASSERT_TRUE(player.startPlaying());
    EXPECT_EQ(player.hvp->playbackDuration(), 90.5);
    EXPECT_EQ(player.hvp->setPlaybackSpeed(1, 1), 0);
    clock.advanceSeconds(90.5);
    ASSERT_TRUE(player.recorder->waitFor("playback ended")) << player.recorder->all();
    EXPECT_EQ(player.hvp->playbackPosition(), 90.5);
    EXPECT_FALSE(player.hvp->isPlaying());
    EXPECT_EQ(player.recorder->count("playback ended"), 1u);
}

// Pause keeps the place: the player stops there, however long it stays paused, and Play goes on
// from it to the end, told once.
TEST(HVRemoteConnectionHVPRecording, PauseKeepsThePositionAndPlayResumesFromIt)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::TestDaemon folder{"hvp-recording"};
    // A record every tenth of a second on a channel nobody listens on for half a second, then
    // nothing (a still screen) until the end at 3 s.
    std::string records = R"(["open",1,0,"564944454f"])";
    for (int tenth = 1; tenth <= 5; ++tenth)
        records += R"(,["data",9,)" + std::to_string(tenth * 100000) + R"(,"00"])";
    const std::string path = HVRemoteConnectionHVPRecordingWrite(
        folder,
        R"({"version":[1,3,0],"records":[)" + records + R"(,["end",3000000]],"info":{"duration":3000}})",
        "paused.hvrec");
    ASSERT_FALSE(path.empty());
    HVRemoteConnectionHVPRecordingPlayer player(path);
    ASSERT_TRUE(player.hvp);
    ASSERT_TRUE(player.startPlaying());
    MHVPlaybackControl* control = player.hvp->playbackControl();
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return control->position() >= 0.7; }, hvp_session_test::kBound));
    control->pause();
    EXPECT_FALSE(control->isPlaying());
    const double paused = control->position();
    EXPECT_LT(paused, 2.5);
    // Longer than what is left of the recording: the paused player neither moves nor ends.
    EXPECT_FALSE(halvane::test::pumpUntil([&] { return player.recorder->seen("playback ended"); }, 3.0))
        << player.recorder->all();
    EXPECT_DOUBLE_EQ(control->position(), paused);
    EXPECT_FALSE(control->isPlaying());
    control->play();
    EXPECT_TRUE(control->isPlaying());
    ASSERT_TRUE(player.recorder->waitFor("playback ended")) << player.recorder->all();
    EXPECT_NEAR(control->position(), 3.0, 0.01);
    EXPECT_EQ(player.recorder->count("playback ended"), 1u);
}

// A recording cut by a crash (its trailer missing) plays to its last whole record, ends as a
// whole one does and tells the player that it was cut short; a whole one does not.
TEST(HVRemoteConnectionHVPRecording, ARecordingCutShortEndsAtItsLastWholeRecord)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::TestDaemon folder{"hvp-recording"};
    const std::string path = HVRemoteConnectionHVPRecordingWrite(
        folder,
        R"({"version":[1,3,0],"records":[["open",1,0,"564944454f"],["data",9,100000,"00"],)"
        R"(["end",200000]],"info":{"duration":200}})",
        "whole.hvrec");
    ASSERT_FALSE(path.empty());
    const std::string whole = folder.readFile("whole.hvrec");
    // Cut inside the end record: what is left ends with the data record.
    folder.writeFile("cut.hvrec", whole.substr(0, whole.find("\x84", 15) + 2));
    for (const char* name : {"cut.hvrec", "whole.hvrec"}) {
        SCOPED_TRACE(name);
        HVRemoteConnectionHVPRecordingPlayer player(folder.path(name));
        ASSERT_TRUE(player.hvp);
        ASSERT_EQ(player.connection->start(), 0);
        ASSERT_TRUE(player.recorder->waitFor("playback ended")) << player.recorder->all();
        EXPECT_EQ(player.hvp->playbackControl()->isCutShort(), std::string(name) == "cut.hvrec");
        EXPECT_FALSE(player.recorder->seen("error -")) << player.recorder->all();
    }
}

// A recording started while one runs finishes that one first: both files end with their
// trailer, and both play.
TEST(HVRemoteConnectionHVPRecording, ASecondRecordingFinishesTheFirst)
{
    HALVANE_REQUIRE_TOOL("python3");
    AgentLogin login;
    Session session(hvp_session_test::script({login}));
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    const std::string first = session.agent.path("first.hvrec"), second = session.agent.path("second.hvrec");
    session.hvp->startRecording(YOutputStream::outputStreamWithFile(YStr(first.c_str()).get()).get());
    ASSERT_TRUE(session.recorder->waitFor("recording on")) << session.recorder->all();
    session.hvp->startRecording(YOutputStream::outputStreamWithFile(YStr(second.c_str()).get()).get());
    ASSERT_TRUE(session.waitUntil([&] { return session.recorder->count("recording on") == 2; })) << session.recorder->all();
    EXPECT_EQ(session.recorder->count("recording off"), 1u) << "the first was finished";
    session.hvp->finishRecording();
    EXPECT_TRUE(session.waitUntil([&] { return session.recorder->count("recording off") == 2; })) << session.recorder->all();
    for (const std::string& path : {first, second}) {
        SCOPED_TRACE(path);
        const std::string reading = HVRemoteConnectionHVPRecordingReading(path);
        EXPECT_NE(reading.find(R"("trailer")"), std::string::npos) << reading;
        HVRemoteConnectionHVPRecordingPlayer player(path);
        ASSERT_TRUE(player.hvp);
        ASSERT_EQ(player.connection->start(), 0);
        ASSERT_TRUE(player.recorder->waitFor("playback ended")) << player.recorder->all();
        EXPECT_FALSE(player.hvp->playbackControl()->isCutShort());
    }
}
