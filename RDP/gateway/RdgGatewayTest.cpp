// Through a Remote Desktop Gateway over HTTP to xrdp: the test's own gateway
// (Tests/RDGateway/rdg_gateway.py, NTLM by gss-ntlmssp with each channel's TLS bindings, a
// certificate of the test CA) relays the tunnel to xrdp, and the connection reaches the active
// state with TLS to xrdp inside the tunnel; the gateway's refusals at each step, its silence, and
// the data phase's control packets as the gateway sends them.

#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpNego.h"
#include "RDP/core/RdpTestPki.h"
#include "RDP/gateway/GatewayPeerForTests.h"
#include "RDP/gateway/Rdg.h"
#include "RDP/portability/sspi/NtlmPeerForTests.h"
#include "RDP/update/RdpUpdate.h"

#include "Tests/Support/ExternalTool.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/XrdpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::rdpPki;

// Seconds a connection or set-up may take here. The silent case passes its own 3.0 instead, since
// it has to run the whole time out before it can end.
constexpr double kRdgGatewayTimeout = 20.0;

// Gives each test a gateway peer and, through openDirectly, a tunnel object that the test itself
// holds. The state, close status and reader position can therefore still be inspected after an
// open has failed.
class RdgGatewayTest : public halvane::test::rdg::GatewayPeerTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the lines below change the settings it leaves behind.
        GatewayPeerTest::SetUp();
        settings->tsgRpcTransport = false;
        // This name goes out in the tunnel authorisation, and the first test looks for it in the
        // gateway's log as "client-name HALVANE-TEST".
        replaceSetting(&settings->clientComputerName, "HALVANE-TEST");
    }
    void TearDown() override
    {
        // The tunnel was created on core->transport, so it is let go before the base class takes
        // the connection down.
        rdg = nullptr;
        GatewayPeerTest::TearDown();
    }

    // Opens the tunnel without rdp_transport_open, so a failure leaves rdg in place with the state
    // it stopped in. The -99 for a failed creation differs from the 0, -1 and -2 the tests expect,
    // so it cannot pass for a result of the open itself.
    YResult openDirectly(double timeout = kRdgGatewayTimeout)
    {
        rdg = rdg_create(core->transport);
        return rdg ? rdg_open(rdg.get(), timeout) : -99;
    }

    YSmartPtr<rdpRdg> rdg;
};

TEST_F(RdgGatewayTest, ThroughTheGatewayToXrdpTheDesktopArrives)
{
    HALVANE_REQUIRE_TOOL("xrdp");
    halvane::test::XrdpServer xrdp;
    // startXrdp answers with an empty string on success; other text stops the test here and is
    // shown in the failure.
    ASSERT_EQ(startXrdp(xrdp), "");
    startGateway();
    halvane::test::rdg::DesktopCoverage desktop(core);
    // Captures from before the connection starts, because the transport choice and the
    // authorisation steps are logged while it is being made.
    LogCapture logs;
    ASSERT_EQ(rdp_run_connection(core, nullptr, kRdgGatewayTimeout), 0) << checks() << xrdp.daemon().readFile("xrdp.log");
    // The layer shows that TLS runs inside the tunnel, and the chosen protocol below shows that it
    // was negotiated with xrdp.
    EXPECT_EQ(core->transport->layer, kRdpLayerTlsOverGateway);
    EXPECT_EQ(settings->chosenProtocol, kRdpProtocolTls);
    EXPECT_TRUE(logs.contains("rdpTransport", kYLogLevelDebug, "Trying rdg http transport"));
    for (const char* step : {"Out Channel authorization complete", "In Channel authorization complete",
                             "Channel response received"})
        EXPECT_TRUE(logs.contains("rdg", kYLogLevelDebug, step)) << step;
    EXPECT_EQ(ops->calls, std::vector<std::string>{}) << "the test CA's certificates need no question";

    EXPECT_TRUE(desktop.waitUntilComplete()) << desktop.bitmaps << " bitmap updates\n" << checks();
    rdp_core_disconnect(core);

    const std::string seen = checks();
    // The gateway notes its own checks as "ok" or "FAIL" lines. This search finds a failed check,
    // and the loop below makes sure that the expected ones ran at all.
    EXPECT_EQ(seen.find("FAIL"), std::string::npos) << seen;
    // The last line is put together at run time because it carries xrdp's port: the host and port
    // named in the channel create must be those of the server behind the gateway.
    for (const std::string& line :
         {std::string("ok RDG-Connection-Id carries a braced GUID"), std::string("ok out NTLM with channel bindings complete"),
          std::string("ok in NTLM with channel bindings complete"),
          std::string("ok in channel final request is chunked without Authorization"),
          std::string("ok tunnel authorisation carries the client name"), std::string("client-name HALVANE-TEST"),
          std::string("ok channel create names the host in UTF-16 with its terminator"),
          "channel-create 127.0.0.1 " + std::to_string(xrdp.port())})
        EXPECT_NE(seen.find(line), std::string::npos) << line << "\n" << seen;
}

TEST_F(RdgGatewayTest, RefusalsAndSilenceOfTheGateway)
{
    // Each case names the gateway's behaviour and where the open must stop. The state is the last
    // step reached: a refused handshake stays at kRdgHandshakeSent because the state moves only
    // after the next request has gone out. A refusal or bad packet leaves the layer closed, while
    // the timeout leaves it at TCP, since rdg_run_setup returns -2 without closing the transport.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        double timeout;
        YResult result;
        int32_t state;
        uint32_t layer;
        // A status sent by the gateway ends up here in another form: 0x800759DA reads back as
        // -3032 and 0x800759D8 as -3036. Failures that carry no such status leave it at 0.
        int32_t lastError;
        const char* logged;
    } cases[] = {
        {"first answer 200", {"--mode", "first-200"}, kRdgGatewayTimeout, -1, kRdgHttpNotSupported, kRdpLayerClosed,
         0, "RDG HTTP transport not supported"},
        {"first answer 403", {"--mode", "first-403"}, kRdgGatewayTimeout, -1, kRdgHttpNotSupported, kRdpLayerClosed,
         0, "RDG HTTP transport not supported"},
        {"a bare NTLM in the 401", {"--mode", "bare-ntlm"}, kRdgGatewayTimeout, -1, kRdgOutNegotiateSent,
         kRdpLayerClosed, 0, "Out Channel authorization required"},
        {"no NTLM challenge in the 401", {"--mode", "no-challenge"}, kRdgGatewayTimeout, -1, kRdgOutNegotiateSent,
         kRdpLayerClosed, 0, "Out Channel authorization required"},
        {"the authorised request refused", {"--mode", "refuse-out"}, kRdgGatewayTimeout, -1, kRdgChannelRefused,
         kRdpLayerClosed, 0, "Out Channel authorization required"},
        {"silent after the tunnel create", {"--mode", "silent-after-tunnel-create"}, 3.0, -2, kRdgTunnelCreateSent,
         kRdpLayerTcp, 0, "gateway connect timeout"},
        {"a set-up length of 2^31", {"--mode", "oversized-setup"}, kRdgGatewayTimeout, -1, kRdgHandshakeSent,
         kRdpLayerClosed, 0, "packet length 2147483648 refused"},
        {"the handshake refused", {"--status", "handshake:0x800759DA"}, kRdgGatewayTimeout, -1, kRdgHandshakeSent,
         kRdpLayerClosed, -3032, "handshake refused: 0x800759DA"},
        {"the channel refused", {"--status", "channel:0x800759D8"}, kRdgGatewayTimeout, -1, kRdgChannelCreateSent,
         kRdpLayerClosed, -3036, "channel refused: 0x800759D8"},
        {"a 12-byte handshake response", {"--mode", "handshake-12"}, kRdgGatewayTimeout, 0, kRdgOpened, kRdpLayerTcp,
         0, "Channel response received"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is already set up when the test body starts, so each case takes it down and
        // builds it anew. Otherwise the state, layer and last error of one case would show in the
        // next.
        TearDown();
        SetUp();
        startGateway(c.arguments);
        LogCapture logs;
        EXPECT_EQ(openDirectly(c.timeout), c.result) << checks();
        EXPECT_EQ(rdg->state, c.state);
        EXPECT_EQ(core->transport->layer, c.layer);
        EXPECT_EQ(rdp_instance_get_last_error(instance.get()), c.lastError);
        EXPECT_TRUE(logs.contains("rdg", kYLogLevelDebug, c.logged)) << c.logged;
        // Only the 12-byte case opens. Its response ends after the status, and the version is
        // logged only from 14 bytes on. rfind with position 0 matches at the very start of a
        // message, so a result of 0 would mean that a version line was written.
        if (c.state == kRdgOpened)
            for (const auto& record : logs.records())
                EXPECT_NE(record.message.rfind("server ver ", 0), 0u) << "a 12-byte response has no version";
        EXPECT_EQ(checks().find("FAIL"), std::string::npos) << checks();
    }
}

// A gateway certificate the system does not trust is put to the session as a gateway's (flag 1),
// once per channel; refused, the channel's TLS failure ends the open.
TEST_F(RdgGatewayTest, AnUntrustedGatewayCertificateIsAskedAboutAsTheGateways)
{
    for (bool accepted : {true, false}) {
        SCOPED_TRACE(accepted);
        TearDown();
        SetUp();
        startGateway({"--cert", rdpPki("selfsigned.pem"), "--mode", "handshake-12"});
        // Set before the open, because the question is asked while the channels are being
        // connected.
        ops->certificateAccepted = accepted;
        const YResult result = openDirectly();
        if (accepted) {
            EXPECT_EQ(result, 0) << checks();
            // Two questions, one for the out channel and one for the in channel; the short
            // handshake response does not keep the tunnel from opening.
            EXPECT_EQ(ops->calls, (std::vector<std::string>{"acceptServerCertificate 1", "acceptServerCertificate 1"}));
        } else {
            EXPECT_LT(result, 0);
            // A single question here: the open ends at the first channel, so the second is not
            // reached and the state never leaves kRdgCreated.
            EXPECT_EQ(ops->calls, std::vector<std::string>{"acceptServerCertificate 1"});
            EXPECT_EQ(rdg->state, kRdgCreated);
        }
    }
}

// A gateway that sends its chain through an intermediate of the trusted CA is not asked about;
// one whose intermediate did not sign its certificate is, as the gateway's, and refused stops.
TEST_F(RdgGatewayTest, AGatewayChainIsVerifiedWholeThroughItsIntermediate)
{
    struct Case {
        const char* certificate;
        std::vector<std::string> calls;
    } cases[] = {{"chain.pem", {}}, {"wrong-intermediate-chain.pem", {"acceptServerCertificate 1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.certificate);
        TearDown();
        SetUp();
        startGateway({"--cert", rdpPki(c.certificate), "--mode", "handshake-12"});
        // With the answer set to no, a question cannot go unnoticed: it appears in the calls and
        // also makes the open fail. So the open succeeds exactly when the list of expected calls
        // is empty.
        ops->certificateAccepted = false;
        const YResult result = openDirectly();
        EXPECT_EQ(result >= 0, c.calls.empty()) << checks();
        EXPECT_EQ(ops->calls, c.calls);
    }
}

TEST_F(RdgGatewayTest, AGatewayWithoutTheHttpTransportLeavesTheGatewayFailureRecorded)
{
    startGateway({"--mode", "first-200"});
    LogCapture logs;
    // Goes through the transport rather than openDirectly, to cover what the transport records and
    // releases when the gateway path fails.
    EXPECT_EQ(rdp_transport_open(core->transport, nullptr, nullptr, true, kRdgGatewayTimeout), -1);
    EXPECT_TRUE(logs.contains("rdpTransport", kYLogLevelDebug, "Trying rdg http transport"));
    EXPECT_TRUE(logs.contains("rdg", kYLogLevelDebug, "RDG HTTP transport not supported"));
    EXPECT_EQ(core->result.connectFailureCode, kRdpConnectGatewayFailed);
    // The failed tunnel is not kept on the transport.
    EXPECT_FALSE(core->transport->rdg);
}

// The gateway's script: a keep-alive, a service message, "ABCDEFGH" one byte at a time, an empty
// data packet, "IJ"; after the client's data, a close channel with the status of the case.
TEST_F(RdgGatewayTest, TheDataPhaseAsTheGatewaySendsIt)
{
    // Covers which error wins. The close status 0x800759DB alone reads back as -3033; with error 1
    // recorded beforehand the result is -3001, so the earlier error is kept. A status of 0 records
    // nothing.
    struct Case {
        uint32_t closeStatus;
        bool errorBefore;
        int32_t lastError;
    } cases[] = {{0, false, 0}, {0x800759DB, false, -3033}, {0x800759DB, true, -3001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeStatus);
        TearDown();
        SetUp();
        startGateway({"--mode", "script", "--close-status", std::to_string(c.closeStatus)});
        if (c.errorBefore) rdp_instance_set_last_error(instance.get(), 1);
        LogCapture logs;
        ASSERT_EQ(openDirectly(), 0) << checks();
        std::string delivered;
        int pieces = 0;
        // Becomes true when a read returns with part of a header taken, which proves that the
        // reader kept its place between calls.
        bool resumedInsideAHeader = false;
        bool wrote = false;
        int64_t result = 0;
        // Bounds the loop, so a gateway that never closes the channel fails the expectations below
        // instead of hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            uint8_t buffer[64];
            // Does not block: a positive result is data, 0 means that none is there yet, and a
            // negative one ends the loop.
            result = rdg_read_tunnel(rdg.get(), buffer, sizeof buffer);
            if (result < 0) break;
            if (result > 0) ++pieces;
            delivered.append(reinterpret_cast<char*>(buffer), size_t(result));
            if (rdg->reader.readState == kRdgReadHeader && rdg->reader.headerBytesRead > 0)
                resumedInsideAHeader = true;
            // The script closes the channel only after the client's data, so this write is what
            // lets the loop end. The flag keeps it to one write while the delivered text stays the
            // same.
            if (delivered == "ABCDEFGHIJ" && !wrote) {
                // A write of no bytes succeeds with 0.
                EXPECT_EQ(rdg_write_tunnel(rdg.get(), buffer, 0), 0);
                EXPECT_EQ(rdg_write_tunnel(rdg.get(), reinterpret_cast<const uint8_t*>("xy"), 2), 2);
                wrote = true;
            }
            // Waits only when nothing was delivered; after a delivery more may be ready at once.
            if (result == 0) rdg_wait_tunnel(rdg.get(), 5.0);
        }
        EXPECT_EQ(result, -1) << checks();
        EXPECT_EQ(delivered, "ABCDEFGHIJ");
        // Whole packets would give two pieces, "ABCDEFGH" and "IJ", so more than two shows that
        // data was handed out before its packet was complete.
        EXPECT_GT(pieces, 2) << "the bytes written one at a time arrive in pieces";
        EXPECT_TRUE(resumedInsideAHeader);
        EXPECT_EQ(rdg->closeStatus, c.closeStatus);
        EXPECT_EQ(rdp_instance_get_last_error(instance.get()), c.lastError);
        EXPECT_TRUE(logs.contains("rdg", kYLogLevelInfo, "service message"));
        EXPECT_TRUE(logs.contains("rdg", kYLogLevelDebug, "close channel request, closing"));
        // The result has been checked by now, so its storage serves as the one-byte buffer.
        EXPECT_EQ(rdg_read_tunnel(rdg.get(), reinterpret_cast<uint8_t*>(&result), 1), -1) << "closed for good";
        // The gateway writes its log in its own time, so the test waits for this late entry before
        // it reads the log for the earlier ones.
        ASSERT_TRUE(gateway->waitForText("checks.log", "packet type 0x11"));
        const std::string seen = checks();
        EXPECT_EQ(seen.find("FAIL"), std::string::npos) << seen;
        EXPECT_NE(seen.find("ok client answered with packet type 0x0D"), std::string::npos) << seen;
    }
}

} // namespace
