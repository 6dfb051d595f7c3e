// The VNC session's reports to the cloud service against x11vnc under Xvfb: started once the
// handshake is through, ongoing from the message loop a minute later (test clock), finished when
// the connect attempt ends; the fake cloud service records every body.

#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "Engine/Connectors/ConnInfoTestSupport.h"
#include "Engine/RemoteConnection/HVConnInfoGS.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace halvane::test;

namespace {

// Follows one session through its three reports in order. Each is fetched and its number asserted
// before the next step, so the later checks can index the first entry and a surplus report fails
// the test.
TEST(RFBConnectionReportsLive, StartedOngoingAndFinishedReachTheCloudService)
{
    REQUIRE_X11VNC();
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_PKI();
    halvane::test::conninfo::SignedInCloud cloud;
    ASSERT_EQ(cloud.failure(), "");
    // In place before the session is made, so the session's minute of waiting passes when the test
    // advances the clock and not in real time.
    halvane::test::FakeClock clock;
    halvane::test::VNCTestDisplay display;
    ASSERT_NO_FATAL_FAILURE(halvane::test::vncsession::startDisplay(display, ""));
    halvane::test::vncsession::Session session(display.port());
    ASSERT_TRUE(session.rfb);
    ASSERT_TRUE(session.connection->connectionReporter());
    ASSERT_TRUE(session.connection->connector());
    EXPECT_FALSE(session.connection->connector()->cloudTransportInfo()) << "a direct connector has none";
    ASSERT_EQ(session.connection->start(), 0);
    // Each continueWithInit waits for the event before it: authentication first, then validation.
    // The started report is looked for only after the second call.
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    session.connection->continueWithInit();
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
    session.connection->continueWithInit();

    std::vector<halvane::test::gs::Recorded> started = cloud.reports("connection_started", 1);
    ASSERT_EQ(started.size(), 1u);
    // The token of the started report is kept because the ongoing and the finished one must carry
    // the same, which ties all three to one connection.
    const std::string token = started[0].bodyText("token");
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(started[0].bodyText("type"), "vnc");
    EXPECT_EQ(started[0].bodyText("target_addr"), "127.0.0.1");
    // The port has to arrive as a number object, so the cast is checked before its value is
    // compared.
    YSmartPtr<YNumber> port = YCastPtr<YNumber>(started[0].body()->objectForKey(YStr("target_port")).get());
    ASSERT_TRUE(port);
    EXPECT_EQ(port->longLongValue(), display.port());
    EXPECT_FALSE(started[0].bodyHas("info"));
    EXPECT_FALSE(started[0].bodyHas("target_machine_uid"));
    // The clock has not moved yet, so no ongoing report may exist.
    EXPECT_TRUE(cloud.reports("connection_ongoing").empty());

    // One second past the minute, enough for one ongoing report but not for a second.
    clock.advanceSeconds(61);
    std::vector<halvane::test::gs::Recorded> ongoing = cloud.reports("connection_ongoing", 1);
    ASSERT_EQ(ongoing.size(), 1u);
    EXPECT_EQ(ongoing[0].bodyText("token"), token);

    session.connection->cancel();
    std::vector<halvane::test::gs::Recorded> finished = cloud.reports("connection_finished", 1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].bodyText("token"), token);
    // Still the one from before: cancelling adds a finished report and no further ongoing one.
    EXPECT_EQ(cloud.reports("connection_ongoing").size(), 1u);
}

} // namespace
