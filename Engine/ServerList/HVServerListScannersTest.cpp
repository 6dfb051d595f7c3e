// The scanners the list observes and the matching of found computers to entries: scripted scanner
// events, the matching steps with tables of computers, and a real scan of a loopback VNC peer.

#include "Engine/ServerList/HVServerList.h"

#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/Sidebar/HVNetScannerLocal.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using sidebar_test::RecordingCloudScanner;
using sidebar_test::scannerDictionary;
using sidebar_test::str;
using sidebar_test::text;

// A found computer: host, resolved address text (or none) and its (type, port) offers.
YSmartPtr<HVServerInfo> computer(const char* host, const char* address,
                                 std::initializer_list<std::pair<const char*, int64_t>> offers)
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str(host), str(host));
    if (address) info->setAddress(YSocketAddress::addressWithString(str(address)));
    for (const auto& [type, port] : offers) info->addConnection(str(type), port);
    return info;
}

YSmartPtr<YMutableArray> listOf(std::initializer_list<YObject*> objects)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (YObject* object : objects) array->addObject(object);
    return array;
}

// What the list tells, in order: "changed <name>", "updated <name>", "finished <name>", "hosts".
class ListEvents : public YObject {
public:
    void bind(HVServerList* list)
    {
        list->onScannerChanged.addSynchronous(this, &ListEvents::changed);
        list->onScannerUpdated.addSynchronous(this, &ListEvents::updated);
        list->onScannerFinished.addSynchronous(this, &ListEvents::finished);
        list->onHostAddressesChanged.addSynchronous(this, &ListEvents::hosts);
    }
    void unbind(HVServerList* list)
    {
        list->onScannerChanged.removeTarget(this);
        list->onScannerUpdated.removeTarget(this);
        list->onScannerFinished.removeTarget(this);
        list->onHostAddressesChanged.removeTarget(this);
    }
    static std::string nameOf(YObject* scanner) { return text(static_cast<HVNetScanner*>(scanner)->name()); }
    void changed(HVServerList*, YObject* scanner) { heard.push_back("changed " + nameOf(scanner)); }
    void updated(HVServerList*, YObject* scanner) { heard.push_back("updated " + nameOf(scanner)); }
    void finished(HVServerList*, YObject* scanner) { heard.push_back("finished " + nameOf(scanner)); }
    void hosts(HVServerList*, YDictionary*) { heard.push_back("hosts"); }
    std::vector<std::string> heard;
};

class HVServerListScannersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordingCloudScanner::install();
        list = sidebar_test::makeServerList();
        list->start();
        // The signed-out cloud scanner's first word, that there is no machine list, clears the
        // cloud marks of agent entries: it arrives before the tests set any.
        halvane::test::pumpPending();
        list->addScanners(listOf({HVNetScannerStored::create(list, str("g"), str("Work")).get()}));
        events->bind(list);
    }
    void TearDown() override { events->unbind(list); }

    // A stored entry of the type at the address and port, in the groups.
    YSmartPtr<RFBServerSettings> entry(const char* uid, const char* type, const char* address, int32_t port,
                                       std::initializer_list<const char*> groups = {})
    {
        YSmartPtr<RFBServerSettings> settings = RFBServerSettings::settingsWithType(str(type), str(uid), str(address));
        settings->setServerUid(str(uid));
        settings->setPort(port);
        YSmartPtr<YMutableArray> categories = YMutableArray::array();
        for (const char* group : groups) categories->addObject(str(group));
        settings->setCategories(categories);
        list->saveServer(settings);
        return YCast<RFBServerSettings>(list->storedServerWithUID(str(uid)).get());
    }
    static std::string linkOf(const HVServerInfo* info, uint64_t offer = 0)
    {
        return text(info->connections()->objectAtIndexAs<HVServerInfoConnection>(offer)->linkedServerUID());
    }
    std::string seenBy(const char* uid) const
    {
        YSmartPtr<HVServerInfo> info = list->storedServerWithUID(str(uid))->scannedServerInfo();
        return info ? text(info->name()) : "<none>";
    }

    YSmartPtr<HVServerList> list;
    YSmartPtr<ListEvents> events = YMake<ListEvents>();
};

TEST_F(HVServerListScannersTest, TheNearbyScannerIsMadeAtStartAndKeptApart)
{
    HVNetScanner* nearby = list->nearbyScanner();
    ASSERT_TRUE(nearby);
    EXPECT_EQ(text(nearby->type()), "kNetScannerTypeUnified");
    EXPECT_EQ(nearby->kind(), 1);
    EXPECT_EQ(list->scanners()->count(), 2u) << "All Computers and Work only";
    YSmartPtr<YMutableArray> all = list->allScanners();
    ASSERT_EQ(all->count(), 3u);
    EXPECT_EQ(all->objectAtIndex(2), nearby);

    // A group joins the array; another local scanner takes the Nearby place, the old one is let go.
    YSmartPtr<HVNetScanner> home = HVNetScannerStored::create(list, str("h"), str("Home"));
    EXPECT_EQ(list->addScanner(home), 2);
    YSmartPtr<HVNetScanner> bonjour = HVNetScanner::createBonjour(list);
    YSmartPtr<HVNetScanner> old(nearby);
    EXPECT_EQ(list->addScanner(bonjour), HVServerList::kNotFound);
    EXPECT_EQ(list->nearbyScanner(), bonjour.get());
    EXPECT_EQ(list->scanners()->count(), 3u);
    EXPECT_EQ(old->onUpdated.count(), 0u);
    EXPECT_EQ(list->allScanners()->objectAtIndex(3), bonjour.get());
}

TEST_F(HVServerListScannersTest, OffersLinkToTheFirstEntryOfTheirTypeAndPortAtTheAddressOrHost)
{
    entry("vnc", "connectionTypeVNC", "10.0.0.5", 5900, {"g"});
    entry("vnc-twin", "connectionTypeVNC", "10.0.0.5", 5900);
    entry("rdp", "connectionTypeRDP", "mymac.local", 3389);
    entry("hvp", "connectionTypeHVP", "agent-box", 5980);
    entry("other-port", "connectionTypeVNC", "nas.local", 5901);

    struct Case {
        const char* what;
        YSmartPtr<HVServerInfo> found;
        std::vector<std::string> links;  // per offer, in the record's order
    };
    const Case cases[] = {
        {"the entry names the resolved address of a computer listed by name",
         computer("mymac.local", "10.0.0.5", {{"connectionTypeVNC", 5900}, {"connectionTypeRDP", 3389}}),
         {"vnc", "rdp"}},
        {"the entry names the host", computer("agent-box", nullptr, {{"connectionTypeHVP", 5980}}), {"hvp"}},
        {"another port or type links nothing",
         computer("nas.local", "10.0.0.9", {{"connectionTypeVNC", 5900}, {"connectionTypeRDP", 5901}}),
         {"<none>", "<none>"}},
        {"an SSH offer never links", computer("10.0.0.5", "10.0.0.5", {{"connectionTypeSSH", 22}}), {"<none>"}},
        {"an unknown computer", computer("elsewhere", "10.9.9.9", {{"connectionTypeVNC", 5900}}), {"<none>"}},
    };
    YSmartPtr<YMutableArray> found = YMutableArray::array();
    for (const Case& c : cases) {
        // A link from an earlier pass goes when nothing matches now.
        for (uint64_t i = 0; i < c.found->connections()->count(); ++i)
            c.found->connections()->objectAtIndexAs<HVServerInfoConnection>(i)->setLinkedServerUID(str("stale"));
        found->addObject(c.found);
    }
    events->heard.clear();
    list->linkFoundConnections(found);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.found->connections()->count(), c.links.size());
        for (uint64_t i = 0; i < c.links.size(); ++i) EXPECT_EQ(linkOf(c.found, i), c.links[i]) << i;
    }
    // Every entry a computer matches is marked, the twin too; the groups touched are told.
    EXPECT_EQ(seenBy("vnc"), "mymac.local");
    EXPECT_EQ(seenBy("vnc-twin"), "mymac.local");
    EXPECT_EQ(seenBy("rdp"), "mymac.local");
    EXPECT_EQ(seenBy("hvp"), "agent-box");
    EXPECT_EQ(seenBy("other-port"), "<none>");
    EXPECT_EQ(events->heard, (std::vector<std::string>{"updated All Computers", "updated Work"}));

    EXPECT_TRUE(HVServerList::entryMatchesFoundServer(YCastPtr<RFBServerSettings>(list->storedServerWithUID(str("rdp")).get()),
                                                      cases[0].found, nullptr));
    EXPECT_FALSE(HVServerList::entryMatchesFoundServer(
        YCastPtr<RFBServerSettings>(list->storedServerWithUID(str("other-port")).get()), cases[2].found, nullptr));
}

TEST_F(HVServerListScannersTest, MarkingKeepsTheLastComputerAndClearsOnlyAgentEntries)
{
    entry("plain", "connectionTypeVNC", "10.0.0.5", 5900, {"g"});
    // An agent entry's address is its machine's host name in the cloud domain.
    YSmartPtr<RFBServerSettings> agent = entry("agent", "connectionTypeVNC", "10.0.0.7", 5900);
    agent->setAgentMachineUID(str("machine-1"));
    YSmartPtr<HVServerInfo> first = HVServerInfo::create(str("first"), str("10.0.0.5"));
    first->addConnection(str("connectionTypeVNC"), 5900);
    YSmartPtr<HVServerInfo> second = HVServerInfo::create(str("second"), str("other"));
    second->setAddress(YSocketAddress::addressWithString(str("10.0.0.5")));
    second->addConnection(str("connectionTypeVNC"), 5900);
    YSmartPtr<HVServerInfo> agentBox = HVServerInfo::create(str("agent box"), agent->address());
    agentBox->addConnection(str("connectionTypeVNC"), 5900);

    YSmartPtr<YMutableSet> touched = YMutableSet::set();
    list->markEntriesFoundBy(false, listOf({first.get(), second.get(), agentBox.get()}), touched);
    EXPECT_EQ(seenBy("plain"), "second");
    EXPECT_EQ(seenBy("agent"), "agent box");
    EXPECT_EQ(touched->count(), 2u);
    EXPECT_TRUE(touched->containsObject(str("__allServers__")) && touched->containsObject(str("g")));

    // Clearing takes the computer only from the entries reached through the agent.
    touched = YMutableSet::set();
    list->markEntriesFoundBy(true, YMutableArray::array(), touched);
    EXPECT_EQ(seenBy("plain"), "second");
    EXPECT_EQ(seenBy("agent"), "<none>");
    EXPECT_EQ(touched->count(), 1u);
}

TEST_F(HVServerListScannersTest, GroupScansMatchTheirEntriesByHostAndLeaveAgentEntriesAlone)
{
    entry("e1", "connectionTypeVNC", "h1", 5900, {"g"});
    YSmartPtr<RFBServerSettings> agent = entry("e2", "connectionTypeVNC", "h2", 5900, {"g"});
    agent->setAgentMachineUID(str("machine-2"));
    YSmartPtr<HVServerInfo> earlier = computer("earlier", nullptr, {});
    agent->setScannedServerInfo(earlier);
    entry("outside", "connectionTypeVNC", "h1", 5900);
    HVNetScanner* group = list->storedScannerWithUID(str("g"));

    // The group's events go through the list's observers, posted to the main thread.
    group->onUpdated.call(group, listOf({computer("h1", nullptr, {{"connectionTypeVNC", 5900}}).get(),
                                         computer("h2", nullptr, {{"connectionTypeVNC", 5900}}).get()}));
    halvane::test::pumpPending();
    EXPECT_EQ(seenBy("e1"), "h1");
    EXPECT_EQ(seenBy("e2"), "earlier");
    EXPECT_EQ(seenBy("outside"), "<none>");
    events->heard.clear();
    group->onStarted.call(group);
    group->onFinished.call(group);
    halvane::test::pumpPending();
    EXPECT_EQ(seenBy("e1"), "<none>") << "a new pass forgets what the last one found";
    EXPECT_EQ(seenBy("e2"), "earlier");
    EXPECT_EQ(events->heard,
              (std::vector<std::string>{"changed Work", "updated Work", "updated Work", "finished Work"}));

    // A computer on another port, or a group the list has not, matches nothing and tells nothing.
    list->refreshGroupMatches(str("g"), listOf({computer("h1", nullptr, {{"connectionTypeVNC", 5901}}).get()}));
    EXPECT_EQ(seenBy("e1"), "<none>");
    events->heard.clear();
    list->refreshGroupMatches(str("nowhere"), nullptr);
    EXPECT_TRUE(events->heard.empty());
}

TEST_F(HVServerListScannersTest, ALocalScannersPassStartForgetsWhatItFound)
{
    entry("vnc", "connectionTypeVNC", "10.0.0.5", 5900);
    YSmartPtr<HVNetScannerLocal> bonjour = YCast<HVNetScannerLocal>(HVNetScanner::createBonjour(list).get());
    list->addScanner(bonjour);
    YSmartPtr<HVServerInfo> mac = computer("mymac.local.", "10.0.0.5", {{"connectionTypeVNC", 5900}});
    events->heard.clear();
    bonjour->onUpdated.call(bonjour, listOf({mac.get()}));
    halvane::test::pumpPending();
    ASSERT_EQ(bonjour->foundServers()->count(), 1u);
    EXPECT_EQ(linkOf(mac), "vnc");
    EXPECT_EQ(seenBy("vnc"), "mymac.local.");
    EXPECT_EQ(events->heard, (std::vector<std::string>{"updated All Computers", "updated Bonjour", "hosts"}));
    YSmartPtr<YArray> learned = list->resolvedHostAddresses()->objectForKeyAs<YArray>(str("mymac.local."));
    ASSERT_TRUE(learned);
    EXPECT_TRUE(learned->isEqual(YArray::arrayWithObject(str("10.0.0.5"))));

    events->heard.clear();
    bonjour->onStarted.call(bonjour);
    halvane::test::pumpPending();
    EXPECT_EQ(bonjour->foundServers()->count(), 0u);
    EXPECT_EQ(events->heard, (std::vector<std::string>{"changed Bonjour", "updated Bonjour"}));

    // A scanner of addresses links what it finds but learns no host addresses.
    YSmartPtr<HVNetScannerLocal> range = YCast<HVNetScannerLocal>(
        HVNetScanner::createWithDictionary(scannerDictionary("kNetScannerTypeNetworkAddress",
                                                             {{"kNetScannerSubnetIP", str("127.0.0.1").get()}}),
                                           list)
            .get());
    list->addScanner(range);
    range->onUpdated.call(range, listOf({computer("nas.local", "10.0.0.8", {}).get()}));
    halvane::test::pumpPending();
    EXPECT_EQ(range->foundServers()->count(), 1u);
    EXPECT_FALSE(list->resolvedHostAddresses()->objectForKey(str("nas.local")));
}

TEST_F(HVServerListScannersTest, OnlyLocalNamesLearnTheirAddress)
{
    struct Case {
        const char* host;
        const char* address;
        bool learned;
    };
    const Case cases[] = {
        {"mymac.local.", "10.0.0.5", true},   {"Studio.LOCAL", "10.0.0.6", true},
        {"nas", "10.0.0.7", true},            {"printer.", "10.0.0.8", true},
        {"corp.example.com", "10.0.0.9", false}, {"local", "10.0.0.10", true},
        {".local", "10.0.0.11", false},       {"10.0.0.12", "10.0.0.12", false},
        {"no-address", nullptr, false},
    };
    YSmartPtr<YMutableArray> found = YMutableArray::array();
    for (const Case& c : cases) found->addObject(computer(c.host, c.address, {}));
    events->heard.clear();
    list->learnHostAddresses(found);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        YSmartPtr<YArray> learned = list->resolvedHostAddresses()->objectForKeyAs<YArray>(str(c.host));
        EXPECT_EQ(bool(learned), c.learned);
        if (learned && c.address) EXPECT_TRUE(learned->isEqual(YArray::arrayWithObject(str(c.address))));
    }
    EXPECT_EQ(events->heard, std::vector<std::string>{"hosts"});
    // The same news again changes nothing and tells nothing; a new address replaces the old.
    list->learnHostAddresses(found);
    EXPECT_EQ(events->heard.size(), 1u);
    list->learnHostAddresses(listOf({computer("nas", "10.0.0.70", {}).get()}));
    EXPECT_TRUE(list->resolvedHostAddresses()->objectForKeyAs<YArray>(str("nas"))->isEqual(
        YArray::arrayWithObject(str("10.0.0.70"))));
    EXPECT_EQ(events->heard.size(), 2u);
}

TEST_F(HVServerListScannersTest, MalformedFindsAreSkipped)
{
    entry("vnc", "connectionTypeVNC", "10.0.0.5", 5900, {"g"});
    YSmartPtr<HVServerInfo> bare = HVServerInfo::create(nullptr, nullptr);
    YSmartPtr<YMutableArray> found = listOf({str("not a computer").get(), bare.get(), YNumber::numberWithInt(3).get()});
    list->linkFoundConnections(found);
    list->linkFoundConnections(nullptr);
    list->markEntriesFoundBy(true, found, nullptr);
    list->refreshGroupMatches(str("g"), found);
    list->learnHostAddresses(found);
    list->learnHostAddresses(nullptr);
    EXPECT_EQ(seenBy("vnc"), "<none>");
    EXPECT_FALSE(HVServerList::entryMatchesFoundServer(nullptr, bare, nullptr));
    EXPECT_FALSE(HVServerList::entryMatchesFoundServer(
        YCastPtr<RFBServerSettings>(list->storedServerWithUID(str("vnc")).get()), nullptr, nullptr));
    EXPECT_EQ(list->resolvedHostAddresses()->count(), 0u);
}

TEST_F(HVServerListScannersTest, AScanOfALoopbackVNCPeerMarksItsEntry)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    halvane::test::TestDaemon peer("serverlist-vnc");
    const std::string script =
        (halvane::test::sourceFolder(__FILE__) / "../../Tests/NetScanner/banner_peer.py").string();
    // "RFB 003.008\n"
    ASSERT_EQ(peer.start({"/usr/bin/python3", script, "--send", "524642203030332e3030380a"}, 0), "");
    entry("vnc", "connectionTypeVNC", "127.0.0.1", peer.port(), {"g"});
    entry("rdp", "connectionTypeRDP", "127.0.0.1", peer.port());
    YSmartPtr<HVNetScanner> scanner = HVNetScanner::createWithDictionary(
        scannerDictionary("kNetScannerTypeNetworkAddress",
                          {{"kNetScannerSubnetIP", str("127.0.0.1").get()},
                           {"kNetScannerSubnetRFBPort", YNumber::numberWithInt(peer.port()).get()},
                           {"kNetScannerSubnetScanRDP", YNumber::numberFalse().get()}}),
        list);
    list->addScanner(scanner);
    ASSERT_EQ(list->nearbyScanner(), scanner.get());

    halvane::test::LogCapture log;
    list->startScanners();
    EXPECT_TRUE(log.contains("HVServerList", kYLogLevelDebug, "starting scanners."));
    EXPECT_TRUE(log.contains("HVServerList", kYLogLevelDebug, "started scanners."));
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return seenBy("vnc") != "<none>"; }, 30.0));
    YSmartPtr<HVServerInfo> seen = list->storedServerWithUID(str("vnc"))->scannedServerInfo();
    EXPECT_EQ(text(seen->address()->stringValue()), "127.0.0.1");
    EXPECT_EQ(seenBy("rdp"), "<none>");
    auto* local = YCastPtr<HVNetScannerLocal>(scanner.get());
    ASSERT_EQ(local->foundServers()->count(), 1u);
    EXPECT_EQ(linkOf(local->foundServers()->objectAtIndexAs<HVServerInfo>(0)), "vnc");
    // The row the scanner shows for the computer is found by its UID.
    YSmartPtr<YArray> rows = local->servers();
    ASSERT_EQ(rows->count(), 1u);
    YSmartPtr<YString> rowUid = rows->objectAtIndexAs<HVCommonSettings>(0)->serverUid();
    EXPECT_EQ(list->serverWithUID(rowUid).get(), rows->objectAtIndex(0));

    list->stopScanners();
    EXPECT_TRUE(log.contains("HVServerList", kYLogLevelDebug, "stopping scanners."));
    EXPECT_TRUE(log.contains("HVServerList", kYLogLevelDebug, "stopped scanners."));
    EXPECT_FALSE(scanner->isScanning());
}

} // namespace
