// The audio output channel against xrdp with a real X session: the session registers "rdpsnd" for
// an entry that plays sound here, xrdp's chansrv opens it and sends its formats, the channel
// offers the ones the output plays and answers chansrv's training, whose round trip chansrv logs;
// and the session's sound, written to chansrv as xrdp's PulseAudio sink writes it, reaches the
// local output in every session.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/client/RDPConnectionXorgTestSupport.h"
#include "RDP/client/RDPXrdpToneTestSupport.h"
#include "RDP/core/RdpTestPki.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/ToneMeasure.h"
#include "Tests/Support/XrdpSessionServer.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/PulseAudioTestServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using halvane::test::rdp::RDPFirstFrameAnswer;
using halvane::test::rdp::RDPTestSession;

TEST(RDPConnectionSoundXorgTest, ChansrvsFormatsAndTrainingAreAnsweredOnRdpsnd)
{
    const std::vector<std::string> missing = halvane::test::XrdpSessionServer::missing();
    HALVANE_REQUIRE(missing.empty(), missing.front());
    HALVANE_REQUIRE(!halvane::test::rdp::rdpPkiFolder().empty(), "no test certificates");
    halvane::test::rdp::TrustTestCa trust;
    halvane::test::XrdpSessionServer server;
    const std::string started = server.start(
        halvane::test::rdp::xrdpTlsGlobals("cliprdr=false\nrdpdr=false\nrdpsnd=true\ndrdynvc=false\nrail=false\n"),
        "exec sleep 3600\n");
    ASSERT_EQ(started, "");
    halvane::test::LogCapture log;
    auto session = std::make_unique<RDPTestSession>("rdp://127.0.0.1:" + std::to_string(server.port()), [](RDPSettings* entry) {
        halvane::test::rdp::xrdpLogin(entry);
        entry->setValueForKey(YStr("rdp.redirectSoundQualityHigh").get(), YStr("rdp.redirectSound").get());
    });
    ASSERT_TRUE(session->rdp);
    // The sound channel needs only the session.
    YSmartPtr<RDPFirstFrameAnswer> firstFrame = YMake<RDPFirstFrameAnswer>();
    ASSERT_TRUE(halvane::test::rdp::startAnsweringFirstFrame(*session, firstFrame.get())) << session->recorder->all();

    // chansrv writes its log in the account's home, named after the session's display.
    const std::string chansrvLog =
        "home/.local/share/xrdp/xrdp-chansrv." + server.display().substr(1) + ".log";
    EXPECT_TRUE(server.daemon().waitForText(chansrvLog, "sound_process_training: round trip time", 60))
        << server.daemon().readFile(chansrvLog);
    EXPECT_TRUE(log.contains("RDPSoundChannel", kYLogLevelDebug, "connecting"));
    EXPECT_TRUE(log.contains("RDPSoundChannel", kYLogLevelDebug, "format supported."));
    EXPECT_TRUE(log.contains("RDPSoundChannel", kYLogLevelDebug, "training"));
    std::string offer;
    for (const halvane::test::LogRecord& record : log.records())
        if (record.tag == "RDPSoundChannel" && record.message.rfind("wNumberOfFormats", 0) == 0) offer = record.message;
    EXPECT_NE(offer, "");
    EXPECT_EQ(offer.rfind("wNumberOfFormats 0 ", 0), std::string::npos) << offer;
    session.reset();
}

constexpr double kRDPConnectionSoundXorgBound = 90.0;
constexpr int kRDPConnectionSoundXorgToneSeconds = 4;

// Session after session of one program against one xrdp server, each later session taking the
// account's X session back: once the session has answered chansrv's training, four seconds of an
// 880 Hz tone at half of full scale are written to chansrv as the session's sound, and they reach
// the local output (a PulseAudio null sink of the test's own, recorded from its monitor) whole,
// at their pitch and level, in every session (a play whose writer was itself held by a busy
// machine is played again). Each session's figures are printed.
void expectEveryXrdpSessionsTone(int sessions)
{
    const std::vector<std::string> missing = halvane::test::XrdpSessionServer::missing();
    HALVANE_REQUIRE(missing.empty(), missing.front());
    HALVANE_REQUIRE(!halvane::test::rdp::rdpPkiFolder().empty(), "no test certificates");
    for (const char* tool : {"python3", "parec"})
        HALVANE_REQUIRE_TOOL(tool);
    halvane::test::PulseTestServer pulse({{"speakers", "Speakers", 44100}});
    HALVANE_REQUIRE(pulse.failure().empty(), pulse.failure());
    halvane::test::rdp::TrustTestCa trust;
    halvane::test::LogCapture log;
    halvane::test::XrdpSessionServer server;
    ASSERT_EQ(server.start(halvane::test::rdp::xrdpTlsGlobals(
                               "cliprdr=false\nrdpdr=false\nrdpsnd=true\ndrdynvc=false\nrail=false\n"),
                           "exec sleep 3600\n"),
              "");
    for (int i = 0; i < sessions; ++i) {
        SCOPED_TRACE(testing::Message() << "session " << i + 1);
        auto session = std::make_unique<RDPTestSession>("rdp://127.0.0.1:" + std::to_string(server.port()),
                                                        [](RDPSettings* entry) {
            halvane::test::rdp::xrdpLogin(entry);
            entry->setValueForKey(YStr("rdp.redirectSoundQualityHigh").get(), YStr("rdp.redirectSound").get());
        });
        ASSERT_TRUE(session->rdp);
        YSmartPtr<RDPFirstFrameAnswer> firstFrame = YMake<RDPFirstFrameAnswer>();
        ASSERT_TRUE(halvane::test::rdp::startAnsweringFirstFrame(*session, firstFrame.get()))
            << session->recorder->all();
        const std::string chansrvLog = halvane::test::rdp::xrdpChansrvLog(server);
        ASSERT_TRUE(server.daemon().waitForContent(chansrvLog, [&](const std::string& log) {
            return halvane::test::rdp::xrdpLogCount(log, "sound_process_training") > size_t(i);
        }, kRDPConnectionSoundXorgBound))
            << server.daemon().readFile(chansrvLog);
        const halvane::test::rdp::XrdpTonePlay play = halvane::test::rdp::playXrdpToneOnTime(
            server, "speakers", kRDPConnectionSoundXorgToneSeconds, kRDPConnectionSoundXorgBound);
        std::printf("session %d: %s\n", i + 1, play.figures.c_str());
        EXPECT_EQ(play.difference, "") << log.messagesOf("RDPSoundChannel") << log.messagesOf("YPulseAudioOut")
                                       << server.daemon().readFile(chansrvLog);
        session.reset();
        if (!play.difference.empty()) break;
    }
}

// Sound plays in every session of a running program.
TEST(RDPConnectionSoundXorgTest, EverySessionsToneReachesTheLocalOutput)
{
    expectEveryXrdpSessionsTone(10);
}

// The one session of a program (the test's own, when it runs alone).
TEST(RDPConnectionSoundXorgTest, OneSessionsToneReachesTheLocalOutput)
{
    expectEveryXrdpSessionsTone(1);
}

// The first session of a freshly started program plays its sound: the test above, each time in a
// program of its own, ten times.
TEST(RDPConnectionSoundXorgTest, TheFirstSessionOfAFreshProgramPlaysItsTone)
{
    const std::vector<std::string> missing = halvane::test::XrdpSessionServer::missing();
    HALVANE_REQUIRE(missing.empty(), missing.front());
    for (const char* tool : {"python3", "parec", "pulseaudio"})
        HALVANE_REQUIRE_TOOL(tool);
    EXPECT_EQ(halvane::test::freshRunsFailure("RDPConnectionSoundXorgTest.OneSessionsToneReachesTheLocalOutput", 10), "");
}

} // namespace
