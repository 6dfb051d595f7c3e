// The Nearby Computers scanner over a network made for the test: avahi-daemon on both sides of a
// veth pair, and on the peer's side nmbd, Xvnc on 5900 and a plain listener on 3389. A second
// interface of the test's side holds a public address, which the scanner must leave alone.
// NetBIOS spacings and the delivery limit run on the test clock.

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/ServerList/Sidebar/HVNetScannerLocal.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/NetScanner/NetScannerTestSupport.h"
#include "ZoduDideruz/NetScanner/Platform/Linux/AvahiTestSupport.h"
#include "ZoduDideruz/NetScanner/YNetScannerUnion.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace netscanner_test;
using avahi_test::AvahiPair;
using avahi_test::SystemBusAddress;
using halvane::test::FakeClock;
using halvane::test::PeerNamespace;
using halvane::test::pumpUntil;
using halvane::test::TestDaemon;

namespace {

// The delivered records and how often the scanner finished.
class NearbyEvents : public YObject {
public:
    void bind(HVNetScanner* scanner)
    {
        scanner->onUpdated.add(this, &NearbyEvents::updated);
        scanner->onFinished.add(this, &NearbyEvents::finished);
    }
    void updated(HVNetScanner*, YArray* list) { latest = list; }
    void finished(HVNetScanner*) { ++finishes; }
    YSmartPtr<HVServerInfo> record(const std::string& host) const
    {
        for (uint64_t i = 0; latest && i < latest->count(); ++i) {
            YSmartPtr<HVServerInfo> info = latest->objectAtIndexAs<HVServerInfo>(i);
            if (text(info->host()) == host) return info;
        }
        return nullptr;
    }

    YSmartPtr<YArray> latest;
    int finishes = 0;
};

// "TYPE port[/major.minor]" of each offer.
std::string offersOf(const HVServerInfo* info)
{
    std::string result;
    YSmartPtr<YMutableArray> list = info->connections();
    for (uint64_t i = 0; i < list->count(); ++i) {
        auto* offer = static_cast<HVServerInfoConnection*>(list->objectAtIndex(i));
        result += text(offer->connectionType()).substr(14);
        if (offer->versionMajor())
            result += "/" + std::to_string(offer->versionMajor()) + "." + std::to_string(offer->versionMinor());
        result += " ";
    }
    return result;
}

// The peer's servers; empty when they all run, else why not.
std::string startPeerServers(PeerNamespace& peer, TestDaemon& nmbd, TestDaemon& xvnc, TestDaemon& listener)
{
    std::string failure = startNmbd(peer, nmbd);
    peer.run([&] {
        if (failure.empty())
            failure = xvnc.start({"/bin/sh", "-c",
                                  "echo 0 > port && exec Xvnc -displayfd 1 -rfbport 5900 -interface 10.77.0.2 "
                                  "-SecurityTypes None -nolisten tcp -geometry 64x64"},
                                 0);
        if (failure.empty()) failure = startPeer(listener, "banner_peer.py", {"--host", "10.77.0.2", "--port", "3389"});
    });
    if (failure.empty() && !xvnc.waitForText("output.log", "created VNC server for screen 0", 30))
        failure = "Xvnc: " + xvnc.output();
    // It says so before it serves (seconds before on a loaded machine), and the probe gives up on
    // a server silent for as long as a user would wait.
    if (failure.empty()) failure = xvnc.waitForGreeting(5900, "RFB 003.", 30, "10.77.0.2");
    return failure;
}

TEST(HVNetScannerLocalNamespace, NearbyComputersJoinsBonjourNetBIOSAndTheProbes)
{
    HALVANE_REQUIRE_TOOL("avahi-daemon");
    HALVANE_REQUIRE_TOOL("avahi-publish");
    HALVANE_REQUIRE_TOOL("dbus-daemon");
    HALVANE_REQUIRE_TOOL("/usr/sbin/nmbd");
    HALVANE_REQUIRE_TOOL("Xvnc");
    HALVANE_REQUIRE_TOOL("nft");
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    HALVANE_RUN_IN_NAMESPACES();
    PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(peer.link());
    // A public network beside the private one, and a count of what goes to it.
    ASSERT_TRUE(halvane::test::sh(
        "ip link add hv2 type veth peer name hv2p && ip link set hv2p up && ip address add 203.0.113.5/24 dev hv2 && "
        "ip link set hv2 up && nft add table ip hv && "
        "nft add chain ip hv out '{ type filter hook output priority 0; }' && nft add counter ip hv public && "
        "nft add rule ip hv out ip daddr 203.0.113.0/24 counter name public"));

    AvahiPair avahi(peer);
    ASSERT_EQ(avahi.start(), "");
    SystemBusAddress bus(avahi.localBusAddress());
    ASSERT_EQ(avahi.publish("-s Peer _rfb._tcp 5900"), "");
    ASSERT_EQ(avahi.publish("-s Agent _halvaneagent._tcp 7000 uid=M42 hvp=1 hvp_ft=1 os=linux"), "");
    TestDaemon nmbd("nearby-nmbd"), xvnc("nearby-xvnc"), listener("nearby-listener");
    ASSERT_EQ(startPeerServers(peer, nmbd, xvnc, listener), "");

    FakeClock clock;
    YAppSettings::sharedSettings()->removeObjectForKey(YString::stringWithUTF8String("kNetScannerUnifiedUseLAN"));
    YSmartPtr<HVNetScanner> nearby = HVNetScanner::createWithType(str("kNetScannerTypeUnified"), nullptr);
    ASSERT_TRUE(nearby->canRefresh());
    YSmartPtr<NearbyEvents> events = YMake<NearbyEvents>();
    events->bind(nearby);
    nearby->start();
    auto* combined = YCastPtr<YNetScannerUnion>(nearby->libraryScanner().get());
    ASSERT_TRUE(combined);
    ASSERT_EQ(combined->members()->count(), 2u) << "Bonjour and the network of hv0 only";

    // The clock moves in small steps, so that requests go out while no probe waits long enough
    // to give up, and never faster than real time: the peers answer in real time, later on a
    // loaded machine, and a probe must not give up on them sooner than it would for a user.
    const std::string agent = std::string("M42") + HVCloudDomain::kCloudDomainSuffix;
    auto complete = [&] {
        YSmartPtr<HVServerInfo> host = events->record("hvpeer.local");
        return host && offersOf(host) == "VNC/3.8 RDP " && events->record(agent);
    };
    for (int step = 0; step < 600 && !complete(); ++step) {
        clock.advanceSeconds(0.05);
        const uint64_t reads = clock.reads() + 2;
        const auto paced = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        pumpUntil([&] { return complete() || (clock.reads() >= reads && std::chrono::steady_clock::now() >= paced); }, 0.2);
    }
    ASSERT_TRUE(complete()) << (events->record("hvpeer.local") ? offersOf(events->record("hvpeer.local")) : "no peer")
                            << avahi.localAvahi().output();

    // One record for the peer: its Bonjour host name, the RFB version the probe read (which took
    // the announced service's place, and with it its name, so the NetBIOS name names it), the
    // RDP port.
    YSmartPtr<HVServerInfo> host = events->record("hvpeer.local");
    EXPECT_EQ(events->latest->count(), 2u);
    EXPECT_EQ(text(host->name()), "WORKSTATION");
    EXPECT_EQ(text(host->address()->stringValue()), "10.77.0.2");
    EXPECT_EQ(offersOf(host), "VNC/3.8 RDP ");
    // The agent's machine, with its marks.
    YSmartPtr<HVServerInfo> machine = events->record(agent);
    EXPECT_EQ(offersOf(machine), "HVP ");
    EXPECT_TRUE(machine->hvpAvailable());
    EXPECT_TRUE(machine->hvpFileTransfer());
    EXPECT_EQ(text(machine->os()), "linux");
    EXPECT_EQ(text(machine->cloudMachineUID()), "M42");

    EXPECT_EQ(nftCounted("public"), 0) << "nothing goes to the public network";
    nearby->detach();
}

} // namespace
