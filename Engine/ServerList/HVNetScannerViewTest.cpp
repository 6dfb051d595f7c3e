// One scanner's view: hand-built entries of every kind in a scripted scanner, the filter over
// them and the comparator's orders written down by hand from the tables of each sort type.

#include "Engine/ServerList/HVNetScannerView.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVServerListViewTestSupport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArrayIterator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using server_list_view_test::ScriptedScanner;
using sidebar_test::str;
using sidebar_test::text;

// An entry of the type named `name` at `address` (either may be null).
YSmartPtr<RFBServerSettings> hvNetScannerViewEntry(const char* type, const char* name, const char* address)
{
    YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(str(type), name ? str(name) : nullptr,
                                                                             address ? str(address) : nullptr);
    entry->setServerUid(str(name ? name : address ? address : "anonymous"));
    return entry;
}

YSmartPtr<HVCloudSettings> hvNetScannerViewCloud(const char* machine, const char* name)
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str(name), HVCloudDomain::addressForMachineUID(str(machine)));
    info->addConnection(str("connectionTypeVNC"), 5900);
    return HVCloudSettings::createFromServerInfo(info, nullptr);
}

std::vector<std::string> hvNetScannerViewNames(const YArray* entries)
{
    std::vector<std::string> names;
    for (YSmartPtr<HVCommonSettings> entry : YForEach<HVCommonSettings>(entries)) {
        YSmartPtr<YString> name = entry->name();
        names.push_back(name ? text(name) : "[" + text(entry->displayAddress()) + "]");
    }
    return names;
}

class HVNetScannerViewTest : public ::testing::Test {
protected:
    void SetUp() override { scanner = YMake<ScriptedScanner>(str("scripted")); }
    std::vector<std::string> shown() const { return hvNetScannerViewNames(view->servers()); }
    // The names after sorting the scanner's entries by the type.
    std::vector<std::string> sortedBy(HVServerSortType type, bool descending)
    {
        view = YMake<HVNetScannerView>();
        view->setSortType(type, descending);
        view->setScanner(scanner);
        return shown();
    }

    YSmartPtr<ScriptedScanner> scanner;
    YSmartPtr<HVNetScannerView> view;
};

TEST_F(HVNetScannerViewTest, AViewWithoutAScannerIsEmpty)
{
    view = YMake<HVNetScannerView>();
    EXPECT_EQ(view->servers()->count(), 0u);
    EXPECT_EQ(text(view->searchString()), "");
    EXPECT_FALSE(view->setSortType(HVServerSortByAddress, true));
    EXPECT_EQ(view->sortType(), HVServerSortByAddress);

    // Null and foreign objects among the found entries show nothing.
    scanner->add(str("not an entry"));
    scanner->add(HVServerInfo::create(str("record"), str("host")));
    view->setScanner(scanner);
    EXPECT_EQ(view->servers()->count(), 0u);
    EXPECT_FALSE(view->setSortType(HVServerSortByName, false));
    EXPECT_EQ(view->compareServers(str("a"), str("b")), 0);
}

TEST_F(HVNetScannerViewTest, TheFilterLooksAtAddressNameAndMachine)
{
    scanner->add(hvNetScannerViewEntry("connectionTypeVNC", "Office", "10.0.0.5"));
    scanner->add(hvNetScannerViewEntry("connectionTypeRDP", "Lab 10.0", "lab.local"));
    scanner->add(hvNetScannerViewEntry("connectionTypeHVP", "Mac", "MAC-10.0.example"));
    scanner->add(hvNetScannerViewEntry("connectionTypeSSH", "Tunnel 10.0", "10.0.0.9"));
    scanner->add(hvNetScannerViewEntry("connectionTypeUnknown", "Printer", "10.0.0.7"));
    scanner->add(hvNetScannerViewEntry("connectionTypeVNC", nullptr, nullptr));
    scanner->add(hvNetScannerViewCloud("abc-K7", "Cloud box"));
    scanner->add(hvNetScannerViewCloud("other", "Far"));
    view = YMake<HVNetScannerView>();
    view->setScanner(scanner);
    EXPECT_EQ(view->servers()->count(), 8u);

    const struct {
        const char* search;
        std::vector<std::string> names;
    } cases[] = {
        {"", {"[<unknown address>]", "Cloud box", "Far", "Lab 10.0", "Mac", "Office", "Printer", "Tunnel 10.0"}},
        {"10.0", {"Lab 10.0", "Mac", "Office", "Printer"}},
        {"mac-10", {"Mac"}},
        {"LAB", {"Lab 10.0"}},
        {"C-k7", {"Cloud box"}},
        {"tunnel", {}},
        {"nothing", {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.search);
        view->setSearchString(str(row.search));
        EXPECT_EQ(shown(), row.names);
    }
    view->setSearchString(nullptr);
    EXPECT_EQ(view->servers()->count(), 8u);
    EXPECT_TRUE(view->matchesSearch(scanner->entries->objectAtIndex(3)));
    view->setSearchString(str("x"));
    EXPECT_FALSE(view->matchesSearch(scanner->entries->objectAtIndex(3)));
    EXPECT_FALSE(view->matchesSearch(str("x")));
}

TEST_F(HVNetScannerViewTest, ByAddressHostsThenNumericIPv4ThenCloudMachines)
{
    for (const char* address : {"10.0.0.10", "Beta", "10.0.0.9", "alpha", "256.1.1.1", "fe80::1", "9.255.0.1"})
        scanner->add(hvNetScannerViewEntry("connectionTypeVNC", address, address));
    scanner->add(hvNetScannerViewCloud("zz", "Cloud Z"));
    scanner->add(hvNetScannerViewCloud("aa", "Cloud A"));
    // Without an address the entry has an empty one: first among the host names.
    scanner->add(hvNetScannerViewEntry("connectionTypeVNC", "No address", nullptr));
    EXPECT_EQ(sortedBy(HVServerSortByAddress, false),
              (std::vector<std::string>{"No address", "256.1.1.1", "alpha", "Beta", "fe80::1", "9.255.0.1", "10.0.0.9",
                                        "10.0.0.10", "Cloud A", "Cloud Z"}));
    EXPECT_EQ(sortedBy(HVServerSortByAddress, true),
              (std::vector<std::string>{"Cloud Z", "Cloud A", "10.0.0.10", "10.0.0.9", "9.255.0.1", "fe80::1", "Beta",
                                        "alpha", "256.1.1.1", "No address"}));
}

TEST_F(HVNetScannerViewTest, ByNameStatusOSProtocolsAndAccount)
{
    auto record = [](bool responded, bool withOffer, const char* os, const char* machine) {
        YSmartPtr<HVServerInfo> info =
            HVServerInfo::create(str("r"), machine ? HVCloudDomain::addressForMachineUID(str(machine)) : str("r.local"));
        info->setResponded(responded);
        if (withOffer) info->addConnection(str("connectionTypeVNC"), 5900);
        if (os) info->setOs(str(os));
        return info;
    };
    YSmartPtr<RFBServerSettings> six = hvNetScannerViewEntry("connectionTypeVNC", "six", "10.0.0.6");
    six->setScannedServerInfo(record(true, true, "linux", nullptr));
    YSmartPtr<RFBServerSettings> five = hvNetScannerViewEntry("connectionTypeRDP", "five", "10.0.0.5");
    five->setScannedServerInfo(record(true, false, "windows", nullptr));
    // An offline cloud machine that lists an offer: rank 1.
    YSmartPtr<RFBServerSettings> one = hvNetScannerViewEntry("connectionTypeHVP", "one", "10.0.0.1");
    one->setScannedServerInfo(record(false, true, "solaris", "m1"));
    YSmartPtr<RFBServerSettings> zeroB = hvNetScannerViewEntry("connectionTypeVNC", "Zero", "10.0.0.2");
    YSmartPtr<RFBServerSettings> zeroA = hvNetScannerViewEntry("connectionTypeVNC", "zero", "10.0.0.1");
    zeroA->setServerUid(str("zero-a"));
    for (RFBServerSettings* entry : {zeroB.get(), one.get(), six.get(), zeroA.get(), five.get()}) scanner->add(entry);

    // Equal names ignoring case fall back to the address order.
    EXPECT_EQ(sortedBy(HVServerSortByName, false), (std::vector<std::string>{"five", "one", "six", "zero", "Zero"}));
    EXPECT_EQ(sortedBy(HVServerSortByName, true), (std::vector<std::string>{"Zero", "zero", "six", "one", "five"}));
    EXPECT_EQ(sortedBy(HVServerSortByOnlineStatus, false),
              (std::vector<std::string>{"six", "five", "one", "zero", "Zero"}));
    // The OS text is empty for other systems and for unscanned entries: those first, by status.
    EXPECT_EQ(sortedBy(HVServerSortByOS, false), (std::vector<std::string>{"one", "zero", "Zero", "six", "five"}));
    // "RDP" < "VESK" < "VNC", equal labels by status.
    EXPECT_EQ(sortedBy(HVServerSortByProtocols, false),
              (std::vector<std::string>{"five", "one", "six", "zero", "Zero"}));

    // Account names: entries without one stay first in both directions.
    scanner->entries->removeAllObjects();
    YSmartPtr<RFBServerSettings> bob = hvNetScannerViewEntry("connectionTypeRDP", "b", "h1");
    bob->setValueForKey(str("bob"), str("rdp.username"));
    YSmartPtr<RFBServerSettings> alice = hvNetScannerViewEntry("connectionTypeRDP", "a", "h2");
    alice->setValueForKey(str("alice"), str("rdp.username"));
    YSmartPtr<RFBServerSettings> nobody = hvNetScannerViewEntry("connectionTypeRDP", "z", "h3");
    for (RFBServerSettings* entry : {bob.get(), nobody.get(), alice.get()}) scanner->add(entry);
    ASSERT_EQ(text(bob->accountName()), "bob");
    EXPECT_EQ(sortedBy(HVServerSortByUsername, false), (std::vector<std::string>{"z", "a", "b"}));
    EXPECT_EQ(sortedBy(HVServerSortByUsername, true), (std::vector<std::string>{"z", "b", "a"}));
}

TEST_F(HVNetScannerViewTest, ReSortingOnlyWhenTheOrderChanges)
{
    for (const char* name : {"c", "a", "b"}) scanner->add(hvNetScannerViewEntry("connectionTypeVNC", name, name));
    view = YMake<HVNetScannerView>();
    view->setScanner(scanner);
    YSmartPtr<YArray> first = view->servers();
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(view->setSortType(HVServerSortByName, false));
    EXPECT_TRUE(view->setSortType(HVServerSortByName, true));
    EXPECT_EQ(shown(), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_FALSE(view->setSortType(HVServerSortByName, true));
    // Outside the six types every pair is equal: any order is in order.
    EXPECT_FALSE(view->setSortType(7, false));
    EXPECT_EQ(view->compareServers(scanner->entries->objectAtIndex(0), scanner->entries->objectAtIndex(1)), 0);
    EXPECT_FALSE(view->setSortType(-1, true));
    EXPECT_EQ(shown(), (std::vector<std::string>{"c", "b", "a"}));

    view->setSortType(HVServerSortByName, false);
    EXPECT_EQ(view->compareServers(scanner->entries->objectAtIndex(1), scanner->entries->objectAtIndex(0)), -1);
    EXPECT_EQ(view->compareServers(scanner->entries->objectAtIndex(0), scanner->entries->objectAtIndex(0)), 0);
    // Every reload hands out a new array.
    view->reload();
    EXPECT_NE(view->servers().get(), first.get());
}

} // namespace
