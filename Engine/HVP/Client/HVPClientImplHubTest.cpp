// Where the client core's relays go, without a socket connected: the client's own endpoint with
// neither hub nor dispatcher, the hub's with one, channel 1 of the dispatcher once it runs; which
// hubs want virtual channels; and a dispatcher taken for a cancel is no longer routed through.

#include "Engine/HVP/Client/HVPClientImplHub.h"

#include "Engine/HVP/Client/HVPClientTestSupport.h"
#include "Engine/HVP/HVPTestStreams.h"

#include "RizuDuvadudova/YDataInputStream.h"
#include "ZoduDideruz/Sockets/YSocketVirtual.h"

#include <gtest/gtest.h>

// One object goes through every stage in turn: empty, hub only, hub with dispatcher, and hub only
// again. Each stage relies on what the one before it left set.
TEST(HVPClientImplHub, RelaysGoOverTheDispatcherElseTheHubElseTheClientsOwn)
{
    HVPClientImplHub hub;
    EXPECT_FALSE(hub.routesRelays()) << "the client's own endpoint";
    EXPECT_EQ(hub.relayEndpoint(), nullptr);
    EXPECT_NE(YCastPtr<YSocketPosix>(hub.relaySocket().get()), nullptr) << "a TCP socket of its own";
    EXPECT_FALSE(hub.wantsVirtualChannels());

    // A plain TCP hub still routes relays: routesRelays asks whether a connection is set, not
    // which mode it has.
    YSmartPtr<HVHyperConnection> tcp = hvp_client_test::hub(HVHyperConnection::kModeTCP, "");
    tcp->setRemoteEndpoint(YSocketEndpoint::endpointWithString(YStr("192.0.2.7").get(), 5801).get());
    hub.setConnection(tcp.get());
    ASSERT_TRUE(hub.routesRelays());
    YSmartPtr<YSocketEndpoint> endpoint = hub.relayEndpoint();
    ASSERT_NE(endpoint, nullptr);
    EXPECT_EQ(endpoint->port(), 5801) << "the hub's remote endpoint";
    EXPECT_NE(hub.relaySocket(), nullptr) << "the hub's channel socket";

    YSmartPtr<YData> none = YData::dataWithBytes(nullptr, 0);
    // Reads from empty data and writes to a test output, so the dispatcher exists without a
    // network link.
    YSmartPtr<YSocketDispatcherVirtual> dispatcher = YSocketDispatcherVirtual::dispatcherWithStreams(
        YDataInputStream::inputStreamWithData(none.get()).get(), YMake<HVPTestOutput>().get());
    // The hub stays set with port 5801, so getting port 1 below shows that the dispatcher wins
    // over it.
    hub.setDispatcher(dispatcher.get());
    ASSERT_TRUE(hub.hasDispatcher());
    endpoint = hub.relayEndpoint();
    ASSERT_NE(endpoint, nullptr);
    EXPECT_EQ(endpoint->port(), 1) << "channel 1 of the dispatcher";
    EXPECT_NE(YCastPtr<YSocketVirtual>(hub.relaySocket().get()), nullptr) << "a virtual socket";

    // Cancelling ends the dispatcher but keeps the pointer, so relays would still be routed to it
    // until takeDispatcher clears it.
    hub.cancelDispatcher();
    EXPECT_EQ(dispatcher->socket(), nullptr) << "the dispatcher was cancelled";
    EXPECT_TRUE(hub.hasDispatcher()) << "cancelled, still held until taken";
    EXPECT_EQ(hub.takeDispatcher().get(), dispatcher.get());
    EXPECT_FALSE(hub.hasDispatcher());
    EXPECT_EQ(hub.relayEndpoint()->port(), 5801) << "back to the hub";
    // A second take yields null, so a caller has to check the result before using it.
    EXPECT_EQ(hub.takeDispatcher(), nullptr);
}

// wantsVirtualChannels compares against kModeTCP alone, so even kModeUnknown counts as needing
// channels. A new mode would do the same unless the method changes.
TEST(HVPClientImplHub, HubsOtherThanTCPWantVirtualChannels)
{
    struct Case {
        int32_t mode;
        bool virtualChannels;
    };
    const Case cases[] = {{HVHyperConnection::kModeUnknown, true},
                          {HVHyperConnection::kModeTCP, false},
                          {HVHyperConnection::kModeYUDP, true},
                          {HVHyperConnection::kModeTunnel, true},
                          {HVHyperConnection::kModeWSLocal, true}};
    for (const Case& entry : cases) {
        HVPClientImplHub hub;
        hub.setConnection(hvp_client_test::hub(entry.mode, "").get());
        EXPECT_EQ(hub.wantsVirtualChannels(), entry.virtualChannels) << "mode " << entry.mode;
        EXPECT_TRUE(hub.routesRelays());
    }
}
