// An HVP session through the cloud hub: the fake cloud service answers "clientconnect" with the
// fake hub, which pairs this session's hub connection with the answering side (this system's own
// hub connection, relaying its streams to the HVP agent) by token and carries the relayed tunnel,
// by TCP or WebSocket, keeping what it relays. With the service's stream key the session asks
// for encryption and the agent, given the same key, agrees: nothing the two exchange after the
// login crosses the hub readable. On the peer-to-peer path (UDP reflectors, and a second
// interface besides the loopback) the YUDP sockets encipher instead, each side keying its own
// as the agent answers; everything UDP in the test's network is kept. Without a key the session
// runs as before, in the clear, and the connection information says so.

#include "Engine/HVP/Session/HVPHubBridgeTestSupport.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPTestSupport.h"

#include "Engine/Connectors/CloudTestSupport.h"
#include "Engine/Connectors/ConnInfoTestSupport.h"
#include "Engine/Hub/HubTestSupport.h"
#include "RizuDuvadudova/YDictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace cloud = halvane::test::cloud;
namespace hub = halvane::test::hub;
using hvp_session_test::AgentLogin;
using hvp_session_test::Session;

constexpr const char* kHVPCloudToken = "hvp-pair-token";
constexpr const char* kHVPCloudKey = "8f1e2d3c4b5a69788796a5b4c3d2e1f0";
constexpr const char* kHVPCloudPassword = "Wren-7-quartz";
constexpr const char* kHVPCloudPhrase = "violet harbour lights at noon";
constexpr const char* kHVPCloudKeyAnswer = R"("crypt":"aes128_cbc","cryptkey":{"data":"8f1e2d3c4b5a69788796a5b4c3d2e1f0"})";
constexpr const char* kHVPCloudKeyPanel = "AES-128-CBC with the cloud's stream key";
constexpr const char* kHVPCloudNoKeyPanel = "none (the cloud service gave no stream key)";

struct HVPCloudCase {
    const char* name;
    bool webSocket;
    bool peerToPeer;
    // The "clientconnect" answer's entries besides the tunnels and the token.
    const char* answer;
    bool encrypted;
    const char* panel;
    const char* path;
};

class HVRemoteConnectionHVPCloud : public testing::TestWithParam<HVPCloudCase> {};

TEST_P(HVRemoteConnectionHVPCloud, TheStreamKeyHidesTheSessionFromTheHub)
{
    const HVPCloudCase& c = GetParam();
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_PKI();
    std::unique_ptr<halvane::test::PeerNamespace> other;
    halvane::test::TestDaemon capture("udp-capture"), reflectors("udp-reflector");
    if (c.peerToPeer) {
        HALVANE_RUN_IN_NAMESPACES();
        ASSERT_TRUE(halvane::test::sh("echo 1 > /proc/sys/net/ipv6/conf/default/disable_ipv6"));
        other = std::make_unique<halvane::test::PeerNamespace>();
        ASSERT_TRUE(other->entered() && other->link());
        ASSERT_EQ(capture.start({"/usr/bin/python3", hub::hubScript("udp_capture.py")}, 0), "");
    }
    halvane::test::conninfo::SignedInCloud service;
    ASSERT_EQ(service.failure(), "");
    halvane::test::TestDaemon relay("fake-hub");
    const std::vector<std::string> options =
        c.webSocket ? std::vector<std::string>{"--tcp", "0", "--ws", "--pair", "--capture"}
                    : std::vector<std::string>{"--tcp", "1", "--pair", "--capture"};
    ASSERT_EQ(hub::startFakeHub(relay, options), "");
    std::vector<std::string> entries = {
        c.webSocket ? "ws://127.0.0.1:" + std::to_string(hub::hubPorts(relay, "ws_port").at(0)) + "/hub"
                    : "tcp://127.0.0.1:" + std::to_string(hub::hubPorts(relay, "tcp_ports").at(0))};
    if (c.peerToPeer) {
        ASSERT_EQ(hub::startReflectors(reflectors, {"echo", "echo"}), "");
        for (int port : hub::hubPorts(reflectors, "ports")) entries.push_back("udp://127.0.0.1:" + std::to_string(port));
    }
    service.service().script(cloud::clientConnectScript(entries, kHVPCloudToken, {}, c.answer));

    AgentLogin login;
    login.types = "06";
    login.challenge = true;
    if (c.encrypted) login.streamKey = kHVPCloudKey;
    login.agentEnciphers = !c.peerToPeer;
    halvane::test::LogCapture log;
    Session session(hvp_session_test::script({login}), kHVInitFlagClipboard, [](HVPSettings* entry) {
        entry->setAgentKind(YStr("agent.useCloud").get());
        entry->setAgentMachineUID(YStr("agent-uid").get());
    });
    ASSERT_TRUE(session.hvp);
    YSmartPtr<hvp_session_test::HubBridge> answering = YMake<hvp_session_test::HubBridge>(
        hub::hubTunnels(entries).get(), session.agent.port(), kHVPCloudToken, c.encrypted ? kHVPCloudKey : "");
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("auth types 6")) << session.recorder->all();
    YSmartPtr<HVPClientAuthCredentials> answer = YMake<HVPClientAuthCredentials>();
    answer->type = 6;
    answer->login = YStr("jo");
    answer->secret = YStr(kHVPCloudPassword);
    session.hvp->authenticate(answer.get());
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    session.connection->continueWithInit();
    ASSERT_TRUE(session.agentLogged(R"("type": "StartVideo")"));
    session.cue(hvp_session_test::yvsStream(64, 48));
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
    session.connection->continueWithInit();
    // The agent read the credentials and the typed phrase, so it deciphered with the same key.
    EXPECT_TRUE(session.agentLogged(std::string(R"("login": "jo", "secret": ")") + kHVPCloudPassword + "\""));
    EXPECT_EQ(session.hvp->sendString(YStr(kHVPCloudPhrase).get()), 0);
    ASSERT_TRUE(session.agentLogged(std::string(R"("text": ")") + kHVPCloudPhrase + "\""));

    YSmartPtr<YDictionary> info = session.hvp->connectionInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(hub::hubText(info->objectForKey(YStr("kRemoteConnectionEncryption")).get()), c.panel);
    EXPECT_EQ(hub::hubText(info->objectForKey(YStr("kRemoteConnectionCloudConnectionType")).get()), c.path);
    if (!c.webSocket && !c.peerToPeer) {
        // The hub's TCP stream sends the session's small writes (frame acknowledgements, input)
        // at once, as the agent's own socket does.
        YSmartPtr<HVPClient> client = session.hvp->client();
        YSmartPtr<YSocketInputStream> hubStream = client ? YSocketInputStream::fromStreamChain(client->inputStream().get()) : nullptr;
        YSmartPtr<YSocket> hubSocket = hubStream ? hubStream->socket() : nullptr;
        ASSERT_TRUE(hubSocket);
        bool noDelay = false;
        EXPECT_EQ(hubSocket->noDelay(&noDelay), 0);
        EXPECT_TRUE(noDelay);
    }
    EXPECT_EQ(answering->bridged(), c.peerToPeer);
    EXPECT_EQ(answering->keyed(), c.peerToPeer && c.encrypted);
    if (!c.encrypted) {
        EXPECT_TRUE(log.contains("HVConnectorGS", kYLogLevelInfo,
                                 "the cloud service gave no stream key: the hub streams stay as they are"));
        EXPECT_EQ(session.agent.readFile("agent.log").find(R"("type": 18})"), std::string::npos) << "no encryption asked for";
    }

    // What crossed: relayed, the tunnel's bytes both ways and the agent's socket; peer to peer,
    // every datagram (the agent's socket is its own computer's there), once the capture has
    // written them all (it can lag behind on a loaded machine).
    if (c.peerToPeer) ASSERT_TRUE(hub::hubCaptureCaughtUp(capture)) << capture.output();
    const std::string tunnel = c.peerToPeer ? capture.readFile("udp.bin") : relay.readFile("tunnel.bin");
    const std::string wireIn = c.peerToPeer ? tunnel : session.agent.readFile("wire_in.bin");
    const std::string wireOut = c.peerToPeer ? tunnel : session.agent.readFile("wire_out.bin");
    const std::string plainOut = session.agent.readFile("plain_out.bin");
    ASSERT_FALSE(tunnel.empty());
    // From the agent's server information on: the channels, the picture's frame among them.
    const size_t loggedIn = plainOut.find("agentOS");
    ASSERT_NE(loggedIn, std::string::npos);
    const std::string screen = plainOut.substr(loggedIn), clear = plainOut.substr(0, loggedIn);
    ASSERT_GT(screen.size(), 256u);
    for (const std::string* wire : {&tunnel, &wireIn}) {
        EXPECT_EQ(wire->find(kHVPCloudPassword), std::string::npos);
        EXPECT_EQ(wire->find(kHVPCloudPhrase) != std::string::npos, !c.encrypted);
    }
    for (const std::string* wire : {&tunnel, &wireOut}) {
        const size_t shared = hub::hubSharedRuns(screen, *wire, clear);
        if (c.encrypted) EXPECT_EQ(shared, 0u) << hub::hubSharedRunsText(screen, *wire, clear);
        else EXPECT_GT(shared, hub::hubInformativeRuns(screen) / 2) << "the clear session is what the hub relays";
    }

    session.connection->cancel();
    answering->stop();
    EXPECT_TRUE(answering->failures().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, HVRemoteConnectionHVPCloud,
    testing::Values(HVPCloudCase{"RelayedTCP", false, false, kHVPCloudKeyAnswer, true, kHVPCloudKeyPanel, "Relay"},
                    HVPCloudCase{"RelayedWebSocket", true, false, kHVPCloudKeyAnswer, true, kHVPCloudKeyPanel, "Relay"},
                    HVPCloudCase{"RelayedTCPWithoutKey", false, false, R"("crypt":"aes128_cbc")", false,
                                 kHVPCloudNoKeyPanel, "Relay"},
                    HVPCloudCase{"PeerToPeer", false, true, kHVPCloudKeyAnswer, true, kHVPCloudKeyPanel, "UDP"},
                    HVPCloudCase{"PeerToPeerWithoutKey", false, true, R"("crypt":"aes128_cbc")", false,
                                 kHVPCloudNoKeyPanel, "UDP"}),
    [](const testing::TestParamInfo<HVPCloudCase>& info) { return std::string(info.param.name); });

} // namespace
