// The subnet scanner's record lists, built with every host scanner off so that nothing is sent:
// ranges, subnets and single hosts become records with the services to probe, and given records
// take their addresses from the address book or a look-up of their names.

#include "ZoduDideruz/NetScanner/YNetScannerSubnet.h"
#include "ZoduDideruz/NetScanner/NetScannerTestSupport.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

using namespace netscanner_test;

namespace {

// Counts the scanner's events (posted to the main thread would hide when they fired: these are
// direct).
class Events : public YObject {
public:
    void started(YNetScanner*) { ++startedCount; }
    void updated(YNetScanner*, YArray*) { ++updatedCount; }
    void finished(YNetScanner*) { ++finishedCount; }
    void bind(YNetScanner* scanner)
    {
        scanner->onStarted.addSynchronous(this, &Events::started);
        scanner->onUpdated.addSynchronous(this, &Events::updated);
        scanner->onFinished.addSynchronous(this, &Events::finished);
    }
    int startedCount = 0, updatedCount = 0, finishedCount = 0;
};

void probeNothing(YNetScannerSubnet* scanner)
{
    scanner->setUseICMP(false);
    scanner->setUseNetBIOS(false);
    scanner->setUsePortScan(false, false);
}

std::string addressText(const YArray* servers, uint64_t index)
{
    return text(
        static_cast<YNetScannerServer*>(servers->objectAtIndex(index))->firstAddress()->stringValue());
}

// "kind:port" of each service, valid ones marked with "+".
std::string servicesText(const YNetScannerServer* server)
{
    std::string result;
    YSmartPtr<YArray> services = server->services();
    for (uint64_t i = 0; i < services->count(); ++i) {
        auto* service = static_cast<YNetScannerService*>(services->objectAtIndex(i));
        if (!result.empty()) result += " ";
        result += std::to_string(service->kind()) + ":" + std::to_string(service->port()) +
                  (service->isValid() ? "+" : "");
    }
    return result;
}

struct RangeCase {
    const char* name;
    std::function<YSmartPtr<YNetScannerSubnet>()> make;
    bool rfbAndRDP;
    uint64_t count;
    const char* first;
    const char* last;
    // What the scanner says of input it cannot scan.
    const char* warning = nullptr;
};

TEST(YNetScannerSubnet, RecordListsOfRangesSubnetsAndHosts)
{
    auto range = [](const char* start, const char* end) {
        return [=] { return YNetScannerSubnet::initWithRange(str(start), str(end)); };
    };
    auto subnet = [](const char* address, int32_t prefix) {
        return [=] { return YNetScannerSubnet::initWithSubnet(str(address), prefix); };
    };
    const RangeCase cases[] = {
        {"subnet /24", subnet("192.168.1.20", 24), true, 254, "192.168.1.1", "192.168.1.254"},
        {"subnet /30", subnet("10.9.8.7", 30), false, 2, "10.9.8.5", "10.9.8.6"},
        {"range capped at 2,001", range("10.0.0.1", "10.0.255.255"), false, 2001, "10.0.0.1", "10.0.7.209"},
        {"range of one", range("10.1.1.1", "10.1.1.1"), false, 1, "10.1.1.1", "10.1.1.1"},
        {"range to the top", range("255.255.255.250", "255.255.255.255"), false, 6, "255.255.255.250",
         "255.255.255.255"},
        {"host", [] { return YNetScannerSubnet::initWithHost(str("172.16.0.9")); }, true, 1, "172.16.0.9",
         "172.16.0.9"},
        {"subnet /31", subnet("192.168.1.20", 31), false, 0, nullptr, nullptr},
        {"subnet /32", subnet("192.168.1.20", 32), false, 0, nullptr, nullptr},
        {"subnet /0", subnet("192.168.1.20", 0), false, 0, nullptr, nullptr},
        {"subnet /32 of the top address", subnet("255.255.255.255", 32), false, 0, nullptr, nullptr},
        {"prefix 33", subnet("192.168.1.20", 33), false, 0, nullptr, nullptr,
         "prefix length 33 is not 0 to 32"},
        {"prefix -1", subnet("192.168.1.20", -1), false, 0, nullptr, nullptr,
         "prefix length -1 is not 0 to 32"},
        {"range ending below its start", range("10.0.0.9", "10.0.0.1"), false, 0, nullptr, nullptr,
         "the range ends at 10.0.0.1, below its start 10.0.0.9"},
        {"IPv6 start", range("::1", "10.0.0.1"), false, 0, nullptr, nullptr, "::1 is not an IPv4 address"},
    };
    for (const RangeCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        halvane::test::LogCapture log;
        YSmartPtr<YNetScannerSubnet> scanner = entry.make();
        probeNothing(scanner);
        scanner->setProbeRFB(entry.rfbAndRDP, 5900);
        scanner->setProbeRDP(entry.rfbAndRDP, 3389);
        YSmartPtr<Events> events = YMake<Events>();
        events->bind(scanner);
        scanner->start();
        // Numeric texts need no look-up: the scan is over before start returns.
        EXPECT_EQ(events->startedCount, 1);
        EXPECT_EQ(events->finishedCount, 1);
        EXPECT_EQ(events->updatedCount, 0);
        EXPECT_FALSE(scanner->isScanning());
        YSmartPtr<YArray> servers = scanner->servers();
        ASSERT_EQ(servers->count(), entry.count);
        if (entry.warning) EXPECT_TRUE(log.contains("YNetScannerSubnet", kYLogLevelWarn, entry.warning));
        if (entry.count == 0) continue;
        EXPECT_EQ(addressText(servers, 0), entry.first);
        EXPECT_EQ(addressText(servers, servers->count() - 1), entry.last);
        for (uint64_t i = 0; i < servers->count(); ++i) {
            auto* server = static_cast<YNetScannerServer*>(servers->objectAtIndex(i));
            ASSERT_EQ(server->addresses()->count(), 1u);
            EXPECT_FALSE(server->name());
            EXPECT_EQ(servicesText(server), entry.rfbAndRDP ? "0:5900 2:3389" : "");
            if (i > 0)
                EXPECT_EQ(server->firstAddress()->ipv4HostOrder(),
                          static_cast<YNetScannerServer*>(servers->objectAtIndex(i - 1))
                                  ->firstAddress()
                                  ->ipv4HostOrder() +
                              1);
        }
    }
}

TEST(YNetScannerSubnet, ServicesFollowTheProbeSettingsAndAMTAndARDAddNone)
{
    YSmartPtr<YNetScannerSubnet> scanner = YNetScannerSubnet::initWithHost(str("10.0.0.1"));
    probeNothing(scanner);
    scanner->setProbeRFB(true, 5901);
    scanner->setProbeSSH(true, 2222);
    scanner->setProbeRDP(true, 3390);
    scanner->setProbeAMT(true, 16992);
    scanner->setProbeARD(true, 3283);
    scanner->start();
    ASSERT_EQ(scanner->servers()->count(), 1u);
    EXPECT_EQ(servicesText(static_cast<YNetScannerServer*>(scanner->servers()->objectAtIndex(0))),
              "0:5901 1:2222 2:3390");

    YSmartPtr<YNetScannerSubnet> only = YNetScannerSubnet::initWithHost(str("10.0.0.1"));
    probeNothing(only);
    only->setProbeAMT(true, 16992);
    only->setProbeARD(true, 3283);
    only->start();
    ASSERT_EQ(only->servers()->count(), 1u);
    EXPECT_EQ(servicesText(static_cast<YNetScannerServer*>(only->servers()->objectAtIndex(0))), "");
}

TEST(YNetScannerSubnet, GivenRecordsTakeTheAddressBooksNumericTextOrLookUpTheirNames)
{
    YSmartPtr<YMutableDictionary> book = YMutableDictionary::dictionary();
    book->setObjectForKey(YArray::arrayWithObjects({str("10.0.0.7").get(), str("pc.example").get()}),
                          str("pc"));
    // Not numeric: the record's own name is looked up instead (through the hosts file).
    book->setObjectForKey(YArray::arrayWithObject(str("other.example")), str("localhost"));
    YSmartPtr<YNetScannerServer> numeric = YNetScannerServer::serverWithString(str("10.0.0.5"));
    YSmartPtr<YNetScannerServer> fromBook = YNetScannerServer::serverWithString(str("pc"));
    YSmartPtr<YNetScannerServer> looked = YNetScannerServer::serverWithString(str("localhost"));

    YSmartPtr<YNetScannerSubnet> scanner =
        YNetScannerSubnet::initWithServers(YArray::arrayWithObjects({numeric, fromBook}), book);
    probeNothing(scanner);
    YSmartPtr<Events> events = YMake<Events>();
    events->bind(scanner);
    scanner->start();
    EXPECT_EQ(events->finishedCount, 1) << "nothing to look up";
    ASSERT_TRUE(fromBook->addresses());
    ASSERT_EQ(fromBook->addresses()->count(), 1u);
    EXPECT_EQ(text(fromBook->firstAddress()->stringValue()), "10.0.0.7");
    EXPECT_EQ(text(numeric->firstAddress()->stringValue()), "10.0.0.5");
    EXPECT_EQ(text(fromBook->name()), "pc") << "the record keeps its name";

    YSmartPtr<YNetScannerSubnet> resolving =
        YNetScannerSubnet::initWithServers(YArray::arrayWithObject(looked), book);
    probeNothing(resolving);
    YSmartPtr<Events> later = YMake<Events>();
    later->bind(resolving);
    resolving->start();
    EXPECT_EQ(later->finishedCount, 0) << "waits for the look-up";
    EXPECT_TRUE(resolving->isScanning());
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return later->finishedCount == 1; }, 10.0));
    ASSERT_TRUE(looked->addresses());
    bool loopback = false;
    for (uint64_t i = 0; i < looked->addresses()->count(); ++i) {
        const std::string address =
            text(static_cast<YSocketAddress*>(looked->addresses()->objectAtIndex(i))->stringValue());
        loopback = loopback || address == "127.0.0.1" || address == "::0001";
    }
    EXPECT_TRUE(loopback) << text(looked->description());
    EXPECT_FALSE(looked->resolver()) << "the finished look-up is dropped";
}

TEST(YNetScannerSubnet, AnAnswerAfterStopIsIgnored)
{
    YSmartPtr<YNetScannerServer> looked = YNetScannerServer::serverWithString(str("localhost"));
    YSmartPtr<YNetScannerSubnet> scanner =
        YNetScannerSubnet::initWithServers(YArray::arrayWithObject(looked), nullptr);
    probeNothing(scanner);
    YSmartPtr<Events> events = YMake<Events>();
    events->bind(scanner);
    scanner->start();
    YSmartPtr<YSocketAddressResolver> resolver = looked->resolver();
    ASSERT_TRUE(resolver);
    scanner->stop();
    EXPECT_TRUE(resolver->isCancelled());
    EXPECT_FALSE(looked->resolver());
    // A late answer of that look-up, had it slipped through, finds nothing to do.
    scanner->addressResolved(resolver, str("localhost"),
                             YArray::arrayWithObject(YSocketAddress::addressWithString(str("127.0.0.1"))));
    halvane::test::pumpPending();
    EXPECT_FALSE(looked->addresses()) << text(looked->description());
    EXPECT_EQ(events->finishedCount, 0);
    EXPECT_FALSE(scanner->isScanning());
}

} // namespace
