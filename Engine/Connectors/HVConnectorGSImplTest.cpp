// The cloud gateway connector against the fake cloud service (signed in, answering
// "clientconnect" as its script says) and the fake hub of Tests/CloudService.

#include "Engine/Connectors/HVConnectorGSImpl.h"
#include "Engine/Connectors/CloudTestSupport.h"
#include "Engine/Connectors/ConnInfoTestSupport.h"
#include "Engine/Hub/HubTestSupport.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace cloud = halvane::test::cloud;
namespace hub = halvane::test::hub;
using halvane::test::TestDaemon;

constexpr double kGatewayBound = 15.0;

// A gateway of its own with its events recorded; the events are waited for on the main thread,
// where the cloud session answers.
struct GatewayRun {
    YSmartPtr<HVConnectorGSImpl> gateway = YMake<HVConnectorGSImpl>();
    YSmartPtr<cloud::GatewayRecorder> recorder = YMake<cloud::GatewayRecorder>();

    GatewayRun() { recorder->attach(gateway); }
    ~GatewayRun() { gateway->cancel(); }
    bool waitForEvents(size_t count)
    {
        return halvane::test::pumpUntil([&] { return recorder->events().size() >= count; }, kGatewayBound);
    }
};

std::string gatewayTestHubEntry(const TestDaemon& peer)
{
    return "tcp://127.0.0.1:" + std::to_string(hub::hubPorts(peer, "tcp_ports").at(0));
}

// The hub's "peerinfo" for the connecting side, from an agent of hub version 1.1.
const char* const kGatewayTestPeerInfo =
    "{\"send\":{\"type\":\"request\",\"message\":\"peerinfo\",\"external_ip\":\"127.0.0.1\",\"external_"
    "port\":4000,"
    "\"peerinfo\":{\"machineuid\":\"agent-uid\",\"external_ip\":\"127.0.0.1\",\"hyperversion\":\"1.1\"}}}";

// The fake hub's script: the peer info on the first TCP stream, then `answer` (JSON actions,
// comma-separated) to its "starttunnel".
std::string gatewayTestHubScript(const std::string& answer)
{
    return std::string("{\"tcp0\":[") + kGatewayTestPeerInfo + "],\"tcp0 starttunnel\":[" + answer + "]}";
}

// The answer that grants the tunnel.
const char* const kGatewayTestTunnelGranted =
    "{\"send\":{\"type\":\"response\",\"message\":\"starttunnel\"}}";

} // namespace

// The request names the machine, the cipher and, only when the entry has one, the connect token.
// An answer without tunnels or token fails with -10003 and starts no thread; the service's
// failures come back mapped (-1500 to -10054, -10007 to -10117) or unchanged.
TEST(HVConnectorGSImpl, AnswersAndFailuresOfTheRequest)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_PKI();
    halvane::test::conninfo::SignedInCloud service;
    ASSERT_EQ(service.failure(), "");
    const struct {
        const char* token;
        std::vector<std::string> tunnels;
        const char* answerToken;
        const char* fault;
        YResult failure;
    } cases[] = {
        {"entry-token", {}, "one-time", "", kYResultGSNoTunnelsFromServer},
        {nullptr, {"tcp://127.0.0.1:9"}, "", "", kYResultGSNoTunnelsFromServer},
        {nullptr, {}, "", "status:-1500", kYResultGSUnreachable},
        {"entry-token", {}, "", "status:-10007", kYResultGSAgentOutdated},
        {nullptr, {}, "", "status:-10002", kYResultGSTargetOffline},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " " + std::to_string(c.failure));
        std::vector<std::string> faults;
        if (*c.fault) faults.push_back(c.fault);
        service.service().script(cloud::clientConnectScript(c.tunnels, c.answerToken, faults));
        halvane::test::LogCapture log;
        GatewayRun run;
        run.gateway->connect(YStr("agent-uid"), c.token ? YStr(c.token).get() : nullptr, true);
        ASSERT_TRUE(run.waitForEvents(1));
        halvane::test::pumpPending();
        EXPECT_EQ(run.recorder->events(), std::vector<std::string>{"failed " + std::to_string(c.failure)});
        EXPECT_FALSE(run.gateway->thread());
        EXPECT_FALSE(run.gateway->hyperConnection());
        std::vector<halvane::test::gs::Recorded> requests =
            service.service().requests("clientconnect", ++sent);
        ASSERT_EQ(requests.size(), sent);
        const halvane::test::gs::Recorded& request = requests.back();
        EXPECT_EQ(request.bodyText("machineuid"), "agent-uid");
        EXPECT_EQ(request.bodyText("crypt"), "aes128_cbc");
        EXPECT_EQ(request.bodyHas("token"), c.token != nullptr);
        if (c.token) EXPECT_EQ(request.bodyText("token"), c.token);
        EXPECT_EQ(request.body()->count(), c.token ? 3u : 2u);
        if (c.failure == kYResultGSAgentOutdated)
            EXPECT_TRUE(log.contains("HVConnectorGS", kYLogLevelDebug,
                                     "clientconnect access code required, reporting agent is outdated"));
    }
}

// Cancelled before the service answers: the HTTP request ends (the service sees the client hang
// up) and nothing fires; a second cancel does nothing more.
TEST(HVConnectorGSImpl, CancelBeforeTheAnswerEndsTheRequest)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_PKI();
    halvane::test::conninfo::SignedInCloud service;
    ASSERT_EQ(service.failure(), "");
    service.service().script(cloud::clientConnectScript({}, "", {"stall"}));
    halvane::test::LogCapture log;
    GatewayRun run;
    run.gateway->connect(YStr("agent-uid"), nullptr, true);
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return !service.service().requests("clientconnect").empty(); },
                                         kGatewayBound));
    run.gateway->cancel();
    run.gateway->cancel();
    EXPECT_TRUE(halvane::test::pumpUntil(
        [&] {
            std::ifstream hangups(service.service().folder() + "/hangups.log");
            std::string text((std::istreambuf_iterator<char>(hangups)), std::istreambuf_iterator<char>());
            return text.find("clientconnect") != std::string::npos;
        },
        kGatewayBound));
    halvane::test::pumpPending();
    EXPECT_TRUE(run.recorder->events().empty());
    size_t cancels = 0;
    for (const halvane::test::LogRecord& record : log.records())
        cancels += record.message == "cancelling";
    EXPECT_EQ(cancels, 1u);
}

// The answer's tunnels and token reach the hub in the greeting; the hub connection runs on the
// Vevud thread and its tunnel carries the session's bytes from the first one on. Cancel after
// connected ends the thread and lets the hub's stream go.
TEST(HVConnectorGSImpl, ConnectsThroughTheHubAndCancelEndsTheThread)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_PKI();
    halvane::test::conninfo::SignedInCloud service;
    ASSERT_EQ(service.failure(), "");
    TestDaemon peer("fake-hub");
    ASSERT_EQ(hub::startFakeHub(
                  peer, {"--tcp", "1"},
                  gatewayTestHubScript(std::string(kGatewayTestTunnelGranted) + ",{\"raw\":\"48454c4c4f\"}")),
              "");
    service.service().script(cloud::clientConnectScript({gatewayTestHubEntry(peer)}, "one-time"));
    halvane::test::LogCapture log;
    GatewayRun run;
    run.gateway->connect(YStr("agent-uid"), nullptr, true);
    ASSERT_TRUE(run.waitForEvents(1));
    EXPECT_EQ(run.recorder->events(), std::vector<std::string>{"connected"});
    YSmartPtr<YThread> thread = run.gateway->thread();
    ASSERT_TRUE(thread);
    EXPECT_STREQ(thread->name(), "Vevud");
    YSmartPtr<HVHyperConnection> connection = run.gateway->hyperConnection();
    ASSERT_TRUE(connection);
    EXPECT_EQ(YDescriptionText(connection->transportInfo()->objectForKey(YStr("mode"))), "tunnel");
    EXPECT_TRUE(log.contains("HVConnectorGS", kYLogLevelDebug, "hyper conn succeeded, mode Tunnel"));
    std::vector<std::string> greetings =
        hub::hubLinesWith(peer, "messages.log", {"\"message\":\"clientinfo\""});
    ASSERT_EQ(greetings.size(), 1u);
    EXPECT_NE(greetings[0].find("\"token\":\"one-time\""), std::string::npos) << greetings[0];
    EXPECT_NE(greetings[0].find("\"targetmachineuid\":\"agent-uid\""), std::string::npos) << greetings[0];

    char bytes[5] = {};
    uint64_t count = 0;
    YSmartPtr<YInputStream> input = run.recorder->input();
    input->setTimeout(kGatewayBound);
    EXPECT_EQ(input->readFully(bytes, sizeof bytes, &count), 0);
    EXPECT_EQ(std::string(bytes, count), "HELLO");

    run.gateway->cancel();
    EXPECT_TRUE(thread->isFinished());
    EXPECT_FALSE(run.gateway->thread());
    EXPECT_TRUE(log.contains("HVConnectorGS", kYLogLevelDebug, "HVConnectorGSImpl thread terminated"));
    EXPECT_TRUE(peer.waitForText("closed.log", "tcp0 "));
    halvane::test::pumpPending();
    EXPECT_EQ(run.recorder->events().size(), 1u);
}

// The hub connection's stream key is the answer's "cryptkey" when "crypt" names AES-128-CBC and
// the key has its 16 bytes; another cipher or no key leaves the streams as they are (and says
// so); a key of another length is refused before any hub connection starts.
TEST(HVConnectorGSImpl, TheAnswersKeyBecomesTheStreamKey)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_PKI();
    halvane::test::conninfo::SignedInCloud service;
    ASSERT_EQ(service.failure(), "");
    TestDaemon peer("fake-hub");
    ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "1"}, gatewayTestHubScript(kGatewayTestTunnelGranted)), "");
    const std::string key = "000102030405060708090a0b0c0d0e0f";
    const struct {
        std::string extra;
        const char* key;
        const char* logged;
        int32_t level;
        YResult failure;
    } cases[] = {
        {R"("crypt":"aes128_cbc","cryptkey":{"data":")" + key + "\"}", "000102030405060708090a0b0c0d0e0f", nullptr, 0, 0},
        {R"("crypt":"chacha20","cryptkey":{"data":")" + key + "\"}", nullptr,
         "stream cipher chacha20 is not aes128_cbc: the hub streams stay as they are", kYLogLevelWarn, 0},
        {R"("crypt":"aes128_cbc")", nullptr, "the cloud service gave no stream key: the hub streams stay as they are", kYLogLevelInfo, 0},
        {"", nullptr, "the cloud service gave no stream key: the hub streams stay as they are", kYLogLevelInfo, 0},
        {R"("crypt":"aes128_cbc","cryptkey":{"data":"0001020304"})", nullptr, "the aes128_cbc stream key has 5 bytes, not 16",
         kYLogLevelWarn, kYResultGSBadStreamKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        service.service().script(cloud::clientConnectScript({gatewayTestHubEntry(peer)}, "one-time", {}, c.extra));
        halvane::test::LogCapture log;
        GatewayRun run;
        run.gateway->connect(YStr("agent-uid"), nullptr, true);
        ASSERT_TRUE(run.waitForEvents(1));
        halvane::test::pumpPending();
        if (c.logged) EXPECT_TRUE(log.contains("HVConnectorGS", c.level, c.logged));
        if (c.failure) {
            EXPECT_EQ(run.recorder->events(), std::vector<std::string>{"failed " + std::to_string(c.failure)});
            EXPECT_FALSE(run.gateway->hyperConnection());
            continue;
        }
        EXPECT_EQ(run.recorder->events(), std::vector<std::string>{"connected"});
        YSmartPtr<HVHyperConnection> connection = run.gateway->hyperConnection();
        ASSERT_TRUE(connection);
        YSmartPtr<YData> streamKey = connection->streamKey();
        EXPECT_EQ(streamKey ? halvane::test::hex(streamKey->bytes(), streamKey->length()) : "none", c.key ? c.key : "none");
        run.gateway->cancel();
    }
}

// The hub connection can fail and still complete a path later: here the hub answers the tunnel
// request with "tcp" candidates only and then goes, TCP attempts start with their 10 seconds (test
// clock), after which the tunnel is asked of the closed hub (the failure); then the attempt's
// direct stream finishes its handshake. Only the failure is reported; the connection is dropped.
TEST(HVConnectorGSImpl, OnlyTheFirstOutcomeIsReported)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_PKI();
    halvane::test::conninfo::SignedInCloud service;
    ASSERT_EQ(service.failure(), "");
    YSmartPtr<YSocketPosix> entry =
        YSocketPosix::serverSocketForEndpoint(YSocketEndpoint::endpointWithString(YStr("127.0.0.1"), 0));
    ASSERT_TRUE(entry && entry->listen(4) == 0);
    const std::string candidate = "tcp://127.0.0.1:" + std::to_string(entry->localEndpoint()->port());
    TestDaemon peer("fake-hub");
    ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "1"},
                                gatewayTestHubScript("{\"send\":{\"type\":\"response\",\"message\":"
                                                     "\"candidates\",\"nat\":6,\"candidates\":[\"" +
                                                     candidate + "\"]}},{\"close\":true}")),
              "");
    service.service().script(cloud::clientConnectScript({gatewayTestHubEntry(peer)}, "one-time"));
    halvane::test::FakeClock clock;
    halvane::test::LogCapture log;
    GatewayRun run;
    run.gateway->connect(YStr("agent-uid"), nullptr, true);
    ASSERT_TRUE(halvane::test::pumpUntil(
        [&] { return log.contains("HVHyperConn", kYLogLevelDebug, "local tcp client connected to"); },
        kGatewayBound));
    clock.advanceSeconds(10.5);
    ASSERT_TRUE(run.waitForEvents(1));
    EXPECT_TRUE(log.contains("HVHyperConn", kYLogLevelDebug, "TCP timed out, starting tunnel"));

    // The agent's side of the handshake: one byte each way.
    YSmartPtr<YSocket> accepted;
    ASSERT_EQ(entry->accept(&accepted), 0);
    uint8_t byte = 1;
    uint64_t count = 0;
    ASSERT_EQ(accepted->pollReadWithTimeout(kGatewayBound), 0);
    ASSERT_EQ(accepted->read(&byte, 1, &count, nullptr), 0);
    EXPECT_EQ(byte, 0);
    ASSERT_EQ(accepted->write(&byte, 1, &count, nullptr), 0);
    ASSERT_TRUE(log.waitForCount("HVConnectorGS", "dropping a later connection of the hub connection", 1,
                                 kGatewayBound));
    halvane::test::pumpPending();
    std::vector<std::string> events = run.recorder->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].rfind("failed ", 0), 0u) << events[0];
    EXPECT_EQ(run.gateway->hyperConnection()->mode(), HVHyperConnection::kModeTCP);
}
