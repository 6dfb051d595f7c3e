// An RDP entry that connects through the cloud reaches xrdp by the hub's relayed and peer-to-peer
// paths, as the program runs it: the fake cloud service answers "clientconnect" with the fake
// hub and the stream key, the hub pairs this session's hub connection with the answering side
// (this system's own hub connection, copying its streams to the tests' HVP agent) by token, and
// the session's HVP client says hello asking for encryption and relays the entry's port over
// the agent connection's virtual sockets, which the agent pipes to xrdp. Relayed, the hub keeps
// what its tunnel carried; peer to peer (UDP reflectors, a second interface besides the
// loopback), every datagram of the test's network is kept. The session shows xrdp's login
// window as a direct session to the same server shows it, names the hub's path in its
// connection information, and nothing of its connection request crosses the hub readable.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/core/RdpTestPki.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/Connectors/CloudTestSupport.h"
#include "Engine/Connectors/ConnInfoTestSupport.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/Hub/HubTestSupport.h"
#include "RizuDuvadudova/YDictionary.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/XrdpServer.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace cloud = halvane::test::cloud;
namespace hub = halvane::test::hub;
using halvane::test::rdp::rdpPki;
using halvane::test::rdp::RDPTestSession;

constexpr const char* kRDPCloudToken = "rdp-pair-token";
constexpr const char* kRDPCloudKey = "5a4b3c2d1e0f9a8b7c6d5e4f3a2b1c0d";
constexpr const char* kRDPCloudUser = "heron-over-the-saltmarsh";

struct RDPCloudCase {
    const char* name;
    bool peerToPeer;
    int32_t mode;
    const char* kind;
};

// The agent: hello (version 1.3, then the varint framing), encryption agreed with the stream
// key, then the virtual dispatcher, whose relays go to xrdp's port.
std::string rdpCloudAgentScript(int port)
{
    return std::string(
               R"({"steps":[{"await_frame":0},{"frame":1,"fields":{"version":[1,3,0]},"framing":"legacy"},)"
               R"({"framing":"varint"},{"await_frame":6},{"frame":7,"fields":{"result":0,"flag":0}},{"encrypt":")") +
           kRDPCloudKey +
           R"("},{"await_frame":8},{"frame":9,"fields":{"result":0}},)"
           R"({"virtual_dispatcher":{"replies":[[3,{"result":0,"encrypted":0}]],"pipe":)" +
           std::to_string(port) + "}}]}";
}

// The session's screen as 32-bit pixels, row by row ("" before it has one).
std::string rdpCloudScreen(RDPTestSession& session)
{
    std::lock_guard<YMutexInline> lock(session.connection->sessionMutex());
    YSmartPtr<RFBFramebuffer> framebuffer = session.rdp->framebuffer();
    YBitmap* bitmap = framebuffer ? framebuffer->bitmap() : nullptr;
    if (!bitmap || bitmap->bytesPerPixel() != 4) return "";
    const YIntSize size = bitmap->size();
    std::string pixels;
    for (int64_t y = 0; y < size.height; ++y)
        pixels.append(reinterpret_cast<const char*>(bitmap->pixelsOfRow(y)), size_t(size.width) * 4);
    return pixels;
}

// Runs the session up to its first whole picture: the certificate of the host accepted, the
// login's end and the picture both let through, while the main loop is served (the cloud
// gateway's outcome reaches the connector there). False with the events in *events, at once
// after an error.
bool rdpCloudShown(RDPTestSession& session, const std::string& host, std::string* events)
{
    auto reached = [&](const std::string& event) {
        // An error ends the wait: the session will not get further.
        halvane::test::pumpUntil(
            [&] { return session.recorder->seen(event) || session.recorder->countOf("error "); },
            hub::kHubBound * 2);
        if (session.recorder->seen(event)) return true;
        *events = "no " + event + ": " + session.recorder->all();
        return false;
    };
    if (session.connection->start() != 0 || !reached("certificate " + host + " new")) return false;
    session.rdp->acceptCertificate();
    if (!reached("auth 0")) return false;
    session.connection->continueWithInit();
    return reached("validated");
}

// The client's log lines, for a failure's message.
std::string rdpCloudLog(const halvane::test::LogCapture& log)
{
    std::string text;
    for (const halvane::test::LogRecord& record : log.records())
        if (record.message.find('\n') == std::string::npos) text += record.tag + ": " + record.message + "\n";
    return text;
}

class RDPConnectionCloud : public testing::TestWithParam<RDPCloudCase> {};

TEST_P(RDPConnectionCloud, ReachesXrdpThroughTheHub)
{
    const RDPCloudCase& c = GetParam();
    HALVANE_REQUIRE_TOOL("xrdp");
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_TOOL("openssl");
    HALVANE_REQUIRE_PKI();
    ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
    std::unique_ptr<halvane::test::PeerNamespace> other;
    halvane::test::TestDaemon capture("udp-capture"), reflectors("udp-reflector");
    if (c.peerToPeer) {
        HALVANE_RUN_IN_NAMESPACES();
        ASSERT_TRUE(halvane::test::sh("echo 1 > /proc/sys/net/ipv6/conf/default/disable_ipv6"));
        other = std::make_unique<halvane::test::PeerNamespace>();
        ASSERT_TRUE(other->entered() && other->link());
        ASSERT_EQ(capture.start({"/usr/bin/python3", hub::hubScript("udp_capture.py")}, 0), "");
    }
    // xrdp's login window, one session at a time.
    halvane::test::XrdpServer xrdp;
    ASSERT_EQ(
        xrdp.start("certificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") +
                   "\nsecurity_layer=tls\nmax_bpp=32\nuse_fastpath=both\n\n[Xvnc]\nname=Xvnc\nlib=libvnc.so\n"
                   "username=ask\npassword=ask\nip=127.0.0.1\nport=-1"),
        "");
    const std::string url =
        std::string("rdp://") + kRDPCloudUser + "@127.0.0.1:" + std::to_string(xrdp.port());

    halvane::test::conninfo::SignedInCloud service;
    ASSERT_EQ(service.failure(), "");
    halvane::test::TestDaemon relay("fake-hub"), agent("hvp-relay-agent");
    ASSERT_EQ(hub::startFakeHub(relay, {"--tcp", "1", "--pair", "--capture"}), "");
    std::vector<std::string> entries = {"tcp://127.0.0.1:" +
                                        std::to_string(hub::hubPorts(relay, "tcp_ports").at(0))};
    if (c.peerToPeer) {
        ASSERT_EQ(hub::startReflectors(reflectors, {"echo", "echo"}), "");
        for (int port : hub::hubPorts(reflectors, "ports"))
            entries.push_back("udp://127.0.0.1:" + std::to_string(port));
    }
    service.service().script(cloud::clientConnectScript(
        entries, kRDPCloudToken, {},
        std::string(R"("crypt":"aes128_cbc","cryptkey":{"data":")") + kRDPCloudKey + "\"}"));
    agent.writeFile("scenario.json", rdpCloudAgentScript(xrdp.port()));
    ASSERT_EQ(
        agent.start({"/usr/bin/python3", halvane::test::sourcePath("Tests/HVPAgent/hvp_agent.py").string(),
                     "scenario.json"},
                    0),
        "");
    YSmartPtr<hub::HubAnsweringSide> answering =
        YMake<hub::HubAnsweringSide>(hub::hubTunnels(entries).get(), agent.port(), kRDPCloudToken);

    std::string relayed, events;
    {
        halvane::test::LogCapture log;
        RDPTestSession session(url, [](RDPSettings* entry) {
            entry->setAgentKind(YStr("agent.useCloud").get());
            entry->setAgentMachineUID(YStr("agent-uid").get());
        });
        ASSERT_TRUE(session.rdp);
        // The cloud entry's computer is named by its machine.
        ASSERT_TRUE(rdpCloudShown(session, "agent-uid.cloud.halvane.invalid", &events))
            << events << "\n"
            << agent.readFile("agent.log") << rdpCloudLog(log);
        relayed = rdpCloudScreen(session);

        YSmartPtr<HVRemoteConnector> connector(session.connection->connector());
        ASSERT_TRUE(connector && connector->cloudGateway());
        YSmartPtr<HVHyperConnection> connection = connector->cloudGateway()->hyperConnection();
        ASSERT_TRUE(connection);
        EXPECT_EQ(connection->mode(), c.mode);
        EXPECT_EQ(answering->mode(), c.mode);
        YSmartPtr<YDictionary> info = session.connection->connectionInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(hub::hubText(info->objectForKey(YStr("kRemoteConnectionCloudConnectionType")).get()),
                  c.kind);
        EXPECT_FALSE(info->objectForKey(YStr("kRemoteConnectionRDPTransportLayer")));
        EXPECT_EQ(hub::hubText(info->objectForKey(YStr("kRemoteConnectionEncryption")).get()), "TLS");
    }
    answering->stop();
    EXPECT_TRUE(answering->failures().empty());

    // The agent read the connection request with the user's name in its cookie, so it
    // deciphered with the key; neither the hub nor the UDP path saw it.
    EXPECT_TRUE(agent.waitForText("plain_in.bin", kRDPCloudUser));
    if (c.peerToPeer) ASSERT_TRUE(hub::hubCaptureCaughtUp(capture)) << capture.output();
    const std::string wire = c.peerToPeer ? capture.readFile("udp.bin") : relay.readFile("tunnel.bin");
    ASSERT_FALSE(wire.empty());
    EXPECT_EQ(wire.find(kRDPCloudUser), std::string::npos);

    // The login window as a session straight to the server shows it, once the relayed one has
    // gone.
    RDPTestSession session(url);
    ASSERT_TRUE(session.rdp);
    ASSERT_TRUE(rdpCloudShown(session, "127.0.0.1", &events)) << events;
    ASSERT_EQ(relayed.size(), size_t(1024) * 768 * 4);
    EXPECT_TRUE(rdpCloudScreen(session) == relayed) << "the relayed login window differs from the direct one";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RDPConnectionCloud,
    testing::Values(RDPCloudCase{"Relayed", false, HVHyperConnection::kModeTunnel, "Relay"},
                    RDPCloudCase{"PeerToPeer", true, HVHyperConnection::kModeYUDP, "UDP"}),
    [](const testing::TestParamInfo<RDPCloudCase>& info) { return std::string(info.param.name); });

} // namespace
