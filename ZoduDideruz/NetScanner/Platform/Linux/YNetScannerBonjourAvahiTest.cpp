// The Bonjour scanner on Avahi. Against real daemons: two network namespaces made for the test,
// joined by a veth pair, each running avahi-daemon on a system bus of its own (its own
// dbus-daemon) with a private /run/avahi-daemon in a mount namespace of its own; avahi-publish
// announces the peer's services. Without a daemon: what the scanner answers, and its rules for
// bursts, removals and resolutions that never end, reported to it by hand on the test clock.

#include "ZoduDideruz/NetScanner/Platform/Linux/YNetScannerBonjourAvahi.h"

#include "ZoduDideruz/NetScanner/Platform/Linux/AvahiTestSupport.h"
#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using halvane::test::FakeClock;
using halvane::test::PeerNamespace;
using halvane::test::pumpPending;
using halvane::test::pumpUntil;
using halvane::test::TestDaemon;
using namespace avahi_test;

namespace {

YSmartPtr<YString> str(const std::string& text) { return YString::stringWithUTF8String(text.c_str()); }

std::string text(const YString* value) { return value ? value->UTF8String() : "<none>"; }

YSmartPtr<YArray> types(std::initializer_list<const char*> names)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (const char* name : names)
        array->addObject(str(name));
    return array;
}

// What the scanner reported, and on which thread. Its handlers are posted bindings, as the
// product's are: they run when the main run loop is next served.
class Recorder : public YObject {
public:
    void bind(YNetScanner* scanner)
    {
        scanner->onStarted.add(this, &Recorder::started);
        scanner->onUpdated.add(this, &Recorder::updated);
        scanner->onFinished.add(this, &Recorder::finished);
    }
    void started(YNetScanner*) { ++startedCount; }
    void finished(YNetScanner*) { ++finishedCount; }
    void updated(YNetScanner*, YArray* list)
    {
        ++updates;
        latest = list;
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    }
    YSmartPtr<YNetScannerServer> server(const std::string& name) const
    {
        for (uint64_t i = 0; latest && i < latest->count(); ++i) {
            YSmartPtr<YNetScannerServer> server = latest->objectAtIndexAs<YNetScannerServer>(i);
            if (text(server->name()) == name) return server;
        }
        return nullptr;
    }
    std::vector<std::string> addresses(const std::string& name) const
    {
        std::vector<std::string> result;
        YSmartPtr<YNetScannerServer> found = server(name);
        YSmartPtr<YArray> list = found ? found->addresses() : nullptr;
        for (uint64_t i = 0; list && i < list->count(); ++i)
            result.push_back(text(list->objectAtIndexAs<YSocketAddress>(i)->stringValue()));
        return result;
    }

    int updates = 0, startedCount = 0, finishedCount = 0;
    YSmartPtr<YArray> latest;
    std::thread::id mainThread = std::this_thread::get_id();
    bool onMainThread = true;
};

std::string addressText(const char* numeric) { return text(YSocketAddress::addressWithString(str(numeric))->stringValue()); }

} // namespace

TEST(YNetScannerBonjourAvahi, WithoutADaemonIsUnavailableAndHarmless)
{
    TestDaemon folder("avahi-none");
    SystemBusAddress bus("unix:path=" + folder.path("no-bus"));
    YSmartPtr<YNetScannerBonjour> scanner = YNetScannerBonjour::create();
    ASSERT_TRUE(YCastPtr<YNetScannerBonjourAvahi>(scanner.get()));
    EXPECT_FALSE(scanner->isAvailable());
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    recorder->bind(scanner);
    scanner->start();
    EXPECT_FALSE(scanner->isScanning());
    scanner->rescan();
    pumpPending();
    EXPECT_EQ(recorder->updates + recorder->startedCount + recorder->finishedCount, 0);

    EXPECT_EQ(scanner->serviceTypes()->count(), 2u);
    EXPECT_EQ(scanner->setServiceTypes(types({"_rfb._tcp", "_halvaneagent._tcp"})), 0);
    EXPECT_EQ(text(scanner->serviceTypes()->objectAtIndexAs<YString>(1)), "_halvaneagent._tcp");
    // An empty list is refused and the types stay.
    EXPECT_EQ(scanner->setServiceTypes(types({})), -1);
    EXPECT_EQ(scanner->setServiceTypes(nullptr), -1);
    EXPECT_EQ(scanner->serviceTypes()->count(), 2u);
}

TEST(YNetScannerBonjourAvahi, FindsThePeersServices)
{
    HALVANE_REQUIRE_TOOL("avahi-daemon");
    HALVANE_REQUIRE_TOOL("avahi-publish");
    HALVANE_REQUIRE_TOOL("dbus-daemon");
    HALVANE_RUN_IN_NAMESPACES();
    PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(peer.link());
    // Addresses that need no duplicate detection, so that IPv6 works at once.
    ASSERT_TRUE(halvane::test::sh("ip -6 address add fd00::1/64 dev hv0 nodad"));
    ASSERT_TRUE(peer.sh("ip -6 address add fd00::2/64 dev hv1 nodad"));
    AvahiPair avahi(peer);
    ASSERT_EQ(avahi.start(), "");
    SystemBusAddress bus(avahi.localBusAddress());
    ASSERT_EQ(avahi.publish("-s MyVNC _rfb._tcp 5900"), "");
    ASSERT_EQ(avahi.publish("-s MySSH _ssh._tcp 22"), "");
    ASSERT_EQ(avahi.publish("-s Agent _halvaneagent._tcp 7000 uid=ABC hvp=1 os=linux"), "");
    ASSERT_EQ(avahi.publish("-a -R v6only.local fd00::99"), "");
    ASSERT_EQ(avahi.publish("-s -H v6only.local V6VNC _rfb._tcp 5901"), "");

    YSmartPtr<YNetScannerBonjour> scanner = YNetScannerBonjour::create();
    ASSERT_TRUE(scanner->isAvailable());
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    recorder->bind(scanner);
    ASSERT_EQ(scanner->setServiceTypes(types({"_rfb._tcp", "_ssh._tcp", "_halvaneagent._tcp"})), 0);
    scanner->start();
    ASSERT_TRUE(scanner->isScanning());
    const std::string agent = std::string("ABC") + HVCloudDomain::kCloudDomainSuffix;
    // A sighting on one transport may resolve before the other is seen: the list is reported
    // again when it is, so the wait is for the host's both sightings.
    auto complete = [&] {
        YSmartPtr<YNetScannerServer> host = recorder->server("hvpeer.local");
        return host && host->services()->count() == 2 && recorder->server(agent) &&
               !recorder->addresses("v6only.local").empty() &&
               recorder->addresses("hvpeer.local") == std::vector<std::string>{"10.77.0.2"};
    };
    auto state = [&] {
        std::string shown;
        for (const char* name : {"hvpeer.local", "v6only.local"}) {
            shown += std::string(name) + ":";
            for (const std::string& address : recorder->addresses(name)) shown += " " + address;
            shown += "\n";
        }
        YSmartPtr<YNetScannerServer> host = recorder->server("hvpeer.local");
        return shown + "services " + std::to_string(host ? host->services()->count() : 0) + ", agent " +
               (recorder->server(agent) ? "found" : "missing") + "\n";
    };
    ASSERT_TRUE(pumpUntil(complete, 30.0)) << state() << avahi.localAvahi().output();

    // One server for the host name, with only its IPv4 address, and a service for each.
    YSmartPtr<YNetScannerServer> host = recorder->server("hvpeer.local");
    EXPECT_EQ(recorder->addresses("hvpeer.local"), std::vector<std::string>{"10.77.0.2"});
    YSmartPtr<YNetScannerService> vnc = host->serviceOfKindAndPort(YNetScannerService::kRFB, 5900);
    YSmartPtr<YNetScannerService> ssh = host->serviceOfKindAndPort(YNetScannerService::kSSH, 22);
    ASSERT_TRUE(vnc && ssh);
    EXPECT_TRUE(vnc->isValid() && ssh->isValid());
    EXPECT_EQ(text(vnc->serviceName()), "MyVNC");
    EXPECT_EQ(text(vnc->serviceDomain()), "local");
    EXPECT_EQ(text(vnc->serviceType()), "_rfb._tcp");
    EXPECT_EQ(text(ssh->serviceName()), "MySSH");
    EXPECT_EQ(text(ssh->serviceType()), "_ssh._tcp");
    EXPECT_FALSE(vnc->txtRecord());

    // The agent names its machine and carries its TXT record, without addresses or port.
    YSmartPtr<YNetScannerServer> machine = recorder->server(agent);
    EXPECT_FALSE(machine->addresses());
    ASSERT_EQ(machine->services()->count(), 1u);
    YSmartPtr<YNetScannerService> service = machine->services()->objectAtIndexAs<YNetScannerService>(0);
    EXPECT_EQ(service->kind(), YNetScannerService::kAgent);
    EXPECT_EQ(service->port(), -1);
    ASSERT_TRUE(service->txtRecord());
    EXPECT_EQ(text(service->txtRecord()->stringForKey(str("uid"))), "ABC");
    EXPECT_EQ(text(service->txtRecord()->stringForKey(str("hvp"))), "1");
    EXPECT_EQ(text(service->txtRecord()->stringForKey(str("os"))), "linux");

    // A host with only IPv6 keeps it.
    EXPECT_EQ(recorder->addresses("v6only.local"), std::vector<std::string>{addressText("fd00::99")});
    EXPECT_EQ(recorder->startedCount + recorder->finishedCount, 0);
    EXPECT_TRUE(recorder->onMainThread);

    // The host's services withdrawn, it is gone from the list.
    avahi.withdraw({0, 1});
    ASSERT_TRUE(pumpUntil([&] { return !recorder->server("hvpeer.local"); }, 20.0));
    EXPECT_TRUE(recorder->server(agent));

    // The daemon gone, the last list stays and browsing ends; the next start browses again.
    const int updates = recorder->updates;
    YSmartPtr<YArray> last = recorder->latest;
    avahi.localAvahi().stop();
    ASSERT_TRUE(pumpUntil([&] { return !scanner->isScanning(); }, 20.0));
    EXPECT_EQ(recorder->updates, updates);
    EXPECT_EQ(YCast<YNetScannerBonjourAvahi>(scanner.get())->serviceList()->count(), last->count());
    ASSERT_EQ(avahi.restartLocalAvahi(), "");
    scanner->start();
    ASSERT_TRUE(scanner->isScanning());
    ASSERT_TRUE(pumpUntil([&] { return recorder->updates > updates && recorder->server(agent); }, 30.0));

    // An empty list of types is refused and stops browsing.
    EXPECT_EQ(scanner->setServiceTypes(types({})), -1);
    EXPECT_FALSE(scanner->isScanning());
}

namespace {

// The scanner with its events reported by hand.
class HandFedScanner : public YNetScannerBonjourAvahi {
public:
    using YNetScannerBonjourAvahi::pendingCount;
    using YNetScannerBonjourAvahi::ServiceKey;

    void found(const char* name, const char* type = "_rfb._tcp", int protocol = 0)
    {
        serviceFound(ServiceKey{name, type, "local"}, 2, protocol);
    }
    void resolved(const char* name, const char* host, const char* address, int32_t port, int protocol = 0,
                  const char* type = "_rfb._tcp")
    {
        serviceResolved(ServiceKey{name, type, "local"}, 2, protocol, host,
                        YSocketAddress::addressWithString(str(address)), port, nullptr, 0);
    }
    void failed(const char* name) { serviceFailed(ServiceKey{name, "_rfb._tcp", "local"}, 2, 0); }
    void removed(const char* name, bool moreComing)
    {
        serviceRemoved(ServiceKey{name, "_rfb._tcp", "local"}, 2, 0, moreComing);
    }
};

} // namespace

TEST(YNetScannerBonjourAvahi, ReportsABurstOnceAfterTheLastResolutionEnds)
{
    FakeClock clock;
    YSmartPtr<HandFedScanner> scanner = YMake<HandFedScanner>();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    recorder->bind(scanner);
    scanner->found("A");
    scanner->found("B");
    scanner->found("Never");
    scanner->resolved("A", "a.local", "10.77.0.5", 5900);
    scanner->resolved("B", "b.local", "10.77.0.6", 5901);
    pumpPending();
    EXPECT_EQ(recorder->updates, 0);
    EXPECT_EQ(scanner->pendingCount(), 1u);

    // The one that never resolves holds the report for 10 s of the test clock, then is left out.
    clock.advanceSeconds(9.9);
    pumpPending();
    EXPECT_EQ(recorder->updates, 0);
    clock.advanceSeconds(0.2);
    ASSERT_TRUE(pumpUntil([&] { return recorder->updates == 1; }));
    EXPECT_EQ(recorder->latest->count(), 2u);
    EXPECT_EQ(recorder->addresses("a.local"), std::vector<std::string>{"10.77.0.5"});
    EXPECT_FALSE(recorder->server("Never"));

    // Three removals, the last with nothing more coming, rebuild once.
    scanner->removed("A", true);
    scanner->removed("B", true);
    scanner->removed("Never", false);
    pumpPending();
    EXPECT_EQ(recorder->updates, 2);
    EXPECT_EQ(recorder->latest->count(), 0u);

    // One removed while it resolves does not hold up the next burst; a failure counts as done.
    scanner->found("Gone");
    scanner->removed("Gone", false);
    EXPECT_EQ(scanner->pendingCount(), 0u);
    scanner->found("C");
    scanner->found("D");
    scanner->failed("D");
    pumpPending();
    EXPECT_EQ(recorder->updates, 3);
    scanner->resolved("C", "c.local", "10.77.0.7", 5900);
    pumpPending();
    EXPECT_EQ(recorder->updates, 4);
    EXPECT_TRUE(recorder->server("c.local"));
    EXPECT_EQ(recorder->latest->count(), 1u);
}

TEST(YNetScannerBonjourAvahi, KeepsIPv4AddressesElseTheLastIPv6One)
{
    YSmartPtr<HandFedScanner> scanner = YMake<HandFedScanner>();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    recorder->bind(scanner);
    // Each sighting (here one per transport) resolves to an address of its own.
    scanner->found("Both", "_rfb._tcp", 1);
    scanner->found("Both", "_rfb._tcp", 0);
    scanner->found("Six", "_ssh._tcp", 1);
    scanner->found("Six", "_ssh._tcp", 0);
    scanner->found("Odd", "_rfb._tcp", 0);
    scanner->resolved("Both", "both.local", "fd00::5", 5900, 1);
    scanner->resolved("Both", "both.local", "10.77.0.5", 5900, 0);
    scanner->resolved("Six", "six.local", "fe80::1", 22, 1, "_ssh._tcp");
    scanner->resolved("Six", "six.local", "fd00::6", 22, 0, "_ssh._tcp");
    // A host name that is not UTF-8 names no server.
    scanner->resolved("Odd", "\xff\xfe.local", "10.77.0.9", 5900);
    pumpPending();
    ASSERT_EQ(recorder->updates, 1);
    EXPECT_EQ(recorder->addresses("both.local"), std::vector<std::string>{"10.77.0.5"});
    EXPECT_EQ(recorder->addresses("six.local"), std::vector<std::string>{addressText("fd00::6")});
    EXPECT_EQ(recorder->latest->count(), 2u);
    YSmartPtr<YNetScannerService> ssh =
        recorder->server("six.local")->serviceOfKindAndPort(YNetScannerService::kSSH, 22);
    ASSERT_TRUE(ssh);
    EXPECT_EQ(text(ssh->serviceName()), "Six");
}

namespace {

// On a system bus of the child's own: without a daemon the scan ends by itself; with a service
// that owns Avahi's name and never answers (a hung daemon), the main loop keeps turning, nothing
// is reported, and the scanner's end (as at quitting) is not held by the call under way.
void browseAgainstSilentDaemon()
{
    TestDaemon bus("avahi-bus");
    if (std::string failed = startBus(bus); !failed.empty()) {
        std::fprintf(stderr, "bus: %s\n", failed.c_str());
        std::_Exit(2);
    }
    const std::string address = "unix:path=" + bus.path("socket");
    SystemBusAddress systemBus(address);
    YSmartPtr<YNetScannerBonjour> scanner = YNetScannerBonjour::create();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    recorder->bind(scanner);
    scanner->start();
    const bool endedAlone = scanner->isAvailable() && pumpUntil([&] { return !scanner->isScanning(); }, 20);

    std::string script = halvane::test::sourceFolder(__FILE__) / "../../../../Tests/Support/silent_secret_service.py";
    FILE* service = popen(("DBUS_SESSION_BUS_ADDRESS='" + address + "' exec /usr/bin/python3 '" + script +
                           "' org.freedesktop.Avahi").c_str(), "r");
    char line[64] = {};
    if (!service || !std::fgets(line, sizeof line, service) || std::string(line) != "ready\n") {
        std::fprintf(stderr, "the silent service did not start\n");
        bus.stop();
        std::_Exit(2);
    }
    const auto started = std::chrono::steady_clock::now();
    scanner->start();
    const bool scanning = scanner->isAvailable() && scanner->isScanning();
    // The loop turns: a chain of posts, each made by the one before, all served.
    int turns = 0;
    const bool turned = pumpUntil([&] { return ++turns > 50; }, 10);
    const bool quick = std::chrono::steady_clock::now() - started < std::chrono::seconds(2);
    const auto ending = std::chrono::steady_clock::now();
    scanner->stop();
    scanner = nullptr;
    const bool ended = std::chrono::steady_clock::now() - ending < std::chrono::seconds(2);
    pumpPending();
    const bool silent = recorder->updates == 0;
    // _Exit runs no destructor: the bus goes by hand, the silent service with this process.
    bus.stop();
    std::fprintf(stderr, "alone=%d scanning=%d turned=%d quick=%d ended=%d silent=%d\n", endedAlone, scanning, turned,
                 quick, ended, silent);
    std::_Exit(endedAlone && scanning && turned && quick && ended && silent ? 0 : 1);
}

} // namespace

TEST(YNetScannerBonjourAvahi, AHungDaemonNeverHoldsTheMainThread)
{
    HALVANE_REQUIRE_TOOL("dbus-daemon");
    HALVANE_REQUIRE_TOOL("python3");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(browseAgainstSilentDaemon(), testing::ExitedWithCode(0),
                "alone=1 scanning=1 turned=1 quick=1 ended=1 silent=1");
}
