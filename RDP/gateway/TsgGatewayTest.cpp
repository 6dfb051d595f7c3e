// Through a Remote Desktop Gateway over RPC: the test's own gateway (Tests/RDGateway/rdg_gateway.py
// with --rpc: NTLM on both channels with their TLS bindings and again in the bind, every request's
// signature checked with the bound context) refuses the HTTP transport and relays the tunnel to
// xrdp, and the connection reaches the active state; in its echo mode the RDP byte stream goes
// round through TsProxySendToServer and the receive pipe, with the flow control, a ping and an OUT
// channel replacement on the way; and the gateway's refusals at each step of the set-up.

#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/core/RdpNego.h"
#include "RDP/core/RdpTestPki.h"
#include "RDP/gateway/GatewayPeerForTests.h"
#include "RDP/gateway/Tsg.h"
#include "RDP/portability/sspi/NtlmPeerForTests.h"
#include "RDP/update/RdpUpdate.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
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

// Tests the RPC gateway transport against a gateway process started for each scenario. One test
// runs a full connection to a desktop, one sends a byte stream round through the tunnel's own
// streams, and one goes through a table of refusals. The fixture either lets the core connect or
// opens a tunnel directly. Results are then judged from three sides: the return values and state,
// the captured log, and the checks the gateway writes to its own log.
constexpr double kTsgGatewayTimeout = 20.0;

// Holds the directly opened tunnel beside the gateway and core of the base fixture. The table-like
// tests call TearDown and SetUp themselves to get a fresh set for each case.
class TsgGatewayTest : public halvane::test::rdg::GatewayPeerTest {
protected:
    void SetUp() override
    {
        // The base has to run first, because the settings changed below are its own.
        GatewayPeerTest::SetUp();
        settings->tsgRpcTransport = true;
        replaceSetting(&settings->netbiosComputerName, "HALVANE-TEST");
    }
    void TearDown() override
    {
        // The tunnel keeps plain pointers to the transport and the settings, so it is released
        // before the base takes those down.
        tsg = nullptr;
        GatewayPeerTest::TearDown();
    }

    // The gateway of the RPC transport.
    void startRpcGateway(std::vector<std::string> extra = {})
    {
        // The switch goes in front, so the callers pass just the options of their scenario.
        extra.insert(extra.begin(), "--rpc");
        startGateway(extra);
    }

    // Looks at the gateway's log as it is now, without waiting for a line still to be written.
    bool checked(const std::string& line) const { return checks().find(line) != std::string::npos; }

    // Skips the core's connection and its attempt at the HTTP transport. The host and port only
    // name the target in the channel request, as the scenarios that use this need no server behind
    // the gateway.
    YResult openDirectly(double timeout = kTsgGatewayTimeout)
    {
        tsg = tsg_create(core->transport, settings);
        // A value that tsg_open does not use in these tests, so a tunnel that could not be created
        // is told apart from a refused one.
        if (!tsg) return -99;
        YSmartPtr<YHostEndpoint> target = YHostEndpoint::endpointWithHost(YStr("127.0.0.1").get(), 3389);
        return tsg_open(tsg.get(), target.get(), timeout);
    }

    // Reads the pipe until `wanted` bytes came or the read fails; waits on the stream between.
    std::string readPipe(YInputStream* input, size_t wanted)
    {
        // Returns what came, which may be less than wanted after an error or 30 seconds, and may
        // be more because a read takes up to 3000 bytes. Callers therefore compare the result
        // themselves.
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (got.size() < wanted && std::chrono::steady_clock::now() < deadline) {
            char buffer[3000];
            uint64_t count = 0;
            const YResult result = input->read(buffer, sizeof buffer, &count);
            if (result == 0) got.append(buffer, count);
            else if (result == kYResultSocketEmpty) input->waitForBytes(2.0);
            else break;
        }
        return got;
    }

    YSmartPtr<rdpTsg> tsg;
};

// Covers the whole path: the HTTP attempt, the fallback to RPC, TLS inside the tunnel, a drawn
// desktop and an orderly close.
TEST_F(TsgGatewayTest, AfterTheHttpTransportIsRefusedTheRpcTransportReachesXrdpsDesktop)
{
    HALVANE_REQUIRE_TOOL("xrdp");
    halvane::test::XrdpServer xrdp;
    ASSERT_EQ(startXrdp(xrdp), "");
    startRpcGateway();
    halvane::test::rdg::DesktopCoverage desktop(core);
    // Created before the connection, since the lines about the two transports are logged while it
    // is being set up.
    LogCapture logs;
    ASSERT_EQ(rdp_run_connection(core, nullptr, kTsgGatewayTimeout), 0) << checks() << xrdp.daemon().readFile("xrdp.log");
    EXPECT_EQ(core->transport->layer, kRdpLayerTlsOverGateway);
    EXPECT_EQ(settings->chosenProtocol, kRdpProtocolTls);
    // These lines together show that HTTP was tried and refused and that RPC then carried the
    // connection.
    EXPECT_TRUE(logs.contains("rdpTransport", kYLogLevelDebug, "Trying rdg http transport"));
    EXPECT_TRUE(logs.contains("rdg", kYLogLevelDebug, "RDG HTTP transport not supported"));
    EXPECT_TRUE(logs.contains("rdpTransport", kYLogLevelDebug, "Trying rdg rpc transport"));
    EXPECT_TRUE(logs.contains("tsg", kYLogLevelDebug, "TS Gateway Connection Success"));

    EXPECT_TRUE(desktop.waitUntilComplete()) << desktop.bitmaps << " bitmap updates\n" << checks();
    rdp_core_disconnect(core);
    // The gateway is another process and writes its log in its own time. Waiting for its last
    // expected line makes the copy read below complete.
    ASSERT_TRUE(gateway->waitForText("checks.log", "close tunnel"));

    const std::string seen = checks();
    EXPECT_EQ(seen.find("FAIL"), std::string::npos) << seen;
    // The lines are looked for one by one, so their order in the log is not tested. Calls 1 and 2
    // are the message requests of the set-up and of the close.
    for (const std::string& line :
         {std::string("ok rpc-out NTLM with channel bindings complete"), std::string("ok rpc-in NTLM with channel bindings complete"),
          std::string("ok rpc-in final request announces 1073741824 bytes"), std::string("rpc-out-length 76"),
          std::string("ok rpc-out pragma"), std::string("ok rpc-in pragma"), std::string("ok CONN/A1 read"),
          std::string("ok CONN/B1 read"), std::string("ok bind and auth3 complete the NTLM context"),
          std::string("ok TsProxyCreateTunnel asks for the NAP capabilities"), std::string("machine-name HALVANE-TEST"),
          std::string("ok TsProxyCreateChannel names the server in UTF-16 with its terminator"),
          "rpc-channel-create 127.0.0.1 " + std::to_string(xrdp.port()), std::string("make-tunnel-call 1"),
          std::string("opnum 9"), std::string("close channel"), std::string("make-tunnel-call 2")})
        EXPECT_NE(seen.find(line), std::string::npos) << line << "\n" << seen;
}

// The gateway echoes every byte sent; 160 KB go round in writes of several sizes (longer than one
// request may carry), with the proxy's acknowledgements of each request and one ping. With
// recycling, the OUT channel is replaced on the way.
TEST_F(TsgGatewayTest, TheByteStreamGoesRoundThroughThePipe)
{
    for (const char* mode : {"echo", "recycle"}) {
        SCOPED_TRACE(mode);
        // The fixture has already been set up once by the test framework. Taking it down and up
        // again gives each mode its own gateway, log and tunnel.
        TearDown();
        SetUp();
        startRpcGateway({"--rpc-mode", mode});
        LogCapture logs;
        ASSERT_EQ(openDirectly(), 0) << checks();
        EXPECT_EQ(tsg->state, kTsgChannelCreated);
        EXPECT_EQ(tsg->rpc->maxTransmitFragment, 4088);
        EXPECT_EQ(tsg->rpc->maxReceiveFragment, 5840);
        YSmartPtr<YInputStream> input = tsg_input_stream(tsg.get());
        YSmartPtr<YOutputStream> output = tsg_output_stream(tsg.get());
        std::string sent;
        // The sizes run from a single byte to several requests: 16413 bytes cannot fit into four
        // fragments of 4088. One pass of the six adds up to 33627 bytes, and the loop ends after
        // five passes with 168135.
        const size_t sizes[] = {1, 100, 4056, 4057, 16413, 9000};
        for (int round = 0; sent.size() < 160000; ++round) {
            std::string piece(sizes[round % 6], '\0');
            // Each byte follows from its place in the stream and the round: offset 1 in round 1
            // gives 1 * 7 + 1 = 8. Lost, doubled or swapped pieces therefore show up in the
            // comparison below.
            for (size_t i = 0; i < piece.size(); ++i)
                piece[i] = char((sent.size() + i) * 7 + round);
            ASSERT_EQ(output->write(piece.data(), piece.size()), 0);
            sent += piece;
        }
        const std::string echoed = readPipe(input.get(), sent.size());
        // Compared by size first, so a failure reports two numbers; the contents are compared as a
        // plain truth value, which keeps the long binary strings out of the message.
        EXPECT_EQ(echoed.size(), sent.size()) << checks();
        EXPECT_TRUE(echoed == sent) << "the echoed stream differs";
        // Once the whole stream is acknowledged, the window is expected at its full size again and
        // not reduced by the bytes sent.
        EXPECT_EQ(tsg->rpc->virtualConnection->defaultInChannel->senderAvailableWindow, 65536);
        // The stream took more than 40 requests. If answered calls stayed in the list, the count
        // would be far above this limit.
        EXPECT_LT(ArrayList_Count(tsg->rpc->client->calls), 8) << "answered calls are retired";
        // After the replacement the new OUT channel must be the default one and open, with no
        // second channel left over. That the stream above came back whole shows that no bytes were
        // lost in the change.
        if (std::string(mode) == "recycle") {
            EXPECT_TRUE(checked("ok OUT channel recycled")) << checks();
            EXPECT_TRUE(checked("rpc-out-length 120"));
            EXPECT_EQ(tsg->rpc->virtualConnection->defaultOutChannel->state, kRpcChannelOpened);
            EXPECT_FALSE(tsg->rpc->virtualConnection->nonDefaultOutChannel);
            EXPECT_TRUE(logs.contains("rts", kYLogLevelDebug, "Receiving OUT R2/B3 RTS PDU"));
        }
        // The gateway ends the pipe after "END": the tunnel closes without its channel call.
        ASSERT_EQ(output->write("END", 3), 0);
        // The echo of these three bytes still arrives before the pipe ends, so it is read first
        // and the end is awaited afterwards.
        EXPECT_EQ(readPipe(input.get(), 3), "END");
        uint8_t byte = 0;
        uint64_t count = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The loop has to keep reading, because the end of the pipe is noticed while the gateway's
        // PDUs are being read. The deadline keeps a missing end from hanging the test.
        while (tsg->state != kTsgTunnelClosing && std::chrono::steady_clock::now() < deadline)
            if (input->read(&byte, 1, &count) == kYResultSocketEmpty) input->waitForBytes(1.0);
        EXPECT_EQ(tsg->state, kTsgTunnelClosing);
        EXPECT_TRUE(core->result.disconnectRequested);
        // In the closing state tsg_close goes straight to the tunnel's calls, and the gateway's
        // log is checked below for the absent channel call.
        EXPECT_EQ(tsg_close(tsg.get()), 0);
        ASSERT_TRUE(gateway->waitForText("checks.log", "close tunnel"));
        const std::string seen = checks();
        EXPECT_EQ(seen.find("close channel"), std::string::npos) << "the ended pipe's channel is not closed";
        EXPECT_EQ(seen.find("FAIL"), std::string::npos) << seen;
        EXPECT_NE(seen.find("ok flow-control acknowledgement to the OUT proxy"), std::string::npos) << seen;
        EXPECT_NE(seen.find("ok ping answered"), std::string::npos) << seen;
    }
}

TEST_F(TsgGatewayTest, RefusalsOfTheGateway)
{
    // Each case names the gateway's behaviour, then the expected result of the open, the last
    // error, its text if there is one, and a log line with its tag. A last error of 0 means that
    // none is recorded. The fault 0x1C000001 is expected as 1767, which is the 0x000006E7 in its
    // log line. The silent case uses 3 seconds so that its -2 comes soon, and the last case
    // expects success, with the message arriving ahead of the channel's answer.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        double timeout;
        YResult result;
        int32_t lastError;
        const char* lastErrorText;
        const char* tag;
        const char* logged;
    } cases[] = {
        {"OUT channel answered 401", {"--rpc-mode", "out-401"}, kTsgGatewayTimeout, -1, rdp_map_error_code(0x10001),
         nullptr, "rts", "rts_connect error! Status Code: 401"},
        {"OUT channel answered 503", {"--rpc-mode", "out-503"}, kTsgGatewayTimeout, -1, rdp_map_error_code(0x10002),
         "Service Unavailable", "rts", "rts_connect error! Status Code: 503"},
        {"CONN/C2 before CONN/A3", {"--rpc-mode", "c2-first"}, kTsgGatewayTimeout, -1, 0, nullptr, "rts",
         "Unexpected RTS PDU: Expected CONN/A3"},
        {"a bind-nak", {"--rpc-mode", "bind-nak"}, kTsgGatewayTimeout, -1, 0, nullptr, "rpcbind",
         "rpc_secure_bind: error receiving bind ack pdu!"},
        {"fault 0x1C000001", {"--rpc-mode", "fault"}, kTsgGatewayTimeout, -1, rdp_map_error_code(1767),
         "RPC_S_ZERO_DIVIDE", "rpcfault", "status: RPC_S_ZERO_DIVIDE (0x000006E7)"},
        {"fault 0x57", {"--rpc-mode", "fault", "--fault-status", "0x57"}, kTsgGatewayTimeout, -1,
         rdp_map_error_code(0x57), "RPC_S_INVALID_ARG", "rpcfault", "status: RPC_S_INVALID_ARG (0x00000057)"},
        {"authorisation denied", {"--rpc-mode", "nap-denied"}, kTsgGatewayTimeout, -1,
         rdp_map_error_code(kTsgNapAccessDenied), nullptr, "tsg", "status: E_PROXY_NAP_ACCESSDENIED (0x800759DB)"},
        {"a consent message of 65537 bytes", {"--rpc-mode", "long-consent"}, kTsgGatewayTimeout, -1, 0, nullptr,
         "tsg", "Out of Spec Message Length 65537"},
        {"no message in the tunnel response", {"--rpc-mode", "no-message"}, kTsgGatewayTimeout, -1, 0, nullptr,
         "tsg", "Unexpected Message Type: 0x0"},
        {"silent after the tunnel request", {"--rpc-mode", "silent-create-tunnel"}, 3.0, -2, 0, nullptr, "RpcClient",
         "no PDU from the gateway"},
        {"a consent message before the channel", {"--rpc-mode", "consent-first"}, kTsgGatewayTimeout, 0, 0, nullptr,
         "tsg", "Consent Message: Please agree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case keeps the last error and the log lines of one refusal from
        // being found in the next.
        TearDown();
        SetUp();
        startRpcGateway(c.arguments);
        LogCapture logs;
        EXPECT_EQ(openDirectly(c.timeout), c.result) << checks();
        EXPECT_EQ(rdp_instance_get_last_error(instance.get()), c.lastError);
        // Cases without a text leave it unchecked. The text is asserted to exist before it is
        // read, so a missing one ends the test instead of crashing it.
        if (c.lastErrorText) {
            ASSERT_TRUE(core->result.lastResultText);
            EXPECT_STREQ(core->result.lastResultText->UTF8String(), c.lastErrorText);
        }
        EXPECT_TRUE(logs.contains(c.tag, kYLogLevelDebug, c.logged)) << c.logged;
        // A refusal the gateway was told to make is not a failed check, so its log must stay free
        // of FAIL in these cases too.
        EXPECT_EQ(checks().find("FAIL"), std::string::npos) << checks();
    }
}

} // namespace
