// Cloud computers in the server list: subsetting UIDs, ".hvsubsettings" pairs written by Python's
// plistlib and read back by it, machine lists delivered by a recording cloud scanner that also
// writes down the machine updates and removals, and a recording keychain.

#include "Engine/ServerList/HVServerList.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListFilesTestSupport.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using server_list_test::RecordingKeychain;
using sidebar_test::RecordingCloudScanner;
using sidebar_test::str;
using sidebar_test::text;

YSmartPtr<HVServerInfo> hvServerListCloudMachine(const char* uid, const char* name,
                                                 std::initializer_list<std::pair<const char*, int64_t>> offers,
                                                 std::initializer_list<const char*> groups = {})
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str(name), HVCloudDomain::addressForMachineUID(str(uid)));
    for (const auto& [type, port] : offers) info->addConnection(str(type), port);
    YSmartPtr<YMutableArray> held = YMutableArray::array();
    for (const char* group : groups) held->addObject(str(group));
    if (held->count() > 0) info->setGroups(held);
    return info;
}

YSmartPtr<HVServerInfoConnection> hvServerListCloudOffer(const char* type, int64_t port)
{
    return YMake<HVServerInfoConnection>(str(type), port, 0, 0);
}

std::string hvServerListCloudBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What onCloudMachinesChanged told, in order.
class HVServerListCloudEvents : public YObject {
public:
    void machinesChanged(HVServerList*, bool valid) { flags.push_back(valid); }
    std::vector<bool> flags;
};

class HVServerListCloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordingCloudScanner::install();
        data = halvane::test::testHome() + "/data";
        keychain = YMake<RecordingKeychain>();
        list = sidebar_test::makeServerList(keychain);
    }
    void TearDown() override
    {
        if (events) list->onCloudMachinesChanged.removeTarget(events);
    }
    void start()
    {
        list->start();
        // The scanner, signed out, first tells that there is no list.
        halvane::test::pumpPending();
        events = YMake<HVServerListCloudEvents>();
        list->onCloudMachinesChanged.addSynchronous(events.get(), &HVServerListCloudEvents::machinesChanged);
    }
    RecordingCloudScanner* cloud() const { return static_cast<RecordingCloudScanner*>(list->cloudScanner()); }
    void deliver(bool valid, std::initializer_list<YObject*> machines)
    {
        YSmartPtr<YMutableArray> array = YMutableArray::array();
        for (YObject* machine : machines) array->addObject(machine);
        cloud()->deliver(valid, array);
        halvane::test::pumpPending();
    }
    std::vector<std::string> cloudUIDs() const
    {
        std::vector<std::string> uids;
        for (YSmartPtr<HVCloudSettings> entry : YForEach<HVCloudSettings>(list->serversInCategory(nullptr)))
            if (entry) uids.push_back(text(entry->serverUid()));
        return uids;
    }
    std::string servers(const std::string& name) const { return data + "/servers/" + name; }
    std::string device(const std::string& name) const { return data + "/deviceSettings/" + name; }

    std::string data;
    YSmartPtr<RecordingKeychain> keychain;
    YSmartPtr<HVServerList> list;
    YSmartPtr<HVServerListCloudEvents> events;
};

TEST(HVServerListSubsettingUIDs, MadeParsedAndLabelled)
{
    const struct {
        const char* type;
        int64_t port;
        const char* uid;
        const char* label;
    } made[] = {
        {"connectionTypeVNC", 5900, "M VNC", "VNC"},
        {"connectionTypeVNC", 5901, "M VNC 5901", "VNC:5901"},
        {"connectionTypeRDP", 3389, "M RDP", "RDP"},
        {"connectionTypeRDP", 3390, "M RDP 3390", "RDP:3390"},
        {"connectionTypeHVP", 5850, "M VESK", "VESK"},
        {"connectionTypeHVP", 7000, "M VESK", "VESK"},
        {"connectionTypeSSH", 22, "M SSH", "SSH"},
        {"connectionTypeSSH", 2222, "M SSH", "SSH:2222"},
        {"connectionTypeUnknown", 1, "<none>", "<none>"},
    };
    for (const auto& row : made) {
        SCOPED_TRACE(std::string(row.type) + " " + std::to_string(row.port));
        YSmartPtr<HVServerInfoConnection> offer = hvServerListCloudOffer(row.type, row.port);
        EXPECT_EQ(text(HVServerList::makeSubsettingUID(str("M"), offer)), row.uid);
        EXPECT_EQ(text(HVServerList::connectionLabel(offer)), row.label);
    }
    EXPECT_FALSE(HVServerList::makeSubsettingUID(nullptr, hvServerListCloudOffer("connectionTypeVNC", 5900)));
    EXPECT_EQ(text(HVServerList::subsettingFileName(str("M"), hvServerListCloudOffer("connectionTypeVNC", 5901))),
              "M VNC 5901.hvsubsettings");
    EXPECT_FALSE(HVServerList::subsettingFileName(str("M"), hvServerListCloudOffer("connectionTypeSSH", 22)));
    EXPECT_FALSE(HVServerList::subsettingFileName(str("a/b"), hvServerListCloudOffer("connectionTypeVNC", 5900)));

    const struct {
        const char* uid;
        const char* type;
        int64_t port;
    } parsed[] = {
        {"M VNC", "connectionTypeVNC", 5900},   {"M VNC 5901", "connectionTypeVNC", 5901},
        {"M RDP", "connectionTypeRDP", 3389},   {"M VESK", "connectionTypeHVP", 0},
        {"M VESK 5850", "connectionTypeHVP", 5850},
    };
    for (const auto& row : parsed) {
        SCOPED_TRACE(row.uid);
        YSmartPtr<YString> machine;
        YSmartPtr<HVServerInfoConnection> offer;
        ASSERT_EQ(HVServerList::parseSubsettingUID(str(row.uid), &machine, &offer), 0);
        EXPECT_EQ(text(machine), "M");
        EXPECT_EQ(text(offer->connectionType()), row.type);
        EXPECT_EQ(offer->port(), row.port);
        EXPECT_TRUE(HVServerList::isSubsettingUID(str(row.uid)));
    }
    for (const char* bad : {"", " ", "M", "M SSH", "M SSH 2222", "M FTP", "M vnc", " VNC", "M  VNC", "M VNC abc",
                            "M VNC 0", "M VNC 65536", "M VNC -1", "M VNC 5900 x", ".. VNC", "a/b VNC"}) {
        SCOPED_TRACE(bad);
        YSmartPtr<YString> machine;
        YSmartPtr<HVServerInfoConnection> offer;
        EXPECT_EQ(HVServerList::parseSubsettingUID(str(bad), &machine, &offer), -1);
        EXPECT_FALSE(machine);
        EXPECT_FALSE(offer);
    }
    EXPECT_EQ(HVServerList::parseSubsettingUID(nullptr, nullptr, nullptr), -1);
}

TEST_F(HVServerListCloudTest, AMachineListRemakesTheCloudEntriesAndMarksStoredOnes)
{
    start();
    // A stored VNC entry at the cloud host of M1, and an agent entry of a machine that goes away.
    YSmartPtr<RFBServerSettings> atHost = RFBServerSettings::settingsWithType(
        str("connectionTypeVNC"), str("Via host"), HVCloudDomain::addressForMachineUID(str("M1")));
    atHost->setServerUid(str("stored-host"));
    list->saveServer(atHost);
    YSmartPtr<RFBServerSettings> agent =
        RFBServerSettings::cloudSettingsWithType(str("connectionTypeVNC"), str("Agent"), str("M9"));
    agent->setServerUid(str("stored-agent"));
    list->saveServer(agent);
    YSmartPtr<HVServerInfo> gone = hvServerListCloudMachine("M9", "Gone", {{"connectionTypeVNC", 5900}});
    agent->setScannedServerInfo(gone);

    YSmartPtr<HVServerInfo> first = hvServerListCloudMachine("M1", "Old name", {{"connectionTypeVNC", 5900}}, {"g1"});
    YSmartPtr<HVServerInfo> later = hvServerListCloudMachine("M1", "Office", {{"connectionTypeVNC", 5900}}, {"g2"});
    YSmartPtr<HVServerInfo> other = hvServerListCloudMachine("M2", "Box", {{"connectionTypeRDP", 3389}});
    YSmartPtr<HVServerInfo> local = HVServerInfo::create(str("Printer"), str("printer.local"));
    deliver(true, {first.get(), local.get(), other.get(), later.get(), str("no record").get()});

    EXPECT_EQ(cloudUIDs(), (std::vector<std::string>{"uidM1", "uidM2"}));
    YSmartPtr<HVCloudSettings> office = list->cloudServerWithMachineUID(str("M1"));
    ASSERT_TRUE(office);
    EXPECT_EQ(text(office->name()), "Office");
    EXPECT_EQ(list->storedServerWithUID(str("uidM1")).get(), office.get());
    EXPECT_TRUE(list->serversInCategory(str("g2"))->containsObject(office));
    EXPECT_EQ(atHost->scannedServerInfo().get(), later.get());
    EXPECT_FALSE(agent->scannedServerInfo());
    EXPECT_TRUE(list->isCloudListValid());
    EXPECT_EQ(events->flags, (std::vector<bool>{true}));

    // A second list replaces every cloud entry.
    deliver(true, {other.get()});
    EXPECT_EQ(cloudUIDs(), (std::vector<std::string>{"uidM2"}));
    EXPECT_FALSE(list->cloudServerWithMachineUID(str("M1")));
    EXPECT_NE(list->cloudServerWithMachineUID(str("M2")).get(), nullptr);

    // Signed out: the empty list takes every cloud entry away and unmarks the agent entries.
    agent->setScannedServerInfo(gone);
    deliver(false, {});
    EXPECT_TRUE(cloudUIDs().empty());
    EXPECT_FALSE(agent->scannedServerInfo());
    EXPECT_FALSE(list->isCloudListValid());
    EXPECT_EQ(events->flags, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(list->serverCount(), 2u);
}

TEST_F(HVServerListCloudTest, SubsettingsAreReadFromTheirPairOfFiles)
{
    const std::string name = "M1 VESK.hvsubsettings";
    ASSERT_EQ(server_list_test::writeFixtures(
                  "{\"" + servers(name) +
                  R"(": {"connectionType": "connectionTypeHVP", "serverUid": "other", "name": "Stale", "hvp.keyboardMode": "hvp.keyboardModeKeysyms"}, ")" +
                  device(name) + R"(": {"hvp.enableSound": false}})"),
              "");
    start();
    deliver(true, {hvServerListCloudMachine("M1", "Office", {{"connectionTypeVNC", 5901}, {"connectionTypeHVP", 5850}}).get()});

    YSmartPtr<HVCloudSettings> owner;
    YSmartPtr<RFBServerSettings> hvp = list->subsettingWithUID(str("M1 VESK"), &owner);
    ASSERT_TRUE(YCastPtr<HVPSettings>(hvp.get()));
    EXPECT_EQ(owner.get(), list->cloudServerWithMachineUID(str("M1")).get());
    EXPECT_EQ(text(hvp->serverUid()), "M1 VESK");
    EXPECT_EQ(text(hvp->name()), "Office");
    EXPECT_EQ(text(hvp->agentMachineUID()), "M1");
    EXPECT_TRUE(hvp->dictionary()->boolForKey(str("settings.isSubsetting")));
    EXPECT_EQ(text(YCast<YString>(hvp->valueForKey(str("hvp.keyboardMode")).get())), "hvp.keyboardModeKeysyms");
    EXPECT_FALSE(hvp->boolForKey(str("hvp.enableSound")));
    EXPECT_EQ(hvp->credentialStore(), list->credentialStore());
    EXPECT_EQ(list->subsettingWithUID(str("M1 VESK")).get(), hvp.get());
    EXPECT_EQ(list->cloudServerForSubsettingUID(str("M1 VNC 5901")).get(), owner.get());

    // Without files: a new one of the offer's kind and port.
    YSmartPtr<RFBServerSettings> vnc = list->subsettingWithUID(str("M1 VNC 5901"));
    ASSERT_TRUE(vnc);
    EXPECT_EQ(text(vnc->connectionType()), "connectionTypeVNC");
    EXPECT_EQ(vnc->port(), 5901);
    EXPECT_EQ(text(vnc->serverUid()), "M1 VNC 5901");
    EXPECT_TRUE(vnc->dictionary()->boolForKey(str("settings.isSubsetting")));

    // A UID that names no cloud computer, or no subsetting at all: nothing made, nothing written.
    const std::vector<std::string> before = server_list_test::filesIn(data + "/servers");
    for (const char* uid : {"", " ", "M1 SSH", "M1 FTP", "M7 VNC", "M1"}) {
        SCOPED_TRACE(uid);
        EXPECT_FALSE(list->subsettingWithUID(str(uid)));
        EXPECT_FALSE(list->cloudServerForSubsettingUID(str(uid)));
    }
    EXPECT_EQ(server_list_test::filesIn(data + "/servers"), before);

    // A file that changed elsewhere is read again at the next request.
    list->loadFile(str(name.c_str()));
    EXPECT_NE(list->subsettingWithUID(str("M1 VESK")).get(), hvp.get());
}

TEST_F(HVServerListCloudTest, BadSubsettingFilesGiveADefaultAndStayAsTheyWere)
{
    start();
    deliver(true, {hvServerListCloudMachine("M1", "Office", {{"connectionTypeHVP", 5850}}).get()});
    const std::string name = "M1 VESK.hvsubsettings";
    const std::string cases[] = {
        R"({"$raw": "00ff13370000"})",
        R"({"$raw": "62706c6973743030d10102"})",
        R"(["connectionTypeHVP"])",
        R"({"connectionType": "connectionTypeRDP", "rdp.username": "x"})",
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE(content);
        ASSERT_EQ(server_list_test::writeFixtures("{\"" + servers(name) + "\": " + content + "}"), "");
        const std::string bytes = hvServerListCloudBytes(servers(name));
        list->dropCachedSubsetting(str("M1 VESK"));
        YSmartPtr<RFBServerSettings> made = list->subsettingWithUID(str("M1 VESK"));
        ASSERT_TRUE(YCastPtr<HVPSettings>(made.get()));
        EXPECT_EQ(made->port(), 5850);
        EXPECT_EQ(text(made->serverUid()), "M1 VESK");
        EXPECT_EQ(hvServerListCloudBytes(servers(name)), bytes);
    }

    // A device file that is no dictionary: the shared keys alone.
    ASSERT_EQ(server_list_test::writeFixtures(
                  "{\"" + servers(name) +
                  R"(": {"connectionType": "connectionTypeHVP", "hvp.keyboardMode": "hvp.keyboardModeKeysyms"}, ")" +
                  device(name) + R"(": [1, 2]})"),
              "");
    list->dropCachedSubsetting(str("M1 VESK"));
    YSmartPtr<RFBServerSettings> shared = list->subsettingWithUID(str("M1 VESK"));
    EXPECT_EQ(text(YCast<YString>(shared->valueForKey(str("hvp.keyboardMode")).get())), "hvp.keyboardModeKeysyms");
    EXPECT_EQ(server_list_test::readPlist(device(name)), "[1, 2]");
}

TEST_F(HVServerListCloudTest, SavingACloudEntrySendsItsNameAndWritesChangedSubsettingsOnly)
{
    start();
    cloud()->signedIn = true;
    deliver(true, {hvServerListCloudMachine("M1", "Office", {{"connectionTypeVNC", 5900}, {"connectionTypeHVP", 5850}}, {"g1"}).get()});
    YSmartPtr<HVCloudSettings> stored = list->cloudServerWithMachineUID(str("M1"));
    ASSERT_TRUE(stored);
    stored->subsettings();

    halvane::test::LogCapture log;
    YSmartPtr<HVCloudSettings> renamed = YCast<HVCloudSettings>(stored->copy().get());
    renamed->setName(str("Desk"));
    list->saveServer(renamed);
    ASSERT_EQ(cloud()->updates.size(), 1u);
    EXPECT_EQ(cloud()->updates[0].machine, "M1");
    EXPECT_EQ(text(cloud()->updates[0].name), "Desk");
    EXPECT_FALSE(cloud()->updates[0].groups);
    EXPECT_EQ(server_list_test::filesIn(data + "/servers"), std::vector<std::string>{});
    EXPECT_FALSE(log.contains("HVServerList", kYLogLevelDebug, "saveSubsetting"));
    // Until the next machine list the entry keeps its name.
    EXPECT_EQ(text(stored->name()), "Office");

    // One changed subsetting: its pair and its item, nothing else, and no machine update.
    YSmartPtr<HVCloudSettings> edited = YCast<HVCloudSettings>(stored->copy().get());
    YSmartPtr<RFBServerSettings> hvp = edited->subsettingForKey(str("subsettingsVESK"));
    hvp->setValueForKey(str("hvp.keyboardModeKeysyms"), str("hvp.keyboardMode"));
    hvp->setValueForKey(str("secret"), str("hvp.password"));
    hvp->setNeedStoreAuth(true);
    YSmartPtr<RFBServerSettings> cachedBefore = stored->subsettingForKey(str("subsettingsVESK"));
    const int writesBefore = keychain->writes;
    list->saveServer(edited);
    EXPECT_EQ(cloud()->updates.size(), 1u);
    EXPECT_TRUE(log.contains("HVServerList", kYLogLevelDebug, "saveSubsetting M1 VESK.hvsubsettings"));
    EXPECT_EQ(server_list_test::filesIn(data + "/servers"), std::vector<std::string>{"M1 VESK.hvsubsettings"});
    EXPECT_EQ(server_list_test::filesIn(data + "/deviceSettings"),
              (std::vector<std::string>{"M1 VESK.hvsubsettings"}));
    const std::string written = server_list_test::readPlist(servers("M1 VESK.hvsubsettings"));
    EXPECT_NE(written.find(R"("hvp.keyboardMode": "hvp.keyboardModeKeysyms")"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("serverUid": "M1 VESK")"), std::string::npos) << written;
    EXPECT_EQ(written.find("secret"), std::string::npos) << written;
    EXPECT_NE(server_list_test::readPlist(device("M1 VESK.hvsubsettings")), "");
    EXPECT_GT(keychain->writes, writesBefore);
    EXPECT_TRUE(keychain->item(kYKeychainService, str("M1 VESK")));
    // The stored entry forgot its copy and reads the new files.
    EXPECT_FALSE(stored->subsettingForKey(str("subsettingsVESK")));
    YSmartPtr<RFBServerSettings> reread = stored->subsettingForConnection(hvServerListCloudOffer("connectionTypeHVP", 5850));
    EXPECT_NE(reread.get(), cachedBefore.get());
    EXPECT_EQ(text(YCast<YString>(reread->valueForKey(str("hvp.keyboardMode")).get())), "hvp.keyboardModeKeysyms");

    // New groups go to the account as well.
    YSmartPtr<HVCloudSettings> regrouped = YCast<HVCloudSettings>(stored->copy().get());
    regrouped->setCategories(YArray::arrayWithObject(str("g2")));
    list->saveServer(regrouped);
    ASSERT_EQ(cloud()->updates.size(), 2u);
    EXPECT_FALSE(cloud()->updates[1].name);
    ASSERT_TRUE(cloud()->updates[1].groups);
    EXPECT_EQ(cloud()->updates[1].groups->count(), 1u);

    // A computer no longer listed: nothing sent, nothing written.
    deliver(true, {});
    const std::vector<std::string> filesBefore = server_list_test::filesIn(data + "/servers");
    renamed->setName(str("Again"));
    list->saveServer(renamed);
    EXPECT_EQ(cloud()->updates.size(), 2u);
    EXPECT_EQ(server_list_test::filesIn(data + "/servers"), filesBefore);
}

TEST_F(HVServerListCloudTest, ASavedSubsettingKeepsItsNameAndStaysOutOfTheEntries)
{
    start();
    YSmartPtr<RFBServerSettings> namesake =
        RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str("Office"), str("office.local"));
    namesake->setServerUid(str("namesake"));
    list->saveServer(namesake);
    deliver(true, {hvServerListCloudMachine("M1", "Office", {{"connectionTypeVNC", 5900}}).get()});
    YSmartPtr<RFBServerSettings> subsetting = list->subsettingWithUID(str("M1 VNC"));
    ASSERT_TRUE(subsetting);
    subsetting->setValueForKey(str("tunnel.example"), str("ssh.tunnelHost"));
    list->saveServer(subsetting);
    EXPECT_EQ(list->serverCount(), 2u);
    EXPECT_FALSE(list->storedServerWithUID(str("M1 VNC")));
    const std::string written = server_list_test::readPlist(servers("M1 VNC.hvsubsettings"));
    EXPECT_NE(written.find(R"("name": "Office")"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("ssh.tunnelHost": "tunnel.example")"), std::string::npos) << written;

    // An entry whose UID is the last word of the subsetting's file name leaves that file alone.
    YSmartPtr<RFBServerSettings> word =
        RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str("Word"), str("word.local"));
    word->setServerUid(str("VNC"));
    list->saveServer(word);
    EXPECT_EQ(server_list_test::filesIn(data + "/servers"),
              (std::vector<std::string>{"M1 VNC.hvsubsettings", "VNC.hvserver", "namesake.hvserver"}));
    list->removeServers(YArray::arrayWithObject(str("VNC")));
    EXPECT_EQ(server_list_test::filesIn(data + "/servers"),
              (std::vector<std::string>{"M1 VNC.hvsubsettings", "namesake.hvserver"}));
}

TEST_F(HVServerListCloudTest, RemovingKeepsCloudEntriesAndAsksTheAccountOnce)
{
    start();
    cloud()->signedIn = true;
    YSmartPtr<RFBServerSettings> plain =
        RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str("Plain"), str("plain.local"));
    plain->setServerUid(str("plain"));
    list->saveServer(plain);
    deliver(true, {hvServerListCloudMachine("M1", "One", {{"connectionTypeVNC", 5900}}).get(),
                   hvServerListCloudMachine("M2", "Two", {{"connectionTypeRDP", 3389}}).get()});
    YSmartPtr<YMutableArray> uids = YMutableArray::array();
    for (const char* uid : {"plain", "uidM1", "uidM2"}) uids->addObject(str(uid));
    list->removeServers(uids);
    EXPECT_FALSE(list->storedServerWithUID(str("plain")));
    EXPECT_EQ(cloudUIDs(), (std::vector<std::string>{"uidM1", "uidM2"}));
    ASSERT_EQ(cloud()->removals.size(), 1u);
    ASSERT_TRUE(cloud()->removals[0]);
    EXPECT_EQ(cloud()->removals[0]->count(), 2u);
    EXPECT_TRUE(cloud()->removals[0]->containsObject(str("M1")));
    EXPECT_TRUE(cloud()->removals[0]->containsObject(str("M2")));

    // Removing stored entries only asks the account nothing.
    list->removeServers(YArray::arrayWithObject(str("nothing")));
    EXPECT_EQ(cloud()->removals.size(), 1u);
}

TEST_F(HVServerListCloudTest, RecentSubsettingsStayAndThumbnailsGoUnderTheirComputer)
{
    YSmartPtr<YMutableArray> recent = YMutableArray::array();
    for (const char* uid : {"M1 VNC", "Gone VESK", "deleted-entry", "M1 SSH"}) recent->addObject(str(uid));
    list = YMake<HVServerList>(str((data + "/servers").c_str()), nullptr, str((data + "/screenshots").c_str()),
                               str((data + "/sshKeys").c_str()), str((data + "/deviceSettings").c_str()), recent,
                               str("app.id"), str("lnx"), str("1.0"), keychain.get());
    start();
    EXPECT_EQ(list->recentServers()->count(), 2u);
    EXPECT_EQ(text(list->recentServers()->stringAtIndex(0)), "M1 VNC");
    EXPECT_EQ(text(list->recentServers()->stringAtIndex(1)), "Gone VESK");

    deliver(true, {hvServerListCloudMachine("M1", "Office", {{"connectionTypeVNC", 5900}}).get()});
    list->addRecentServer(str("M2 VNC"));
    EXPECT_EQ(list->recentServers()->count(), 2u);
    list->addRecentServer(str("Gone VESK"));
    EXPECT_EQ(list->recentServers()->count(), 2u);
    list->addRecentServer(str("M1 VNC"));
    EXPECT_EQ(text(list->recentServers()->stringAtIndex(0)), "M1 VNC");

    YSmartPtr<RFBServerSettings> subsetting = list->subsettingWithUID(str("M1 VNC"));
    YSmartPtr<YData> png = YData::dataWithBytes("\x89PNG", 4);
    EXPECT_EQ(list->saveThumbnail(png, subsetting), kYResultOK);
    EXPECT_TRUE(fs::exists(data + "/screenshots/thumb_uidM1.png"));
    EXPECT_TRUE(list->thumbnailPathForUID(str("uidM1")));

    // Once the computer is gone from the list, its subsetting's screen is not kept.
    deliver(false, {});
    fs::remove(data + "/screenshots/thumb_uidM1.png");
    halvane::test::LogCapture log;
    EXPECT_NE(list->saveThumbnail(png, subsetting), kYResultOK);
    EXPECT_TRUE(log.contains("ServerList", kYLogLevelDebug,
                             "not saving thumbnail because cloud setting is gone (internet offline?)"));
    EXPECT_EQ(server_list_test::filesIn(data + "/screenshots"), std::vector<std::string>{});
}

TEST_F(HVServerListCloudTest, FoundOffersOfACloudMachineLinkToItsEntry)
{
    start();
    deliver(true, {hvServerListCloudMachine("M1", "Office", {{"connectionTypeVNC", 5900}}).get()});
    YSmartPtr<HVServerInfo> seen = hvServerListCloudMachine("M1", "Office", {{"connectionTypeVNC", 5900}, {"connectionTypeSSH", 22}});
    list->linkFoundConnections(YArray::arrayWithObject(seen));
    for (YSmartPtr<HVServerInfoConnection> offer : YForEach<HVServerInfoConnection>(seen->connections()))
        EXPECT_EQ(text(offer->linkedServerUID()), "uidM1");
}

} // namespace
