// The server list and the cloud account against the fake cloud service: the entry file store
// of each synchronisation method, two lists in two homes sharing their entries through the files
// API, the cloud session started with the sign-in kept in the keychain (gnome-keyring, read back
// with secret-tool and plistlib), the cloud keychain's password and mirrored items, signing out,
// forgetting credentials, and the import of older entries into cloud subsettings.

#include "Engine/ServerList/HVServerList.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVServerFolderStorage.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListFilesTestSupport.h"
#include "Engine/ServerList/ServerListSecretService.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YFileReplacement.h"
#include "ZoduDideruz/AppServices/YFileStorage.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloudCrypto.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/CloudStorageTestSupport.h"
#include "ZoduDideruz/HTTPProto/GS/HVDefaultGSURL.h"
#include "ZoduDideruz/Keychain/MKeychainVNCStuff.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"
#include "ZoduDideruz/Keychain/RecordingKeychain.h"

#include <cerrno>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using namespace halvane::test;
using halvane::test::cloud::bytesOf;
using halvane::test::cloud::readLocal;
using halvane::test::gs::kBound;
using halvane::test::gs::str;
using halvane::test::gs::utf8;

// Has to equal the tag the list logs under, or no log check in these tests can match.
constexpr const char* kListTag = "HVServerList";

// Runs the event loop until the text appears at debug level, or gives up after kBound and returns
// false. Warnings are not found this way; the tests look for those with contains. The capture must
// exist before the action that logs.
bool logSeen(const LogCapture& log, const std::string& text, const char* tag = kListTag)
{
    return pumpUntil([&] { return log.contains(tag, kYLogLevelDebug, text); }, kBound);
}

// Binary property lists are the form in which the list keeps its sign-in and in which the tests
// upload entry files.
YSmartPtr<YData> plistOf(YObject* object)
{
    return YPropertyListWriter::binaryDataWithObject(object);
}

// Builds the dictionary that saveCloudSignIn writes for a session with tokens. A null refresh
// token leaves its key out instead of storing an empty value.
YSmartPtr<YDictionary> tokens(const char* access, const char* refresh)
{
    YSmartPtr<YMutableDictionary> signIn = YMutableDictionary::dictionary();
    signIn->setObjectForKey(str(access), str("gsAccessToken"));
    if (refresh) signIn->setObjectForKey(str(refresh), str("gsRefreshToken"));
    return signIn;
}

// An entry of the type; with a password, an RDP entry keeping its credentials. (VNC entries may
// be the test program's stand-in kind, whose secrets differ.)
YSmartPtr<RFBServerSettings> makeEntry(const char* type, const char* name, const char* uid,
                                       const char* password = nullptr)
{
    YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(str(type), str(name), str("host.example"));
    // A fixed UID makes the file name predictable: "L1" is saved as L1.hvserver.
    entry->setServerUid(str(uid));
    if (password) {
        entry->setValueForKey(str("ann"), str("rdp.username"));
        entry->setValueForKey(str(password), str("rdp.password"));
    }
    return entry;
}

YSmartPtr<RFBServerSettings> vncEntry(const char* name, const char* uid)
{
    return makeEntry("connectionTypeVNC", name, uid);
}

// Reads the password through the entry, as a user of the list would, loading it from the
// credential store if needed. "<no entry>" keeps a missing entry apart from an empty password, and
// lets the function be polled while an entry is still on its way.
std::string rdpPasswordOf(const HVCommonSettings* settings)
{
    auto* entry = YCastPtr<RFBServerSettings>(settings);
    if (!entry) return "<no entry>";
    entry->loadCredentialsIfNeeded();
    return utf8(entry->stringForKey(str("rdp.password")));
}

// Lists in homes of their own under the test's tree, over the fake service's sessions.
class ServerListCloudSync : public cloud::StorageSessionTest {
protected:
    // The result is discarded here: tests without the keyring can run regardless, and those that
    // need it assert it through HALVANE_REQUIRE_KEYRING.
    static void SetUpTestSuite()
    {
        if (server_list_test::secretServiceToolsPresent()) server_list_test::secretServiceStartFailure();
    }
    // The lists' cloud scanner is the tests' own: a real one would take the account's groups
    // from the service at some moment and replace the groups a test reads.
    void SetUp() override
    {
        // Installed before any list exists, so each list made by a test gets the recording
        // scanner. ServerListOldSettings relies on this when it casts the scanner.
        sidebar_test::RecordingCloudScanner::install();
        cloud::StorageSessionTest::SetUp();
    }
    void TearDown() override
    {
        // The lists go first, since they listen to sessions and work in folders that belong to the
        // base fixture.
        lists_.clear();
        cloud::StorageSessionTest::TearDown();
    }
    // Builds a list over a home below the test's tree. The same home name given twice reaches the
    // same files, which is how a test plays a second start of the program. The returned pointer is
    // owned by lists_ and valid until TearDown.
    HVServerList* makeList(const char* home, YKeychain* keychain, HVGSConnection* session)
    {
        const fs::path folder = top_ / home;
        // Directories that already exist are accepted, so a home can be reused.
        for (const char* sub : {"servers", "deviceSettings", "sshKeys", "screenshots"})
            fs::create_directories(folder / sub);
        YSmartPtr<HVServerList> list = YMake<HVServerList>(
            str((folder / "servers").c_str()), nullptr, str((folder / "screenshots").c_str()),
            str((folder / "sshKeys").c_str()), str((folder / "deviceSettings").c_str()), nullptr,
            str("com.halvane.test"), str("hv-m"), str("1.2 (345)"), keychain);
        // Set before the list is started, so that it works with the given session instead of
        // fetching the shared one.
        list->setCloudConnection(session);
        lists_.push_back(list);
        return list.get();
    }
    // A list signed in with tokens the service takes, synchronising, its store in step.
    HVServerList* syncedList(const char* home, YKeychain* keychain, HVGSConnection* session)
    {
        // The sign-in has to be in the keychain before start, which reads it. The store and the
        // address are set beforehand too, so start finds everything it needs.
        EXPECT_EQ(keychain->setPassword(plistOf(tokens("access-1", "refresh-1")), str(kHVServerListSignInAccount)), 0);
        HVServerList* list = makeList(home, keychain, session);
        list->setCloudSyncEnabled(3);
        list->setCloudServerURL(str(service_->url().c_str()));
        list->start();
        // Returning earlier would let a test act while the folder is still synchronising.
        EXPECT_TRUE(pumpUntil([&] { return list->isCloudStorageReady(); }, kBound));
        return list;
    }
    bool keyringReady()
    {
        return server_list_test::secretServiceToolsPresent() && server_list_test::secretServiceStartFailure().empty();
    }
    std::string servers(const char* home, const std::string& name) const
    {
        return (top_ / home / "servers" / name).string();
    }

    std::vector<YSmartPtr<HVServerList>> lists_;
};

// A macro and not a function, because a failed ASSERT returns from the function it stands in and
// must end the test itself. The do-while makes it one statement.
#define HALVANE_REQUIRE_KEYRING()                                                                            \
    do {                                                                                                     \
        for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool", "gdbus"})            \
            HALVANE_REQUIRE_TOOL(tool);                                                                      \
        ASSERT_EQ(server_list_test::secretServiceStartFailure(), "");                                       \
    } while (0)

// Switches one list from method 3 to method 0 and checks that store, cloud keychain, password and
// error events follow. The list is not started until the end, so the synchronising store has no
// running session to use.
TEST_F(ServerListCloudSync, EachMethodMakesItsStoreAndGivesTheCloudKeychainIt)
{
    YSmartPtr<RecordingKeychain> keychain = YMake<RecordingKeychain>();
    // Put there first because setCloudSyncEnabled reads the stored password while it switches.
    ASSERT_EQ(keychain->setPassword(bytesOf("kept pw"), str(kHVServerListCloudKeychainService)), 0);
    HVServerList* list = makeList("one", keychain, session_);
    LogCapture log;
    list->setCloudSyncEnabled(3);
    EXPECT_TRUE(log.contains(kListTag, kYLogLevelDebug, "enabling cloud sync 3"));
    // Holding a reference keeps this store alive after the switch to method 0, where the test asks
    // whether it was disabled.
    YSmartPtr<YCloudFileStorage> store = list->entryFileStore();
    ASSERT_TRUE(YCastPtr<YCloudFileStorageDropbox>(store.get()));
    EXPECT_EQ(store->serverKind(), kYCloudFileStorageServerProductCloud);
    EXPECT_TRUE(store->isEnabled());
    // The store is enabled but the session was never started, so it can do no more than wait.
    EXPECT_EQ(store->syncState(), kYCloudFileStorageSyncWaitingForSession);
    EXPECT_EQ(list->cloudKeychain()->state(), kYKeychainCloudStateOffline);
    // The password can be checked though the keychain is offline, which shows that the stored one
    // was handed over.
    EXPECT_TRUE(list->cloudKeychain()->checkPassword(str("kept pw")));
    EXPECT_EQ(list->credentialStore(), list->cloudKeychain());
    // Secrets are saved through the cloud keychain, which in turn works over the local one.
    EXPECT_EQ(list->cloudKeychain()->localKeychain(), keychain.get());
    // The store's failures reach the list's listeners.
    struct Relay : YObject {
        // Joins code and text into one string, so a single comparison covers both arguments.
        void event(HVServerList*, int32_t code, YObject* object) { seen = std::to_string(code) + " " + utf8(YCastPtr<YString>(object)); }
        std::string seen;
    };
    YSmartPtr<Relay> relay = YMake<Relay>();
    list->onCloudStorageEvent.addSynchronous(relay.get(), &Relay::event);
    // Fires the store's own signal instead of provoking a network failure. The list's
    // cloudStorageFailed has to pass on both the code -1 and the text.
    store->error.call(store.get(), -1, str("Authentication error"));
    // The list's listener may be called from the event loop, so the loop has to run before the
    // text is compared.
    ASSERT_TRUE(pumpUntil([&] { return !relay->seen.empty(); }, kBound));
    EXPECT_EQ(relay->seen, "-1 Authentication error");

    list->setCloudSyncEnabled(0);
    EXPECT_TRUE(log.contains(kListTag, kYLogLevelDebug, "disabling cloud sync"));
    EXPECT_FALSE(store->isEnabled());
    ASSERT_TRUE(YCastPtr<HVServerFolderStorage>(list->entryFileStore()));
    EXPECT_EQ(list->cloudKeychain()->state(), kYKeychainCloudStateOff);
    // The password is gone from the cloud keychain because method 0 hands it null.
    EXPECT_FALSE(list->cloudKeychain()->hasPassword());
    // The plain folder still keeps the entries. No address given: the built-in one, where no
    // service answers yet, so no session starts.
    EXPECT_EQ(utf8(list->cloudServerURL()), kHVDefaultGSURL);
    // Takes the placeholder branch of startCloudSession, which returns without starting anything.
    list->start();
    EXPECT_FALSE(session_->isRunning());
    list->saveServer(vncEntry("Local", "L1"));
    EXPECT_TRUE(fs::exists(servers("one", "L1.hvserver")));
}

// Follows entries between two lists with separate homes, keychains and sessions, then lets a third
// session write files directly, to produce states that the lists do not create themselves: two
// files of one entry, unusable names and the old groups file.
TEST_F(ServerListCloudSync, TwoListsShareTheirEntriesThroughTheCloud)
{
    HVServerList* one = syncedList("one", YMake<RecordingKeychain>(), session_);
    HVServerList* two = syncedList("two", YMake<RecordingKeychain>(), otherSession());
    one->saveServer(vncEntry("Office", "U1"));
    ASSERT_TRUE(pumpUntil([&] { return two->storedServerWithUID(str("U1")); }, kBound));
    EXPECT_EQ(utf8(two->storedServerWithUID(str("U1"))->name()), "Office");

    // The edit is made on a copy, so the stored entry keeps its old name until saveServer replaces
    // it.
    YSmartPtr<RFBServerSettings> edited = RFBServerSettings::copyOf(YCastPtr<RFBServerSettings>(one->storedServerWithUID(str("U1")).get()));
    edited->setName(str("Office 2"));
    one->saveServer(edited);
    ASSERT_TRUE(pumpUntil([&] { return utf8(two->storedServerWithUID(str("U1"))->name()) == "Office 2"; }, kBound));

    one->removeServers(YArray::arrayWithObject(str("U1")));
    ASSERT_TRUE(pumpUntil([&] { return !two->storedServerWithUID(str("U1")); }, kBound));
    // The removal has to reach the file in the other home too, not just the list in memory.
    EXPECT_FALSE(fs::exists(servers("two", "U1.hvserver")));

    // A third device: an older file of an entry goes while the newer one stays. The entry lives
    // on from that file, its secret with it.
    HVGSConnection* third = otherSession();
    LogCapture log;
    // Writes a file into the cloud past both lists. The bytes are taken with their length because
    // a binary property list may contain zero bytes.
    auto upload = [&](const char* path, YObject* value) {
        YSmartPtr<YData> data = plistOf(value);
        const std::string bytes(static_cast<const char*>(data->bytes()), data->length());
        cloud(third, "upload", path, &bytes);
    };
    YSmartPtr<RFBServerSettings> current = makeEntry("connectionTypeRDP", "Current", "U2");
    YSmartPtr<RFBServerSettings> older = makeEntry("connectionTypeRDP", "Older", "U2");
    // The UID is read out of the file name, so "Older U2.hvserver" and "U2.hvserver" both stand
    // for U2. The older one is uploaded first and must be seen before the newer one takes over the
    // entry.
    upload("/Older U2.hvserver", older->sharedKeysDictionary());
    ASSERT_TRUE(pumpUntil([&] { return two->storedServerWithUID(str("U2")); }, kBound));
    upload("/U2.hvserver", current->sharedKeysDictionary());
    ASSERT_TRUE(pumpUntil([&] { return utf8(two->storedServerWithUID(str("U2"))->name()) == "Current"; }, kBound));
    // The secret is put straight into the entry held by the second list and saved without
    // saveServer, so no entry file is written that could disturb the two uploaded ones.
    auto* held = YCastPtr<RFBServerSettings>(two->storedServerWithUID(str("U2")).get());
    held->setValueForKey(str("ann"), str("rdp.username"));
    held->setValueForKey(str("kept"), str("rdp.password"));
    held->prepareCredentialsForSave();
    ASSERT_EQ(held->saveCredentials(), 0);
    // Leads cloudFileRemoved to otherFileOfUID, which finds U2.hvserver and keeps the entry.
    cloud(third, "delete", "/Older U2.hvserver");
    ASSERT_TRUE(logSeen(log, "remove: removing item"));
    ASSERT_TRUE(pumpUntil([&] { return !fs::exists(servers("two", "Older U2.hvserver")); }, kBound));
    // Gives a removal that might still be pending the chance to run, otherwise the checks below
    // could pass too early.
    pumpPending();
    ASSERT_TRUE(two->storedServerWithUID(str("U2")));
    EXPECT_EQ(utf8(two->storedServerWithUID(str("U2"))->name()), "Current");
    // Shows that the secret was not removed along with the older file.
    EXPECT_EQ(rdpPasswordOf(two->storedServerWithUID(str("U2"))), "kept");
    EXPECT_TRUE(fs::exists(servers("two", "U2.hvserver")));
    // The last file going takes the entry and its secret.
    cloud(third, "delete", "/U2.hvserver");
    ASSERT_TRUE(pumpUntil([&] { return !two->storedServerWithUID(str("U2")); }, kBound));
    // Now no file of U2 is left, so the removal takes the secret as well.
    EXPECT_FALSE(two->credentialStore()->passwordForService(str("U2")));
    // The same name must be usable again after its removal, which would fail if the list still
    // held something against the UID.
    upload("/U2.hvserver", current->sharedKeysDictionary());
    ASSERT_TRUE(pumpUntil([&] { return two->storedServerWithUID(str("U2")); }, kBound));

    // Names that hold no entry are left alone.
    for (const char* bad : {"/noextension", "/x.unknown", "/..hvserver", "/.hvserver"})
        upload(bad, current->sharedKeysDictionary());
    // Just the two names ending in .hvserver are logged as ignored. "/noextension" and
    // "/x.unknown" carry none of the entry suffixes, so they pass that check and must simply lead
    // to no entry.
    ASSERT_TRUE(logSeen(log, "ignoring cloud file ..hvserver"));
    ASSERT_TRUE(logSeen(log, "ignoring cloud file .hvserver"));
    // The one entry left is U2 from the upload above.
    EXPECT_EQ(two->serverCount(), 1u);

    // Groups of older versions: ignored while the device keeps its own file, else read.
    YSmartPtr<YMutableArray> groups = YMutableArray::array();
    groups->addObject(sidebar_test::scannerDictionary("kNetScannerTypeStored", {{"kNetScannerStoredCategoryUID", str("g-1")},
                                                                               {"kNetScannerStoredCategoryName", str("Lab")}}));
    // An empty array is enough, since the list asks whether the key has data and not what the data
    // says.
    two->deviceStorage()->setDataForKey(plistOf(YArray::array()), str("categories.plist"));
    upload("/__categories__.plist", groups);
    ASSERT_TRUE(logSeen(log, "have new categories, ignoring cloud update of categories.plist"));
    // Without a reload the group g-1 must stay unknown.
    EXPECT_FALSE(two->storedScannerWithUID(str("g-1")));
    // From here on the device has no groups file of its own, so the next upload is read.
    two->deviceStorage()->removeDataForKey(str("categories.plist"));
    // The second group makes the content differ from the first upload, so the store has a change
    // to report.
    groups->addObject(sidebar_test::scannerDictionary("kNetScannerTypeStored", {{"kNetScannerStoredCategoryUID", str("g-2")},
                                                                               {"kNetScannerStoredCategoryName", str("Den")}}));
    upload("/__categories__.plist", groups);
    // The text begins with "update" because the file already arrived with the first upload.
    ASSERT_TRUE(logSeen(log, "update: reloading categories"));
    EXPECT_TRUE(pumpUntil(
        [&] { return two->storedScannerWithUID(str("g-1")) && two->storedScannerWithUID(str("g-2")); }, kBound));
}

// Takes the sign-in through its whole round: none stored, tokens, login with hash, then items that
// cannot be used. Between the steps it reads the keyring from outside, so an error shared by the
// list's writing and reading would still show.
TEST_F(ServerListCloudSync, TheSessionStartsWithTheSignInKeptInTheKeyring)
{
    HALVANE_REQUIRE_KEYRING();
    YSmartPtr<YKeychainLinux> keyring = YMake<YKeychainLinux>();
    // The keyring outlives a single test, so items left by another one would be taken for this
    // list's sign-in.
    ASSERT_EQ(keyring->deleteItems(YDictionary::dictionary()), 0);
    HVServerList* list = makeList("one", keyring, session_);
    list->setCloudServerURL(str(service_->url().c_str()));
    list->start();
    // No stored sign-in: the session starts without tokens (those it had before go) or login.
    EXPECT_TRUE(session_->isRunning());
    EXPECT_FALSE(session_->accessToken());
    EXPECT_FALSE(session_->userEmail());
    ASSERT_TRUE(pumpUntil([&] { return session_->connectionState() == kHVGSConnectionStateConnected; }, kBound));
    // Connected and logged in are separate states: without a sign-in the session reaches the first
    // and stays short of the second.
    EXPECT_NE(session_->loginState(), kHVGSLoginStateLoggedIn);

    session_->setAccessTokens(str("access-1"), str("refresh-1"));
    list->saveCloudSignIn();
    // Looks the item up by its attribute with an independent tool and parses it with Python.
    // Sorting the pairs makes the printed text comparable.
    const char* read = "import plistlib, subprocess, sys\n"
                       "out = subprocess.run([\"secret-tool\", \"lookup\", \"account\", \"gsauth\"], capture_output=True).stdout\n"
                       "print(sorted(plistlib.loads(out).items()))\n";
    // The keyring takes the write on its own thread; secret-tool asks once it is done.
    ASSERT_TRUE(server_list_test::keyringSettled(keyring.get()));
    EXPECT_EQ(trimmed(runPython(read, {})), "[('gsAccessToken', 'access-1'), ('gsRefreshToken', 'refresh-1')]");
    // The restart reads the stored item again, so the tokens seen afterwards have gone through the
    // keyring.
    list->restartCloudSession();
    EXPECT_EQ(utf8(session_->accessToken()), "access-1");
    ASSERT_TRUE(pumpUntil([&] { return session_->loginState() == kHVGSLoginStateLoggedIn; }, kBound));

    // Without tokens, the account's e-mail as the session knows it and the password hash.
    const std::string email = utf8(session_->userEmail());
    ASSERT_FALSE(email.empty());
    // saveCloudSignIn prefers tokens, so they must be gone for the login branch to be taken.
    session_->setAccessTokens(nullptr, nullptr);
    session_->setLogin(str(email.c_str()), str("0123abcd"));
    list->saveCloudSignIn();
    ASSERT_TRUE(server_list_test::keyringSettled(keyring.get()));
    // The token keys are no longer there: each save replaces the whole item and does not merge
    // into it.
    EXPECT_EQ(trimmed(runPython(read, {})), "[('gsLogin', '" + email + "'), ('gsPasswordMD5', '0123abcd')]");

    // Items that hold no usable sign-in start the session without one.
    YSmartPtr<YMutableDictionary> wrongTypes = YMutableDictionary::dictionary();
    // This one is a valid dictionary and passes the check in storedCloudSignIn; the number and the
    // array in place of strings must be refused further on.
    wrongTypes->setObjectForKey(YNumber::numberWithInt(7), str("gsAccessToken"));
    wrongTypes->setObjectForKey(YArray::array(), str("gsLogin"));
    for (YSmartPtr<YData> bad : {bytesOf("garbage"), plistOf(YArray::arrayWithObject(str("gsAccessToken"))),
                                 plistOf(wrongTypes)}) {
        ASSERT_EQ(keyring->setPassword(bad, str(kHVServerListSignInAccount)), 0);
        // A token left in the session beforehand shows that the start clears it. Without it, an
        // empty access token would prove nothing.
        session_->setAccessTokens(str("stale"), nullptr);
        list->restartCloudSession();
        EXPECT_TRUE(session_->isRunning());
        EXPECT_FALSE(session_->accessToken());
    }

    // Back to the built-in address, where no service answers yet: the session stops.
    list->setCloudServerURL(str(kHVDefaultGSURL));
    EXPECT_FALSE(session_->isRunning());

    // The Linux keychain keeps no internet-password items of older versions.
    YSmartPtr<RFBServerSettings> unstored =
        RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str("Mac"), str("mac.local."));
    unstored->setServerUid(str("B1"));
    YSmartPtr<YString> user, password;
    // The result must be a failure, with no credentials found, on a keychain that has no such
    // items.
    EXPECT_EQ(list->oldKeychainCredentials(unstored, &user, &password), kYResultFail);

    // Addresses that are no HTTPS service are refused; the session stays stopped.
    for (const char* address : {"ftp://h", "https://", "http://127.0.0.1:1/gs"}) {
        // A fresh capture for each address, so a message about an earlier one cannot satisfy the
        // check.
        LogCapture log;
        // The three cover a foreign scheme, a missing host and plain HTTP. setCloudServerURL
        // configures the session within the call, so the log is checked without running the event
        // loop.
        list->setCloudServerURL(str(address));
        EXPECT_TRUE(log.contains("HVGSConnection", kYLogLevelDebug, "bad GS url")) << address;
        EXPECT_FALSE(session_->isRunning()) << address;
    }
}

// One list works on the real keyring and the other on a keychain in memory, so the first can be
// checked with secret-tool and the second by looking at its items. The steps build on each other:
// set the password, share secrets, change the password, remove it.
TEST_F(ServerListCloudSync, TheCloudKeychainPasswordAndTheItemsThatArrive)
{
    HALVANE_REQUIRE_KEYRING();
    YSmartPtr<YKeychainLinux> keyring = YMake<YKeychainLinux>();
    ASSERT_EQ(keyring->deleteItems(YDictionary::dictionary()), 0);
    HVServerList* one = syncedList("one", keyring, session_);
    YSmartPtr<RecordingKeychain> keychainTwo = YMake<RecordingKeychain>();
    HVServerList* two = syncedList("two", keychainTwo, otherSession());

    // The bytes C3 A9 are the UTF-8 form of "é"; the password has to come back from the keyring
    // unchanged, not just its ASCII part.
    ASSERT_EQ(one->setCloudKeychainPassword(str("s\xC3\xA9same"), false), 0);
    EXPECT_EQ(one->cloudKeychain()->state(), kYKeychainCloudStateSynchronized);
    ASSERT_TRUE(server_list_test::keyringSettled(keyring.get()));
    EXPECT_EQ(commandOutput("secret-tool lookup service 'Halvane Cloud Keychain' 2>/dev/null"), "s\xC3\xA9same");
    EXPECT_EQ(utf8(one->storedCloudKeychainPassword()), "s\xC3\xA9same");
    // The keychain's file has to reach the second list first, since a wrong password can be told
    // from a right one only against an existing keychain.
    ASSERT_TRUE(pumpUntil([&] { return fs::exists(servers("two", "info.keychain")); }, kBound));

    // A refused password is returned and not kept.
    LogCapture log;
    EXPECT_EQ(two->setCloudKeychainPassword(str("wrong"), false), kYKeychainCloudErrorWrongPassword);
    EXPECT_TRUE(log.contains(kListTag, kYLogLevelWarn, "Failed to set password to keychain"));
    // setCloudKeychainPassword returns before the saving step when the password is refused.
    EXPECT_FALSE(two->storedCloudKeychainPassword());
    ASSERT_EQ(two->setCloudKeychainPassword(str("s\xC3\xA9same"), false), 0);

    // An entry's password saved on one reaches the other; a changed one is reloaded there.
    one->saveServer(makeEntry("connectionTypeRDP", "Office", "U1", "first"));
    // Entry file and mirrored secret travel separately, so both are awaited before the password is
    // read.
    ASSERT_TRUE(pumpUntil([&] { return two->storedServerWithUID(str("U1")) && keychainTwo->item("service", str("U1")); },
                          kBound));
    EXPECT_EQ(rdpPasswordOf(two->storedServerWithUID(str("U1"))), "first");
    YSmartPtr<RFBServerSettings> changed =
        RFBServerSettings::copyOf(YCastPtr<RFBServerSettings>(one->storedServerWithUID(str("U1")).get()));
    // The copy's credentials are loaded before one of them is changed, so the save holds the user
    // name along with the new password.
    changed->loadCredentialsIfNeeded();
    changed->setValueForKey(str("second"), str("rdp.password"));
    one->saveServer(changed);
    ASSERT_TRUE(logSeen(log, "keychain service U1 updated"));
    // Polls the password itself, because a log line about the item does not say that the entry has
    // taken the new value.
    ASSERT_TRUE(pumpUntil([&] { return rdpPasswordOf(two->storedServerWithUID(str("U1"))) == "second"; }, kBound));
    // An item of no stored entry drops the cached subsetting of its UID.
    YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionary();
    attributes->setObjectForKey(str("Halvane Computer: M1"), str(kYKeychainLabel));
    // "M1 VNC" is the UID form of a subsetting, computer and connection type, and no stored entry
    // has it. The second list therefore takes the branch that drops the cached subsetting.
    ASSERT_EQ(one->credentialStore()->setPasswordForService(str("M1 VNC"), attributes, bytesOf("x")), 0);
    ASSERT_TRUE(logSeen(log, "keychain service M1 VNC updated"));
    ASSERT_TRUE(logSeen(log, "clearing cloud subsetting"));

    // A change of password: the new one is kept, and opens the keychain elsewhere.
    ASSERT_EQ(one->setCloudKeychainPassword(str("new"), true), 0);
    EXPECT_EQ(utf8(one->storedCloudKeychainPassword()), "new");
    EXPECT_TRUE(one->cloudKeychain()->checkPassword(str("new")));

    // Null removes the item, also when there is none.
    ASSERT_EQ(one->setCloudKeychainPassword(nullptr, false), 0);
    ASSERT_TRUE(server_list_test::keyringSettled(keyring.get()));
    EXPECT_EQ(commandOutput("secret-tool lookup service 'Halvane Cloud Keychain' 2>/dev/null"), "");
    EXPECT_FALSE(one->cloudKeychain()->hasPassword());
    // Removing a password that is already gone counts as success.
    EXPECT_EQ(one->setCloudKeychainPassword(nullptr, false), 0);
}

// A keychain in memory that also keeps internet-password items, as the macOS one does.
class VNCStuffKeychain : public RecordingKeychain, public MKeychainVNCStuff {
    Y_IMPLEMENTS_INTERFACES()
public:
    // Answers the request for the second interface. The static_cast moves the pointer to that base
    // before its type is lost in void*; returning "this" unchanged would give the caller the
    // address of the wrong base. The const_cast is needed because the method is const but its
    // result is not.
    void* cast(YClassName name) const override
    {
        if (name == MKeychainVNCStuff::kClassName)
            return const_cast<MKeychainVNCStuff*>(static_cast<const MKeychainVNCStuff*>(this));
        // Any other interface is left to the base class.
        return RecordingKeychain::cast(name);
    }
    YSmartPtr<YDictionary> internetPasswordAttributes(const YString* server) override
    {
        auto found = accounts.find(utf8(server));
        // Null stands for a server without an account, as opposed to a dictionary without "acct".
        if (found == accounts.end()) return nullptr;
        YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionary();
        attributes->setObjectForKey(str(found->second.c_str()), str("acct"));
        return attributes;
    }
    YSmartPtr<YData> internetPassword(const YString* account, const YString* server) override
    {
        auto found = passwords.find(utf8(account) + "@" + utf8(server));
        return found == passwords.end() ? nullptr : bytesOf(found->second);
    }
    // Filled directly by the tests; the first maps server to account, the second "account@server"
    // to password.
    std::map<std::string, std::string> accounts, passwords;
};

TEST_F(ServerListCloudSync, OldKeychainPasswordsOfUnstoredEntries)
{
    YSmartPtr<VNCStuffKeychain> keychain = YMake<VNCStuffKeychain>();
    // The entry below has the host "mac.local.", yet its item is filed under the Bonjour service
    // name, so the list has to look for that form.
    keychain->accounts["mac._rfb._tcp.local"] = "ann";
    keychain->passwords["ann@mac._rfb._tcp.local"] = "pa\xC3\x9F";
    // An account with no matching password, for the failing case further down.
    keychain->accounts["pc.example"] = "bob";
    HVServerList* list = makeList("one", keychain, nullptr);
    list->start();
    YSmartPtr<RFBServerSettings> bonjour =
        RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str("Mac"), str("mac.local."));
    // The entry has a UID but is not saved yet, and that is the condition for getting old
    // credentials.
    bonjour->setServerUid(str("B1"));
    YSmartPtr<YString> user, password;
    ASSERT_EQ(list->oldKeychainCredentials(bonjour, &user, &password), 0);
    EXPECT_EQ(utf8(user), "ann");
    // The bytes C3 9F are "ß" in UTF-8, so the password must be decoded as UTF-8 to match.
    EXPECT_EQ(utf8(password), "pa\xC3\x9F");
    // An account without a password, and a stored entry, give nothing.
    YSmartPtr<RFBServerSettings> other =
        RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str("PC"), str("pc.example"));
    other->setServerUid(str("P1"));
    EXPECT_EQ(list->oldKeychainCredentials(other, &user, &password), kYResultFail);
    // Saving is the sole difference from the successful call above: a stored entry has its own
    // credentials, and the old item is no longer offered.
    list->saveServer(bonjour);
    EXPECT_EQ(list->oldKeychainCredentials(bonjour, &user, &password), kYResultFail);
    // A keychain without internet-password items.
    HVServerList* plain = makeList("two", YMake<RecordingKeychain>(), nullptr);
    // RecordingKeychain by itself does not answer to MKeychainVNCStuff, so there is nothing to
    // ask.
    EXPECT_EQ(plain->oldKeychainCredentials(other, &user, &password), kYResultFail);
}

// Describes a computer as the cloud scanner would report it, with its address derived from the
// UID. A type may be given more than once with different ports, which the import test needs for
// 5900 and 5901.
YSmartPtr<HVServerInfo> syncMachine(const char* uid, std::initializer_list<std::pair<const char*, int64_t>> offers)
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str(uid), HVCloudDomain::addressForMachineUID(str(uid)));
    for (const auto& [type, port] : offers) info->addConnection(str(type), port);
    return info;
}

class ServerListOldSettings : public ServerListCloudSync {
protected:
    static sidebar_test::RecordingCloudScanner* scanner(HVServerList* list)
    {
        // The cast holds because SetUp installed the recording scanner before the list was made.
        return static_cast<sidebar_test::RecordingCloudScanner*>(list->cloudScanner());
    }
    // Plays an answer of the scanner with its validity flag, then runs what is pending, so callers
    // can check the outcome right away.
    static void deliver(HVServerList* list, bool valid, std::initializer_list<YObject*> machines)
    {
        YSmartPtr<YMutableArray> array = YMutableArray::array();
        for (YObject* machine : machines) array->addObject(machine);
        scanner(list)->deliver(valid, array);
        pumpPending();
    }
    // The flag lies in the shared application settings and not in a list's home, so it carries
    // over between tests and each one removes it at its start.
    static bool imported() { return YAppSettings::boolForKey(YAppSettings::sharedSettings(), str("kHVServerListOldSettingsImported")); }
};

// Holds the folder back to show that the import waits for it, then lets it finish and checks which
// old entries became subsettings. At the end a failing write checks when the import counts as
// done. Four entries are prepared: three to import and one whose subsetting already exists.
TEST_F(ServerListOldSettings, OldEntriesOfACloudComputerBecomeItsSubsettingsOnce)
{
    YAppSettings::sharedSettings()->removeObjectForKey(str("kHVServerListOldSettingsImported"));
    YSmartPtr<RecordingKeychain> keychain = YMake<RecordingKeychain>();
    ASSERT_EQ(keychain->setPassword(plistOf(tokens("access-1", "refresh-1")), str(kHVServerListSignInAccount)), 0);
    HVServerList* list = makeList("one", keychain, session_);
    // Stored entries of older versions that point at the computer M1.
    const fs::path servers = top_ / "one" / "servers";
    YSmartPtr<RFBServerSettings> vnc = vncEntry("Old VNC", "O1");
    vnc->setValueForKey(str("M1"), str("agent.machineUID"));
    // The group is there to check that it stays with the old entry and is not copied into the
    // subsetting.
    vnc->setCategories(YArray::arrayWithObject(str("g-1")));
    YSmartPtr<RFBServerSettings> otherPort = vncEntry("Old 5901", "O2");
    otherPort->setValueForKey(str("M1"), str("agent.machineUID"));
    // A second VNC entry for the same computer; its port has to lead it to the matching offer and
    // not to the default one.
    otherPort->setValueForKey(YNumber::numberWithInt(5901), str("port"));
    YSmartPtr<RFBServerSettings> rdp = makeEntry("connectionTypeRDP", "Old RDP", "O3", "old secret");
    rdp->setValueForKey(str("M1"), str("agent.machineUID"));
    YSmartPtr<RFBServerSettings> covered = vncEntry("Has subsetting", "O4");
    covered->setValueForKey(str("M2"), str("agent.machineUID"));
    // The servers folder is held in synchronising until the test lets it go.
    service_->script("{\"faults\": {\"list_folder\": [\"stall\"]}}");
    list->setCloudSyncEnabled(3);
    list->setCloudServerURL(str(service_->url().c_str()));
    list->start();
    for (RFBServerSettings* entry : {vnc.get(), otherPort.get(), rdp.get(), covered.get()}) list->saveServer(entry);
    // The existing subsetting of M2 holds plain bytes, so any rewriting by the import would show.
    ASSERT_EQ(list->entryFileStore()->storeData(bytesOf("kept"), str("M2 VNC.hvsubsettings")), 0);
    ASSERT_TRUE(pumpUntil([&] { return list->entryFileStore()->syncState() == kYCloudFileStorageSyncSynchronising; }, kBound));

    LogCapture log;
    YSmartPtr<HVServerInfo> m1 =
        syncMachine("M1", {{"connectionTypeVNC", 5900}, {"connectionTypeVNC", 5901}, {"connectionTypeRDP", 3389}});
    YSmartPtr<HVServerInfo> m2 = syncMachine("M2", {{"connectionTypeVNC", 5900}});
    // Neither delivery may start the import: the first list is marked invalid, and the second is
    // valid but comes while the folder is not in step.
    deliver(list, false, {m1, m2});
    deliver(list, true, {m1, m2});
    EXPECT_FALSE(log.contains(kListTag, kYLogLevelDebug, "Old settings we not yet imported"));
    EXPECT_FALSE(imported());

    // Switching the store off and on gives it a new listing after the fault is lifted. Reaching
    // the in-step state then triggers the import through cloudStorageStateChanged, without another
    // delivery of machines.
    list->entryFileStore()->setEnabled(false, nullptr);
    service_->script("{}");
    list->entryFileStore()->setEnabled(true, nullptr);
    // The three are O1, O2 and O3. O4 is not counted because M2 already has data for VNC.
    ASSERT_TRUE(logSeen(log, "Import finished, imported 3 connections."));
    EXPECT_TRUE(log.contains(kListTag, kYLogLevelDebug, "Old settings we not yet imported"));
    EXPECT_TRUE(log.contains(kListTag, kYLogLevelDebug, "Already have data for M2 and conn type VNC"));
    EXPECT_TRUE(log.contains(kListTag, kYLogLevelDebug,
                             "matched machine & connection type (M1 VNC:5901) on setting Old 5901, importing."));
    EXPECT_TRUE(imported());
    const std::string subsetting = server_list_test::readPlist((servers / "M1 VNC.hvsubsettings").string());
    // The subsetting gets a name and UID of its own, "M1 VNC", and does not take over "Old VNC"
    // and O1.
    EXPECT_NE(subsetting.find("\"name\": \"subsetting\""), std::string::npos) << subsetting;
    EXPECT_NE(subsetting.find("\"serverUid\": \"M1 VNC\""), std::string::npos) << subsetting;
    EXPECT_EQ(subsetting.find("categories"), std::string::npos) << subsetting;
    // The second VNC offer of a computer carries its port in the file name, which keeps it from
    // overwriting the first.
    EXPECT_TRUE(fs::exists(servers / "M1 VNC 5901.hvsubsettings"));
    EXPECT_EQ(readLocal(servers / "M2 VNC.hvsubsettings"), "kept");
    // With its credentials; the old entries stay as they were.
    ASSERT_TRUE(keychain->item("service", str("M1 RDP")));
    EXPECT_EQ(rdpPasswordOf(list->storedServerWithUID(str("O3"))), "old secret");
    EXPECT_EQ(utf8(list->storedServerWithUID(str("O1"))->name()), "Old VNC");
    EXPECT_EQ(list->storedServerWithUID(str("O1"))->categories()->count(), 1u);

    // Once only.
    log.clear();
    // The same machines once more: the flag now stops the import before it looks at any entry.
    deliver(list, true, {m1, m2});
    EXPECT_FALSE(log.contains(kListTag, kYLogLevelDebug, "Old settings we not yet imported"));

    // A failing write leaves the flag unset for the next list.
    YAppSettings::sharedSettings()->removeObjectForKey(str("kHVServerListOldSettingsImported"));
    // With the flag and one file removed, the import has exactly this file to write again and so
    // reaches the failing write.
    fs::remove(servers / "M1 VNC.hvsubsettings");
    // Makes each file replacement fail as a disk error would, with -1 and errno set.
    YFileReplacement::setWriteFunctionForTesting([](int, const void*, size_t) -> ssize_t {
        errno = EIO;
        return -1;
    });
    deliver(list, true, {m1, m2});
    // The replacement applies to the whole process, so it is taken back before the checks and
    // before the next delivery has to succeed.
    YFileReplacement::setWriteFunctionForTesting(nullptr);
    EXPECT_TRUE(log.contains(kListTag, kYLogLevelWarn, "Error during old settings import"));
    EXPECT_FALSE(imported());
    // The failed run left the flag unset, so the same machines start the import again, and this
    // time it finishes.
    deliver(list, true, {m1, m2});
    EXPECT_TRUE(imported());
}

// Gives a stored entry and a cloud subsetting a secret each, forgets everything and checks what is
// gone and what stays. A second list on the same home then stands for the next start.
TEST_F(ServerListOldSettings, SigningOutAndForgettingCredentials)
{
    YAppSettings::sharedSettings()->removeObjectForKey(str("kHVServerListOldSettingsImported"));
    YSmartPtr<RecordingKeychain> keychain = YMake<RecordingKeychain>();
    LogCapture log;
    HVServerList* list = syncedList("one", keychain, session_);
    // The servers folder in step before any machine list: nothing to import yet.
    EXPECT_FALSE(log.contains(kListTag, kYLogLevelDebug, "Old settings we not yet imported"));
    EXPECT_FALSE(imported());
    // Set by hand so that its removal on signing out can be seen.
    YAppSettings::setInt64ForKey(YAppSettings::sharedSettings(), 1234, str("kHVServerListLastCloudGroupsTS"));
    list->saveServer(makeEntry("connectionTypeRDP", "Office", "U1", "secret"));
    ASSERT_TRUE(keychain->item("service", str("U1")));
    deliver(list, true, {syncMachine("M1", {{"connectionTypeRDP", 3389}})});
    // An import with nothing to convert still counts as done. Office does not point at a computer,
    // so it is passed over.
    EXPECT_TRUE(log.contains(kListTag, kYLogLevelDebug, "Import finished, imported 0 connections."));
    EXPECT_TRUE(imported());
    YSmartPtr<HVCloudSettings> cloudEntry = list->cloudServerWithMachineUID(str("M1"));
    ASSERT_TRUE(cloudEntry);
    // Computer UID and connection type make up the subsetting's UID, hence "M1 RDP".
    YSmartPtr<RFBServerSettings> subsetting = list->subsettingWithUID(str("M1 RDP"));
    ASSERT_TRUE(subsetting);
    subsetting->setValueForKey(str("bob"), str("rdp.username"));
    subsetting->setValueForKey(str("sub secret"), str("rdp.password"));
    list->saveServer(subsetting);
    // Makes sure that the secret was really stored, or its absence after forgetting would mean
    // nothing.
    ASSERT_TRUE(keychain->item("service", str("M1 RDP")));

    // Has to reach the secret of the subsetting as well, although signing out, its last step,
    // removes the cloud entry that holds it.
    list->forgetAllCredentials();
    pumpPending();
    EXPECT_FALSE(keychain->item("service", str("U1")));
    EXPECT_FALSE(keychain->item("service", str("M1 RDP")));
    EXPECT_FALSE(keychain->passwordForAccount(str(kHVServerListSignInAccount)));
    EXPECT_FALSE(list->cloudServerWithMachineUID(str("M1"))) << "the empty list removed the cloud entries";
    // Removed by logout together with the stored sign-in.
    EXPECT_FALSE(YAppSettings::sharedSettings()->objectForKey(str("kHVServerListLastCloudGroupsTS")));
    // Forgetting credentials does not remove the entry itself.
    EXPECT_TRUE(list->storedServerWithUID(str("U1")));

    // The next start has no stored sign-in.
    HVServerList* next = makeList("one", keychain, session_);
    next->setCloudServerURL(str(service_->url().c_str()));
    // A leftover token in the session; the start must clear it because the keychain no longer
    // holds a sign-in.
    session_->setAccessTokens(str("stale"), nullptr);
    next->start();
    EXPECT_FALSE(session_->accessToken());
}

} // namespace
