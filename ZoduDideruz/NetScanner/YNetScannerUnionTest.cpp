// The union driven by scripted member scanners: member events are posted to the main thread,
// merged there, and the union's own events follow.

#include "ZoduDideruz/NetScanner/YNetScannerUnion.h"
#include "ZoduDideruz/NetScanner/YNetScannerBonjour.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceRFB.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using halvane::test::pumpUntil;

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// A member whose events the test fires; it counts what the union asks of it.
template <class Base> class Scripted : public Base {
public:
    bool isAvailable() override { return available; }
    void start() override { ++starts; }
    // Stays false even during a scripted scan, so a union that reports scanning must have taken it
    // from its own mark and not from its members.
    bool isScanning() override { return false; }
    void stop() override { ++stops; }
    void rescan() override { ++rescans; }

    void report(std::initializer_list<YObject*> servers)
    {
        // The explicit this-> is needed because onUpdated lives in a base that depends on the
        // template parameter; without it the name would not be found.
        this->onUpdated.call(this, YArray::arrayWithObjects(servers).get());
    }

    bool available = false;
    int starts = 0, stops = 0, rescans = 0;
};
using Subnet = Scripted<YNetScanner>;
using Bonjour = Scripted<YNetScannerBonjour>;

// What the union reported, in order.
class Recorder : public YObject {
public:
    void started(YNetScanner*) { events.push_back("started"); }
    void updated(YNetScanner*, YArray* list)
    {
        events.push_back("updated");
        // Keeps a reference to the newest list, so that a test can examine it after the event has
        // returned.
        lastList = list;
    }
    void finished(YNetScanner*) { events.push_back("finished"); }

    void bind(YNetScanner* scanner)
    {
        // Synchronous binding records an event inside the very call by which the union fires it.
        // The rescan test relies on this when it checks the events without pumping the main loop.
        scanner->onStarted.addSynchronous(this, &Recorder::started);
        scanner->onUpdated.addSynchronous(this, &Recorder::updated);
        scanner->onFinished.addSynchronous(this, &Recorder::finished);
    }
    // Pumps the main loop until the count of events is reached.
    bool waitFor(size_t count)
    {
        // The comparison is "at least", so surplus events do not fail the wait. Tests that care
        // about the exact sequence compare the whole events vector afterwards.
        return pumpUntil([&] { return events.size() >= count; });
    }

    std::vector<std::string> events;
    YSmartPtr<YArray> lastList;
};

YSmartPtr<YNetScannerServer> server(const char* text, std::initializer_list<YNetScannerService*> services)
{
    YSmartPtr<YNetScannerServer> result = YNetScannerServer::serverWithString(str(text));
    // The order of the list is the order in the record, and the first test checks the merged
    // services by index.
    for (YNetScannerService* service : services)
        result->addService(service);
    return result;
}

// Without version arguments the service is 0.0, which the merge treats as unversioned and lets a
// probed version replace.
YSmartPtr<YNetScannerService> service(int32_t kind, int64_t port, int32_t major = 0, int32_t minor = 0)
{
    return YNetScannerService::create(kind, port, true, major, minor);
}

// The fixture owns the members and the recorder. Each test declares it before its union, so the
// union is destroyed first and can still unbind from living members.
struct Fixture {
    YSmartPtr<Bonjour> bonjour = YMake<Bonjour>();
    YSmartPtr<Subnet> first = YMake<Subnet>();
    YSmartPtr<Subnet> second = YMake<Subnet>();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();

    YSmartPtr<YNetScannerUnion> make(std::initializer_list<YObject*> members)
    {
        YSmartPtr<YNetScannerUnion> result = YMake<YNetScannerUnion>(YArray::arrayWithObjects(members));
        // The recorder is bound before the union is handed out, so no event of a test can come too
        // early for it.
        recorder->bind(result);
        return result;
    }
};

TEST(YNetScannerUnion, OneAddressFromTwoMembersGivesOneRecordWithBothServices)
{
    Fixture f;
    YSmartPtr<YNetScannerUnion> scanners = f.make({f.first, f.second});
    YSmartPtr<YNetScannerService> vnc = service(0, 5900, 3, 8), ssh = service(1, 22);
    f.first->report({server("192.168.1.10", {vnc})});
    f.second->report({server("192.168.1.10", {ssh}), server("192.168.1.11", {})});
    // Each report causes one merge and one "updated" event, so the second event carries the list
    // built from both members.
    ASSERT_TRUE(f.recorder->waitFor(2));
    ASSERT_EQ(f.recorder->lastList->count(), 1u) << "a server without services is left out";
    auto* merged = static_cast<YNetScannerServer*>(f.recorder->lastList->objectAtIndex(0));
    EXPECT_EQ(std::string(merged->firstAddress()->stringValue()->UTF8String()), "192.168.1.10");
    ASSERT_EQ(merged->services()->count(), 2u);
    // The pointers are compared: the merged record refers to the members' own service objects, in
    // member order, and not to copies.
    EXPECT_EQ(merged->services()->objectAtIndex(0), vnc.get());
    EXPECT_EQ(merged->services()->objectAtIndex(1), ssh.get());
    EXPECT_EQ(scanners->mergedList(), f.recorder->lastList);
}

TEST(YNetScannerUnion, BonjourNamesTheRecordAndAProbedVersionReplacesItsUnversionedTwin)
{
    Fixture f;
    YSmartPtr<YNetScannerUnion> scanners = f.make({f.bonjour, f.first});
    YSmartPtr<YNetScannerService> announcedVNC = service(0, 5900), announcedSSH = service(1, 22);
    announcedVNC->setServiceName(str("Office Mac"));
    YSmartPtr<YNetScannerServer> announced = server("office.local", {announcedVNC, announcedSSH});
    // The announced record is named office.local and the probed one by its number; this shared
    // address is what lets the union see one computer in both.
    announced->setAddress(YSocketAddress::addressWithString(str("192.168.1.20")));
    // The probed VNC has the same kind and port as the announced one but carries version 3.889,
    // while the probed SSH is as unversioned as its announced twin. The two pairs thus cover both
    // outcomes of the merge.
    YSmartPtr<YNetScannerService> probedVNC = service(0, 5900, 3, 889), probedSSH = service(1, 22);
    YSmartPtr<YNetScannerServer> probed = server("192.168.1.20", {probedSSH, probedVNC});
    probed->setNetbiosName(str("OFFICE"));

    f.bonjour->report({announced});
    f.first->report({probed});
    ASSERT_TRUE(f.recorder->waitFor(2));
    ASSERT_EQ(f.recorder->lastList->count(), 1u);
    auto* merged = static_cast<YNetScannerServer*>(f.recorder->lastList->objectAtIndex(0));
    EXPECT_NE(merged, announced.get()) << "a merged record is a new one";
    EXPECT_EQ(std::string(merged->name()->UTF8String()), "office.local");
    // The NetBIOS name was set on the probed record only, so the merged record combines fields
    // from both sources.
    EXPECT_EQ(std::string(merged->netbiosName()->UTF8String()), "OFFICE");
    EXPECT_EQ(merged->serviceOfKindAndPort(0, 5900), probedVNC) << "the probed version wins over 0.0";
    EXPECT_EQ(merged->serviceOfKindAndPort(1, 22), announcedSSH) << "the announced SSH stays";
    EXPECT_EQ(merged->services()->count(), 2u);
    // The name "Office Mac" hung on the announced VNC service and not on the computer, so it
    // disappears when the probed service takes that place.
    EXPECT_FALSE(merged->bonjourServiceName()) << "the announced VNC record went with its replacement";
}

TEST(YNetScannerUnion, AnUpdateFromAStrangerIsLoggedAndIgnored)
{
    Fixture f;
    YSmartPtr<YNetScannerUnion> scanners = f.make({f.first});
    // The capture has to exist before the main loop is pumped, because the message is logged when
    // the posted update is handled.
    halvane::test::LogCapture log;
    YSmartPtr<Subnet> stranger = YMake<Subnet>();
    // Binds the union's handler to a scanner that is not in its member list, a state the union's
    // constructor cannot produce itself.
    stranger->onUpdated.add(scanners.get(), &YNetScannerUnion::memberUpdated);
    stranger->report({server("10.0.0.1", {service(2, 3389)})});
    // This empty report serves as a marker: it is posted after the stranger's, so once its event
    // arrives the stranger's update has been handled as well.
    f.first->report({});
    ASSERT_TRUE(f.recorder->waitFor(1));
    // A single event shows that the stranger's update caused neither a merge nor a report.
    EXPECT_EQ(f.recorder->events, std::vector<std::string>{"updated"});
    EXPECT_EQ(f.recorder->lastList->count(), 0u);
    const std::string expected =
        "Scanner " + std::string(stranger->description()->UTF8String()) + " not found!!!";
    EXPECT_TRUE(log.contains("YNetScannerUnion", kYLogLevelDebug, expected));
}

TEST(YNetScannerUnion, RescanStartsBonjourMembersAgainAndAnAllBonjourUnionReportsAtOnce)
{
    Fixture f;
    YSmartPtr<Bonjour> other = YMake<Bonjour>();
    YSmartPtr<YNetScannerUnion> announcing = f.make({f.bonjour, other});
    f.bonjour->report({server("mac.local", {service(0, 5900)})});
    ASSERT_TRUE(f.recorder->waitFor(1));
    // Forgets the event of the first report, so that whatever is recorded next comes from the
    // rescan.
    f.recorder->events.clear();
    announcing->rescan();
    EXPECT_EQ(f.recorder->events, std::vector<std::string>{"updated"}) << "at once, without pumping";
    // The member's last list survives the rescan: the record reported before it is still there.
    EXPECT_EQ(f.recorder->lastList->count(), 1u);
    EXPECT_EQ(f.bonjour->starts, 1);
    // A Bonjour member is started again instead of being asked to rescan, hence one start and no
    // rescan.
    EXPECT_EQ(f.bonjour->rescans, 0);

    YSmartPtr<Recorder> mixedRecorder = YMake<Recorder>();
    // The second union shares the Bonjour member with the first, so that member's counter goes on
    // from 1 and reaches 2 below.
    YSmartPtr<YNetScannerUnion> mixed =
        YMake<YNetScannerUnion>(YArray::arrayWithObjects({f.bonjour, f.first}));
    mixedRecorder->bind(mixed);
    mixed->rescan();
    // One member that is not Bonjour is enough to suppress the immediate report; the list is then
    // left to the members' later updates.
    EXPECT_TRUE(mixedRecorder->events.empty());
    EXPECT_EQ(f.bonjour->starts, 2);
    EXPECT_EQ(f.first->rescans, 1);
}

TEST(YNetScannerUnion, StartStopAndAvailabilityGoToEveryMember)
{
    Fixture f;
    YSmartPtr<YNetScannerUnion> scanners = f.make({f.bonjour, f.first});
    EXPECT_FALSE(scanners->isAvailable());
    f.first->available = true;
    // One available member out of two suffices, while a union without members is never available.
    EXPECT_TRUE(scanners->isAvailable());
    EXPECT_FALSE(YMake<YNetScannerUnion>(YArray::array())->isAvailable());

    // Puts one record into the merged list first; otherwise finding it empty after the start would
    // prove nothing.
    f.first->report({server("10.0.0.1", {service(2, 3389)})});
    ASSERT_TRUE(f.recorder->waitFor(1));
    scanners->start();
    EXPECT_EQ(scanners->mergedList()->count(), 0u) << "start empties the merged list";
    EXPECT_EQ(f.bonjour->starts, 1);
    EXPECT_EQ(f.first->starts, 1);
    // The empty Bonjour update forces a new merge, and the one record it yields can only come from
    // the list the other member reported before the start.
    f.bonjour->report({});
    ASSERT_TRUE(f.recorder->waitFor(2));
    EXPECT_EQ(f.recorder->lastList->count(), 1u) << "the members' last lists stay";
    scanners->stop();
    EXPECT_EQ(f.bonjour->stops, 1);
    EXPECT_EQ(f.first->stops, 1);
}

TEST(YNetScannerUnion, TheFirstOfTwoFinishingMembersEndsTheScan)
{
    Fixture f;
    YSmartPtr<YNetScannerUnion> scanners = f.make({f.first, f.second});
    scanners->start();
    // Traced through the mark: the first start takes it from 0 to 1 and is reported, and the
    // second finds 1 and changes nothing. The first finish then takes it to 0 and is reported, and
    // the second takes it to -1 silently.
    f.first->onStarted.call(f.first);
    f.second->onStarted.call(f.second);
    ASSERT_TRUE(pumpUntil([&] { return scanners->isScanning(); }));
    f.first->onFinished.call(f.first);
    ASSERT_TRUE(f.recorder->waitFor(2));
    EXPECT_FALSE(scanners->isScanning());
    f.second->onFinished.call(f.second);
    // The second finish fires no event of the union, so the test has to wait for the mark itself.
    ASSERT_TRUE(pumpUntil([&] { return scanners->runningMark() == -1; }));
    EXPECT_EQ(f.recorder->events, (std::vector<std::string>{"started", "finished"}));
    // Only the union's own start resets the mark; a member's start then reports again.
    scanners->start();
    EXPECT_EQ(scanners->runningMark(), 0);
    // With the mark back at 0 this start is reported. At -1 it would not have been, since only a
    // start that finds 0 raises the mark.
    f.second->onStarted.call(f.second);
    ASSERT_TRUE(f.recorder->waitFor(3));
    EXPECT_EQ(f.recorder->events.back(), "started");
}

TEST(YNetScannerUnion, DestructionUnbindsFromTheMembers)
{
    Fixture f;
    {
        // The inner scope destroys the union while its member lives on; a handler left behind
        // would then point at a dead object.
        YSmartPtr<YNetScannerUnion> scanners = f.make({f.first});
        // Shows that the binding existed, so that the zero counts after the scope mean something.
        EXPECT_EQ(f.first->onUpdated.count(), 1u);
    }
    EXPECT_EQ(f.first->onStarted.count(), 0u);
    EXPECT_EQ(f.first->onUpdated.count(), 0u);
    EXPECT_EQ(f.first->onFinished.count(), 0u);
}

} // namespace
