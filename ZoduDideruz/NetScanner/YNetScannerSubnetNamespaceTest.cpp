// The subnet scanner over a network made for the test: in the peer's namespace Xvnc listens on
// 10.77.0.2, a plain listener on 10.77.0.3:3389, 10.77.0.4 only answers pings and 10.77.0.5
// drops everything. Names come from a hosts file of the test's own, bind-mounted in a mount
// namespace of its own together with a resolv.conf that names no server, so no look-up leaves
// the test. Ping spacings and connect time-outs run on the test clock.

#include "ZoduDideruz/NetScanner/NetScannerTestSupport.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceRFB.h"
#include "ZoduDideruz/NetScanner/YNetScannerSubnet.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sched.h>

using namespace netscanner_test;
using halvane::test::FakeClock;
using halvane::test::PeerNamespace;
using halvane::test::pumpUntil;
using halvane::test::TestDaemon;

namespace {

// What the scanner reported: taken directly on the threads that fire.
class Events : public YObject {
public:
    void started(YNetScanner*)
    {
        std::lock_guard lock(mutex);
        ++startedCount;
    }
    void updated(YNetScanner* scanner, YArray* list)
    {
        std::lock_guard lock(mutex);
        updates.push_back(
            {startedCount, list->count(), static_cast<YNetScannerSubnet*>(scanner)->results()->count()});
    }
    void finished(YNetScanner* scanner)
    {
        std::lock_guard lock(mutex);
        ++finishedCount;
        YSmartPtr<YArray> results = static_cast<YNetScannerSubnet*>(scanner)->results();
        for (uint64_t i = 0; i < results->count(); ++i) {
            auto* result = static_cast<YNetScannerServer*>(results->objectAtIndex(i));
            namesAtFinish[text(result->firstAddress()->stringValue())] = text(result->name());
        }
    }
    void bind(YNetScanner* scanner)
    {
        scanner->onStarted.addSynchronous(this, &Events::started);
        scanner->onUpdated.addSynchronous(this, &Events::updated);
        scanner->onFinished.addSynchronous(this, &Events::finished);
    }
    int finishes()
    {
        std::lock_guard lock(mutex);
        return finishedCount;
    }
    size_t updateCount()
    {
        std::lock_guard lock(mutex);
        return updates.size();
    }

    struct Update {
        int scan;
        uint64_t listed;
        uint64_t results;
    };
    std::mutex mutex;
    int startedCount = 0;
    int finishedCount = 0;
    std::vector<Update> updates;
    std::map<std::string, std::string> namesAtFinish;
};

// "name|ping|services" of each result, by address.
std::map<std::string, std::string> summary(const YArray* results)
{
    std::map<std::string, std::string> lines;
    for (uint64_t i = 0; i < results->count(); ++i) {
        auto* result = static_cast<YNetScannerServer*>(results->objectAtIndex(i));
        std::string line = text(result->name()) + (result->answeredPing() ? "|ping|" : "||");
        YSmartPtr<YArray> services = result->services();
        for (uint64_t j = 0; j < services->count(); ++j) {
            auto* service = static_cast<YNetScannerService*>(services->objectAtIndex(j));
            line += std::to_string(service->kind()) + ":" + std::to_string(service->port()) +
                    (service->isValid() ? "+" : "-");
            if (auto* rfb = YCastPtr<YNetScannerServiceRFB>(service))
                line += std::to_string(rfb->majorVersion()) + "." + std::to_string(rfb->minorVersion());
            line += " ";
        }
        lines[text(result->firstAddress()->stringValue())] = line;
    }
    return lines;
}

// Threads of this process whose kernel name starts with the prefix.
int threadsNamed(const std::string& prefix)
{
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind(prefix, 0) == 0) ++count;
    }
    closedir(tasks);
    return count;
}

// Look-ups of this thread and the threads it starts from now on see only the hosts file: a mount
// namespace of their own with it and a resolv.conf naming no server bind-mounted over the
// system's.
bool privateNameLookups(const TestDaemon& folder, const std::string& hosts)
{
    folder.writeFile("hosts", hosts);
    folder.writeFile("resolv.conf", "options timeout:1 attempts:1\n");
    if (unshare(CLONE_NEWNS) != 0) return false;
    return halvane::test::sh("mount --make-rprivate / && mount --bind '" + folder.path("hosts") +
                             "' /etc/hosts && mount --bind '" + folder.path("resolv.conf") +
                             "' /etc/resolv.conf");
}

// The peers of the network; empty when they all run, else why not.
std::string startNetwork(PeerNamespace& peer, TestDaemon& xvnc, TestDaemon& listener)
{
    if (!peer.entered() || !peer.link()) return "no peer namespace";
    if (!peer.sh("ip addr add 10.77.0.3/24 dev hv1 && ip addr add 10.77.0.4/24 dev hv1 && "
                 "ip addr add 10.77.0.5/24 dev hv1 && nft add table ip hv && "
                 "nft add chain ip hv in '{ type filter hook input priority 0; }' && "
                 "nft add counter ip hv syn5 && "
                 "nft add rule ip hv in ip daddr 10.77.0.5 tcp flags syn counter name syn5 drop && "
                 "nft add rule ip hv in ip daddr 10.77.0.5 drop"))
        return "peer addresses or rules";
    if (!halvane::test::sh("echo '0 0' > /proc/sys/net/ipv4/ping_group_range")) return "ping groups";
    std::string started;
    peer.run([&] {
        started = xvnc.start({"/bin/sh", "-c",
                              "echo 0 > port && exec Xvnc -displayfd 1 -rfbport 5900 -interface 10.77.0.2 "
                              "-SecurityTypes None -nolisten tcp -geometry 64x64"},
                             0);
        if (started.empty())
            started = startPeer(listener, "banner_peer.py", {"--host", "10.77.0.3", "--port", "3389"});
    });
    if (!started.empty()) return started;
    if (!xvnc.waitForText("output.log", "created VNC server for screen 0", 30))
        return "Xvnc: " + xvnc.output();
    // It says so before it serves (seconds before on a loaded machine), and a probe gives up on a
    // server silent for as long as a user would wait.
    return xvnc.waitForGreeting(5900, "RFB 003.", 30, "10.77.0.2");
}

// The test's network: look-ups kept to the hosts file (before any thread that looks up starts),
// the peer's namespace and its servers.
struct Network {
    explicit Network(const std::string& hosts) : isolated(privateNameLookups(lookups, hosts)) {}
    std::string start() { return isolated ? startNetwork(peer, xvnc, listener) : "no private name look-ups"; }

    TestDaemon lookups{"subnet-lookups"};
    bool isolated;
    PeerNamespace peer;
    TestDaemon xvnc{"subnet-xvnc"};
    TestDaemon listener{"subnet-listener"};
};

// Moves the test clock on in steps of a little more than the ping spacing until the scan ends,
// serving the main thread (where the look-ups answer) in between.
bool finishOnTheTestClock(FakeClock& clock, Events& events, int finishes = 1)
{
    for (int step = 0; step < 40; ++step) {
        if (events.finishes() >= finishes) return true;
        clock.advanceSeconds(1.001);
        const uint64_t reads = clock.reads() + 3;
        pumpUntil([&] { return events.finishes() >= finishes || clock.reads() >= reads; }, 10.0);
    }
    return pumpUntil([&] { return events.finishes() >= finishes; }, 10.0);
}

const std::map<std::string, std::string> kExpected = {
    {"10.77.0.2", "vnc.test|ping|0:5900+3.8 "},
    {"10.77.0.3", "rdp.test|ping|2:3389+ "},
    {"10.77.0.4", "ping.test|ping|"},
};

YSmartPtr<YNetScannerSubnet> rangeScanner(bool onlyAlive)
{
    YSmartPtr<YNetScannerSubnet> scanner =
        YNetScannerSubnet::initWithRange(str("10.77.0.2"), str("10.77.0.5"));
    scanner->setProbeRFB(true, 5900);
    scanner->setProbeRDP(true, 3389);
    scanner->setUsePortScan(true, onlyAlive);
    return scanner;
}

TEST(YNetScannerSubnetNamespace, ScanFindsTheServicesAndPingsAndNamesThemByReverseLookUp)
{
    HALVANE_RUN_IN_NAMESPACES();
    HALVANE_REQUIRE_TOOL("Xvnc");
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    Network network("127.0.0.1 localhost\n10.77.0.2 vnc.test\n10.77.0.3 rdp.test\n10.77.0.4 ping.test\n");
    ASSERT_EQ(network.start(), "");
    PeerNamespace& peer = network.peer;
    FakeClock clock;

    // Every host is probed: 10.77.0.5's connections wait out their time-out.
    YSmartPtr<YNetScannerSubnet> scanner = rangeScanner(false);
    YSmartPtr<Events> events = YMake<Events>();
    events->bind(scanner);
    scanner->start();
    EXPECT_EQ(scanner->servers()->count(), 4u);
    // Three ping answers and two services.
    ASSERT_TRUE(pumpUntil([&] { return events->updateCount() == 5; }, 20.0));
    EXPECT_EQ(events->finishes(), 0) << "10.77.0.5 is still being asked";
    ASSERT_TRUE(finishOnTheTestClock(clock, *events));
    EXPECT_EQ(summary(scanner->results()), kExpected);
    EXPECT_FALSE(scanner->isScanning());
    EXPECT_GT(nftCounted(peer, "syn5"), 0);
    {
        std::lock_guard lock(events->mutex);
        EXPECT_EQ(events->startedCount, 1);
        EXPECT_EQ(events->updates.size(), 5u) << "one update per report";
        uint64_t previous = 0;
        for (const Events::Update& update : events->updates) {
            EXPECT_EQ(update.listed, update.results) << "every update lists all results";
            EXPECT_GE(update.listed, previous);
            previous = update.listed;
        }
        EXPECT_EQ(previous, 3u);
        EXPECT_EQ(events->namesAtFinish,
                  (std::map<std::string, std::string>{
                      {"10.77.0.2", "vnc.test"}, {"10.77.0.3", "rdp.test"}, {"10.77.0.4", "ping.test"}}))
            << "the look-ups are answered before the scan finishes";
    }
    halvane::test::pumpPending();
    EXPECT_EQ(events->finishes(), 1) << "finished once";
    scanner->stop();
    EXPECT_EQ(events->finishes(), 1) << "stop reports nothing";

    // Only hosts that answered are probed; a rescan starts over with fresh results.
    const int syn5 = nftCounted(peer, "syn5");
    YSmartPtr<YNetScannerSubnet> alive = rangeScanner(true);
    YSmartPtr<Events> again = YMake<Events>();
    again->bind(alive);
    alive->start();
    ASSERT_TRUE(pumpUntil([&] { return again->updateCount() >= 1; }, 20.0));
    alive->rescan();
    ASSERT_TRUE(finishOnTheTestClock(clock, *again));
    EXPECT_EQ(summary(alive->results()), kExpected);
    EXPECT_EQ(nftCounted(peer, "syn5"), syn5) << "10.77.0.5 never answered a ping";
    std::lock_guard lock(again->mutex);
    EXPECT_EQ(again->startedCount, 2);
    EXPECT_EQ(again->finishedCount, 1) << "the first scan was stopped, not finished";
    auto firstOfRescan = std::find_if(again->updates.begin(), again->updates.end(),
                                      [](const Events::Update& update) { return update.scan == 2; });
    ASSERT_NE(firstOfRescan, again->updates.end());
    EXPECT_EQ(firstOfRescan->listed, 1u) << "the rescan's results start empty";
    EXPECT_EQ(again->updates.back().listed, 3u);
}

TEST(YNetScannerSubnetNamespace, StopLeavesNoWorkerAndAnUnknownNameFinishesEmpty)
{
    HALVANE_RUN_IN_NAMESPACES();
    HALVANE_REQUIRE_TOOL("Xvnc");
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    Network network("127.0.0.1 localhost\n");
    ASSERT_EQ(network.start(), "");
    FakeClock clock;

    YSmartPtr<YNetScannerSubnet> scanner = rangeScanner(false);
    scanner->setUseNetBIOS(true);
    YSmartPtr<Events> events = YMake<Events>();
    events->bind(scanner);
    scanner->start();
    ASSERT_TRUE(pumpUntil([&] { return events->updateCount() >= 1; }, 20.0));
    EXPECT_GT(threadsNamed("YNetScanner"), 0);
    scanner->stop();
    EXPECT_FALSE(scanner->isScanning());
    // The workers are joined; a joined thread's kernel task can still be listed for a moment
    // while the kernel reaps it, longer on a loaded machine.
    const auto workers = [] {
        return threadsNamed("YNetScannerICMP") + threadsNamed("YNetScannerPort") + threadsNamed("YNetScannerNetB");
    };
    EXPECT_TRUE(pumpUntil([&] { return workers() == 0; }, 30.0)) << workers();
    EXPECT_EQ(scanner->results()->count(), 0u);
    // The look-ups started for the answers are silenced too.
    clock.advanceSeconds(60);
    halvane::test::pumpPending();
    EXPECT_EQ(events->finishes(), 0);

    YSmartPtr<YNetScannerSubnet> unknown = YNetScannerSubnet::initWithHost(str("nowhere.test"));
    YSmartPtr<Events> nothing = YMake<Events>();
    nothing->bind(unknown);
    unknown->start();
    ASSERT_TRUE(pumpUntil([&] { return nothing->finishes() == 1; }, 10.0));
    EXPECT_EQ(nothing->updateCount(), 0u);
    EXPECT_EQ(unknown->results()->count(), 0u);
    EXPECT_EQ(unknown->servers()->count(), 0u);
}

} // namespace
