// The sidebar's groups: the two group files written by plistlib, every change read back by
// plistlib, entries' groups, and the exchange with a recording cloud scanner.

#include "Engine/ServerList/HVServerList.h"

#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListFilesTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/JSON/YJSON.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sidebar_test::RecordingCloudScanner;
using sidebar_test::str;
using sidebar_test::text;

const char* const kStampKey = "kHVServerListLastCloudGroupsTS";

// A group's description as plistlib's reading prints it (keys sorted).
std::string groupJSON(const char* uid, const char* name)
{
    return std::string(R"({"kNetScannerStoredCategoryName": ")") + name + R"(", "kNetScannerStoredCategoryUID": ")" +
           uid + R"(", "kNetScannerType": "kNetScannerTypeStored"})";
}

YSmartPtr<YObject> parsedJSON(const char* json)
{
    YSmartPtr<YObject> value;
    YJSON::parse(str(json), &value);
    return value;
}

class HVServerListGroupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordingCloudScanner::install();
        data = halvane::test::testHome() + "/data";
        list = sidebar_test::makeServerList();
        list->appSettings()->removeObjectForKey(str(kStampKey));
    }
    void TearDown() override { list->appSettings()->removeObjectForKey(str(kStampKey)); }
    std::string newFile() const { return data + "/deviceSettings/categories.plist"; }
    std::string oldFile() const { return data + "/servers/__categories__.plist"; }
    // The names of the scanners array in order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        YMutableArray* scanners = list->scanners();
        for (uint64_t i = 0; i < scanners->count(); ++i)
            out.push_back(text(static_cast<HVNetScanner*>(scanners->objectAtIndex(i))->name()));
        return out;
    }
    RecordingCloudScanner* cloud() const { return static_cast<RecordingCloudScanner*>(list->cloudScanner()); }
    YSmartPtr<RFBServerSettings> entry(const char* uid, std::initializer_list<const char*> groups)
    {
        YSmartPtr<RFBServerSettings> settings =
            RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str(uid), str("host.local"));
        settings->setServerUid(str(uid));
        YSmartPtr<YMutableArray> categories = YMutableArray::array();
        for (const char* group : groups) categories->addObject(str(group));
        settings->setCategories(categories);
        list->saveServer(settings);
        return settings;
    }
    std::string entryPath(const char* uid) const { return data + "/servers/" + text(list->fileNameForUID(str(uid))); }

    std::string data;
    YSmartPtr<HVServerList> list;
};

TEST_F(HVServerListGroupsTest, TheNewFileWinsAndAllComputersComesFirst)
{
    ASSERT_EQ(server_list_test::writeFixtures("{\"" + newFile() + "\": [" + groupJSON("a", "Work") + ", " +
                                              groupJSON("b", "Home") + "], \"" + oldFile() + "\": [" +
                                              groupJSON("c", "Old") + "]}"),
              "");
    halvane::test::LogCapture log;
    list->start();
    EXPECT_EQ(names(), (std::vector<std::string>{"All Computers", "Work", "Home"}));
    EXPECT_EQ(text(list->allServersScanner()->uid()), "__allServers__");
    EXPECT_FALSE(log.contains("ServerList", kYLogLevelDebug, "Don't have the new categories, using old file"));
    EXPECT_EQ(text(list->categoryName(str("b"))), "Home");
    EXPECT_FALSE(list->categoryName(str("__allServers__")));
    EXPECT_EQ(list->categoryUIDs()->count(), 2u);
    ASSERT_EQ(list->scannersInSection(1)->count(), 1u);
    EXPECT_EQ(list->scannersInSection(1)->objectAtIndex(0), list->nearbyScanner());
    EXPECT_FALSE(list->scannersInSection(2));

    fs::remove(newFile());
    list->loadServers(true);
    EXPECT_EQ(names(), (std::vector<std::string>{"All Computers", "Old"}));
    EXPECT_TRUE(log.contains("ServerList", kYLogLevelDebug, "Don't have the new categories, using old file"));
}

TEST_F(HVServerListGroupsTest, ABadGroupsFileLeavesOnlyAllComputersAndStaysAsItWas)
{
    const std::string cases[] = {
        R"({"$raw": "00ff13370000"})",
        R"({"$raw": "62706c6973743030a1"})",
        groupJSON("a", "Work"),
        "[1, \"two\", [3], {\"kNetScannerStoredCategoryUID\": \"untyped\"}]",
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE(content);
        ASSERT_EQ(server_list_test::writeFixtures("{\"" + newFile() + "\": " + content + "}"), "");
        const std::string before = server_list_test::readPlist(newFile());
        const auto stamp = fs::last_write_time(newFile());
        list->loadCategories();
        EXPECT_EQ(names(), (std::vector<std::string>{"All Computers"}));
        EXPECT_EQ(server_list_test::readPlist(newFile()), before);
        EXPECT_EQ(fs::last_write_time(newFile()), stamp);
    }
}

TEST_F(HVServerListGroupsTest, ChangesRewriteTheFileAndTellTheListeners)
{
    list->start();
    struct Listener : YObject {
        std::vector<std::string> heard;
        void changed(HVServerList*) { heard.push_back("changed"); }
        void updated(HVServerList*, YObject* scanner)
        {
            heard.push_back("updated " + text(static_cast<HVNetScanner*>(scanner)->name()));
        }
    };
    YSmartPtr<Listener> listener = YMake<Listener>();
    list->onScannersChanged.addSynchronous(listener.get(), &Listener::changed);
    list->onScannerUpdated.addSynchronous(listener.get(), &Listener::updated);
    YSmartPtr<HVNetScannerStored> work = HVNetScannerStored::create(list, str("w"), str("Work"));
    YSmartPtr<HVNetScannerStored> home = HVNetScannerStored::create(list, str("h"), str("Home"));
    list->addScanners(YMutableArray::arrayWithObjects({work.get(), home.get()}));
    EXPECT_EQ(server_list_test::readPlist(newFile()), "[" + groupJSON("w", "Work") + ", " + groupJSON("h", "Home") + "]");
    work->setCategoryName(str("Office"));
    list->updateScanner(work);
    list->moveScanner(2, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"All Computers", "Home", "Office"}));
    EXPECT_EQ(server_list_test::readPlist(newFile()), "[" + groupJSON("h", "Home") + ", " + groupJSON("w", "Office") + "]");
    list->removeScanner(home);
    EXPECT_EQ(server_list_test::readPlist(newFile()), "[" + groupJSON("w", "Office") + "]");
    // Removing a group matches the Nearby scanner's computers again.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"changed", "updated Office", "changed", "changed",
                                                         "updated Nearby Computers"}));
    // Each save offers the groups to the cloud account, which refuses them while signed out.
    ASSERT_FALSE(cloud()->sentGroups.empty());
    EXPECT_TRUE(cloud()->sentGroups.back()->isEqual(list->categoriesForCloud()));
    EXPECT_EQ(text(cloud()->sentGroups.back()->objectAtIndexAs<YDictionary>(0)->stringForKey(str("name"))), "Office");
    list->onScannersChanged.removeTarget(listener.get());
    list->onScannerUpdated.removeTarget(listener.get());
}

TEST_F(HVServerListGroupsTest, RemovingAGroupRewritesExactlyItsMembers)
{
    list->start();
    list->addScanners(YMutableArray::arrayWithObjects({HVNetScannerStored::create(list, str("g"), str("Work")).get(),
                                                       HVNetScannerStored::create(list, str("k"), str("Keep")).get()}));
    entry("e1", {"g"});
    entry("e2", {"g", "k"});
    entry("e3", {"k", "g"});
    entry("e4", {"k"});
    entry("e5", {});
    std::map<std::string, fs::file_time_type> before;
    for (const char* uid : {"e1", "e2", "e3", "e4", "e5"}) before[uid] = fs::last_write_time(entryPath(uid));
    list->removeScanner(list->storedScannerWithUID(str("g")));
    for (const char* uid : {"e1", "e2", "e3"}) {
        EXPECT_NE(fs::last_write_time(entryPath(uid)), before[uid]) << uid;
        EXPECT_EQ(server_list_test::readPlist(entryPath(uid)).find("\"g\""), std::string::npos) << uid;
    }
    for (const char* uid : {"e4", "e5"}) EXPECT_EQ(fs::last_write_time(entryPath(uid)), before[uid]) << uid;
    EXPECT_EQ(text(YCastPtr<YString>(list->storedServerWithUID(str("e3"))->categories()->objectAtIndex(0))), "k");

    // An entry goes into exactly the listed groups; an unknown entry changes nothing.
    list->setServerCategories(YMutableArray::arrayWithObject(str("k")), str("e1"), true);
    EXPECT_TRUE(list->storedServerWithUID(str("e1"))->categories()->isEqual(YMutableArray::arrayWithObject(str("k"))));
    EXPECT_NE(server_list_test::readPlist(entryPath("e1")).find("\"k\""), std::string::npos);
    list->setServerCategories(YMutableArray::arrayWithObject(str("k")), str("nobody"), true);

    EXPECT_EQ(text(list->uniqueCategoryName(str("Keep"), nullptr)), "Keep 1");
    EXPECT_EQ(text(list->uniqueCategoryName(str("Keep"), str("k"))), "Keep");
    EXPECT_EQ(text(list->uniqueCategoryName(str("keep"), nullptr)), "keep");
    list->addScanners(YArray::arrayWithObject(HVNetScannerStored::create(list, str("k1"), str("Keep 1"))));
    EXPECT_EQ(text(list->uniqueCategoryName(str("Keep"), nullptr)), "Keep 2");
}

TEST_F(HVServerListGroupsTest, TheNewerSideOfTheCloudsGroupsWins)
{
    ASSERT_EQ(server_list_test::writeFixtures("{\"" + newFile() + "\": [" + groupJSON("a", "Work") +
                                              R"(, {"kNetScannerType": "kNetScannerTypeBonjour", "note": "mine"}]})"),
              "");
    list->start();
    RecordingCloudScanner* scanner = cloud();
    ASSERT_TRUE(scanner);
    halvane::test::LogCapture log;
    YSmartPtr<YArray> same = list->categoriesForCloud();

    // Never synced: the local groups go up.
    scanner->sentGroups.clear();
    list->cloudGroupsReceived(YMutableArray::array(), 0);
    EXPECT_TRUE(log.contains("ServerList", kYLogLevelDebug, "groups were not synced to cloud, doint initial sync"));
    ASSERT_EQ(scanner->sentGroups.size(), 1u);
    EXPECT_TRUE(scanner->sentGroups[0]->isEqual(same));

    // The local side is current: sent only when different.
    list->appSettings()->setObjectForKey(YNumber::numberWithLongLong(20), str(kStampKey));
    scanner->sentGroups.clear();
    list->cloudGroupsReceived(YMutableArray::arrayWithArray(same), 20);
    EXPECT_TRUE(scanner->sentGroups.empty());
    list->cloudGroupsReceived(YMutableArray::array(), 19);
    EXPECT_EQ(scanner->sentGroups.size(), 1u);
    EXPECT_TRUE(log.contains("ServerList", kYLogLevelDebug, "local new groups, syncing to cloud"));

    // The cloud is newer: its groups in its order, the device's other scanner kept after them.
    struct Listener : YObject {
        int changes = 0;
        void changed(HVServerList*) { ++changes; }
    };
    YSmartPtr<Listener> listener = YMake<Listener>();
    list->onScannersChanged.addSynchronous(listener.get(), &Listener::changed);
    YSmartPtr<YArray> newer = YCast<YArray>(parsedJSON(
        R"([{"uid": "c2", "name": "Two"}, {"name": "no uid"}, {"uid": 7, "name": "number"}, "x", {"uid": "c1", "name": "One"}])").get());
    ASSERT_TRUE(newer);
    list->cloudGroupsReceived(newer, 30);
    EXPECT_TRUE(log.contains("ServerList", kYLogLevelDebug, "cloud has new groups, syncing to local"));
    EXPECT_EQ(names(), (std::vector<std::string>{"All Computers", "Two", "One"}));
    EXPECT_EQ(server_list_test::readPlist(newFile()),
              "[" + groupJSON("c2", "Two") + ", " + groupJSON("c1", "One") +
                  R"(, {"kNetScannerType": "kNetScannerTypeBonjour", "note": "mine"}])");
    EXPECT_EQ(list->appSettings()->objectForKey(str(kStampKey))->isEqual(YNumber::numberWithLongLong(30)), true);
    EXPECT_EQ(listener->changes, 1);
    list->onScannersChanged.removeTarget(listener.get());
}

} // namespace
