#include "Engine/Hub/HVHyperConnection.h"
#include "Engine/Hub/HubTestSupport.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackPort.h"
#include "ZoduDideruz/JSON/YJSON.h"
#include "ZoduDideruz/NetScanner/YNetIfaceList.h"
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
    // The hub relays the answering side's "p2p" answer without its "udp_protocol", as an older
    // agent sends it: the connecting side takes it as "yudp".
    bool stripProtocol = false;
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
    std::vector<std::string> hubOptions = {"--tcp", "1", "--pair"};
    if (c.stripProtocol) hubOptions.insert(hubOptions.end(), {"--strip", "p2p:udp_protocol"});
    ASSERT_EQ(hub::startFakeHub(peer, hubOptions), "");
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
    if (c.mode == HVHyperConnection::kModeYUDP) {
        // The "p2p" answer the connecting side read, with or without its protocol.
        int replies = 0;
        for (const halvane::test::LogRecord& record : log.records()) {
            if (record.context != client.connection.get() ||
                record.message.rfind("didRead HVHyperMessage p2p", 0) != 0)
                continue;
            ++replies;
            EXPECT_EQ(record.message.find("udp_protocol") != std::string::npos, !c.stripProtocol) << record.message;
        }
        EXPECT_EQ(replies, 1);
    }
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
                                         HubConnectionPathCase{"TCP", true, HVHyperConnection::kModeTCP, "tcp"},
                                         HubConnectionPathCase{"PeerToPeerAnswerWithoutProtocol", false,
                                                               HVHyperConnection::kModeYUDP, "yudp", true}),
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

namespace {

// A hub message the scripted hub sends (a response unless the text says otherwise).
std::string hubConnectionTestSend(const std::string& body)
{
    return "{\"send\":{\"type\":\"response\"," + body + "}}";
}

struct HubConnectionOddCase {
    const char* name;
    // What the hub sends after the greeting (before the "peerinfo"), then in answer to the first
    // "starttunnel" request; the second one is answered as it should be.
    std::string greeting;
    std::string firstTunnelAnswer;
    bool tcpEnabled;
    // The line that shows the decision, and the failure expected instead of the tunnel (0: none).
    const char* line;
    YResult failure;
};

} // namespace

// Odd sequences of a scripted hub peer: each ends in the tunnel (or the failure named) after the
// decision its line shows, and nothing crashes or stalls on input that is off the exchange.
TEST(HVHyperConnection, OddSequencesOfTheHubPeer)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    const std::string peerInfo = hubConnectionTestPeerInfo("1.1");
    const int refused = halvane::test::freeLoopbackPort();
    const HubConnectionOddCase cases[] = {
        {"unknown names are ignored",
         hubConnectionTestSend("\"message\":\"weather\",\"sky\":\"blue\"") + "," + peerInfo,
         hubConnectionTestSend("\"message\":\"starttunnel\""), true,
         "unknown message client weather, ignoring", 0},
        {"empty candidates without nat on both sides", peerInfo,
         hubConnectionTestSend("\"message\":\"candidates\",\"candidates\":[]"), true,
         "empty candidates on both sides, going tunnel", 0},
        {"candidate texts that are no endpoints", peerInfo,
         hubConnectionTestSend(
             "\"message\":\"candidates\",\"nat\":2,\"candidates\":[\"not a url\",\"tcp://:5\","
             "\"udp://127.0.0.1\",7]"),
         true, "p2p failed, no tcp, starting tunnel", 0},
        {"tcp switched off", peerInfo,
         hubConnectionTestSend("\"message\":\"candidates\",\"nat\":6,\"candidates\":[\"tcp://127.0.0.1:" +
                               std::to_string(refused) + "\"]"),
         false, "p2p failed, no tcp, starting tunnel", 0},
        {"p2p naming udt without a YUDP socket", peerInfo,
         hubConnectionTestSend("\"message\":\"p2p\",\"udp_protocol\":\"udt\""), true,
         "unknown udp protocol udt requested", 0},
        {"peerinfo record that is no dictionary",
         "{\"send\":{\"type\":\"request\",\"message\":\"peerinfo\",\"peerinfo\":\"agent-uid\"}}", "", true,
         "", kYResultHyperPeerOutdated},
    };
    for (const HubConnectionOddCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDaemon peer("fake-hub");
        std::string script = "{\"tcp0\":[" + c.greeting + "]";
        if (!c.firstTunnelAnswer.empty())
            script += ",\"tcp0 starttunnel #1\":[" + c.firstTunnelAnswer + "],\"tcp0 starttunnel\":[" +
                      hubConnectionTestSend("\"message\":\"starttunnel\"") + "]";
        ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "1"}, script + "}"), "");
        halvane::test::LogCapture log;
        YSmartPtr<HVHyperSettings> settings = YMake<HVHyperSettings>();
        settings->tcpEnabled = c.tcpEnabled;
        HubConnectionRun run;
        ASSERT_EQ(run.start(hub::hubTunnels({hubConnectionTestEntry(peer)}), settings), 0);
        ASSERT_TRUE(run.pump([&] { return run.recorder->connects > 0 || !run.recorder->failures.empty(); }));
        halvane::test::pumpPending(run.loop);
        if (c.failure) {
            EXPECT_EQ(run.recorder->failures, std::vector<YResult>{c.failure});
            EXPECT_EQ(run.recorder->connects, 0);
            continue;
        }
        EXPECT_TRUE(run.recorder->failures.empty());
        EXPECT_EQ(run.connection->mode(), HVHyperConnection::kModeTunnel);
        EXPECT_TRUE(log.contains("HVHyperConn", kYLogLevelDebug, c.line));
        // The first request was answered by the odd message, unless that came before the peerinfo.
        const size_t requests = c.firstTunnelAnswer.find("\"starttunnel\"") != std::string::npos ? 1 : 2;
        EXPECT_EQ(hub::hubLinesWith(peer, "messages.log", {"\"message\":\"starttunnel\""}).size(), requests);
    }
}

// "tcp" candidates only: one attempt per candidate runs in parallel. One peer closes before its
// byte (dropped, nothing fails), two answer it: the first establishes mode 1, once, and the later
// stream is closed. Candidates that never answer: after 10 seconds (test clock) the tunnel is
// asked for.
TEST(HVHyperConnection, DirectStreamsOfTCPCandidates)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    std::vector<YSmartPtr<YSocketPosix>> entries;
    std::string list;
    for (int i = 0; i < 3; ++i) {
        entries.push_back(
            YSocketPosix::serverSocketForEndpoint(YSocketEndpoint::endpointWithString(YStr("127.0.0.1"), 0)));
        ASSERT_TRUE(entries.back() && entries.back()->listen(2) == 0);
        list += std::string(i ? "," : "") +
                "\"tcp://127.0.0.1:" + std::to_string(entries.back()->localEndpoint()->port()) + "\"";
    }
    const std::string script =
        "{\"tcp0\":[" + hubConnectionTestPeerInfo("1.1") + "],\"tcp0 starttunnel #1\":[" +
        hubConnectionTestSend("\"message\":\"candidates\",\"nat\":6,\"candidates\":[" + list + "]") +
        "],\"tcp0 starttunnel\":[" + hubConnectionTestSend("\"message\":\"starttunnel\"") + "]}";
    {
        TestDaemon peer("fake-hub");
        ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "1"}, script), "");
        halvane::test::LogCapture log;
        HubConnectionRun run;
        ASSERT_EQ(run.start(hub::hubTunnels({hubConnectionTestEntry(peer)})), 0);
        ASSERT_TRUE(run.pump([&] {
            return log.contains("HVHyperConn", kYLogLevelDebug, "we have TCP enabled and TCP candidates");
        }));
        std::vector<YSmartPtr<YSocket>> accepted(3);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(run.pump([&] { return entries[i]->pollReadWithTimeout(0) == 0; }));
            ASSERT_EQ(entries[i]->accept(&accepted[i]), 0);
        }
        uint8_t byte = 1;
        uint64_t count = 0;
        auto answer = [&](YSocket* socket) {
            EXPECT_TRUE(run.pump([&] { return socket->pollReadWithTimeout(0) == 0; }));
            EXPECT_EQ(socket->read(&byte, 1, &count, nullptr), 0);
            EXPECT_EQ(byte, 0);
            EXPECT_EQ(socket->write(&byte, 1, &count, nullptr), 0);
        };
        accepted[0]->close();
        ASSERT_TRUE(
            run.pump([&] { return log.contains("HVHyperConn", kYLogLevelDebug, "read fail, ignoring"); }));
        answer(accepted[1]);
        ASSERT_TRUE(run.pump([&] { return run.recorder->connects > 0; }));
        answer(accepted[2]);
        // The later stream is closed: its peer reads the end.
        ASSERT_TRUE(run.pump([&] { return accepted[2]->pollReadWithTimeout(0) == 0; }));
        count = 0;
        const YResult end = accepted[2]->read(&byte, 1, &count, nullptr);
        EXPECT_TRUE(end == kYResultEOF || (end == 0 && count == 0)) << end;
        halvane::test::pumpPending(run.loop);
        EXPECT_EQ(run.recorder->connects, 1);
        EXPECT_TRUE(run.recorder->failures.empty());
        EXPECT_EQ(run.connection->mode(), HVHyperConnection::kModeTCP);
        EXPECT_EQ(run.connection->remoteEndpoint()->port(), entries[1]->localEndpoint()->port());
    }
    TestDaemon peer("fake-hub");
    ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "1"}, script), "");
    halvane::test::FakeClock clock;
    halvane::test::LogCapture log;
    HubConnectionRun run;
    ASSERT_EQ(run.start(hub::hubTunnels({hubConnectionTestEntry(peer)})), 0);
    ASSERT_TRUE(
        run.pump([&] { return log.waitForCount("HVHyperConn", "local tcp client connected to", 3, 0); }));
    clock.advanceSeconds(9.0);
    halvane::test::pumpPending(run.loop);
    EXPECT_FALSE(log.contains("HVHyperConn", kYLogLevelDebug, "TCP timed out, starting tunnel"));
    clock.advanceSeconds(1.5);
    ASSERT_TRUE(run.pump([&] { return run.recorder->connects > 0; }));
    EXPECT_TRUE(log.contains("HVHyperConn", kYLogLevelDebug, "TCP timed out, starting tunnel"));
    EXPECT_EQ(run.connection->mode(), HVHyperConnection::kModeTunnel);
}

// The answering side's own candidates, behind the same external address as the connecting side:
// a TCP entry point per interface address, then a local UDP candidate per interface address on
// the probing socket's port, then what probing found.
TEST(HVHyperConnection, AnsweringCandidatesComeInTheirOrder)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    HALVANE_RUN_IN_NAMESPACES();
    ASSERT_TRUE(halvane::test::sh("echo 1 > /proc/sys/net/ipv6/conf/default/disable_ipv6 && "
                                  "echo 1 > /proc/sys/net/ipv6/conf/lo/disable_ipv6"));
    halvane::test::PeerNamespace other;
    ASSERT_TRUE(other.entered() && other.link());
    TestDaemon peer("fake-hub"), reflectors("udp-reflector");
    ASSERT_EQ(hub::startReflectors(reflectors, {"echo", "echo"}), "");
    const std::vector<int> ports = hub::hubPorts(reflectors, "ports");
    ASSERT_EQ(hub::startFakeHub(
                  peer, {"--tcp", "1"},
                  "{\"tcp0\":[{\"send\":{\"type\":\"request\",\"message\":\"peerinfo\",\"external_ip\":"
                  "\"127.0.0.1\",\"external_port\":4000,\"peerinfo\":{\"machineuid\":\"client-uid\","
                  "\"external_ip\":\"127.0.0.1\",\"hyperversion\":\"1.1\"}}},{\"send\":{\"type\":"
                  "\"request\",\"message\":\"candidates\",\"nat\":6,\"candidates\":[]}}]}"),
              "");
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<HVHyperConnection> agent = YMake<HVHyperConnection>(
        YStr("one-time-token"),
        hub::hubTunnels({hubConnectionTestEntry(peer), "udp://127.0.0.1:" + std::to_string(ports[0]),
                         "udp://127.0.0.1:" + std::to_string(ports[1])}),
        YStr("sess-2"), YStr("agent-uid"), nullptr, nullptr);
    ASSERT_EQ(agent->start(loop), 0);
    std::vector<std::string> answers;
    ASSERT_TRUE(halvane::test::pumpUntil(
        [&] {
            answers = hub::hubLinesWith(peer, "messages.log",
                                        {"\"message\":\"candidates\"", "\"type\":\"response\""});
            return !answers.empty();
        },
        hub::kHubBound, loop));
    agent->stop();
    YSmartPtr<YObject> parsed;
    ASSERT_EQ(YJSON::parse(YStr(answers[0].c_str()), &parsed), 0);
    YSmartPtr<YDictionary> message = YCastPtr<YDictionary>(parsed.get())->dictionaryForKey(YStr("message"));
    YSmartPtr<YArray> list = message->arrayForKey(YStr("candidates"));
    ASSERT_TRUE(list);
    std::vector<std::string> candidates;
    for (uint64_t i = 0; i < list->count(); ++i)
        candidates.push_back(hub::hubText(list->objectAtIndex(i)));

    YSmartPtr<YNetIfaceList> interfaces = YNetIfaceList::create();
    YSmartPtr<YMutableArray> addresses = interfaces->allAddresses();
    const size_t count = addresses->count();
    ASSERT_GE(count, 1u) << "the link's address";
    ASSERT_GT(candidates.size(), 2 * count) << answers[0];
    std::string udpPort;
    for (size_t i = 0; i < count; ++i) {
        const std::string address =
            hub::hubText(YCastPtr<YSocketAddress>(addresses->objectAtIndex(i))->stringValue());
        EXPECT_EQ(candidates[i].rfind("tcp://" + address + ":", 0), 0u) << candidates[i];
        EXPECT_EQ(candidates[count + i].rfind("udp://" + address + ":", 0), 0u) << candidates[count + i];
        const std::string port = candidates[count + i].substr(candidates[count + i].rfind(':'));
        if (i == 0) udpPort = port;
        EXPECT_EQ(port, udpPort) << "one probing socket";
    }
    for (size_t i = 2 * count; i < candidates.size(); ++i)
        EXPECT_EQ(candidates[i].rfind("udp://", 0), 0u) << "probed: " << candidates[i];
}
