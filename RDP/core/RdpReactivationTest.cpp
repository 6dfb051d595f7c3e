// Reactivation against a Python peer of the capability exchange and finalization: a hundred
// Deactivate All, Demand Active and finalization rounds in one connection, each reaching the
// active state from the one receive loop, the desktop-resize handlers fired only when the size
// changes.

#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/update/RdpUpdate.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include "ZoduDideruz/Sockets/YHostEndpoint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using halvane::test::LogCapture;

constexpr double kActivationPeerTimeout = 30.0;

class RdpReactivationTest : public halvane::test::rdp::RdpConnectionTest {};

int activations(const LogCapture& logs)
{
    int count = 0;
    for (const auto& record : logs.records())
        if (record.tag == "rdp" && record.message == "rdp -> 10") ++count;
    return count;
}

TEST_F(RdpReactivationTest, AHundredRoundsInOneConnection)
{
    HALVANE_REQUIRE_TOOL("python3");
    const int port = halvane::test::freeLoopbackPort();
    halvane::test::TestDaemon peer("rdp-activation-peer");
    ASSERT_EQ(peer.start({"python3", halvane::test::sourcePath("Tests/RDPPeer/rdp_activation_peer.py").string(),
                          std::to_string(port), "100", "1024x768,1024x768,1280x1024"},
                         port),
              "");
    YSmartPtr<YHostEndpoint> endpoint =
        YHostEndpoint::endpointWithHost(YString::stringWithUTF8String("127.0.0.1").get(), port);
    ASSERT_GE(rdp_transport_open(core->transport, endpoint.get(), nullptr, false, kActivationPeerTimeout), 0);
    core->transport->waitTimeout = kActivationPeerTimeout;
    core->mcs->userId = 1007;
    int resized = 0;
    core->update->onDesktopResize.add([&] { ++resized; });
    rdp_install_delivery(core, false);
    rdp_enter_state(core, kRdpStateCapabilityExchange);

    LogCapture logs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (activations(logs) < 100 && std::chrono::steady_clock::now() < deadline) {
        bool arrived = false;
        ASSERT_GE(rdp_instance_check_fds(core, &arrived), 0) << peer.readFile("results.txt");
        if (!arrived) rdp_transport_wait(core->transport, 1.0);
    }
    EXPECT_EQ(activations(logs), 100) << peer.readFile("results.txt");
    EXPECT_EQ(core->state, kRdpStateActive);
    EXPECT_EQ(resized, 1) << "only the round that changed the size";
    EXPECT_EQ(settings->desktopWidth, 1280u);
    EXPECT_EQ(settings->shareIdentifier, 0x103EAu + 99);
    EXPECT_TRUE(peer.waitForText("results.txt", "done\n", kActivationPeerTimeout));
    const std::string results = peer.readFile("results.txt");
    EXPECT_NE(results.find("round 99 ok\n"), std::string::npos) << results;
    EXPECT_EQ(results.find("expected"), std::string::npos) << results;
}

} // namespace
