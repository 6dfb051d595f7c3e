// The port scanner inside network namespaces made for the test: a peer namespace holding many
// addresses on its end of a veth pair, a Python peer counting the connections that are open at
// once, and nftables dropping what a filtered port would. Time-outs run on the test clock.

#include "ZoduDideruz/NetScanner/NetScannerTestSupport.h"
#include "ZoduDideruz/NetScanner/YNetScannerPort.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceRFB.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/NetworkNamespace.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace netscanner_test;
using halvane::test::FakeClock;
using halvane::test::PeerNamespace;
using halvane::test::TestDaemon;

namespace {

struct Event {
    bool open;
    int count;
};

// The peer's "open N" and "closed N" lines, in order.
std::vector<Event> events(const std::string& log)
{
    std::vector<Event> result;
    std::istringstream lines(log);
    std::string word;
    int count;
    while (lines >> word >> count)
        result.push_back({word == "open", count});
    return result;
}

TEST(YNetScannerPortNamespace, AtMostTenConnectionsAreOpenAtOnce)
{
    HALVANE_RUN_IN_NAMESPACES();
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(peer.link());
    std::string batch;
    for (int host = 10; host < 60; ++host)
        batch += "address add 10.77.0." + std::to_string(host) + "/24 dev hv1\n";
    std::string started;
    TestDaemon gate("rfb-gate");
    gate.writeFile("addresses", batch);
    ASSERT_TRUE(peer.sh("ip -batch '" + gate.path("addresses") + "'"));
    peer.run([&] { started = startPeer(gate, "rfb_gate_peer.py"); });
    ASSERT_EQ(started, "");

    FakeClock clock;
    std::vector<YSmartPtr<YNetScannerServer>> servers;
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (int host = 10; host < 60; ++host) {
        servers.push_back(
            record("10.77.0." + std::to_string(host), {{YNetScannerService::kRFB, gate.port()}}));
        list->addObject(servers.back());
    }
    YSmartPtr<YNetScannerPort> scanner = YMake<YNetScannerPort>(false);
    YSmartPtr<Reports> reports = YMake<Reports>();
    reports->bind(scanner);
    scanner->setServers(list);
    scanner->start();

    // Ten probes wait for their banners; the scanner goes on polling them without opening more.
    ASSERT_TRUE(gate.waitForText("output.log", "open 10\n"));
    ASSERT_TRUE(waitForClockReads(clock, 50));
    EXPECT_EQ(events(gate.output()).size(), 10u) << gate.output();
    // From now on the peer answers the oldest connection, and the next only once that one closed.
    gate.writeFile("go", "");
    ASSERT_TRUE(reports->waitForFinished(60));
    ASSERT_TRUE(gate.waitForText("output.log", "closed 0\n")) << gate.output();
    EXPECT_EQ(reports->count.load(), 50);
    for (const YSmartPtr<YNetScannerServer>& server : servers) {
        auto* rfb = YCastPtr<YNetScannerServiceRFB>(server->services()->objectAtIndex(0));
        EXPECT_TRUE(rfb->isValid()) << text(server->description());
        EXPECT_EQ(rfb->minorVersion(), 8);
    }
    const std::vector<Event> seen = events(gate.output());
    int opens = 0, maximum = 0, firstClose = -1, eleventhOpen = -1;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].open && ++opens == 11) eleventhOpen = static_cast<int>(i);
        if (!seen[i].open && firstClose < 0) firstClose = static_cast<int>(i);
        maximum = std::max(maximum, seen[i].count);
    }
    EXPECT_EQ(opens, 50);
    EXPECT_EQ(maximum, 10) << gate.output();
    EXPECT_LT(firstClose, eleventhOpen) << "the 11th connection waits for a close";
    scanner->stop();
}

TEST(YNetScannerPortNamespace, RefusedEndsAtOnceAndFilteredAfterFiveSeconds)
{
    HALVANE_RUN_IN_NAMESPACES();
    PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(peer.link());
    // Port 7 of the peer drops every connection attempt; port 9 has no listener and refuses.
    ASSERT_TRUE(
        peer.sh("nft add table ip hv && nft add chain ip hv in '{ type filter hook input priority 0; }' && "
                "nft add rule ip hv in tcp dport 7 drop"));
    FakeClock clock;
    YSmartPtr<YNetScannerServer> server =
        record("10.77.0.2", {{YNetScannerService::kPlainPort, 9}, {YNetScannerService::kPlainPort, 7}});
    auto* refused = static_cast<YNetScannerService*>(server->services()->objectAtIndex(0));
    auto* filtered = static_cast<YNetScannerService*>(server->services()->objectAtIndex(1));
    YSmartPtr<YNetScannerPort> scanner = YMake<YNetScannerPort>(false);
    YSmartPtr<Reports> reports = YMake<Reports>();
    reports->bind(scanner);
    scanner->setServers(YArray::arrayWithObject(server));
    scanner->start();

    ASSERT_TRUE(waitUntil([&] { return refused->state() == YNetScannerService::kClosed; }));
    EXPECT_EQ(filtered->state(), YNetScannerService::kConnecting);
    clock.advanceSeconds(5.0);
    ASSERT_TRUE(waitForClockReads(clock));
    EXPECT_EQ(filtered->state(), YNetScannerService::kConnecting)
        << "five seconds exactly are not yet too long";
    EXPECT_EQ(reports->finishedCount.load(), 0);
    clock.advanceSeconds(0.001);
    ASSERT_TRUE(reports->waitForFinished());
    EXPECT_EQ(filtered->state(), YNetScannerService::kClosed);
    EXPECT_FALSE(filtered->connection());
    EXPECT_FALSE(refused->isValid());
    EXPECT_FALSE(filtered->isValid());
    EXPECT_EQ(reports->count.load(), 0) << "neither is reported";
}

} // namespace
