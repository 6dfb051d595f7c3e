// Security negotiation: the connection request bytes (routing token, cookie, negotiation request)
// and the preconnection PDU as a table; and whole negotiations against the Python RDP peer of
// Tests/RDPPeer: the fall-back from NLA to TLS on a new connection (TLS by Python's ssl, data
// echoed through our TLS layer), the answers that end a negotiation, the bare confirm, the
// preconnection PDU on the wire and the gateway's local probe.

#include "RDP/core/RdpNego.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpTestPki.h"
#include "RDP/core/Tpkt.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::TestDaemon;
using halvane::test::rdp::rdpPki;

constexpr double kTimeout = 10.0;

std::string hex(const uint8_t* bytes, uint64_t length)
{
    return halvane::test::rdp::hexOfBytes(bytes, length);
}

std::string hexOf(const std::string& text)
{
    return hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

class RdpNegoTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        RdpConnectionTest::SetUp();
        nego = rdp_nego_create(core->transport);
    }
    void TearDown() override
    {
        nego = nullptr;
        RdpConnectionTest::TearDown();
    }

    // The Python peer in a mode, with TLS when asked; the nego aimed at it.
    void startPeer(const std::string& mode, bool tls = false)
    {
        HALVANE_REQUIRE_TOOL("python3");
        const int port = halvane::test::freeLoopbackPort();
        std::vector<std::string> argv = {"python3", halvane::test::sourcePath("Tests/RDPPeer/rdp_peer.py"),
                                         std::to_string(port), mode};
        if (tls) {
            ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
            argv.push_back(rdpPki("server.pem"));
            argv.push_back(rdpPki("server.key"));
        }
        peer = std::make_unique<TestDaemon>("rdp-nego-peer");
        ASSERT_EQ(peer->start(argv, port), "");
        aimAt(port);
        YSmartPtr<YString> host = YString::stringWithUTF8String("127.0.0.1");
        rdp_nego_set_target(nego.get(), YHostEndpoint::endpointWithHost(host.get(), port).get(), nullptr);
    }

    std::vector<std::string> requests() const
    {
        std::vector<std::string> lines;
        std::string text = peer->readFile("requests.txt");
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }

    void enable(bool rdp, bool tls, bool nla)
    {
        rdp_nego_set_negotiation_enabled(nego.get(), true);
        rdp_nego_enable_rdp(nego.get(), rdp);
        rdp_nego_enable_tls(nego.get(), tls);
        rdp_nego_enable_nla(nego.get(), nla);
    }

    YSmartPtr<rdpNego> nego;
    std::unique_ptr<TestDaemon> peer;
};

std::string requestBytes(rdpNego* nego, uint32_t requested)
{
    YSmartPtr<wStream> s = YMake<wStream>();
    EXPECT_TRUE(s->initWithCapacity(16));
    EXPECT_TRUE(rdp_nego_write_connection_request(nego, s.get(), requested));
    return hex(s->data, ws_position(s.get()));
}

TEST_F(RdpNegoTest, ConnectionRequestCarriesTokenOrCookieThenTheNegotiationRequest)
{
    const std::string header = "e00000000000";
    const std::string negotiation3 = "0100080003000000";
    const std::string longCookie(300, 'u');
    struct Case {
        const char* name;
        std::string token;
        const char* cookie;
        uint32_t requested;
        std::string body;
    } cases[] = {
        {"three-letter token gets CR LF", "abc", nullptr, 3, hexOf("abc\r\n") + negotiation3},
        {"token ending in CR LF as it is", "xy\r\n", nullptr, 3, hexOf("xy\r\n") + negotiation3},
        {"token wins over cookie", "abc", "user", 3, hexOf("abc\r\n") + negotiation3},
        {"cookie", "", "user", 1, hexOf("Cookie: mstshash=user\r\n") + "0100080001000000"},
        {"cookie cut to the limit", "", longCookie.c_str(), 3,
         hexOf("Cookie: mstshash=" + std::string(200, 'u') + "\r\n") + negotiation3},
        {"protocols 0: no negotiation request", "", nullptr, 0, ""},
    };
    rdp_nego_set_cookie_max_length(nego.get(), 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rdp_nego_set_routing_token(
            nego.get(), c.token.empty() ? nullptr : reinterpret_cast<const uint8_t*>(c.token.data()),
            uint32_t(c.token.size()));
        rdp_nego_set_cookie(nego.get(), c.cookie);
        const std::string bytes = requestBytes(nego.get(), c.requested);
        const size_t total = bytes.size() / 2;
        char tpkt[32];
        std::snprintf(tpkt, sizeof tpkt, "0300%04zx%02zx", total, total - 5);
        EXPECT_EQ(bytes, tpkt + header + c.body);
    }
}

TEST_F(RdpNegoTest, RequestLongerThanItsLengthIndicatorIsRefused)
{
    // At the default limit of 255 a long cookie cannot fit the one-byte length indicator: the
    // request is refused rather than sent with a wrapped length.
    const std::string longCookie(300, 'u');
    rdp_nego_set_cookie(nego.get(), longCookie.c_str());
    YSmartPtr<wStream> s = YMake<wStream>();
    ASSERT_TRUE(s->initWithCapacity(16));
    LogCapture logs;
    EXPECT_FALSE(rdp_nego_write_connection_request(nego.get(), s.get(), 3));
    EXPECT_TRUE(logs.contains("rdpNego", kYLogLevelDebug, "connection request of 293 bytes"));
}

TEST_F(RdpNegoTest, PreconnectionPduOfVersionTwo)
{
    YSmartPtr<wStream> s = YMake<wStream>();
    ASSERT_TRUE(s->initWithCapacity(8));
    rdp_nego_set_preconnection_id(nego.get(), 0x01020304);
    rdp_nego_set_preconnection_blob(nego.get(), "ab");
    ASSERT_TRUE(rdp_nego_write_preconnection(nego.get(), s.get()));
    // cbSize 24, flags 0, version 2, the id, cchPCB 3 (with the zero), "ab" in UTF-16.
    EXPECT_EQ(hex(s->data, ws_position(s.get())), "18000000000000000200000004030201030061006200"
                                                  "0000");

    ws_to_start(s.get());
    rdp_nego_set_preconnection_blob(nego.get(), nullptr);
    ASSERT_TRUE(rdp_nego_write_preconnection(nego.get(), s.get()));
    EXPECT_EQ(hex(s->data, ws_position(s.get())), "120000000000000002000000040302010000");

    ws_to_start(s.get());
    rdp_nego_set_preconnection_blob(nego.get(), "\xff\xfe");
    EXPECT_FALSE(rdp_nego_write_preconnection(nego.get(), s.get()));
}

TEST_F(RdpNegoTest, HybridRequiredFallsBackToTlsOnANewConnection)
{
    startPeer("hybrid", true);
    enable(false, true, true);
    settings->ignoreCert = true;
    rdp_nego_set_send_preconnection(nego.get(), true);
    rdp_nego_set_preconnection_blob(nego.get(), "ab");
    LogCapture logs;
    ASSERT_GE(rdp_nego_connect(nego.get(), kTimeout), 0);
    EXPECT_TRUE(logs.contains("rdpNego", kYLogLevelDebug, "Error: HYBRID_REQUIRED_BY_SERVER"));
    EXPECT_TRUE(logs.contains("rdpNego", kYLogLevelDebug, "Negotiated TLS security"));
    EXPECT_EQ(nego->chosenProtocol, kRdpProtocolTls);
    EXPECT_EQ(settings->chosenProtocol, kRdpProtocolTls);
    EXPECT_EQ(settings->offeredProtocols, kRdpProtocolTls);
    EXPECT_TRUE(ops->calls.empty()) << "ignoreCert asks nobody";

    // NLA and TLS were asked on the first connection (behind the preconnection PDU), TLS alone on
    // a second one.
    ASSERT_TRUE(peer->waitForText("requests.txt", "0100080001000000\n"));
    const std::vector<std::string> lines = requests();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "pcb 180000000000000002000000000000000300610062000000");
    EXPECT_EQ(lines[1], "030000130ee000000000000100080003000000") << "the NLA try";
    EXPECT_EQ(lines[2], "030000130ee000000000000100080001000000") << "the TLS try";
    // Data through the TLS layer both ways: the peer echoes it inside TLS.
    rdpTransport* t = core->transport;
    EXPECT_EQ(t->layer, kRdpLayerTls);
    wStream* out = transport_get_send_stream(t, 64);
    tpkt_put_header(out, 12);
    tpdu_put_data(out);
    ws_put_bytes(out, "hello", 5);
    ASSERT_EQ(rdp_transport_send(t, out), 12);
    wStream* in = transport_get_blocking_read_stream(t, 64);
    ASSERT_EQ(rdp_transport_receive_pdu(t, in), 12);
    EXPECT_EQ(std::memcmp(in->data + 7, "hello", 5), 0);
}

TEST_F(RdpNegoTest, AnswersThatEndTheNegotiation)
{
    struct Case {
        const char* mode;
        bool rdp, tls, nla;
        YResult result;
        uint32_t chosen;
    } cases[] = {
        {"select:1", false, false, true, -1, 0},  // TLS chosen while it is disabled
        {"select:2", false, true, false, -1, 0},  // NLA was not offered
        {"select:8", false, true, true, -1, 0},   // extended NLA was not offered
        {"short", false, true, false, -1, 0},     // a response shorter than its fields
        {"code:0xF0", false, true, false, -1, 0}, // another TPDU code
        {"fail:1", true, false, false, -1, 0},    // a failure in the RDP step
        {"bare", true, true, false, 0, 0},        // no negotiation data: standard security
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        nego = rdp_nego_create(core->transport);
        startPeer(c.mode);
        enable(c.rdp, c.tls, c.nla);
        EXPECT_EQ(rdp_nego_connect(nego.get(), kTimeout), c.result);
        EXPECT_EQ(nego->state, uint32_t(kNegoStateFinal));
        if (c.result == 0) {
            EXPECT_EQ(settings->chosenProtocol, c.chosen);
            EXPECT_TRUE(settings->useStandardSecurity);
            EXPECT_EQ(settings->encryptionMethod, 19u);
            EXPECT_EQ(settings->serverEncryptionLevel, 2u);
        }
        rdp_nego_disconnect(nego.get());
    }
}

TEST_F(RdpNegoTest, GatewayBypassProbesWithTwoSeconds)
{
    startPeer("confirm");
    enable(true, false, false);
    nego->tsgEnabled = true;
    nego->tsgBypassLocal = true;
    LogCapture logs;
    EXPECT_EQ(rdp_nego_connect(nego.get(), kTimeout), 0);
    EXPECT_TRUE(logs.contains("rdpNego", kYLogLevelDebug, "Detecting if host 127.0.0.1:"));
    EXPECT_EQ(core->transport->waitTimeout, kNegoBypassProbeSeconds);
}

} // namespace
