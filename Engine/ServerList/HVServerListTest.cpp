/*
 * Exercises the server list end to end against real folders: entries are written, edited, looked
 * up and removed through HVServerList, and the results are read back from disk, from a recording
 * keychain and from captured log lines. The fixture builds the folders and one keychain per test,
 * and a second list started on the same folders stands for the next launch. Fixture files must be
 * in place before a list starts, since starting is what reads them. Two plain tests at the end
 * cover how a UID is taken from a file name and how the folder storage treats names and
 * directories.
 */
#include "Engine/ServerList/HVServerList.h"

#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/Sidebar/HVNetScannerLocal.h"
#include "Engine/ServerList/HVServerFolderStorage.h"
#include "Engine/ServerList/ServerListFilesTestSupport.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SmallDisk.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace server_list_test;
namespace fs = std::filesystem;

namespace {

// Lists made by one fixture object share its four folders and its keychain, so what one list
// saves, a later list in the same test can load.
class HVServerListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestScreenSettings::registerOnce();
        // The keychain is new for each test, so its write counter and items start without traces
        // of an earlier test.
        keychain = YMake<RecordingKeychain>();
        std::string data = halvane::test::testHome() + "/data";
        servers = data + "/servers";
        device = data + "/deviceSettings";
        keys = data + "/sshKeys";
        shots = data + "/screenshots";
        // create_directories accepts a folder that is already there and keeps its content, so
        // tests that count files rely on testHome() giving them an empty place.
        for (const std::string& folder : {servers, device, keys, shots})
            fs::create_directories(folder);
    }

    // Builds a list without reading the folder. The two folder arguments for entries differ in
    // role: servers takes the shared files, device the settings kept for this machine.
    YSmartPtr<HVServerList> makeList()
    {
        return YMake<HVServerList>(str(servers.c_str()), nullptr, str(shots.c_str()), str(keys.c_str()),
                                   str(device.c_str()), nullptr, str("app.id"), str("lnx"), str("1.0"),
                                   keychain.get());
    }

    // start() loads whatever the folders hold at that moment. A file added by hand afterwards is
    // not part of what the list loaded, so tests write fixtures first.
    YSmartPtr<HVServerList> startedList()
    {
        YSmartPtr<HVServerList> list = makeList();
        list->start();
        return list;
    }

    // Makes an entry in memory only; nothing is stored until a test hands it to a list. The fixed
    // address host.local turns up again in the exact file text that the saving test expects.
    static YSmartPtr<RFBServerSettings> newEntry(const char* name, const char* uid,
                                                 const char* type = "connectionTypeVNC")
    {
        YSmartPtr<RFBServerSettings> entry =
            RFBServerSettings::settingsWithType(str(type), str(name), str("host.local"));
        entry->setServerUid(str(uid));
        return entry;
    }

    // Both folders use the same file name for one entry, so shared("U1.hvserver") and
    // deviceFile("U1.hvserver") are the two halves of U1.
    std::string shared(const std::string& name) const { return servers + "/" + name; }
    std::string deviceFile(const std::string& name) const { return device + "/" + name; }

    YSmartPtr<RecordingKeychain> keychain;
    std::string servers, device, keys, shots;
};

std::string nameOf(const HVCommonSettings* settings)
{
    return settings ? utf8(settings->name()) : "<none>";
}

TEST_F(HVServerListTest, LoadsAFolderOfOlderFiles)
{
    HALVANE_REQUIRE_TOOL("python3");
    ASSERT_EQ(writeFixtures(R"({
        ")" + shared("Office PC U1.hvserver") +
                            R"(": {"serverUid": "U1", "name": "Office PC",
            "connectionType": "connectionTypeVNC", "address": "office.local", "port": 5901},
        ")" + deviceFile("Office PC U1.hvserver") +
                            R"(": {"hideLocalCursor": true, "vnc.needStoreAuth": true},
        ")" + shared("U2.hvserver") +
                            R"(": {"serverUid": "U2", "name": "Lab",
            "connectionType": "connectionTypeVNC", "address": "lab.local"},
        ")" + deviceFile("U2.hvserver") +
                            R"(": ["not", "a", "dictionary"],
        ")" + shared("S1.hvsubsettings") +
                            R"(": {"serverUid": "S1", "name": "Sub"},
        ")" + shared("notes.txt") +
                            R"(": {"serverUid": "N1", "name": "Notes"}
    })"),
              "");
    // The capture has to exist before the list starts, because the file count checked below is
    // logged while loading.
    halvane::test::LogCapture log;
    YSmartPtr<HVServerList> list = startedList();

    // The count covers the shared folder before anything is sorted out: two hvserver files, the
    // hvsubsettings file and notes.txt make 4, of which only the first two become entries. The
    // device files are not counted.
    EXPECT_TRUE(log.contains("HVServerList", kYLogLevelDebug, "number of files 4"));
    ASSERT_EQ(list->serverCount(), 2u);
    YSmartPtr<HVCommonSettings> office = list->storedServerWithUID(str("U1"));
    ASSERT_TRUE(office);
    auto* entry = YCastPtr<RFBServerSettings>(office.get());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->port(), 5901);
    EXPECT_TRUE(entry->hideLocalCursor()) << "the device file merges in";
    EXPECT_EQ(entry->credentialStore(), list->credentialStore());
    EXPECT_EQ(list->cloudKeychain()->localKeychain(), keychain.get());
    // Device data that is no dictionary is ignored; the entry still loads.
    EXPECT_EQ(nameOf(list->storedServerWithUID(str("U2"))), "Lab");
    EXPECT_FALSE(list->storedServerWithUID(str("S1")));
    EXPECT_FALSE(list->storedServerWithUID(str("N1")));
    // The UID is the last word of the old-style name, and the list remembers the real file name
    // until a save replaces it.
    EXPECT_EQ(utf8(list->fileNameForUID(str("U1"))), "Office PC U1.hvserver");

    // The next save writes the entry under its UID and drops the old-style file.
    YSmartPtr<RFBServerSettings> edited = RFBServerSettings::copyOf(entry);
    // The edit is needed: a copy equal to the stored entry would be skipped as unchanged, and the
    // old file would stay.
    edited->setAddress(str("office2.local"));
    list->saveServer(edited);
    EXPECT_FALSE(fs::exists(shared("Office PC U1.hvserver")));
    EXPECT_TRUE(fs::exists(shared("U1.hvserver")));
    EXPECT_FALSE(fs::exists(deviceFile("Office PC U1.hvserver")));
    // hideLocalCursor came from the old device file, so finding it here shows that the value moved
    // to the new name before the old file went.
    EXPECT_NE(readPlist(deviceFile("U1.hvserver")).find(R"("hideLocalCursor": true)"), std::string::npos);
    EXPECT_TRUE(
        log.contains("HVServerList", kYLogLevelDebug, "removing previous file Office PC U1.hvserver"));
    EXPECT_EQ(utf8(list->fileNameForUID(str("U1"))), "U1.hvserver");
}

TEST_F(HVServerListTest, AFailedWriteKeepsTheOlderFile)
{
    HALVANE_REQUIRE_TOOL("python3");
    ASSERT_EQ(
        writeFixtures(R"({")" + shared("Old U1.hvserver") +
                      R"(": {"serverUid": "U1", "name": "Old", "connectionType": "connectionTypeVNC"}})"),
        "");
    // A directory sitting at the target path makes the write of U1.hvserver fail, whatever rights
    // the test runs with.
    fs::create_directories(shared("U1.hvserver"));
    YSmartPtr<HVServerList> list = startedList();
    // The smart pointer returned by the lookup is a temporary that lives until the full expression
    // ends, so the raw pointer inside it stays valid while copyOf runs.
    YSmartPtr<RFBServerSettings> edited =
        RFBServerSettings::copyOf(YCastPtr<RFBServerSettings>(list->storedServerWithUID(str("U1")).get()));
    edited->setAddress(str("new.local"));
    halvane::test::LogCapture log;
    list->saveServer(edited);
    EXPECT_TRUE(log.contains("HVServerList", kYLogLevelWarn, "failed to save server Old (U1)"));
    // The old file may go only after the new one is written. Removing it first would lose the
    // entry's only copy on disk when the write fails.
    EXPECT_TRUE(fs::exists(shared("Old U1.hvserver")));
    EXPECT_EQ(utf8(list->fileNameForUID(str("U1"))), "Old U1.hvserver");
}

TEST_F(HVServerListTest, AFullDiskKeepsTheChangeAndTheNextSaveWritesIt)
{
    // The small disk is mounted over the servers folder alone, so the device folder keeps its room
    // and just the shared file can run out of space. Where mounting is not possible the test is
    // skipped, not failed.
    halvane::test::SmallDisk disk(servers, 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.error();
    YSmartPtr<HVServerList> list = startedList();
    // The first save must succeed before the disk fills up, so that an older version is on disk to
    // compare with later.
    ASSERT_EQ(list->saveServer(newEntry("Office", "U1")), kYResultOK);
    ASSERT_TRUE(disk.fill());

    YSmartPtr<RFBServerSettings> renamed =
        RFBServerSettings::copyOf(YCastPtr<RFBServerSettings>(list->storedServerWithUID(str("U1")).get()));
    renamed->setName(str("Renamed"));
    halvane::test::LogCapture log;
    EXPECT_EQ(list->saveServer(renamed), kYResultFileNoSpace);
    EXPECT_TRUE(log.contains("HVServerList", kYLogLevelWarn, "failed to save server Renamed (U1): the disk is full"));
    // The list keeps what the user typed; the file still holds the old name.
    EXPECT_EQ(nameOf(list->storedServerWithUID(str("U1"))), "Renamed");
    // The waiting entry is tracked by UID, apart from the list itself, which already shows the new
    // name.
    ASSERT_EQ(list->unsavedServerUIDs()->count(), 1u);
    EXPECT_NE(readPlist(shared("U1.hvserver")).find("Office"), std::string::npos);
    // Saving the same entry again while the disk is still full fails again, rather than "not changed".
    EXPECT_EQ(list->saveServer(renamed), kYResultFileNoSpace);

    // Frees the space again. Nothing is retried by this alone; the waiting entry is written with
    // the next save.
    fs::remove(servers + "/.filler");
    // The next change, to another entry, takes the waiting one along.
    EXPECT_EQ(list->saveServer(newEntry("Lab", "U2")), kYResultOK);
    EXPECT_EQ(list->unsavedServerUIDs()->count(), 0u);
    EXPECT_NE(readPlist(shared("U1.hvserver")).find("Renamed"), std::string::npos);
    EXPECT_TRUE(fs::exists(shared("U2.hvserver")));
}

// Six saves go out one after another and the disk turns read-only before the fourth, so B0 to B2
// are on disk while B3 to B5 exist only in memory and wait.
TEST_F(HVServerListTest, ABatchThatFailsHalfWayKeepsEveryEntryAndSavesTheRestLater)
{
    halvane::test::SmallDisk disk(servers, 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.error();
    YSmartPtr<HVServerList> list = startedList();
    std::vector<YResult> results;
    for (int i = 0; i < 6; ++i) {
        // The switch happens before the save of B3, which makes it the first one to fail.
        if (i == 3) ASSERT_TRUE(disk.setReadOnly(true));
        std::string uid = "B" + std::to_string(i);
        results.push_back(list->saveServer(newEntry(("Entry " + uid).c_str(), uid.c_str())));
    }
    // Each save reports its own outcome, and one failure does not stop the later ones from being
    // tried.
    EXPECT_EQ(results, (std::vector<YResult>{0, 0, 0, kYResultFileReadOnlyFS, kYResultFileReadOnlyFS,
                                             kYResultFileReadOnlyFS}));
    EXPECT_EQ(list->serverCount(), 6u) << "every entry stays in the list";
    EXPECT_EQ(list->unsavedServerUIDs()->count(), 3u);
    EXPECT_STREQ(YResultReason(results.back()), "the disk is read-only");

    // Still read-only at quit: the entries stay waiting and nothing is claimed saved.
    EXPECT_EQ(list->saveUnsavedServers(), kYResultFileReadOnlyFS);
    ASSERT_TRUE(disk.setReadOnly(false));
    // An explicit retry is enough once the disk takes writes; no entry has to be changed to get
    // the waiting ones out.
    EXPECT_EQ(list->saveUnsavedServers(), kYResultOK);
    EXPECT_EQ(list->unsavedServerUIDs()->count(), 0u);
    // A new list knows only what is in the files, so its count shows what was really written. B5
    // was the last to fail, which shows that the retry went through to the end.
    YSmartPtr<HVServerList> again = startedList();
    EXPECT_EQ(again->serverCount(), 6u);
    EXPECT_EQ(nameOf(again->storedServerWithUID(str("B5"))), "Entry B5");
}

TEST_F(HVServerListTest, BadFilesAreSkippedAndTheRestLoads)
{
    HALVANE_REQUIRE_TOOL("python3");
    // A whole file cut short, garbage, an array root, unusable UIDs and two files of one UID.
    ASSERT_EQ(writeFixtures(R"({
        ")" + shared("good.hvserver") +
                            R"(": {"serverUid": "G", "name": "Good", "connectionType": "connectionTypeVNC"},
        ")" + shared("bad.hvserver") +
                            R"(": {"$raw": "62706c6973743030d101025f"},
        ")" + shared("junk.hvserver") +
                            R"(": {"$raw": "00112233445566778899"},
        ")" + shared("array.hvserver") +
                            R"(": ["serverUid", "X"],
        ")" + shared("empty.hvserver") +
                            R"(": {"serverUid": "", "name": "E"},
        ")" + shared("dots.hvserver") +
                            R"(": {"serverUid": "..", "name": "D"},
        ")" + shared("slash.hvserver") +
                            R"(": {"serverUid": "a/b", "name": "S"},
        ")" + shared("none.hvserver") +
                            R"(": {"name": "No UID"},
        ")" + shared("twin1.hvserver") +
                            R"(": {"serverUid": "T", "name": "Twin", "connectionType": "connectionTypeVNC"},
        ")" + shared("twin2.hvserver") +
                            R"(": {"serverUid": "T", "name": "Twin", "connectionType": "connectionTypeVNC"}
    })"),
              "");
    // A directory whose name has the right ending must be passed over like a broken file.
    fs::create_directories(servers + "/folder.hvserver");
    YSmartPtr<HVServerList> list = startedList();
    // Ten files and a directory leave two entries: good.hvserver gives G, and the twins together
    // give T. The other seven files give nothing and do not stop the load.
    EXPECT_EQ(list->serverCount(), 2u);
    EXPECT_TRUE(list->storedServerWithUID(str("G")));
    // The second file of a UID must not be treated as a new entry whose name clashes, or the name
    // would have become Twin 1.
    EXPECT_EQ(nameOf(list->storedServerWithUID(str("T"))), "Twin") << "one entry, no renamed twin";
    for (const char* uid : {"", "..", "a/b"})
        EXPECT_FALSE(list->storedServerWithUID(str(uid))) << uid;
}

TEST_F(HVServerListTest, LookUps)
{
    YSmartPtr<HVServerList> list = startedList();
    list->saveServer(newEntry("Mac", "Abc"));
    list->saveServer(newEntry("Printer", "P1", "connectionTypeOther"));
    YSmartPtr<RFBServerSettings> grouped = newEntry("Grouped", "G1");
    grouped->setCategories(YArray::arrayWithObject(str("group-1")));
    list->saveServer(grouped);

    EXPECT_TRUE(list->storedServerWithUID(str("Abc")));
    EXPECT_FALSE(list->storedServerWithUID(str("abc"))) << "UIDs compare exactly";
    // Unknown and null UIDs both answer kNotFound, so callers have to check for it before using
    // the result as an index.
    EXPECT_EQ(list->indexOfServerWithUID(str("nope")), HVServerList::kNotFound);
    EXPECT_EQ(list->indexOfServerWithUID(nullptr), HVServerList::kNotFound);
    // Names are matched without regard to case, unlike UIDs.
    EXPECT_EQ(nameOf(list->storedServerWithName(str("mAC"))), "Mac");
    EXPECT_FALSE(list->storedServerWithName(str("printer"))) << "only VNC, RDP and HVP entries have names";
    list->saveServer(newEntry("Win Box", "R1", "connectionTypeRDP"));
    list->saveServer(newEntry("Hvp Box", "H1", "connectionTypeHVP"));
    EXPECT_EQ(utf8(list->storedServerWithName(str("WIN BOX"))->serverUid()), "R1");
    EXPECT_EQ(utf8(list->storedServerWithName(str("hvp box"))->serverUid()), "H1");

    // Compares pointers, not contents: null and __allServers__ hand out the very same array
    // object.
    EXPECT_EQ(list->serversInCategory(nullptr).get(),
              static_cast<YArray*>(list->serversInCategory(str("__allServers__"))));
    // The five are Abc, P1, G1, R1 and H1. The entry of type Other counts here although it cannot
    // be found by name.
    EXPECT_EQ(list->serversInCategory(nullptr)->count(), 5u);
    YSmartPtr<YArray> group = list->serversInCategory(str("group-1"));
    ASSERT_EQ(group->count(), 1u);
    // The list keeps the object it was given for a new entry, not a copy, so a later edit through
    // the caller's pointer changes the stored entry too.
    EXPECT_EQ(group->objectAtIndex(0), grouped.get());
    EXPECT_TRUE(list->hasServersInCategory(str("group-1")));
    EXPECT_TRUE(list->hasServersInCategory(str("__allServers__")));
    EXPECT_FALSE(list->hasServersInCategory(str("group-2")));
    // Null means the whole list for serversInCategory but no category here, so the two calls
    // cannot stand in for each other.
    EXPECT_FALSE(list->hasServersInCategory(nullptr));

    // The rows the Nearby scanner showed answer by UID once no stored entry does.
    auto* nearby = YCastPtr<HVNetScannerLocal>(list->nearbyScanner());
    ASSERT_TRUE(nearby);
    YSmartPtr<HVServerInfo> computer = HVServerInfo::create(str("Found"), str("found.local"));
    computer->addConnection(str("connectionTypeVNC"), 5900);
    nearby->foundServers()->addObject(computer);
    EXPECT_FALSE(list->serverWithUID(str("F1"))) << "no row was shown yet";
    // Asking the scanner for its rows is what turns the found computer into a settings object.
    // Until then it has no row that a UID could match.
    YSmartPtr<HVCommonSettings> found = nearby->servers()->objectAtIndexAs<HVCommonSettings>(0);
    ASSERT_TRUE(found);
    found->setServerUid(str("F1"));
    // serverWithUID tries the stored entries first and then the scanner's rows, while
    // storedServerWithUID stops after the first step.
    EXPECT_EQ(list->serverWithUID(str("F1")).get(), found.get());
    EXPECT_FALSE(list->storedServerWithUID(str("F1")));
    // A new entry taking a found computer's UID leaves the found one with a fresh UID.
    list->saveServer(newEntry("Stored", "F1"));
    EXPECT_EQ(nameOf(list->serverWithUID(str("F1"))), "Stored");
    // Without a fresh UID, the found computer and the stored entry would share F1 and could not be
    // told apart by UID.
    EXPECT_NE(utf8(found->serverUid()), "F1");
}

// Follows one entry into its three places: general settings in the shared file, settings of this
// machine in the device file, and the password in the keychain item named by the UID.
TEST_F(HVServerListTest, SavingWritesSharedAndDeviceFilesAndTheItem)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<HVServerList> list = startedList();
    YSmartPtr<RFBServerSettings> entry = newEntry("Desk", "D-1");
    entry->setNeedStoreAuth(true);
    entry->setHideLocalCursor(true);
    entry->setValueForKey(str("s3cret"), str("vncPassword"));
    list->saveServer(entry);

    // The whole text is compared, so a setting that slips into the shared file fails the test. The
    // hidden cursor, the store-auth flag and the password must all be absent here.
    EXPECT_EQ(readPlist(shared("D-1.hvserver")),
              R"({"address": "host.local", "agent.useAgentKind": "agent.useAgentNone", )"
              R"("connectionType": "connectionTypeVNC", "name": "Desk", "privacy.storeThumbnail": true, )"
              R"("serverUid": "D-1", "ssh.tunnelNeedStoreAuth": false})");
    std::string deviceKeys = readPlist(deviceFile("D-1.hvserver"));
    EXPECT_NE(deviceKeys.find(R"("hideLocalCursor": true)"), std::string::npos) << deviceKeys;
    EXPECT_NE(deviceKeys.find(R"("vnc.needStoreAuth": true)"), std::string::npos) << deviceKeys;
    // The password belongs in the keychain item only, so it may not appear in the device file
    // either.
    EXPECT_EQ(deviceKeys.find("s3cret"), std::string::npos);
    YSmartPtr<YMutableDictionary> item = keychain->item(kYKeychainService, str("D-1"));
    // The item's data is itself a serialized property list, so it has to be decoded to a
    // dictionary before the password can be read.
    ASSERT_TRUE(item);
    auto credentials =
        YCast<YDictionary>(YPropertyList::objectWithBinaryData(item->dataForKey(str("data"))).get());
    ASSERT_TRUE(credentials);
    EXPECT_EQ(utf8(credentials->stringForKey(str("vncPassword"))), "s3cret");

    // Another type is written whole, without a device file.
    YSmartPtr<RFBServerSettings> other = newEntry("Share", "O-1", "connectionTypeOther");
    other->setHideLocalCursor(true);
    list->saveServer(other);
    // For a VNC entry this key goes to the device file. With type Other it stays in the shared
    // file, as there is no second file to hold it.
    EXPECT_NE(readPlist(shared("O-1.hvserver")).find(R"("hideLocalCursor": true)"), std::string::npos);
    EXPECT_FALSE(fs::exists(deviceFile("O-1.hvserver")));

    // The files read back as the same entry.
    YSmartPtr<HVServerList> again = startedList();
    auto* loaded = YCastPtr<RFBServerSettings>(again->storedServerWithUID(str("D-1")).get());
    ASSERT_TRUE(loaded);
    // Equality needs both files: hideLocalCursor was set on the entry and is stored only in the
    // device half.
    EXPECT_TRUE(loaded->isEqual(entry));
}

// The keyring goes away between the dialog and the save: the entry is still stored (without
// its password), the list tells whoever listens, and the password is not claimed as kept.
TEST_F(HVServerListTest, AKeyringThatRefusesTheSecretsLeavesTheEntryStoredAndSaysSo)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<HVServerList> list = startedList();
    struct Listener : YObject {
        std::vector<std::string> told;
        void notSaved(HVServerList*, HVCommonSettings* settings) { told.push_back(utf8(settings->serverUid())); }
    };
    YSmartPtr<Listener> listener = YMake<Listener>();
    list->onCredentialsNotSaved.addSynchronous(listener.get(), &Listener::notSaved);
    // Set after the list has started and before the save, so only the writing of the secrets is
    // refused; the entry's files are written as usual.
    keychain->refusesWrites = true;
    YSmartPtr<RFBServerSettings> entry = newEntry("Desk", "D-1");
    entry->setNeedStoreAuth(true);
    entry->setValueForKey(str("s3cret"), str("vncPassword"));
    list->saveServer(entry);
    // Exactly one call for one refused save; a second notice would make the vector longer and fail
    // the comparison.
    EXPECT_EQ(listener->told, std::vector<std::string>{"D-1"});
    EXPECT_TRUE(fs::exists(shared("D-1.hvserver")));
    EXPECT_FALSE(keychain->item(kYKeychainService, str("D-1")));
    EXPECT_EQ(readPlist(deviceFile("D-1.hvserver")).find("s3cret"), std::string::npos);

    // With a keyring that answers, a later change saves the secrets and nobody is told.
    keychain->refusesWrites = false;
    entry->setValueForKey(str("n3w"), str("vncPassword"));
    list->saveServer(entry);
    // The size is still 1 from the first save, so the successful one added no notice.
    EXPECT_EQ(listener->told.size(), 1u);
    ASSERT_TRUE(keychain->item(kYKeychainService, str("D-1")));
    // The local listener pointer was declared after the list and is released before it, so the
    // registration is taken off while both still exist.
    list->onCredentialsNotSaved.removeTarget(listener.get());
}

// A keyring that took the save on the main thread and refused it once it answered (one that
// answers slowly) is told the same way, for the entry whose item it was and nobody else.
TEST_F(HVServerListTest, AKeyringThatRefusesTheSecretsAfterTheSaveSaysSoToo)
{
    YSmartPtr<HVServerList> list = startedList();
    struct Listener : YObject {
        std::vector<std::string> told;
        void notSaved(HVServerList*, HVCommonSettings* settings) { told.push_back(utf8(settings->serverUid())); }
    };
    YSmartPtr<Listener> listener = YMake<Listener>();
    list->onCredentialsNotSaved.addSynchronous(listener.get(), &Listener::notSaved);
    YSmartPtr<RFBServerSettings> entry = newEntry("Desk", "D-2");
    entry->setNeedStoreAuth(true);
    entry->setValueForKey(str("s3cret"), str("vncPassword"));
    list->saveServer(entry);
    // The save itself looked fine, so nothing may be reported yet. The refusal comes in
    // afterwards.
    EXPECT_TRUE(listener->told.empty());
    // As the keychain reports it, on the main loop.
    keychain->writeFailed(str("D-2"));
    // This name is no UID of a stored entry, and the null below names no item. Of the three
    // reports only D-2 leads to a notice.
    keychain->writeFailed(str("Halvane SSH Tunnel: no-such-host"));
    keychain->writeFailed(nullptr);
    // The reports are handled on the main loop, so it has to run before the listener is checked.
    halvane::test::pumpPending();
    EXPECT_EQ(listener->told, std::vector<std::string>{"D-2"});
    list->onCredentialsNotSaved.removeTarget(listener.get());
}

TEST_F(HVServerListTest, AnEqualEntryWritesNothing)
{
    YSmartPtr<HVServerList> list = startedList();
    list->saveServer(newEntry("Desk", "D-1"));
    // Deleting the file behind the list's back makes a write visible: if the equal entry were
    // saved, the file would come back.
    fs::remove(shared("D-1.hvserver"));
    int writes = keychain->writes;
    halvane::test::LogCapture log;
    auto* stored = YCastPtr<RFBServerSettings>(list->storedServerWithUID(str("D-1")).get());
    list->saveServer(RFBServerSettings::copyOf(stored));
    int said = 0;
    for (const auto& record : log.records())
        said += record.message == "settings were not changed, not saving" && record.level == kYLogLevelInfo;
    // The message must appear once at info level. Each record adds 1 only if both its text and its
    // level match.
    EXPECT_EQ(said, 1);
    EXPECT_FALSE(fs::exists(shared("D-1.hvserver")));
    EXPECT_EQ(keychain->writes, writes);

    // The stored object itself, edited in place, is a change.
    stored->setName(str("Desk 2"));
    list->saveServer(stored);
    EXPECT_TRUE(fs::exists(shared("D-1.hvserver")));
    EXPECT_EQ(nameOf(list->storedServerWithName(str("desk 2"))), "Desk 2");
    // The lookup by name follows a rename in both directions: the new name is found and the old
    // one no longer answers.
    EXPECT_FALSE(list->storedServerWithName(str("desk")));
}

TEST_F(HVServerListTest, UniqueNames)
{
    YSmartPtr<HVServerList> list = startedList();
    list->saveServer(newEntry("mac", "A"));
    YSmartPtr<RFBServerSettings> second = newEntry("Mac", "B");
    list->saveServer(second);
    // Mac clashes with mac because case is ignored, and the entry that comes later gets the
    // number.
    EXPECT_EQ(nameOf(list->storedServerWithUID(str("B"))), "Mac 1");
    // Saved again under its own UID it keeps its name.
    YSmartPtr<RFBServerSettings> again = RFBServerSettings::copyOf(second);
    again->setAddress(str("elsewhere.local"));
    list->saveServer(again);
    EXPECT_EQ(nameOf(list->storedServerWithUID(str("B"))), "Mac 1");
    // The UID passed in is left out of the clash check. B already holds Mac 1, so it may keep that
    // name in the case it asks for.
    EXPECT_EQ(utf8(list->uniqueServerName(str("MAC 1"), str("B"))), "MAC 1");
    // For C, MAC is taken by A and MAC 1 by B, so the first free candidate is MAC 2.
    EXPECT_EQ(utf8(list->uniqueServerName(str("MAC"), str("C"))), "MAC 2");
    // A subsetting keeps a clashing name.
    YSmartPtr<RFBServerSettings> subsetting = newEntry("MAC", "S");
    subsetting->setBool(true, str("settings.isSubsetting"));
    list->addOrUpdateServer(subsetting, false, nullptr);
    EXPECT_EQ(nameOf(list->storedServerWithUID(str("S"))), "MAC");
}

// Box and Box 1 to Box 9998 use up the numbered candidates. The search then has to end and give
// back the name as it was, so a duplicate name is accepted in this one case.
TEST_F(HVServerListTest, WithEveryCandidateTakenTheNameStays)
{
    // The list is not started, since the entries are added straight to it and no file has to be
    // read.
    YSmartPtr<HVServerList> list = makeList();
    list->addOrUpdateServer(newEntry("Box", "B0"), false, nullptr);
    for (int i = 1; i <= 9998; ++i) {
        std::string name = "Box " + std::to_string(i), uid = "B" + std::to_string(i);
        list->addOrUpdateServer(newEntry(name.c_str(), uid.c_str()), false, nullptr);
    }
    // One plain Box and 9998 numbered ones make 9999. The check makes sure that none was dropped
    // or merged before the clash is tried.
    ASSERT_EQ(list->serverCount(), 9999u);
    list->addOrUpdateServer(newEntry("box", "NEW"), false, nullptr);
    EXPECT_EQ(nameOf(list->storedServerWithUID(str("NEW"))), "box");
}

TEST_F(HVServerListTest, RemovingDeletesFilesKeyFileAndItems)
{
    YSmartPtr<HVServerList> list = startedList();
    YSmartPtr<RFBServerSettings> entry = newEntry("Desk", "A");
    entry->setNeedStoreAuth(true);
    entry->setValueForKey(str("pw"), str("vncPassword"));
    list->saveServer(entry);
    // The UID AB begins with A, so removal that matched by prefix would take this entry's files
    // along.
    list->saveServer(newEntry("Other", "AB"));
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the removal.
    std::ofstream(keys + "/A") << "old key";
    // Older credentials sit under another item name and another keychain class. Removal has to
    // clear these as well as the current item.
    keychain->store(kYKeychainAccount, RFBServerSettings::legacyCredentialItemName(str("A")),
                    YData::dataWithBytes("x", 1));
    // The file and the item are checked first, as their absence afterwards would otherwise prove
    // nothing.
    ASSERT_TRUE(fs::exists(shared("A.hvserver")));
    ASSERT_TRUE(keychain->item(kYKeychainService, str("A")));

    list->removeServers(YArray::arrayWithObject(str("A")));
    EXPECT_EQ(list->serverCount(), 1u);
    EXPECT_FALSE(fs::exists(shared("A.hvserver")));
    EXPECT_FALSE(fs::exists(deviceFile("A.hvserver")));
    EXPECT_FALSE(fs::exists(keys + "/A"));
    EXPECT_FALSE(keychain->item(kYKeychainService, str("A")));
    EXPECT_FALSE(keychain->item(kYKeychainAccount, RFBServerSettings::legacyCredentialItemName(str("A"))));
    EXPECT_TRUE(fs::exists(shared("AB.hvserver")));
    EXPECT_TRUE(fs::exists(deviceFile("AB.hvserver")));
    EXPECT_FALSE(list->storedServerWithName(str("desk")));
}

TEST_F(HVServerListTest, AUidThatIsPartOfAnotherFileNameMatchesNothing)
{
    YSmartPtr<HVServerList> list = startedList();
    list->saveServer(newEntry("Other", "AB"));
    // The name holds an A between two other letters, which would match a search for the UID
    // anywhere in the file name.
    std::ofstream(shared("XAY.hvserver")) << "junk";
    YSmartPtr<HVServerList> fresh = startedList();
    EXPECT_FALSE(fresh->fileNameForUID(str("A")));
    EXPECT_FALSE(fresh->fileNameForUID(str("")));
    EXPECT_EQ(utf8(fresh->fileNameForUID(str("AB"))), "AB.hvserver");
    // A file that loads nothing is still known by the UID it carries.
    EXPECT_EQ(utf8(fresh->fileNameForUID(str("XAY"))), "XAY.hvserver");

    // This entry has no file of its own. Removing it must leave the folder as it is instead of
    // picking a file whose name merely contains A.
    YSmartPtr<RFBServerSettings> lone = newEntry("Lone", "A");
    fresh->addOrUpdateServer(lone, false, nullptr);
    fresh->removeServers(YArray::arrayWithObject(str("A")));
    EXPECT_EQ(filesIn(servers), (std::vector<std::string>{"AB.hvserver", "XAY.hvserver"}));
}

TEST_F(HVServerListTest, UnusableUidsReachNoFile)
{
    // Without their endings these names leave a blank and two dots, neither of which is a usable
    // UID. They must be neither found nor deleted.
    std::ofstream(shared(" .hvserver")) << "x";
    std::ofstream(shared("...hvserver")) << "x";
    // Joined to a folder path, an empty UID names the folder itself and .. its parent. The keep
    // files show whether a delete went that far.
    std::ofstream(keys + "/keep") << "key";
    std::ofstream(device + "/keep") << "x";
    YSmartPtr<HVServerList> list = startedList();
    list->saveServer(newEntry("Kept", "K"));
    YSmartPtr<YMutableArray> uids = YMutableArray::array();
    for (const char* uid : {"", ".", "..", "a/b", "/", "../servers"})
        uids->addObject(str(uid));
    list->removeServers(uids);
    // After the removal, each bad UID also goes through lookup, direct write, save and file
    // deletion, since each of these could build a path from it.
    for (YSmartPtr<YString> uid : YForEach<YString>(uids)) {
        EXPECT_FALSE(list->fileNameForUID(uid));
        EXPECT_FALSE(list->writeServerFile(newEntry("Bad", uid->UTF8String())) == kYResultOK);
        list->saveServer(newEntry("Bad", uid->UTF8String()));
        list->deleteServerFiles(newEntry("Bad", uid->UTF8String()), true);
    }
    // Only K is counted, so a save with an unusable UID does not add the entry to the list either.
    EXPECT_EQ(list->serverCount(), 1u);
    EXPECT_EQ(filesIn(servers), (std::vector<std::string>{" .hvserver", "...hvserver", "K.hvserver"}));
    EXPECT_EQ(filesIn(keys), std::vector<std::string>{"keep"});
    EXPECT_EQ(filesIn(device), (std::vector<std::string>{"K.hvserver", "keep"}));
    EXPECT_TRUE(fs::is_directory(servers));
}

TEST_F(HVServerListTest, AnEntryThatIsNotToBeSavedLeavesNoTrace)
{
    YSmartPtr<HVServerList> list = startedList();
    YSmartPtr<RFBServerSettings> entry = newEntry("Temp", "T");
    entry->setNeedStoreAuth(true);
    entry->setValueForKey(str("pw"), str("vncPassword"));
    entry->setBool(true, str("settings.doNotSaveSettings"));
    list->saveServer(entry);
    EXPECT_EQ(list->serverCount(), 0u);
    EXPECT_TRUE(filesIn(servers).empty());
    EXPECT_TRUE(filesIn(device).empty());
    EXPECT_TRUE(keychain->items.empty());
    // The counter also catches an item that was written and then removed again, which the empty
    // item list alone would miss.
    EXPECT_EQ(keychain->writes, 0);
}

TEST(HVServerListNames, UidFromFileName)
{
    struct Case {
        const char* name;
        const char* uid; // null: none
    };
    // The folder part is dropped, then the last ending, and what follows the last space is the
    // UID: sub/dir/X Y.sshserver becomes X Y and then Y. Only the last dot counts, so
    // a.b.rdgateway keeps a.b. A name without an ending gives none, nor does one whose remainder
    // is empty or just dots, such as name .hvserver.
    const Case cases[] = {
        {"ABC.hvserver", "ABC"},   {"My Mac ABC.hvserver", "ABC"}, {"sub/dir/X Y.sshserver", "Y"},
        {"noextension", nullptr},  {".hvserver", nullptr},         {" .sshserver", nullptr},
        {"...sshserver", nullptr}, {". .hvserver", nullptr},       {"name .hvserver", nullptr},
        {"a.b.rdgateway", "a.b"},
    };
    for (const Case& c : cases) {
        YSmartPtr<YString> uid = HVServerList::uidFromFileName(str(c.name));
        EXPECT_EQ(utf8(uid), c.uid ? c.uid : "<null>") << c.name;
    }
}

TEST(HVServerFolderStorage, RefusesNamesOutsideTheFolderAndListsFilesOnly)
{
    std::string folder = halvane::test::testHome() + "/store";
    YSmartPtr<HVServerFolderStorage> store = YMake<HVServerFolderStorage>();
    // The folder does not have to exist beforehand; setting the path creates it, open to its owner
    // only.
    ASSERT_EQ(store->setLocalPath(str(folder.c_str())), 0);
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
    store->setExcludedNames(YArray::arrayWithObject(str(".DS_Store")));
    YSmartPtr<YData> bytes = YData::dataWithBytes("abc", 3);
    // A name must be a single component inside the folder. Storing, removing and reading each
    // refuse the same five, so none of them can reach the folder itself or anything beyond it.
    for (const char* name : {"", ".", "..", "a/b", "../x"}) {
        EXPECT_EQ(store->storeData(bytes, str(name)), kYResultInvalidArguments) << name;
        EXPECT_EQ(store->removeItem(str(name)), kYResultInvalidArguments) << name;
        EXPECT_FALSE(store->contentsOfFile(str(name))) << name;
    }
    EXPECT_EQ(store->storeData(bytes, str("a.hvserver")), 0);
    // Excluded names matter for listing only; storing under one still succeeds.
    EXPECT_EQ(store->storeData(bytes, str(".DS_Store")), 0);
    fs::create_directories(folder + "/sub.hvserver");
    // A directory is neither overwritten by a store nor deleted by a remove, and the two refusals
    // have different result codes.
    EXPECT_EQ(store->storeData(bytes, str("sub.hvserver")), kYResultFileExists);
    EXPECT_EQ(store->removeItem(str("sub.hvserver")), kYResultNoPermission);
    EXPECT_TRUE(fs::is_directory(folder + "/sub.hvserver"));
    // The dot is accepted here and means the storage folder itself, although it is refused as a
    // file name above.
    YSmartPtr<YArray> names = store->contentsOfDirectory(str("."));
    ASSERT_TRUE(names);
    // Three names are in the folder, but .DS_Store is excluded and sub.hvserver is a directory,
    // which leaves a.hvserver.
    ASSERT_EQ(names->count(), 1u);
    EXPECT_EQ(utf8(names->stringAtIndex(0)), "a.hvserver");
    EXPECT_FALSE(store->contentsOfDirectory(str("sub.hvserver")));
    EXPECT_EQ(store->contentsOfFile(str("a.hvserver"))->length(), 3u);
    EXPECT_EQ(store->removeItem(str("a.hvserver")), 0);
    // Removing a file that is already gone counts as success, so a caller can repeat a removal
    // without treating the second one as an error.
    EXPECT_EQ(store->removeItem(str("a.hvserver")), 0);
}

} // namespace
