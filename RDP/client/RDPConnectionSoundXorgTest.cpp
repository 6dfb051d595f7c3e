// The audio output channel against xrdp with a real X session: the session registers "rdpsnd" for
// an entry that plays sound here, xrdp's chansrv opens it and sends its formats, the channel
// offers the ones the output plays and answers chansrv's training, whose round trip chansrv logs.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/client/RDPConnectionXorgTestSupport.h"
#include "RDP/core/RdpTestPki.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/XrdpSessionServer.h"

#include <gtest/gtest.h>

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

} // namespace
