// The connector's cloud road against the fake cloud service and the fake hub: the gateway's
// connected event makes the HVP client (here the test-only one the class factory finds first)
// over the hub streams; cancel and a service that never answers end the wait.

#include "Engine/Connectors/CloudTestSupport.h"
#include "Engine/Connectors/ConnInfoTestSupport.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/Hub/HubTestSupport.h"
#include "Engine/Connectors/ConnectorsTestSupport.h"

#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

namespace cloud = halvane::test::cloud;
namespace hub = halvane::test::hub;
using halvane::test::TestDaemon;

constexpr double kCloudRoadBound = 15.0;

YSmartPtr<RFBServerSettings> cloudEntry()
{
    YSmartPtr<RFBServerSettings> entry = remote_connection_test::vncEntry("agent.example.test");
    entry->setAgentKind(YStr("agent.useCloud"));
    entry->setAgentMachineUID(YStr("agent-uid"));
    return entry;
}

// connectViaCloud on a session thread of its own, while the test's thread runs the main loop.
struct CloudConnect {
    explicit CloudConnect(HVRemoteConnector* connector)
        : thread([this, connector] {
              result = connector->connectViaCloud();
              done = true;
          })
    {
    }
    ~CloudConnect()
    {
        if (thread.joinable()) thread.join();
    }
    bool wait()
    {
        return halvane::test::pumpUntil([&] { return done.load(); }, kCloudRoadBound);
    }

    std::atomic<bool> done{false};
    YResult result = 1;
    std::thread thread;
};

} // namespace

// Connected: the cloud tunnel client holds the hub streams and the hub connection, whose transport
// information the connector answers.
TEST(HVRemoteConnectorCloud, TheTunnelClientGetsTheHubStreams)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_PKI();
    cloud::HubRelayTestClient::registerOnce();
    halvane::test::conninfo::SignedInCloud service;
    ASSERT_EQ(service.failure(), "");
    TestDaemon peer("fake-hub");
    ASSERT_EQ(
        hub::startFakeHub(peer, {"--tcp", "1"},
                          "{\"tcp0\":[{\"send\":{\"type\":\"request\",\"message\":\"peerinfo\",\"peerinfo\":"
                          "{\"machineuid\":\"agent-uid\",\"hyperversion\":\"1.1\"}}}],\"tcp0 starttunnel\":"
                          "[{\"send\":{\"type\":\"response\",\"message\":\"starttunnel\"}}]}"),
        "");
    const std::string entry = "tcp://127.0.0.1:" + std::to_string(hub::hubPorts(peer, "tcp_ports").at(0));
    service.service().script(cloud::clientConnectScript({entry}, "one-time"));
    YSmartPtr<HVRemoteConnector> connector = HVRemoteConnector::create(cloudEntry(), nullptr, nullptr, 0);
    ASSERT_TRUE(connector->cloudGateway());
    EXPECT_FALSE(connector->cloudTransportInfo()) << "no hub connection yet";
    {
        CloudConnect attempt(connector);
        ASSERT_TRUE(attempt.wait());
        EXPECT_EQ(attempt.result, 0);
    }
    EXPECT_TRUE(connector->isConnectedThroughCloud());
    auto* client = YCastPtr<cloud::HubRelayTestClient>(connector->cloudTunnelClient().get());
    ASSERT_TRUE(client);
    EXPECT_TRUE(client->input() && client->output());
    ASSERT_TRUE(client->hubConnection());
    EXPECT_EQ(client->hubConnection().get(), connector->cloudGateway()->hyperConnection().get());
    YSmartPtr<YDictionary> info = connector->cloudTransportInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(YDescriptionText(info->objectForKey(YStr("mode"))), "tunnel");
    ASSERT_TRUE(info->dictionaryForKey(YStr("tunnel_info")));
    EXPECT_EQ(YDescriptionText(info->dictionaryForKey(YStr("tunnel_info"))->objectForKey(YStr("url"))),
              entry);

    connector->cancel();
    EXPECT_EQ(client->calls(), std::vector<std::string>{"cancel"});
    EXPECT_TRUE(peer.waitForText("closed.log", "tcp0 "));
}

// A cancel while the connector waits for the gateway returns -3 at once; a cloud service that
// never answers ends the wait after 150 seconds (test clock) with -2, and the next attempt asks
// again with a new gateway.
TEST(HVRemoteConnectorCloud, CancelAndSilenceEndTheWait)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_PKI();
    halvane::test::conninfo::SignedInCloud service;
    ASSERT_EQ(service.failure(), "");
    service.service().script(cloud::clientConnectScript({}, "", {"stall", "stall", "stall"}));
    auto requested = [&](size_t count) {
        return halvane::test::pumpUntil(
            [&] { return service.service().requests("clientconnect").size() >= count; }, kCloudRoadBound);
    };
    {
        YSmartPtr<HVRemoteConnector> connector = HVRemoteConnector::create(cloudEntry(), nullptr, nullptr, 0);
        CloudConnect attempt(connector);
        ASSERT_TRUE(requested(1));
        connector->cancel();
        ASSERT_TRUE(attempt.wait());
        EXPECT_EQ(attempt.result, kYResultCancelled);
    }
    halvane::test::FakeClock clock;
    YSmartPtr<HVRemoteConnector> connector = HVRemoteConnector::create(cloudEntry(), nullptr, nullptr, 0);
    YSmartPtr<HVConnectorGS> first = connector->cloudGateway();
    {
        CloudConnect attempt(connector);
        ASSERT_TRUE(requested(2));
        clock.advanceSeconds(149.0);
        halvane::test::pumpPending();
        EXPECT_FALSE(attempt.done);
        clock.advanceSeconds(1.5);
        ASSERT_TRUE(attempt.wait());
        EXPECT_EQ(attempt.result, kYResultTimeout);
    }
    EXPECT_NE(connector->cloudGateway().get(), first.get());
    EXPECT_FALSE(connector->isConnectedThroughCloud());
    CloudConnect again(connector);
    EXPECT_TRUE(requested(3));
    connector->cancel();
    ASSERT_TRUE(again.wait());
    EXPECT_EQ(again.result, kYResultCancelled);
}
