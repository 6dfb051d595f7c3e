#include "Engine/RemoteConnection/HVHyperConnection.h"
#include "Engine/RemoteConnection/HubTestSupport.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackPort.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

// In tcp mode a channel socket is a fresh TCP socket of the agent's address family with
// keep-alive on (an IPv6 one binds the IPv6 loopback); the other modes make none here.
TEST(HVHyperConnection, ChannelSocketsFollowTheMode)
{
    YSmartPtr<HVHyperConnection> hub = YMake<HVHyperConnection>();
    hub->setMode(HVHyperConnection::kModeTCP);
    hub->setRemoteEndpoint(YSocketEndpoint::endpointWithString(YStr("::1").get(), 5900).get());
    YSmartPtr<YSocket> socket = hub->newChannelSocket();
    ASSERT_TRUE(socket);
    EXPECT_TRUE(socket->keepAlive());
    EXPECT_EQ(socket->bind(YSocketEndpoint::endpointWithString(YStr("::1").get(), 0).get()), 0);
    for (int32_t mode : {HVHyperConnection::kModeYUDP, HVHyperConnection::kModeTunnel, HVHyperConnection::kModeWSLocal}) {
        hub->setMode(mode);
        EXPECT_FALSE(hub->newChannelSocket()) << mode;
        EXPECT_EQ(hub->transportQuery(), 0);
    }
}

// The key is copied: a later change of the caller's bytes does not reach it.
TEST(HVHyperConnection, StreamKeyIsKeptAsGiven)
{
    YSmartPtr<HVHyperConnection> hub = YMake<HVHyperConnection>();
    EXPECT_FALSE(hub->streamKey());
    YSmartPtr<YMutableData> key = YMutableData::dataWithBytes("0123456789abcdef", 16);
    hub->setStreamKey(key.get());
    static_cast<uint8_t*>(key->mutableBytes())[0] = 'X';
    ASSERT_TRUE(hub->streamKey());
    EXPECT_EQ(std::string(static_cast<const char*>(hub->streamKey()->bytes()), 16), "0123456789abcdef");
}

namespace {

namespace hub = halvane::test::hub;
using halvane::test::TestDaemon;

// What a hub connection reported.
class HubConnectionTestRecorder : public YObject {
public:
    void attach(HVHyperConnection* connection)
    {
        connection->connected.addSynchronous(this, &HubConnectionTestRecorder::connect);
        connection->failed.addSynchronous(this, &HubConnectionTestRecorder::fail);
    }
    void connect(HVHyperConnection*, YInputStream* in, YOutputStream* out)
    {
        ++connects;
        input = in;
        output = out;
    }
    void fail(HVHyperConnection*, YResult result) { failures.push_back(result); }

    int connects = 0;
    std::vector<YResult> failures;
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
};

// The connecting side on a run loop of the test's thread.
struct HubConnectionRun {
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<HubConnectionTestRecorder> recorder = YMake<HubConnectionTestRecorder>();
    YSmartPtr<HVHyperConnection> connection;

    YResult start(const YArray* tunnels, HVHyperSettings* settings = nullptr)
    {
        connection = YMake<HVHyperConnection>(YStr("one-time-token"), tunnels, YStr("sess-1"), YStr("client-uid"),
                                              YStr("agent-uid"), settings);
        recorder->attach(connection);
        return connection->start(loop);
    }
    bool pump(const std::function<bool()>& done) { return halvane::test::pumpUntil(done, hub::kHubBound, loop); }
    // This class on the answering side too, on the same run loop, until both are connected.
    bool startPair(const YArray* tunnels, HVHyperSettings* agentSettings = nullptr)
    {
        if (start(tunnels) != 0) return false;
        agent = YMake<HVHyperConnection>(YStr("one-time-token"), tunnels, YStr("sess-2"), YStr("agent-uid"), nullptr,
                                         agentSettings);
        agentRecorder->attach(agent);
        if (agent->start(loop) != 0) return false;
        const bool both = pump([&] { return recorder->connects > 0 && agentRecorder->connects > 0; });
        halvane::test::pumpPending(loop);
        return both;
    }
    ~HubConnectionRun()
    {
        if (connection) connection->stop();
        if (agent) agent->stop();
    }

    YSmartPtr<HubConnectionTestRecorder> agentRecorder = YMake<HubConnectionTestRecorder>();
    YSmartPtr<HVHyperConnection> agent;
};

// The hub's "peerinfo" for the connecting side, with the agent's version ("" leaves it out).
std::string hubConnectionTestPeerInfo(const std::string& version)
{
    return "{\"send\":{\"type\":\"request\",\"message\":\"peerinfo\",\"external_ip\":\"127.0.0.1\",\"external_port\":4000,"
           "\"peerinfo\":{\"machineuid\":\"agent-uid\",\"external_ip\":\"127.0.0.1\",\"udp_protocols\":[\"yudp\"]" +
           (version.empty() ? std::string() : ",\"hyperversion\":\"" + version + "\"") + "}}}";
}

std::string hubConnectionTestEntry(const TestDaemon& peer)
{
    return "tcp://127.0.0.1:" + std::to_string(hub::hubPorts(peer, "tcp_ports").at(0));
}

} // namespace

// The agent's hub version must be 1.1: older ones fail with -10052, newer ones with -10053, and
// nothing more is asked of the hub.
TEST(HVHyperConnection, PeerVersionsOtherThanOneOneFail)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    TestDaemon peer("fake-hub");
    ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "1"}), "");
    const struct {
        const char* version;
        YResult failure;
    } cases[] = {{"1.0", kYResultHyperPeerOutdated}, {"0.9", kYResultHyperPeerOutdated},
                 {"", kYResultHyperPeerOutdated},    {"1.1.1", kYResultHyperPeerOutdated},
                 {"1.2", kYResultHyperPeerNewer},    {"2.0", kYResultHyperPeerNewer}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        peer.writeFile("script.json", "{\"tcp0\":[" + hubConnectionTestPeerInfo(c.version) + "]}");
        const size_t before = hub::hubLines(peer, "messages.log").size();
        HubConnectionRun run;
        ASSERT_EQ(run.start(hub::hubTunnels({hubConnectionTestEntry(peer)})), 0);
        ASSERT_TRUE(run.pump([&] { return !run.recorder->failures.empty(); }));
        halvane::test::pumpPending(run.loop);
        EXPECT_EQ(run.recorder->failures, std::vector<YResult>{c.failure});
        EXPECT_EQ(run.recorder->connects, 0);
        EXPECT_EQ(run.connection->peerVersionOrder(), c.failure == kYResultHyperPeerNewer ? 1 : -1);
        // Only the greeting reached the hub.
        EXPECT_EQ(hub::hubLines(peer, "messages.log").size(), before + 1);
    }
}

// With fewer than two UDP reflectors the connecting side asks for the tunnel right after
// peerinfo; the hub's answer establishes mode 3, and the bytes the hub sends right behind it are
// the session's first.
TEST(HVHyperConnection, TunnelCarriesTheSessionFromTheFirstByte)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    TestDaemon peer("fake-hub");
    ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "1"},
                                "{\"tcp0\":[" + hubConnectionTestPeerInfo("1.1") +
                                    "],\"tcp0 starttunnel\":[{\"send\":{\"type\":\"response\",\"message\":"
                                    "\"starttunnel\"}},{\"raw\":\"48454c4c4f\"}]}"),
              "");
    const std::string entry = hubConnectionTestEntry(peer);
    HubConnectionRun run;
    EXPECT_EQ(YDescriptionText(run.start(hub::hubTunnels({entry, "udp://127.0.0.1:9"})) == 0
                                   ? run.connection->transportInfo()->objectForKey(YStr("mode")).get()
                                   : nullptr),
              "unknown");
    ASSERT_TRUE(run.pump([&] { return run.recorder->connects > 0 || !run.recorder->failures.empty(); }));
    halvane::test::pumpPending(run.loop);
    ASSERT_EQ(run.recorder->connects, 1);
    EXPECT_TRUE(run.recorder->failures.empty());
    EXPECT_EQ(run.connection->mode(), HVHyperConnection::kModeTunnel);
    EXPECT_EQ(YDescriptionText(run.connection->modeName()), "Tunnel");
    YSmartPtr<YMutableDictionary> info = run.connection->transportInfo();
    EXPECT_EQ(YDescriptionText(info->objectForKey(YStr("mode"))), "tunnel");
    YSmartPtr<YDictionary> tunnel = info->dictionaryForKey(YStr("tunnel_info"));
    ASSERT_TRUE(tunnel);
    EXPECT_EQ(YDescriptionText(tunnel->objectForKey(YStr("url"))), entry);
    EXPECT_FALSE(run.connection->remoteEndpoint());
    EXPECT_FALSE(run.connection->isRemoteAddressPrivate());
    ASSERT_EQ(hub::hubLinesWith(peer, "messages.log", {"\"message\":\"starttunnel\"", "\"type\":\"request\""}).size(),
              1u);

    char bytes[5] = {};
    uint64_t count = 0;
    run.recorder->input->setTimeout(hub::kHubBound);
    EXPECT_EQ(run.recorder->input->readFully(bytes, sizeof bytes, &count), 0);
    EXPECT_EQ(std::string(bytes, count), "HELLO");
}

// Nothing to open fails at once with -10055; a hub that never answers fails after 120 s of the
// test clock with -2 and the connection stops.
TEST(HVHyperConnection, NoTunnelOrNoAnswerFails)
{
    {
        HubConnectionRun run;
        EXPECT_EQ(run.start(hub::hubTunnels({"udp://127.0.0.1:9"})), kYResultGSNoTunnelsCanBeConnected);
        EXPECT_EQ(run.recorder->failures, std::vector<YResult>{kYResultGSNoTunnelsCanBeConnected});
        EXPECT_EQ(run.loop->timerCount(), 0);
    }
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    TestDaemon peer("fake-hub");
    ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "1"}), "");
    halvane::test::FakeClock clock;
    HubConnectionRun run;
    ASSERT_EQ(run.start(hub::hubTunnels({hubConnectionTestEntry(peer)})), 0);
    ASSERT_TRUE(run.pump([&] { return peer.readFile("messages.log").find("clientinfo") != std::string::npos; }));
    clock.advanceSeconds(119.0);
    halvane::test::pumpPending(run.loop);
    EXPECT_TRUE(run.recorder->failures.empty());
    clock.advanceSeconds(1.1);
    ASSERT_TRUE(run.pump([&] { return !run.recorder->failures.empty(); }));
    EXPECT_EQ(run.recorder->failures, std::vector<YResult>{kYResultTimeout});
    EXPECT_EQ(run.loop->timerCount(), 0);
    // Stopped: the hub's stream is closed.
    ASSERT_TRUE(peer.waitForText("closed.log", "tcp0 "));
}

// Both sides of this class meet at a hub that pairs them by token. Without UDP reflectors the
// connecting side asks for the tunnel, the answering side answers it, and the hub relays the
// session's bytes both ways.
TEST(HVHyperConnection, BothSidesMeetInTheTunnel)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    TestDaemon peer("fake-hub");
    ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "1", "--pair"}), "");
    YSmartPtr<YArray> tunnels = hub::hubTunnels({hubConnectionTestEntry(peer)});
    HubConnectionRun client;
    ASSERT_TRUE(client.startPair(tunnels));
    HubConnectionTestRecorder* agentRecorder = client.agentRecorder;
    HVHyperConnection* agent = client.agent;
    EXPECT_EQ(client.recorder->connects, 1);
    EXPECT_EQ(agentRecorder->connects, 1);
    EXPECT_TRUE(client.recorder->failures.empty());
    EXPECT_TRUE(agentRecorder->failures.empty());
    EXPECT_EQ(client.connection->mode(), HVHyperConnection::kModeTunnel);
    EXPECT_EQ(agent->mode(), HVHyperConnection::kModeTunnel);
    EXPECT_EQ(YDescriptionText(client.connection->peerMachineUID()), "agent-uid");
    EXPECT_EQ(YDescriptionText(agent->peerMachineUID()), "client-uid");

    const std::string there = "from the client", back = "and back";
    ASSERT_EQ(client.recorder->output->write(there.data(), there.size()), 0);
    ASSERT_EQ(agentRecorder->output->write(back.data(), back.size()), 0);
    std::string got(there.size(), '\0'), returned(back.size(), '\0');
    uint64_t count = 0;
    agentRecorder->input->setTimeout(hub::kHubBound);
    EXPECT_EQ(agentRecorder->input->readFully(got.data(), got.size(), &count), 0);
    EXPECT_EQ(got, there);
    client.recorder->input->setTimeout(hub::kHubBound);
    EXPECT_EQ(client.recorder->input->readFully(returned.data(), returned.size(), &count), 0);
    EXPECT_EQ(returned, back);
}

namespace {

struct HubConnectionPathCase {
    const char* name;
    // UDP between the sides dropped: only a direct TCP stream is left after the peer-to-peer
    // deadline.
    bool dropUDP;
    int32_t mode;
    const char* transport;
};

} // namespace

class HVHyperConnectionDirect : public testing::TestWithParam<HubConnectionPathCase> {};

// Both sides behind one external address (the hub sees both on 127.0.0.1), each with an
// interface of its own network (10.77.0.1): probing at two reflectors, candidates, and then the
// peer-to-peer YUDP path or, with UDP between them dropped, the answering side's TCP entry
// point. The hub transport is let go, and the session's bytes cross the direct path.
TEST_P(HVHyperConnectionDirect, BothSidesTakeTheDirectPath)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    HALVANE_RUN_IN_NAMESPACES();
    const HubConnectionPathCase& c = GetParam();
    ASSERT_TRUE(halvane::test::sh("echo 1 > /proc/sys/net/ipv6/conf/default/disable_ipv6"));
    halvane::test::PeerNamespace other;
    ASSERT_TRUE(other.entered() && other.link());
    TestDaemon peer("fake-hub"), reflectors("udp-reflector");
    ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "1", "--pair"}), "");
    ASSERT_EQ(hub::startReflectors(reflectors, {"echo", "echo"}), "");
    const std::vector<int> ports = hub::hubPorts(reflectors, "ports");
    if (c.dropUDP) {
        const std::string kept = "{ " + std::to_string(ports[0]) + ", " + std::to_string(ports[1]) + " }";
        ASSERT_TRUE(halvane::test::sh("nft add table ip hvudp && "
                                      "nft add chain ip hvudp out '{ type filter hook output priority 0; }' && "
                                      "nft add rule ip hvudp out meta l4proto udp udp dport != " +
                                      kept + " udp sport != " + kept + " drop"));
    }
    YSmartPtr<YArray> tunnels = hub::hubTunnels({hubConnectionTestEntry(peer),
                                                 "udp://127.0.0.1:" + std::to_string(ports[0]),
                                                 "udp://127.0.0.1:" + std::to_string(ports[1])});
    // The answering side's TCP port list names only a port that is taken: it listens on one the
    // system picks.
    YSmartPtr<HVHyperSettings> agentSettings = YMake<HVHyperSettings>();
    const uint16_t taken = static_cast<uint16_t>(halvane::test::freeLoopbackPort());
    YSmartPtr<YSocketPosix> holder = YSocketPosix::serverSocketForEndpoint(
        YSocketEndpoint::endpointWithString(YStr("10.77.0.1"), taken));
    ASSERT_TRUE(holder && holder->listen(1) == 0);
    agentSettings->tcpPorts = {taken};
    halvane::test::LogCapture log;
    HubConnectionRun client;
    ASSERT_TRUE(client.startPair(tunnels, agentSettings)) << peer.readFile("messages.log");
    EXPECT_TRUE(log.contains("HVHyperConn", kYLogLevelDebug, "failed to obtain TCP in specified port range"));
    HubConnectionTestRecorder* agentRecorder = client.agentRecorder;
    HVHyperConnection* agent = client.agent;
    EXPECT_EQ(client.recorder->connects, 1);
    EXPECT_EQ(agentRecorder->connects, 1);
    EXPECT_TRUE(client.recorder->failures.empty());
    EXPECT_EQ(client.connection->mode(), c.mode);
    EXPECT_EQ(agent->mode(), c.mode);
    EXPECT_EQ(YDescriptionText(client.connection->transportInfo()->objectForKey(YStr("mode"))), c.transport);
    ASSERT_TRUE(client.connection->remoteEndpoint());
    EXPECT_TRUE(client.connection->isRemoteAddressPrivate());
    if (c.mode == HVHyperConnection::kModeTCP) EXPECT_TRUE(client.connection->newChannelSocket());
    // Both hub streams are let go.
    EXPECT_TRUE(peer.waitForContent("closed.log", [](const std::string& text) {
        return std::count(text.begin(), text.end(), '\n') >= 2;
    }));

    const std::string there = "over the direct path", back = "and back";
    ASSERT_EQ(client.recorder->output->write(there.data(), there.size()), 0);
    // A YUDP stream moves on the run loop: it is pumped while a thread reads.
    auto readAcross = [&](YInputStream* input, size_t length) {
        std::string bytes(length, '\0');
        std::atomic<bool> done{false};
        input->setTimeout(hub::kHubBound);
        std::thread reader([&] {
            uint64_t count = 0;
            input->readFully(bytes.data(), bytes.size(), &count);
            bytes.resize(count);
            done = true;
        });
        client.pump([&] { return done.load(); });
        reader.join();
        return bytes;
    };
    EXPECT_EQ(readAcross(agentRecorder->input, there.size()), there);
    ASSERT_EQ(agentRecorder->output->write(back.data(), back.size()), 0);
    EXPECT_EQ(readAcross(client.recorder->input, back.size()), back);
}

INSTANTIATE_TEST_SUITE_P(Paths, HVHyperConnectionDirect,
                         testing::Values(HubConnectionPathCase{"PeerToPeer", false, HVHyperConnection::kModeYUDP, "yudp"},
                                         HubConnectionPathCase{"TCP", true, HVHyperConnection::kModeTCP, "tcp"}),
                         [](const testing::TestParamInfo<HubConnectionPathCase>& info) {
                             return std::string(info.param.name);
                         });

// Direct TCP is offered only when both sides look alike from the hub: one external address, or
// two private ones (a VPN); two public addresses leave the probed list as it is. (The connecting
// side opens no listener; without probing it adds no local UDP candidate.)
TEST(HVHyperConnection, TCPEntryPointsNeedOneExternalAddressOrTwoPrivateOnes)
{
    const struct {
        const char* own;
        const char* peer;
        const char* line;
    } cases[] = {
        {"198.51.100.4", "198.51.100.4", "same external IP addresses, allowing TCP entry points"},
        {"10.1.2.3", "192.168.7.8", "external IPs are private network, maybe we're over VPN, allowing TCP entry points"},
        {"198.51.100.4", "203.0.113.9", "different external addresses 203.0.113.9 vs 198.51.100.4:4000"},
        {"10.1.2.3", "203.0.113.9", "different external addresses 203.0.113.9 vs 10.1.2.3:4000"},
    };
    YSmartPtr<YArray> probed = YArray::arrayWithObject(YStr("udp://198.51.100.4:40000"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        halvane::test::LogCapture log;
        YSmartPtr<HVHyperConnection> connection = YMake<HVHyperConnection>(
            YStr("tok"), YArray::array(), YStr("sess"), YStr("client-uid"), YStr("agent-uid"), nullptr);
        YSmartPtr<YMutableDictionary> record = YMutableDictionary::dictionary();
        record->setObjectForKey(YStr(c.peer), YStr("external_ip"));
        YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
        body->setObjectForKey(record, YStr("peerinfo"));
        body->setObjectForKey(YStr(c.own), YStr("external_ip"));
        body->setObjectForKey(YNumber::numberWithInt(4000), YStr("external_port"));
        connection->readPeerInfo(HVHyperMessage::request("peerinfo", body));
        YSmartPtr<YMutableArray> candidates = connection->buildCandidates(probed);
        EXPECT_TRUE(candidates->isEqual(probed));
        EXPECT_TRUE(log.contains("HVHyperConn", kYLogLevelDebug, c.line));
        const bool allowed = std::string(c.line).find("allowing") != std::string::npos;
        EXPECT_EQ(log.contains("HVHyperConn", kYLogLevelDebug, "no udp, so no udp candidates"), allowed);
    }
}
