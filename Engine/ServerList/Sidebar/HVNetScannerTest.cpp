/*
 * Tests the base class of the sidebar scanners: how a scan's events reach its observers, and what
 * the factory and the conversion of library results return. In the delivery tests
 * HandDrivenScanner wraps a HandScanner whose events the test fires; the test then moves the
 * FakeClock, pumps the run loop and reads the order of arrival from ScannerEvents. Delivery is
 * posted, so nothing shows before pumping, and an update that comes too soon after the start or
 * the last delivery is held back. The other tests need no clock: they build scanners from types
 * and dictionaries and turn library servers into HVServerInfo records.
 */
#include "Engine/ServerList/Sidebar/HVNetScanner.h"

#include "Engine/ServerList/Sidebar/HVNetScannerLocal.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceRFB.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

using namespace sidebar_test;
using halvane::test::FakeClock;
using halvane::test::pumpPending;

namespace {

// A scanner over a hand-driven library scanner, built anew on every configuration.
class HandDrivenScanner : public HVNetScanner {
public:
    HandDrivenScanner() : HVNetScanner(nullptr, str("hand")) {}
    void configureScanner() override
    {
        // The old library scanner is let go before the new one is adopted, so that its late events
        // no longer count as this scanner's.
        dropLibraryScanner();
        // Lets a test tell a rebuild from a scan left alone: 1 after the first start, 2 after a
        // refresh.
        ++configurations;
        hand = YMake<HandScanner>();
        adoptLibraryScanner(hand);
    }
    YSmartPtr<YString> type() const override { return str("kNetScannerTypeNetworkRange"); }
    int32_t kind() const override { return 1; }
    YSmartPtr<YDictionary> scannerDictionary() const override { return YDictionary::dictionary(); }
    bool isAvailable() override { return true; }
    bool canRefresh() const override { return true; }
    YSmartPtr<HVNetScannerForm> emptyListForm(const YString*, int64_t) override { return nullptr; }
    bool hasServers() const override { return false; }
    YSmartPtr<YArray> servers() override { return YArray::array(); }
    YSmartPtr<YMutableArray> formItems(const YString*, const YObject*) override { return YMutableArray::array(); }

    // Points to the newest library scanner only. A test that wants to fire events of a replaced
    // one must keep its own reference.
    YSmartPtr<HandScanner> hand;
    int configurations = 0;
};

// A hand-driven scanner and its observer, on the test clock.
class HVNetScannerDelivery : public ::testing::Test {
protected:
    // Binding here puts the observer in place before the test body starts the first scan.
    void SetUp() override { events->bind(scanner); }

    // Members are built in this order and destroyed in reverse, so the test clock is in place
    // before the scanner exists and still there when it goes.
    FakeClock clock;
    YSmartPtr<HandDrivenScanner> scanner = YMake<HandDrivenScanner>();
    YSmartPtr<ScannerEvents> events = YMake<ScannerEvents>();
};

// The names of the records of the last delivery.
std::vector<std::string> names(const YArray* list)
{
    std::vector<std::string> result;
    // A null list, as before the first delivery, gives no names instead of a crash.
    for (uint64_t i = 0; list && i < list->count(); ++i)
        result.push_back(text(list->objectAtIndexAs<HVServerInfo>(i)->name()));
    return result;
}

TEST_F(HVNetScannerDelivery, ABurstGivesOneDeliveryASecondAfterItsLastUpdate)
{
    scanner->start();
    pumpPending();
    ASSERT_EQ(events->log, std::vector<std::string>{"started"});

    // More than a second after the start: delivered at once.
    clock.advanceSeconds(1.1);
    scanner->hand->update({"10.0.0.1"});
    pumpPending();
    EXPECT_EQ(events->updates, 1);

    // Five updates within 300 ms: held back, then the fifth list one second after the fifth.
    const char* lists[][1] = {{"10.0.0.2"}, {"10.0.0.3"}, {"10.0.0.4"}, {"10.0.0.5"}, {"10.0.0.6"}};
    // Each update falls 60 ms after the one before, so the fifth comes 0.24 s after the first, and
    // each one starts the wait again.
    for (const auto& list : lists) {
        clock.advanceSeconds(0.06);
        scanner->hand->update({list[0]});
        pumpPending();
    }
    EXPECT_EQ(events->updates, 1);
    // Counted from the burst's first update, the delivery would be due 0.76 s after the fifth, so
    // silence at 0.999 s shows that the wait runs from the last one. The next 2 ms bring it to
    // 1.001 s and make it due.
    clock.advanceSeconds(0.999);
    pumpPending();
    EXPECT_EQ(events->updates, 1);
    clock.advanceSeconds(0.002);
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return events->updates == 2; }));
    // The fifth list alone arrives: a newer list replaces the one held back and is not merged with
    // it.
    EXPECT_EQ(names(events->latest), std::vector<std::string>{"10.0.0.6"});
    // Time enough for timers left over from the first four updates to show themselves, if there
    // were any.
    clock.advanceSeconds(5);
    pumpPending();
    EXPECT_EQ(events->updates, 2) << "one delivery for the burst";
}

// Runs three scans on one scanner. The log is cleared between them, but the observer's counters
// run on.
TEST_F(HVNetScannerDelivery, AnUpdateHeldBackAtTheStartComesByTimerOrByTheFinish)
{

    // The finish comes first: it hands the list on before reporting.
    scanner->start();
    pumpPending();
    clock.advanceSeconds(0.5);
    scanner->hand->update({"10.0.0.1", "10.0.0.2"});
    pumpPending();
    // Only half a second has passed since the start, so the update is still held back.
    EXPECT_EQ(events->updates, 0);
    scanner->hand->finish();
    pumpPending();
    // The number is the count of records, not of deliveries. The list has to come before the
    // finish, so that an observer acting on "finished" already has the final result.
    EXPECT_EQ(events->log, (std::vector<std::string>{"started", "updated 2", "finished"}));
    clock.advanceSeconds(2);
    pumpPending();
    EXPECT_EQ(events->updates, 1) << "the timer finds nothing left";

    // The timer comes first.
    events->log.clear();
    scanner->start();
    pumpPending();
    clock.advanceSeconds(0.5);
    scanner->hand->update({"10.0.0.3"});
    pumpPending();
    clock.advanceSeconds(1.01);
    // The second delivery counted since the test began, though the first of this scan. Its log
    // line says "updated 1" because the list holds one record.
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return events->updates == 2; }));
    // Nothing is held back any more, so this finish adds no second "updated".
    scanner->hand->finish();
    pumpPending();
    EXPECT_EQ(events->log, (std::vector<std::string>{"started", "updated 1", "finished"}));

    // Stopping drops what was held back and reports nothing.
    events->log.clear();
    scanner->start();
    pumpPending();
    // No time passes after the start, so this update is certain to be waiting when the scan is
    // stopped.
    scanner->hand->update({"10.0.0.4"});
    pumpPending();
    scanner->stop();
    clock.advanceSeconds(2);
    pumpPending();
    EXPECT_EQ(events->log, std::vector<std::string>{"started"});
}

TEST_F(HVNetScannerDelivery, StartRefreshAndDetach)
{
    scanner->start();
    // Keeps the first library scanner alive and within reach, since the refresh puts another in
    // scanner->hand.
    YSmartPtr<HandScanner> first = scanner->hand;
    // Checked without pumping: the scanning state changes within start() itself, and only the news
    // to observers is posted.
    EXPECT_TRUE(scanner->isScanning());
    scanner->start();
    EXPECT_EQ(scanner->configurations, 1) << "a running scan is left alone";

    // A refresh rebuilds and rescans; late news of the replaced scanner is dropped.
    scanner->refresh();
    EXPECT_EQ(scanner->configurations, 2);
    // The new scanner is told to rescan, not merely to start, and just once.
    EXPECT_EQ(scanner->hand->rescans, 1);
    first->finish();
    pumpPending();
    EXPECT_EQ(events->finishes, 0);

    // Detached, nothing reaches the observers any more.
    scanner->detach();
    EXPECT_FALSE(scanner->libraryScanner());
    // The counts are unsigned, so their sum is zero only if all three events have lost their
    // observers.
    EXPECT_EQ(scanner->onStarted.count() + scanner->onUpdated.count() + scanner->onFinished.count(), 0u);

    // Without observers of the list, updates are not even turned into records.
    YSmartPtr<HandDrivenScanner> unobserved = YMake<HandDrivenScanner>();
    unobserved->start();
    unobserved->hand->update({"10.0.0.1"});
    unobserved->hand->finish();
    pumpPending();
}

TEST(HVNetScanner, RefreshWithoutALibraryScannerStillReportsAScan)
{
    // A type that builds no library scanner.
    YSmartPtr<HVNetScanner> quick = HVNetScanner::createWithType(str("kNetScannerTypeQC"), nullptr);
    YSmartPtr<ScannerEvents> events = YMake<ScannerEvents>();
    events->bind(quick);
    // There is nothing to scan, yet an observer that waits for the finish must not be left
    // waiting. So the refresh reports a whole scan with an empty list, and the scanner is idle
    // afterwards.
    quick->refresh();
    pumpPending();
    EXPECT_EQ(events->log, (std::vector<std::string>{"started", "updated 0", "finished"}));
    EXPECT_FALSE(quick->isScanning());

    // A Bonjour list is live: a refresh does nothing, not even a rebuild.
    YSmartPtr<HVNetScanner> bonjour = HVNetScanner::createBonjour(nullptr);
    YSmartPtr<ScannerEvents> quiet = YMake<ScannerEvents>();
    quiet->bind(bonjour);
    bonjour->refresh();
    pumpPending();
    EXPECT_TRUE(quiet->log.empty());
    // The refresh returned before configuring, so no library scanner was built either.
    EXPECT_FALSE(bonjour->libraryScanner());
}

TEST(HVNetScanner, FactoryByType)
{
    YSmartPtr<YMutableDictionary> stored = YMutableDictionary::dictionary();
    // The value comes first and the key second, here and in the other dictionaries.
    stored->setObjectForKey(str("kNetScannerTypeStored"), str("kNetScannerType"));
    stored->setObjectForKey(str("G-1"), str("kNetScannerStoredCategoryUID"));
    stored->setObjectForKey(str("Office"), str("kNetScannerStoredCategoryName"));
    // The type value picks the class, and the UID and name are taken over as saved. No server list
    // is needed to build the scanner.
    YSmartPtr<HVNetScanner> group = HVNetScanner::createWithDictionary(stored, nullptr);
    ASSERT_TRUE(YCastPtr<HVNetScannerStored>(group.get()));
    EXPECT_EQ(text(group->uid()), "G-1");
    EXPECT_EQ(text(group->name()), "Office");
    EXPECT_EQ(group->kind(), 0);

    struct LocalCase {
        const char* type;
        const char* displayName;
    };
    const LocalCase cases[] = {
        {"kNetScannerTypeUnified", "Nearby Computers"},
        {"kNetScannerTypeBonjour", "Bonjour"},
        {"kNetScannerTypeNetworkRange", "Network Range"},
        {"kNetScannerTypeNetworkNetmask", "Network Netmask"},
        {"kNetScannerTypeNetworkAddress", "Network Address"},
        {"kNetScannerTypeSomethingNew", "kNetScannerTypeSomethingNew"},
    };
    // The last row is a type the factory does not know: it still gives a local scanner, which
    // shows the type's own text as its name.
    for (const LocalCase& entry : cases) {
        SCOPED_TRACE(entry.type);
        YSmartPtr<HVNetScanner> scanner = HVNetScanner::createWithType(str(entry.type), nullptr);
        ASSERT_TRUE(YCastPtr<HVNetScannerLocal>(scanner.get()));
        EXPECT_EQ(scanner->kind(), 1);
        EXPECT_EQ(text(scanner->name()), entry.displayName);
        // No UID was passed in, so the scanner has to come up with one.
        EXPECT_TRUE(scanner->uid());
    }
    EXPECT_EQ(text(HVNetScanner::displayNameForType(str("kNetScannerTypeInet"))), "Halvane Cloud");
    EXPECT_EQ(text(HVNetScanner::displayNameForType(str("kNetScannerTypeQC"))), "Quick Connect");
    EXPECT_EQ(text(HVNetScanner::displayNameForType(str("kNetScannerTypeStored"))), "Stored");

    // No type at all still gives a local scanner, which builds nothing.
    YSmartPtr<HVNetScanner> untyped = HVNetScanner::createWithDictionary(YDictionary::dictionary(), nullptr);
    ASSERT_TRUE(YCastPtr<HVNetScannerLocal>(untyped.get()));
    // The type stays null; it is not replaced by a default or an empty text.
    EXPECT_FALSE(untyped->type());
    untyped->start();
    EXPECT_FALSE(untyped->libraryScanner());
    // A null dictionary is treated like an empty one.
    EXPECT_FALSE(HVNetScanner::createWithDictionary(nullptr, nullptr)->type());
}

TEST(HVNetScanner, EqualByUidAndDescribed)
{
    YSmartPtr<YMutableDictionary> range = YMutableDictionary::dictionary();
    range->setObjectForKey(str("kNetScannerTypeNetworkRange"), str("kNetScannerType"));
    YSmartPtr<HVNetScanner> local = HVNetScannerLocal::create(range, nullptr, str("U-1"));
    YSmartPtr<HVNetScanner> group = HVNetScanner::createStored(nullptr, str("U-1"), str("Office"));
    // A local scanner and a stored group with the same UID are equal, whatever their class, type
    // or name. Both directions are checked because each class could answer differently.
    EXPECT_TRUE(local->isEqual(group));
    EXPECT_TRUE(group->isEqual(local));
    EXPECT_FALSE(local->isEqual(HVNetScanner::createStored(nullptr, str("U-2"), nullptr)));
    // The text matches the UID, but an object that is not a scanner is not equal.
    EXPECT_FALSE(local->isEqual(str("U-1")));
    EXPECT_EQ(text(local->description()), "HVNetScanner: kNetScannerTypeNetworkRange UUID U-1");

    YSmartPtr<YMutableDictionary> iface = YMutableDictionary::dictionary();
    iface->setObjectForKey(str("kNetScannerTypeNetBIOS"), str("kNetScannerType"));
    iface->setObjectForKey(str("en0"), str("kNetScannerSubnetIface"));
    // With an interface the text names it and says "UID"; without one it says "UUID", as above.
    EXPECT_EQ(text(HVNetScannerLocal::create(iface, nullptr, str("U-3"))->description()),
              "HVNetScanner: kNetScannerTypeNetBIOS iface en0 UID U-3");
}

// A library result with a service of the kind (valid unless said otherwise).
YSmartPtr<YNetScannerService> service(int32_t kind, int64_t port, bool valid = true)
{
    // RFB services get version 3.8. The others get 0.0, which offersOf() leaves out.
    return YNetScannerService::create(kind, port, valid, kind == YNetScannerService::kRFB ? 3 : 0,
                                      kind == YNetScannerService::kRFB ? 8 : 0);
}

std::string offersOf(const HVServerInfo* info)
{
    std::string result;
    YSmartPtr<YMutableArray> list = info->connections();
    for (uint64_t i = 0; i < list->count(); ++i) {
        auto* offer = static_cast<HVServerInfoConnection*>(list->objectAtIndex(i));
        // Drops the 14 characters of "connectionType". A valid RFB service on port 5901 thus reads
        // "VNC:5901/3.8 ". The space after each offer stays, so the expected texts end in one too.
        // A shorter type text would make substr() throw.
        result += text(offer->connectionType()).substr(14) + ":" + std::to_string(offer->port());
        if (offer->versionMajor()) result += "/" + std::to_string(offer->versionMajor()) + "." + std::to_string(offer->versionMinor());
        result += " ";
    }
    return result;
}

TEST(HVNetScanner, LibraryResultsBecomeRecords)
{
    // In name and host, null means that the address in its own normal spelling is expected, which
    // the loop works out.
    struct NameCase {
        const char* found;
        const char* serviceName;
        const char* netbiosName;
        const char* name;
        const char* host;
        bool fromService;
    };
    // A host name is shown up to its first dot, so "nas.example.lan" gives "nas", while the host
    // keeps the full text. Numeric addresses are not cut, nor is ".hidden", where nothing would be
    // left. A service name or NetBIOS name replaces the shown name uncut, and the host stays what
    // was found.
    const NameCase cases[] = {
        {"nas.example.lan", nullptr, nullptr, "nas", "nas.example.lan", false},
        {"10.0.0.5", nullptr, nullptr, "10.0.0.5", "10.0.0.5", false},
        // A numeric IPv6 address stays whole too (as the library writes it).
        {"fd00::5", nullptr, nullptr, nullptr, nullptr, false},
        {".hidden", nullptr, nullptr, ".hidden", ".hidden", false},
        {"mac-mini.local", "Mac mini.of Anna", nullptr, "Mac mini.of Anna", "mac-mini.local", true},
        {"10.0.0.6", nullptr, "WORKSTATION", "WORKSTATION", "10.0.0.6", false},
    };
    for (const NameCase& entry : cases) {
        SCOPED_TRACE(entry.found);
        YSmartPtr<YNetScannerServer> server = YNetScannerServer::serverWithString(str(entry.found));
        if (entry.serviceName) {
            YSmartPtr<YNetScannerService> rfb = service(YNetScannerService::kRFB, 5900);
            rfb->setServiceName(str(entry.serviceName));
            server->addService(rfb);
        }
        if (entry.netbiosName) server->setNetbiosName(str(entry.netbiosName));
        YSmartPtr<HVServerInfo> info = HVNetScanner::serverInfoForServer(server);
        ASSERT_TRUE(info);
        // Gives null for anything but a numeric address. Those rows spell out both expected texts,
        // so the empty string is not used for them.
        YSmartPtr<YSocketAddress> numeric = YSocketAddress::addressWithString(str(entry.found));
        const std::string addressText = numeric ? text(numeric->stringValue()) : "";
        EXPECT_EQ(text(info->name()), entry.name ? entry.name : addressText);
        EXPECT_EQ(text(info->host()), entry.host ? entry.host : addressText);
        // Only a name announced by a service counts here; a NetBIOS name does not.
        EXPECT_EQ(info->nameFromService(), entry.fromService);
    }

    // Services by kind; Apple Remote Desktop, Intel AMT, unknown kinds and invalid ones add nothing.
    YSmartPtr<YNetScannerServer> server = YNetScannerServer::serverWithString(str("10.0.0.7"));
    server->setAnsweredPing(true);
    // Two services are invalid and three have kinds without an offer, which leaves three of the
    // eight.
    for (auto [kind, port, valid] : std::initializer_list<std::tuple<int32_t, int64_t, bool>>{
             {YNetScannerService::kRFB, 5901, true}, {YNetScannerService::kSSH, 22, true},
             {YNetScannerService::kPlainPort, 3389, true}, {YNetScannerService::kARD, 3283, true},
             {YNetScannerService::kAMT, 16992, true}, {YNetScannerService::kRFB, 5900, false},
             {YNetScannerService::kPlainPort, 3390, false}, {9, 1000, true}})
        server->addService(service(kind, port, valid));
    YSmartPtr<HVServerInfo> info = HVNetScanner::serverInfoForServer(server);
    // The order is not the one they were added in: SSH went in before the plain port but comes out
    // last. A plain port 3389 is offered as RDP.
    EXPECT_EQ(offersOf(info), "VNC:5901/3.8 RDP:3389 SSH:22 ");
    EXPECT_TRUE(info->responded());
    EXPECT_EQ(text(info->address()->stringValue()), "10.0.0.7");

    // The agent's TXT marks.
    YSmartPtr<YNetScannerServer> agent = YNetScannerServer::serverWithString(str("box.local"));
    YSmartPtr<YNetScannerService> announced = service(YNetScannerService::kAgent, 7000);
    YSmartPtr<YMutableDictionary> txt = YMutableDictionary::dictionary();
    // The marks are texts and their value counts, not their presence: "1" turns a mark on, while
    // "0" for hvp_ft leaves it off.
    txt->setObjectForKey(str("1"), str("hvp"));
    txt->setObjectForKey(str("0"), str("hvp_ft"));
    txt->setObjectForKey(str("linux"), str("os"));
    announced->setTXTRecord(txt);
    agent->addService(announced);
    info = HVNetScanner::serverInfoForServer(agent);
    EXPECT_EQ(offersOf(info), "HVP:7000 ");
    EXPECT_TRUE(info->hvpAvailable());
    EXPECT_FALSE(info->hvpFileTransfer());
    EXPECT_EQ(text(info->os()), "linux");
    // An announced service is no answer to a ping, so the record does not count as responded.
    EXPECT_FALSE(info->responded());
    YSmartPtr<YNetScannerServer> bare = YNetScannerServer::serverWithString(str("bare.local"));
    bare->addService(service(YNetScannerService::kAgent, 7000));
    info = HVNetScanner::serverInfoForServer(bare);
    // Without a TXT record the marks are off and the system is null, even though the agent's
    // service is there.
    EXPECT_FALSE(info->hvpAvailable() || info->hvpFileTransfer() || info->os());

    // A result with neither name nor address gives no record, and the others still come.
    EXPECT_FALSE(HVNetScanner::serverInfoForServer(YMake<YNetScannerServer>()));
}

TEST_F(HVNetScannerDelivery, AResultWithoutNameOrAddressIsLeftOutOfTheList)
{
    scanner->start();
    pumpPending();
    // Two seconds after the start an update is handed on at once, so pumping is enough to see it.
    clock.advanceSeconds(2);
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    list->addObject(YMake<YNetScannerServer>());
    list->addObject(YNetScannerServer::serverWithString(str("10.0.0.9")));
    // An object of another class must be skipped, not treated as a server.
    list->addObject(str("not a server"));
    // Fired directly because HandScanner::update() can only build servers from names. One usable
    // record of the three entries comes through.
    scanner->hand->onUpdated.call(scanner->hand, list);
    pumpPending();
    EXPECT_EQ(names(events->latest), std::vector<std::string>{"10.0.0.9"});
}

} // namespace
