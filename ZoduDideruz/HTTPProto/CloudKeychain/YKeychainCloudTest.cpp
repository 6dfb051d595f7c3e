// The cloud keychain over storages on the fake files API: creating a keychain that Python opens
// as another computer, opening what Python wrote, the primitives while synchronising, two
// computers sharing entries (one on gnome-keyring, checked with secret-tool), password changes,
// deleting the cloud keychain, and the states as the storage moves.

#include "ZoduDideruz/HTTPProto/CloudKeychain/CloudKeychainTestSupport.h"

#include "ZoduDideruz/AppServices/YFileReplacement.h"
#include "ZoduDideruz/Keychain/KeychainTestSession.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"

#include "Tests/Support/LogCapture.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

#include <cerrno>

namespace {

using namespace halvane::test;
using namespace halvane::test::keychain_cloud;
using halvane::test::cloud::bytesOf;
using halvane::test::cloud::readLocal;

// The tag expected on the keychain's own log records. Storage records carry another tag, which is
// why logSeen takes the tag as a parameter.
constexpr const char* kTag = "YKeychainCloud";

// Counts exact matches of the whole message under kTag, so a state change logged twice gives 2 and
// fails a test that expects 1. logSeen, in contrast, accepts the text anywhere in the message.
size_t logCount(const LogCapture& log, const std::string& text)
{
    size_t count = 0;
    for (const LogRecord& record : log.records())
        if (record.tag == kTag && record.message == text) ++count;
    return count;
}

// Runs the main loop until that many records of the tag hold the text.
bool logSeen(const LogCapture& log, const std::string& tag, const std::string& text, size_t count)
{
    // The records are counted afresh on each poll, so those captured before the call count too. A
    // LogCapture must therefore exist before the action whose records are awaited.
    return pumpUntil(
        [&] {
            size_t seen = 0;
            for (const LogRecord& record : log.records())
                if (record.tag == tag && record.message.find(text) != std::string::npos) ++seen;
            // At least that many records are enough. Further ones do not fail the wait, so this
            // cannot prove that something was logged exactly once.
            return seen >= count;
        },
        gs::kBound);
}

// Each computer's keychain made with its state recorder bound before the storage is set.
struct Computer {
    // A plain pointer: this struct does not keep the keychain alive. The two recorders are made
    // anew for each Computer, so two computers in one test never mix their records.
    YKeychainCloud* keychain = nullptr;
    YSmartPtr<CloudStates> states = YMake<CloudStates>();
    YSmartPtr<CloudItems> items = YMake<CloudItems>();
};

class KeychainCloudLive : public KeychainCloudTest {
protected:
    Computer computer(YKeychain* local, YCloudFileStorage* storage)
    {
        Computer made;
        // The keychain starts without a storage because attaching one can already change its
        // state. With the recorders bound first, that change is recorded too, such as the leading
        // 4 in the {4, 6, 5, 4} expected further down.
        made.keychain = cloudKeychain(local, nullptr);
        made.states->bind(made.keychain);
        made.items->bind(made.keychain);
        // With a null storage the keychain stays unattached, and a test can call setStorage itself
        // to observe that step.
        if (storage) made.keychain->setStorage(storage, str("/"));
        return made;
    }
    YSmartPtr<RecordingKeychain> recording() { return YMake<RecordingKeychain>(); }
    // Writes through the common keychain interface, so the same helper fills a local keychain or
    // goes through a cloud keychain. The account is fixed to "ann", which later checks rely on.
    static void putEntry(YKeychain* keychain, const char* service, const char* label, const std::string& secret)
    {
        YSmartPtr<YMutableDictionary> attributes = entryItem(service, label, "ann");
        // ASSERT leaves only this helper. The calling test goes on, with the failure recorded.
        ASSERT_EQ(keychain->setPasswordForService(str(service), attributes, bytesOf(secret)), 0) << service;
    }
};

// One gnome-keyring-daemon on a private bus for the whole program (the process keeps its first
// session bus).
class KeychainCloudKeyring : public KeychainCloudLive {
protected:
    // Runs once before the tests of this suite. If a tool is missing it leaves the session pointer
    // null without reporting anything; SetUp repeats the tool check for each test and reports it
    // there.
    static void SetUpTestSuite()
    {
        for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool", "gdbus"})
            if (findTool(tool).empty()) return;
        // Function-local statics start the session a single time and keep it until the program
        // ends, so the pointer stored below stays valid for all tests of the suite.
        static SecretServiceSession session;
        static const std::string failure = session.start();
        keyringSession_ = &session;
        keyringFailure_ = failure;
    }
    void SetUp() override
    {
        for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool", "gdbus"})
            HALVANE_REQUIRE_TOOL(tool);
        ASSERT_EQ(keyringFailure_, "");
        KeychainCloudLive::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be checked here before the keyring is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        keyring_ = YMake<YKeychainLinux>();
        // The daemon and its items outlive a single test. Without this clearing, entries left by
        // one test would be pushed to the cloud and counted in the next.
        ASSERT_EQ(keyring_->deleteItems(YDictionary::dictionary()), 0);
    }

    // Static because the test framework makes a new fixture object for each test, while the
    // session belongs to the whole suite. keyring_ below is made anew per test.
    static inline SecretServiceSession* keyringSession_ = nullptr;
    static inline std::string keyringFailure_;
    YSmartPtr<YKeychainLinux> keyring_;
};

// Puts four items into the keyring, two of them with the product's label prefix, and creates a
// cloud keychain from it. Python then decrypts the uploaded files by its own code, so a mistake
// made alike in the writing and reading code of the keychain would still show.
TEST_F(KeychainCloudKeyring, ANewKeychainIsWhatPythonOpensAndHoldsOnlyTheProductItems)
{
    ASSERT_TRUE(logIn(session_));
    YCloudFileStorageDropbox* storage = syncedStorage("one", session_);
    // The two secrets sit on either side of a block boundary: 15 bytes are stored as 16 and 16
    // bytes as 32. The data thus takes at least one byte beyond the secret and is filled up to
    // whole 16-byte blocks.
    putEntry(keyring_, "uid-1", "Halvane Computer: one.example", "fifteen bytes!!");
    putEntry(keyring_, "uid-2", "Halvane Computer: 1234-cloud", "sixteen bytes!!!");
    putEntry(keyring_, "uid-3", "Another program", "not ours");
    // The item for the cloud keychain's own password lacks the label prefix, so it must not reach
    // the cloud. Together with uid-3 it is why the count below is 2 and not 4.
    ASSERT_EQ(keyring_->setPassword(bytesOf("correct horse"), str("Halvane Cloud Keychain")), 0);

    LogCapture log;
    Computer one = computer(keyring_, storage);
    EXPECT_EQ(one.keychain->state(), kYKeychainCloudStateUninitialized);
    // A count of -1 says that no cloud keychain is open, as distinct from 0, an open one without
    // items.
    EXPECT_EQ(one.keychain->itemCount(), -1);
    // Passing true treats the password as typed by the user, and with no info file in the storage
    // this creates the keychain. With false in the same situation the call fails, as the test with
    // two computers shows.
    ASSERT_EQ(one.keychain->setPassword(str("correct horse"), true), 0);
    EXPECT_EQ(one.keychain->state(), kYKeychainCloudStateSynchronized);
    // The recorder holds changes only: 3 is Uninitialized, reached when the storage was attached,
    // and 6 is Synchronized, reached by setPassword. The starting state 0 is not in the list.
    EXPECT_EQ(one.states->states, (std::vector<YKeychainCloudState>{3, 6}));
    EXPECT_EQ(logCount(log, "state change 0 -> 3"), 1u);
    EXPECT_EQ(logCount(log, "state change 3 -> 6"), 1u);
    EXPECT_EQ(one.keychain->itemCount(), 2);
    EXPECT_TRUE(one.keychain->hasPassword());
    EXPECT_TRUE(one.keychain->checkPassword(str("correct horse")));
    EXPECT_FALSE(one.keychain->checkPassword(str("correct horsE")));

    // setPassword returns once the files are stored locally and the upload follows on the main
    // loop, so the cloud has to be awaited before Python reads it.
    ASSERT_TRUE(pumpUntil([&] { return inTree("info.keychain"); }, gs::kBound));
    ASSERT_TRUE(cloudItemCountIs(2));
    // The info file's 48-byte secret is decrypted with a key made from the password. Bytes 1 to 13
    // must equal the marker, which shows that the password fits, and bytes 15 to 46 are the
    // 32-byte key that decrypts the items. Item files must be named by an upper-case UUID.
    const std::string opened = python(
        "i = plistlib.loads(tree(\"info.keychain\"))\n"
        "p = ecb(key(a[\"password\"]), i[\"secret\"], False)\n"
        "print(i[\"version\"], i[\"keytype\"], len(i[\"secret\"]), p[0], p[1:14] == MARKER, p[14])\n"
        "c = p[15:47]\n"
        "out = []\n"
        "for n in items():\n"
        "    d = plistlib.loads(tree(n))\n"
        "    s, end = unblock(ecb(c, d[\"data\"], False))\n"
        "    named = re.fullmatch(r\"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}[.]credentials\", n)\n"
        "    out.append(\"%s|%s|%s|%s|%s|%s|%d|%s\" % (bool(named), d[\"class\"], d[\"service\"], d[\"label\"],\n"
        "               d[\"isEncrypted\"], sorted(d), len(d[\"data\"]), s.decode()))\n"
        "print(chr(10).join(sorted(out)))\n",
        "\"password\": \"correct horse\"");
    EXPECT_EQ(opened, "1 aes256 48 26 True 64\n"
                      "True|genericPassword|uid-1|Halvane Computer: one.example|True|"
                      "['account', 'class', 'data', 'isEncrypted', 'label', 'service']|16|fifteen bytes!!\n"
                      "True|genericPassword|uid-2|Halvane Computer: 1234-cloud|True|"
                      "['account', 'class', 'data', 'isEncrypted', 'label', 'service']|32|sixteen bytes!!!");
}

// Python builds a keychain with a fixed item key and a mix of good, damaged and foreign files. The
// test checks which of them become items, what a reader gets for each, and how a wrong password is
// handled afterwards.
TEST_F(KeychainCloudLive, AKeychainThatAnotherComputerWroteOpensWithItsPassword)
{
    ASSERT_TRUE(logIn(session_));
    HVGSConnection* other = otherSession();
    uploadFromPython(other,
                     "c = bytes(range(32))\n"
                     "h = {\"class\": \"genericPassword\", \"account\": \"ann\"}\n"
                     "def entry(service, label=\"Halvane Computer: pc\", **more):\n"
                     "    d = dict(h, service=service, label=label)\n"
                     "    d.update(more)\n"
                     "    return d\n"
                     "files = {\n"
                     "  \"info.keychain\": info(\"their password\", c),\n"
                     "  \"A.credentials\": item(c, entry(\"uid-1\", color=\"blue\"), b\"their secret\"),\n"
                     "  \"B.credentials\": plistlib.dumps(entry(\"uid-2\", data=b\"in the clear\"), fmt=plistlib.FMT_BINARY),\n"
                     "  \"C.credentials\": b\"not a plist\",\n"
                     "  \"D.credentials\": item(c, entry(\"uid-4\", label=\"Other program\"), b\"theirs\"),\n"
                     "  \"E.credentials\": plistlib.dumps(dict(entry(\"uid-5\"), isEncrypted=True,\n"
                     "                    data=ecb(c, bytes([0x22]) + bytes(15), True)), fmt=plistlib.FMT_BINARY),\n"
                     "  \"F.credentials\": plistlib.dumps(dict(entry(\"uid-6\"), isEncrypted=True, data=b\"\"),\n"
                     "                    fmt=plistlib.FMT_BINARY),\n"
                     "  \"G.credentials\": item(c, entry(\"uid-7\", **{\"class\": \"internetPassword\"}), b\"x\"),\n"
                     "  \"notes.txt\": b\"not an item\",\n"
                     "}\n"
                     "for n, b in files.items(): print(n, b.hex())\n");
    // The storage is synchronised after the upload, so the info file is already in the local
    // folder when the keychain attaches. That is why the state below is NoPassword at once, with
    // no waiting.
    YCloudFileStorageDropbox* storage = syncedStorage("one", session_);
    // The bytes are kept to show at the end that neither opening the keychain nor the failed
    // passwords rewrote the info file.
    const std::string info = readLocal(top_ / "one" / "info.keychain");
    ASSERT_FALSE(info.empty());

    YSmartPtr<RecordingKeychain> local = recording();
    LogCapture log;
    Computer one = computer(local, storage);
    EXPECT_EQ(one.keychain->state(), kYKeychainCloudStateNoPassword);
    ASSERT_EQ(one.keychain->setPassword(str("their password"), false), 0);
    EXPECT_EQ(one.keychain->state(), kYKeychainCloudStateSynchronized);
    EXPECT_EQ(secretOf(one.keychain->passwordForService(str("uid-1"))), "their secret");
    YSmartPtr<YDictionary> attributes = one.keychain->attributesForService(str("uid-1"));
    ASSERT_TRUE(attributes);
    EXPECT_EQ(utf8(attributes->stringForKey(str("account"))), "ann");
    // The first three are fields of the storage format and must not leak into the attributes.
    // "color" is a key the keychain does not know, which is dropped and logged while the item
    // itself stays usable.
    for (const char* hidden : {"data", "isEncrypted", "path", "color"})
        EXPECT_FALSE(attributes->objectForKey(str(hidden))) << hidden;
    // A, E, F and G are items; B (a secret in the clear), C (no plist) and D (another program's)
    // are not.
    EXPECT_EQ(one.keychain->itemCount(), 4);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "Unknown attribute color"));
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "unencrypted keychain item B.credentials skipped"));
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "failed to load keychain item C.credentials"));
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "keychain item D.credentials of another kind skipped"));
    // G's class is no keychain class: it reads without one, and only queries without a class find it.
    YSmartPtr<YArray> found;
    YSmartPtr<YMutableDictionary> byService = YMutableDictionary::dictionary();
    byService->setObjectForKey(str("uid-7"), str(kYKeychainService));
    ASSERT_EQ(one.keychain->copyAllAttributes(byService, &found), 0);
    ASSERT_EQ(found->count(), 1u);
    EXPECT_FALSE(YCastPtr<YDictionary>(found->objectAtIndex(0))->objectForKey(str("class")));
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "Unknown class attribute value internetPassword"));
    // uid-2 and uid-4 never became items. uid-7 did, but it has no class, and the lookup by
    // service finds only items that have one.
    for (const char* unread : {"uid-2", "uid-4", "uid-7"})
        EXPECT_FALSE(one.keychain->passwordForService(str(unread))) << unread;
    YSmartPtr<YData> secret;
    // uid-5 decrypts, but its single block is too short for what it should hold; uid-6 has an
    // empty data field. Both were counted above, so damaged data shows up when the secret is read,
    // not when the items are loaded.
    EXPECT_EQ(one.keychain->copyData(entryItem("uid-5", nullptr, nullptr), &secret), kYResultInsufficientData);
    // Earlier records are dropped so that "No data found" can only come from reading uid-6.
    log.clear();
    EXPECT_EQ(one.keychain->copyData(entryItem("uid-6", nullptr, nullptr), &secret), kYResultFail);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "No data found"));
    // Opening reads; nothing reached the local keychain.
    EXPECT_TRUE(local->items.empty());

    // A wrong password: kept at start-up (state 5), forgotten when typed (state 4).
    EXPECT_EQ(one.keychain->setPassword(str("wrong"), false), kYKeychainCloudErrorWrongPassword);
    EXPECT_EQ(one.keychain->state(), kYKeychainCloudStateInvalidPassword);
    EXPECT_TRUE(one.keychain->hasPassword());
    // A wrong password also closes the keychain that was open: the count falls back to -1 and the
    // entry read a moment ago is no longer found.
    EXPECT_EQ(one.keychain->itemCount(), -1);
    EXPECT_FALSE(one.keychain->passwordForService(str("uid-1")));
    EXPECT_EQ(one.keychain->setPassword(str("wrong"), true), kYKeychainCloudErrorWrongPassword);
    EXPECT_EQ(one.keychain->state(), kYKeychainCloudStateNoPassword);
    EXPECT_FALSE(one.keychain->hasPassword());
    EXPECT_EQ(readLocal(top_ / "one" / "info.keychain"), info);
    // The whole path: 4 NoPassword on attaching, 6 Synchronized after the right password, 5
    // InvalidPassword after the wrong one with false, and 4 again after the wrong one with true,
    // which drops the password.
    EXPECT_EQ(one.states->states, (std::vector<YKeychainCloudState>{4, 6, 5, 4}));
}

// Goes through info files that are malformed, incomplete or too new. A typed password would create
// a keychain in an empty storage, so the point is that an existing file, even an unusable one, is
// never taken for an empty storage and overwritten.
TEST_F(KeychainCloudLive, InfoFilesThatCannotBeUsedAreLeftAsTheyAre)
{
    ASSERT_TRUE(logIn(session_));
    YCloudFileStorageDropbox* storage = syncedStorage("one", session_);
    YSmartPtr<RecordingKeychain> local = recording();
    putEntry(local, "uid-1", "Halvane Computer: pc", "mine");
    struct Case {
        const char* python;
        YKeychainCloudState state;
        const char* logged;
    };
    // The checks come in stages. A wrong type, key type or missing secret leaves the state at
    // Uninitialized. Secrets of 47 and 40 bytes pass these checks but are not multiples of 16, so
    // they fail only when the key is unwrapped, and the state is NoPassword.
    const Case cases[] = {
        {"plistlib.dumps([1, 2], fmt=plistlib.FMT_BINARY)", kYKeychainCloudStateUninitialized,
         "keychain info is no dictionary"},
        {"info(\"pw\", bytes(32), keytype=\"aes128\")", kYKeychainCloudStateUninitialized, "Unknown key type aes128"},
        {"plistlib.dumps({\"version\": 1, \"secret\": bytes(48)}, fmt=plistlib.FMT_BINARY)",
         kYKeychainCloudStateUninitialized, "Unknown key type (null)"},
        {"plistlib.dumps({\"version\": 1, \"keytype\": \"aes256\"}, fmt=plistlib.FMT_BINARY)",
         kYKeychainCloudStateUninitialized, "keychain info without a secret"},
        {"plistlib.dumps({\"version\": 1, \"keytype\": \"aes256\", \"secret\": bytes(47)}, fmt=plistlib.FMT_BINARY)",
         kYKeychainCloudStateNoPassword, "no key, not starting sync"},
        {"plistlib.dumps({\"version\": 1, \"keytype\": \"aes256\", \"secret\": bytes(40)}, fmt=plistlib.FMT_BINARY)",
         kYKeychainCloudStateNoPassword, "no key, not starting sync"},
        {"info(\"pw\", bytes(32), version=2)", kYKeychainCloudStateNewerVersion, "keychain info of a newer version 2"},
    };
    for (const Case& item : cases) {
        // The file goes through the Python output as hex because a binary plist would not survive
        // as text.
        const std::vector<uint8_t> bytes = fromHex(python("print(" + std::string(item.python) + ".hex())\n"));
        const std::string written(bytes.begin(), bytes.end());
        // Each case replaces the info file of the one before, through the storage and not through
        // the keychain.
        ASSERT_EQ(storage->storeData(bytesOf(written), str("info.keychain")), 0);
        ASSERT_TRUE(pumpUntil([&] { return tree("info.keychain") == written; }, gs::kBound)) << item.python;
        // The storage must have nothing left to upload here, since the check for modified files at
        // the end of the round would otherwise count this file.
        ASSERT_TRUE(inStep(storage));
        LogCapture log;
        Computer one = computer(local, storage);
        EXPECT_EQ(one.keychain->setPassword(str("pw"), true), kYResultFail) << item.python;
        EXPECT_EQ(one.keychain->state(), item.state) << item.python;
        EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, item.logged)) << item.python;
        EXPECT_EQ(one.keychain->itemCount(), -1) << item.python;
        // Not synchronising: writes go to the local keychain alone.
        putEntry(one.keychain, "uid-2", "Halvane Computer: other", "local only");
        EXPECT_EQ(readLocal(top_ / "one" / "info.keychain"), written) << item.python;
        EXPECT_TRUE(cloudItemNames().empty()) << item.python;
        EXPECT_EQ(storage->localState()->modified()->count(), 0u) << item.python;
    }
    EXPECT_EQ(secretOf(local->passwordForService(str("uid-2"))), "local only");
}

// Follows a single entry through reading, two updates, a refused deletion and its removal,
// comparing the cloud files with the local keychain after each change.
TEST_F(KeychainCloudLive, WhileSynchronisingThePrimitivesWorkOnTheCloudItems)
{
    ASSERT_TRUE(logIn(session_));
    YCloudFileStorageDropbox* storage = syncedStorage("one", session_);
    YSmartPtr<RecordingKeychain> local = recording();
    putEntry(local, "uid-1", "Halvane Computer: pc", "one");
    putEntry(local, "uid-x", "Another program", "theirs");
    Computer one = computer(local, storage);
    ASSERT_EQ(one.keychain->setPassword(str("pw"), true), 0);
    ASSERT_TRUE(cloudItemCountIs(1));
    // File names are random, so the current one is noted to tell the replacement from the old file
    // later.
    const std::string first = cloudItemNames()[0];

    // Reads come from the cloud items, filtered and without the secret.
    const int reads = local->reads;
    YSmartPtr<YDictionary> attributes = one.keychain->attributesForService(str("uid-1"));
    ASSERT_TRUE(attributes);
    EXPECT_EQ(utf8(attributes->stringForKey(str("label"))), "Halvane Computer: pc");
    EXPECT_FALSE(attributes->objectForKey(str("data")));
    YSmartPtr<YArray> all;
    YSmartPtr<YMutableDictionary> everything = YMutableDictionary::dictionary();
    // Both local items could match a query for this class, yet one result is expected, because the
    // entry of the other program was never pushed.
    everything->setObjectForKey(str(kYKeychainClassGenericPassword), str(kYKeychainClass));
    ASSERT_EQ(one.keychain->copyAllAttributes(everything, &all), 0);
    ASSERT_EQ(all->count(), 1u) << "local items are not added";
    EXPECT_EQ(secretOf(one.keychain->passwordForService(str("uid-1"))), "one");
    EXPECT_EQ(local->reads, reads);
    // Not in the cloud: the local keychain answers.
    EXPECT_EQ(secretOf(one.keychain->passwordForService(str("uid-x"))), "theirs");

    // An update replaces the cloud file by one of a new name and updates the local item.
    putEntry(one.keychain, "uid-1", "Halvane Computer: pc", "two");
    // Waits until the new file is there and the old one gone. A check for one item alone would
    // already pass before the update had arrived.
    ASSERT_TRUE(pumpUntil([&] { return onlyItemOtherThan(first); }, gs::kBound));
    EXPECT_EQ(secretOf(local->passwordForService(str("uid-1"))), "two");
    EXPECT_EQ(secretOf(one.keychain->passwordForService(str("uid-1"))), "two");
    // One that gives only the secret keeps the item's other attributes in the cloud too.
    const std::string second = cloudItemNames()[0];
    // With null attributes only the secret is new. As the cloud file is written anew as a whole,
    // label and account have to be carried over from the existing item; the Python output below
    // shows that they are.
    ASSERT_EQ(one.keychain->setPasswordForService(str("uid-1"), nullptr, bytesOf("three")), 0);
    ASSERT_TRUE(pumpUntil([&] { return onlyItemOtherThan(second); }, gs::kBound));
    const std::string described = python(
        "d = plistlib.loads(tree(items()[0]))\nprint(d[\"label\"], d[\"account\"], d[\"service\"], len(d[\"data\"]))\n");
    EXPECT_EQ(described, "Halvane Computer: pc ann uid-1 16");
    EXPECT_EQ(secretOf(one.keychain->passwordForService(str("uid-1"))), "three");
    EXPECT_EQ(one.keychain->itemCount(), 1);

    // Items that are not the product's stay local; queries with unknown keys touch nothing.
    ASSERT_EQ(one.keychain->setPassword(bytesOf("pw"), str("Halvane Cloud Keychain")), 0);
    EXPECT_EQ(one.keychain->itemCount(), 1);
    // The query names an existing service besides the unknown key. If the unknown key were just
    // ignored, uid-1 would match and be deleted.
    YSmartPtr<YMutableDictionary> bad = entryItem("uid-1", nullptr, nullptr);
    bad->setObjectForKey(str("x"), str("colour"));
    EXPECT_EQ(one.keychain->deleteItems(bad), kYResultInvalidArguments);
    EXPECT_EQ(one.keychain->itemCount(), 1);

    // Removal takes the cloud files and the local items.
    ASSERT_EQ(one.keychain->removePasswordForService(str("uid-1")), 0);
    EXPECT_EQ(one.keychain->itemCount(), 0);
    EXPECT_FALSE(local->passwordForService(str("uid-1")));
    ASSERT_TRUE(cloudItemCountIs(0));
    EXPECT_EQ(secretOf(local->passwordForAccount(str("Halvane Cloud Keychain"))), "pw");
}

// Runs two computers in one process, one with the real keyring and one with a recording keychain.
// An entry written or removed on the first must reach the local keychain of the second by way of
// the cloud, while the second's own password item stays untouched.
TEST_F(KeychainCloudKeyring, TwoComputersShareTheEntriesAndOnlyTheProductsItems)
{
    ASSERT_TRUE(logIn(session_));
    HVGSConnection* second = otherSession();
    YCloudFileStorageDropbox* storageOne = syncedStorage("one", session_);
    YCloudFileStorageDropbox* storageTwo = syncedStorage("two", second);
    YSmartPtr<RecordingKeychain> localTwo = recording();
    ASSERT_EQ(localTwo->setPassword(bytesOf("shared"), str("Halvane Cloud Keychain")), 0);
    Computer one = computer(keyring_, storageOne);
    Computer two = computer(localTwo, storageTwo);
    // The second has no keychain yet; it opens the first's once the info file arrives.
    EXPECT_EQ(two.keychain->setPassword(str("shared"), false), kYResultFail);
    ASSERT_EQ(one.keychain->setPassword(str("shared"), true), 0);
    ASSERT_TRUE(pumpUntil([&] { return two.keychain->state() == kYKeychainCloudStateSynchronized; }, gs::kBound));

    putEntry(one.keychain, "uid-9", "Halvane Computer: host.example", "s3cret");
    ASSERT_TRUE(pumpUntil([&] { return localTwo->item("service", str("uid-9")); }, gs::kBound));
    EXPECT_EQ(secretOf(localTwo->passwordForService(str("uid-9"))), "s3cret");
    EXPECT_EQ(utf8(localTwo->item("service", str("uid-9"))->stringForKey(str("label"))), "Halvane Computer: host.example");
    // The first computer's keyring takes the write on its own thread.
    ASSERT_TRUE(keyringSettled(keyring_.get()));
    // secret-tool reads the keyring from outside, so this does not depend on the keychain's own
    // reading code.
    EXPECT_EQ(commandOutput("secret-tool lookup service uid-9 2>/dev/null"), "s3cret");
    ASSERT_EQ(two.items->items.size(), 1u);
    YSmartPtr<YDictionary> reported = two.items->items[0];
    EXPECT_EQ(utf8(reported->stringForKey(str("account"))), "ann");
    ASSERT_TRUE(reported->dataForKey(str("data")));
    // The reported item still carries encrypted data: the 6 bytes of the secret appear as one
    // 16-byte block. The attributes are readable, and the fields used only for storage are taken
    // out.
    EXPECT_EQ(reported->dataForKey(str("data"))->length(), 16u);
    EXPECT_NE(secretOf(reported->dataForKey(str("data"))), "s3cret");
    for (const char* hidden : {"path", "isEncrypted"}) EXPECT_FALSE(reported->objectForKey(str(hidden))) << hidden;
    EXPECT_EQ(two.keychain->itemCount(), 1);

    ASSERT_EQ(one.keychain->removePasswordForService(str("uid-9")), 0);
    ASSERT_TRUE(pumpUntil([&] { return !localTwo->item("service", str("uid-9")); }, gs::kBound));
    // A removal is reported as well, so the list now holds one record for the addition and one for
    // the removal.
    EXPECT_EQ(two.items->items.size(), 2u);
    ASSERT_TRUE(keyringSettled(keyring_.get()));
    EXPECT_EQ(commandOutput("secret-tool lookup service uid-9 2>/dev/null"), "");

    // A file of another program, under the keychain's key, neither replaces nor removes the
    // second computer's own password item.
    HVGSConnection* third = otherSession();
    // Opened before the upload, as the records awaited below may be written as soon as the main
    // loop runs.
    LogCapture log;
    // Python takes the real item key out of the info file, so the forged item decrypts correctly
    // and has the same service and account as the password item. Its label alone marks it as
    // foreign.
    uploadFromPython(third,
                     "p = ecb(key(\"shared\"), plistlib.loads(tree(\"info.keychain\"))[\"secret\"], False)\n"
                     "d = {\"class\": \"genericPassword\", \"service\": \"Halvane Cloud Keychain\",\n"
                     "     \"account\": \"Halvane Cloud Keychain\", \"label\": \"Other program\"}\n"
                     "print(\"F.credentials\", item(p[15:47], d, b\"taken over\").hex())\n");
    // Both computers log into the same capture under the same tag, so two records are awaited, one
    // from each.
    ASSERT_TRUE(logSeen(log, kTag, "keychain item F.credentials of another kind skipped", 2));
    cloud(third, "delete", "/F.credentials");
    ASSERT_TRUE(logSeen(log, "YCloudFileStorageDropbox", "deleted in cloud, removing", 2));
    // Lets work that is already queued finish, so that a wrongly made removal would have happened
    // before the password item is checked.
    pumpPending();
    EXPECT_EQ(secretOf(localTwo->passwordForAccount(str("Halvane Cloud Keychain"))), "shared");
    ASSERT_TRUE(keyringSettled(keyring_.get()));
    // This test never put a password item into the keyring, so output here would mean that the
    // foreign file had been written into it.
    EXPECT_EQ(commandOutput("secret-tool lookup service 'Halvane Cloud Keychain' 2>/dev/null"), "");
    EXPECT_EQ(two.keychain->itemCount(), 0);
}

// Changes the password once with success and once with a failing disk write, then opens the result
// from a second computer.
TEST_F(KeychainCloudLive, APasswordChangeRewrapsTheKeyAndAFailedOneKeepsTheOldPassword)
{
    ASSERT_TRUE(logIn(session_));
    YCloudFileStorageDropbox* storage = syncedStorage("one", session_);
    YSmartPtr<RecordingKeychain> local = recording();
    putEntry(local, "uid-1", "Halvane Computer: pc", "one");
    Computer one = computer(local, storage);
    EXPECT_EQ(one.keychain->changePassword(str("new")), kYResultFail) << "no keychain open yet";
    ASSERT_EQ(one.keychain->setPassword(str("old"), true), 0);
    ASSERT_TRUE(cloudItemCountIs(1));
    const std::string name = cloudItemNames()[0];
    const std::string itemBytes = tree(name);
    // Tries both passwords on the uploaded info file and prints whether the marker appears for
    // each. [False, True] means that only the new one unwraps the key.
    const std::string opens = "i = plistlib.loads(tree(\"info.keychain\"))\n"
                              "print([ecb(key(p), i[\"secret\"], False)[1:14] == MARKER for p in (\"old\", \"new\")])\n";

    LogCapture log;
    ASSERT_EQ(one.keychain->changePassword(str("new")), 0);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "password changed successfully"));
    ASSERT_TRUE(pumpUntil([&] { return python(opens) == "[False, True]"; }, gs::kBound));
    // The item key stays the same and is just wrapped anew, so the item file must keep both its
    // name and its bytes.
    EXPECT_EQ(cloudItemNames(), std::vector<std::string>{name});
    EXPECT_EQ(tree(name), itemBytes);
    EXPECT_TRUE(one.keychain->checkPassword(str("new")));
    EXPECT_EQ(one.keychain->state(), kYKeychainCloudStateSynchronized);

    // The save fails: the old password and its wrapped key hold, also at the next start.
    const std::string info = readLocal(top_ / "one" / "info.keychain");
    // Makes file replacement fail as on a full disk. The setting is static and lasts until it is
    // reset, which is why the check in between is an EXPECT: it does not leave the test before the
    // reset.
    YFileReplacement::setWriteFunctionForTesting([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    EXPECT_LT(one.keychain->changePassword(str("third")), 0);
    YFileReplacement::setWriteFunctionForTesting(nullptr);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "restoring old password hash"));
    EXPECT_TRUE(one.keychain->checkPassword(str("new")));
    EXPECT_EQ(readLocal(top_ / "one" / "info.keychain"), info);
    // Switching the storage off closes the keychain, and switching it on loads the info file
    // again. No password is given here, so reaching Synchronized shows that the kept password
    // still fits the file on disk.
    storage->setEnabled(false, nullptr);
    EXPECT_EQ(one.keychain->state(), kYKeychainCloudStateOff);
    EXPECT_EQ(one.keychain->itemCount(), -1);
    storage->setEnabled(true, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return one.keychain->state() == kYKeychainCloudStateSynchronized; }, gs::kBound));
    EXPECT_EQ(secretOf(one.keychain->passwordForService(str("uid-1"))), "one");

    // Another computer opens it with the new password only.
    YCloudFileStorageDropbox* second = syncedStorage("two", otherSession());
    Computer two = computer(recording(), second);
    EXPECT_EQ(two.keychain->setPassword(str("old"), false), kYKeychainCloudErrorWrongPassword);
    EXPECT_EQ(two.keychain->setPassword(str("new"), false), 0);
    EXPECT_EQ(secretOf(two.keychain->passwordForService(str("uid-1"))), "one");
}

// After deletion the cloud holds neither the info file nor item files, and the keychain forgets
// its password. The local entries must survive.
TEST_F(KeychainCloudLive, DeletingTheCloudKeychainKeepsTheLocalItems)
{
    ASSERT_TRUE(logIn(session_));
    YCloudFileStorageDropbox* storage = syncedStorage("one", session_);
    YSmartPtr<RecordingKeychain> local = recording();
    putEntry(local, "uid-1", "Halvane Computer: a", "one");
    putEntry(local, "uid-2", "Halvane Computer: b", "two");
    Computer one = computer(local, storage);
    ASSERT_EQ(one.keychain->setPassword(str("pw"), true), 0);
    ASSERT_TRUE(cloudItemCountIs(2));
    // A file in the same folder that does not belong to the keychain. It must still be there
    // afterwards, so deleting means removing the keychain's own files and not emptying the folder.
    ASSERT_TRUE(storage->storeData(bytesOf("kept"), str("notes.txt")) == 0);

    ASSERT_EQ(one.keychain->deleteAllCloudItems(), 0);
    ASSERT_TRUE(pumpUntil([&] { return !inTree("info.keychain") && cloudItemNames().empty() && tree("notes.txt") == "kept"; },
                          gs::kBound));
    ASSERT_TRUE(inStep(storage));
    EXPECT_EQ(one.keychain->state(), kYKeychainCloudStateUninitialized);
    EXPECT_FALSE(one.keychain->hasPassword());
    EXPECT_EQ(one.keychain->itemCount(), -1);
    EXPECT_EQ(local->items.size(), 2u);
    // No cloud keychain is open any more, so the local keychain answers this lookup.
    EXPECT_EQ(secretOf(one.keychain->passwordForService(str("uid-2"))), "two");
}

TEST_F(KeychainCloudLive, StatesFollowTheStorageAndANewerInfoFileStopsEverything)
{
    // Made but neither enabled nor logged in, unlike the storages in the other tests, so that the
    // states before the first synchronisation can be observed.
    YCloudFileStorageDropbox* storage = makeStorage(top_ / "one", session_);
    YSmartPtr<RecordingKeychain> local = recording();
    LogCapture log;
    Computer one = computer(local, nullptr);
    one.keychain->setStorage(storage, str("/"));
    EXPECT_EQ(one.keychain->state(), kYKeychainCloudStateOff);
    storage->setEnabled(true, nullptr);
    EXPECT_EQ(one.keychain->state(), kYKeychainCloudStateOffline);
    // Holds the first folder listing. Without it the storage could finish before the poll ever saw
    // StorageSyncing.
    service_->script("{\"faults\": {\"list_folder\": [\"stall\"]}}");
    ASSERT_TRUE(logIn(session_));
    ASSERT_TRUE(pumpUntil([&] { return one.keychain->state() == kYKeychainCloudStateStorageSyncing; }, gs::kBound));
    storage->setEnabled(false, nullptr);
    // The fault is lifted while the storage is off; enabling it again then starts a listing that
    // can complete.
    service_->script("{}");
    storage->setEnabled(true, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return one.keychain->state() == kYKeychainCloudStateUninitialized; }, gs::kBound));
    // 0 Off is where it starts and is not recorded. Then come 1 Offline when enabled without a
    // login, 2 StorageSyncing after the login, 0 when switched off, 2 when switched on again, and
    // 3 Uninitialized, as the synchronised storage holds no info file.
    EXPECT_EQ(one.states->states, (std::vector<YKeychainCloudState>{1, 2, 0, 2, 3}));
    for (const char* change : {"state change 0 -> 1", "state change 1 -> 2", "state change 2 -> 0",
                               "state change 0 -> 2", "state change 2 -> 3"})
        EXPECT_EQ(logCount(log, change), 1u) << change;

    // Another computer writes an info file of a newer version: nothing is read or written.
    putEntry(local, "uid-1", "Halvane Computer: a", "one");
    ASSERT_EQ(one.keychain->setPassword(str("pw"), true), 0);
    ASSERT_TRUE(cloudItemCountIs(1));
    // Same password and a well-formed file; only the version differs. The open keychain has to
    // stop because of the version alone.
    uploadFromPython(otherSession(), "print(\"info.keychain\", info(\"pw\", bytes(32), version=2).hex())\n");
    ASSERT_TRUE(pumpUntil([&] { return one.keychain->state() == kYKeychainCloudStateNewerVersion; }, gs::kBound));
    EXPECT_EQ(one.keychain->itemCount(), -1);
    putEntry(one.keychain, "uid-2", "Halvane Computer: b", "two");
    // Not even a typed password may replace the newer file, and the state must not move to one for
    // a wrong or missing password.
    EXPECT_EQ(one.keychain->setPassword(str("pw"), true), kYResultFail);
    EXPECT_EQ(one.keychain->state(), kYKeychainCloudStateNewerVersion);
    EXPECT_EQ(storage->localState()->modified()->count(), 0u);
    EXPECT_EQ(python("print(plistlib.loads(tree(\"info.keychain\"))[\"version\"])\n"), "2");
    // The entry pushed earlier stays in the cloud, and uid-2, written while the version was too
    // new, has not been added: 1 file, not 0 or 2.
    EXPECT_EQ(cloudItemNames().size(), 1u);
}

// Stops the keyring daemon under a running keychain. Local reads must fail with an error, while
// creating and using the cloud keychain still works.
TEST_F(KeychainCloudKeyring, WithoutAKeyringDaemonTheLocalKeychainFailsAndTheCloudGoesOn)
{
    ASSERT_TRUE(logIn(session_));
    YCloudFileStorageDropbox* storage = syncedStorage("one", session_);
    Computer one = computer(keyring_, storage);
    // Declared before the daemon is stopped, so its destructor starts the daemon again however the
    // test ends. Other tests of the suite share the same session and need it running.
    struct Restart {
        ~Restart() { EXPECT_EQ(keyringSession_->startKeyring(), ""); }
    } restart;
    keyringSession_->stopKeyring();
    // Bounds how long a call waits without a daemon. keyring_ belongs to this test alone, so the
    // setting does not carry over.
    keyring_->setCallTimeout(5.0);
    YSmartPtr<YData> secret;
    EXPECT_EQ(one.keychain->copyData(entryItem("uid-1", nullptr, nullptr), &secret), kYResultFail);
    EXPECT_EQ(one.keychain->state(), kYKeychainCloudStateUninitialized);
    // Creating needs no local item; pushing finds none.
    EXPECT_EQ(one.keychain->setPassword(str("pw"), true), 0);
    EXPECT_EQ(one.keychain->state(), kYKeychainCloudStateSynchronized);
    EXPECT_EQ(one.keychain->itemCount(), 0);
    // The open cloud keychain has no uid-1, so the local keychain is asked and its failure is
    // passed on to the caller.
    EXPECT_EQ(one.keychain->copyData(entryItem("uid-1", nullptr, nullptr), &secret), kYResultFail);
    EXPECT_FALSE(secret);
}

} // namespace
