// A VNC entry that connects through the cloud reaches x11vnc under Xvfb by each of the hub's
// paths: the fake cloud service answers "clientconnect" with the fake hub, which pairs this
// session's hub connection with the answering side (this system's own hub connection, relaying
// its streams to x11vnc) by token. The set-up forces the path: no UDP reflectors give the tunnel;
// reflectors, with each side behind a translating router of its own, give peer-to-peer YUDP;
// reflectors with UDP between the sides dropped leave the answering side's TCP entry point. The test-only HVP
// client hands the hub streams to the session.

#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "Engine/Connectors/CloudTestSupport.h"
#include "Engine/Connectors/ConnInfoTestSupport.h"
#include "Engine/Connectors/HVConnectorGS.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/Hub/HubTestSupport.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace halvane::test;
using namespace halvane::test::vncsession;

namespace {

namespace cloud = halvane::test::cloud;
namespace hub = halvane::test::hub;

constexpr const char* kCloudLiveToken = "pair-token";

// The cloud road's log lines, for a failure's message.
std::string cloudLiveLog(const LogCapture& log)
{
    std::string text;
    for (const LogRecord& record : log.records())
        if (record.message.find('\n') == std::string::npos) text += record.tag + ": " + record.message + "\n";
    return text;
}

struct CloudLiveCase {
    const char* name;
    // UDP reflectors (and namespaces); both sides behind a translating router of their own, the
    // hub in a public network between; UDP between the sides dropped.
    bool reflectors;
    bool translated;
    bool dropUDP;
    int32_t mode;
    const char* transport;
    const char* kind;
};

// This side behind router A, the answering side behind router B, both routers masquerading what
// leaves for the public network (10.50.1.0/24 and 10.50.2.0/24 of the public namespace), where
// the hub and the reflectors listen on 10.50.1.1.
struct CloudLiveNetwork {
    PeerNamespace routerA, routerB, publicNet, sideB;

    bool build()
    {
        if (!routerA.entered() || !routerB.entered() || !publicNet.entered() || !sideB.entered())
            return false;
        const hub::HubShell here = hub::hubHostShell(), shellA = hub::hubShell(routerA),
                            shellB = hub::hubShell(routerB), shellP = hub::hubShell(publicNet),
                            shellSB = hub::hubShell(sideB);
        return hub::hubLink(here, "lan0", "10.1.0.2", routerA.tid(), shellA, "lan1", "10.1.0.1") &&
               hub::hubLink(shellA, "wanA", "10.50.1.2", publicNet.tid(), shellP, "pa", "10.50.1.1") &&
               hub::hubLink(shellP, "pb", "10.50.2.1", routerB.tid(), shellB, "wanB", "10.50.2.2") &&
               hub::hubLink(shellB, "lan0", "10.2.0.1", sideB.tid(), shellSB, "lan1", "10.2.0.2") &&
               here("ip route add default via 10.1.0.1") && shellA("ip route add default via 10.50.1.1") &&
               shellB("ip route add default via 10.50.2.1") && shellSB("ip route add default via 10.2.0.1") &&
               hub::hubRouter(shellA, "wanA", "masquerade") && hub::hubRouter(shellB, "wanB", "masquerade") &&
               hub::hubRouter(shellP, "", "");
    }
};

} // namespace

class RFBConnectionCloudLive : public testing::TestWithParam<CloudLiveCase> {};

TEST_P(RFBConnectionCloudLive, ReachesTheServerThroughTheHub)
{
    const CloudLiveCase& c = GetParam();
    REQUIRE_X11VNC();
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_PKI();
    if (c.reflectors) {
        HALVANE_RUN_IN_NAMESPACES();
        ASSERT_TRUE(halvane::test::sh("echo 1 > /proc/sys/net/ipv6/conf/default/disable_ipv6"));
    }
    std::unique_ptr<PeerNamespace> other;
    std::unique_ptr<CloudLiveNetwork> network;
    if (c.translated) {
        network = std::make_unique<CloudLiveNetwork>();
        ASSERT_TRUE(network->build());
    } else if (c.reflectors) {
        // A second interface (10.77.0.1) besides the loopback, as a computer on a network has.
        other = std::make_unique<PeerNamespace>();
        ASSERT_TRUE(other->entered() && other->link());
    }
    // Where the answering side and the hub live: this namespace, or their own.
    auto onSideB = [&](const std::function<void()>& task) { network ? network->sideB.run(task) : task(); };
    auto onPublic = [&](const std::function<void()>& task) {
        network ? network->publicNet.run(task) : task();
    };
    const std::string hubAddress = network ? "10.50.1.1" : "127.0.0.1";
    cloud::HubRelayTestClient::registerOnce();
    conninfo::SignedInCloud service;
    ASSERT_EQ(service.failure(), "");
    TestDaemon peer("fake-hub"), reflectors("udp-reflector");
    std::string started;
    onPublic([&] { started = hub::startFakeHub(peer, {"--tcp", "1", "--pair", "--bind", hubAddress}); });
    ASSERT_EQ(started, "");
    std::vector<std::string> entries = {"tcp://" + hubAddress + ":" +
                                        std::to_string(hub::hubPorts(peer, "tcp_ports").at(0))};
    if (c.reflectors) {
        onPublic([&] { started = hub::startReflectors(reflectors, {"echo", "echo"}, hubAddress); });
        ASSERT_EQ(started, "");
        const std::vector<int> ports = hub::hubPorts(reflectors, "ports");
        for (int port : ports)
            entries.push_back("udp://" + hubAddress + ":" + std::to_string(port));
        if (c.dropUDP) {
            const std::string kept = "{ " + std::to_string(ports[0]) + ", " + std::to_string(ports[1]) + " }";
            ASSERT_TRUE(
                halvane::test::sh("nft add table ip hvudp && "
                                  "nft add chain ip hvudp out '{ type filter hook output priority 0; }' && "
                                  "nft add rule ip hvudp out meta l4proto udp udp dport != " +
                                  kept + " udp sport != " + kept + " drop"));
        }
    }
    service.service().script(cloud::clientConnectScript(entries, kCloudLiveToken));
    VNCTestDisplay display;
    bool shown = false;
    onSideB([&] {
        VNCTestDisplay::Options options;
        options.server = VNCTestDisplay::Server::X11vnc;
        shown = display.start(options) && display.drawPattern(1);
    });
    ASSERT_TRUE(shown) << display.error();
    LogCapture log;
    YSmartPtr<hub::HubAnsweringSide> agent;
    onSideB([&] { agent = YMake<hub::HubAnsweringSide>(hub::hubTunnels(entries), display.port(), kCloudLiveToken); });

    Session session(display.port(), withSecurityNone([](RFBSettings* entry) {
                        entry->setAgentKind(str("agent.useCloud").get());
                        entry->setAgentMachineUID(str("agent-uid").get());
                    }));
    ASSERT_TRUE(session.rfb);
    ASSERT_EQ(session.connection->start(), 0);
    // The gateway's outcome reaches the connector on the main thread.
    ASSERT_TRUE(pumpUntil([&] { return session.recorder->seen("auth 0"); }, hub::kHubBound * 2))
        << session.recorder->all() << "\n"
        << cloudLiveLog(log);
    session.connection->continueWithInit();
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
    session.connection->continueWithInit();

    RGBImage screen;
    onSideB([&] { screen = display.screenshot(); });
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(differences(session.rfb->frameBufferLayer().get(), screen), 0);

    YSmartPtr<HVRemoteConnector> connector(session.connection->connector());
    ASSERT_TRUE(connector);
    auto* client = YCastPtr<cloud::HubRelayTestClient>(connector->cloudTunnelClient().get());
    ASSERT_TRUE(client);
    EXPECT_EQ(client->calls(),
              (std::vector<std::string>{"hello 1", "relay " + std::to_string(display.port()) + " 1"}));
    YSmartPtr<HVHyperConnection> connection = connector->cloudGateway()->hyperConnection();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->mode(), c.mode);
    EXPECT_EQ(agent->mode(), c.mode);
    YSmartPtr<YDictionary> info = connector->cloudTransportInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(YDescriptionText(info->objectForKey(str("mode").get())), c.transport);
    // The stream the hub's peerinfo came on is the tunnel whatever path wins.
    EXPECT_TRUE(info->dictionaryForKey(str("tunnel_info").get()));
    EXPECT_EQ(YDescriptionText(session.connection->transportKindName()), c.kind);
    YSmartPtr<YDictionary> stats = session.connection->connectionInfo();
    ASSERT_TRUE(stats);
    EXPECT_EQ(YDescriptionText(stats->objectForKey(str("kRemoteConnectionCloudConnectionType").get())),
              c.kind);
    // Direct paths let both hub streams go; the tunnel keeps them, as they carry the session.
    if (c.mode == HVHyperConnection::kModeTunnel) {
        EXPECT_EQ(peer.readFile("closed.log"), "");
    } else {
        EXPECT_TRUE(peer.waitForContent("closed.log", [](const std::string& text) {
            return std::count(text.begin(), text.end(), '\n') >= 2;
        }));
    }
    EXPECT_TRUE(agent->failures().empty());
    // The started report carries the transport information.
    std::vector<gs::Recorded> reports = service.reports("connection_started", 1);
    ASSERT_EQ(reports.size(), 1u);
    YSmartPtr<YDictionary> reported = reports[0].body()->dictionaryForKey(str("info").get());
    ASSERT_TRUE(reported);
    EXPECT_EQ(gs::utf8(reported->stringForKey(str("mode").get())), c.transport);
    EXPECT_EQ(reports[0].bodyText("target_machine_uid"), "agent-uid");
    if (network) {
        // The hub saw each side at its router's public address.
        EXPECT_FALSE(hub::hubLinesWith(peer, "messages.log", {"\"peer_ip\":\"10.50.1.2\""}).empty());
        EXPECT_FALSE(hub::hubLinesWith(peer, "messages.log", {"\"peer_ip\":\"10.50.2.2\""}).empty());
    }

    session.connection->cancel();
    onSideB([&] { agent->stop(); });
    onSideB([&] { display.stop(); });
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RFBConnectionCloudLive,
    testing::Values(
        CloudLiveCase{"Tunnel", false, false, false, HVHyperConnection::kModeTunnel, "tunnel", "Relay"},
        CloudLiveCase{"PeerToPeer", true, true, false, HVHyperConnection::kModeYUDP, "yudp", "UDP"},
        CloudLiveCase{"TCP", true, false, true, HVHyperConnection::kModeTCP, "tcp", "TCP"}),
    [](const testing::TestParamInfo<CloudLiveCase>& info) { return std::string(info.param.name); });
