// The libsecret keychain against a private gnome-keyring-daemon, with secret-tool as the second
// opinion on what is stored: the store's own answers as threads other than the main one get them,
// and the main thread's calls, which never wait on D-Bus.

#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinuxStore.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PrivateSessionBus.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/Keychain/KeychainTestSession.h"
#include "ZoduDideruz/Keychain/MKeychainVNCStuff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using halvane::test::SecretServiceSession;

// The pointer returned is a temporary that lives to the end of the full expression. S("x").get()
// may therefore be passed straight into a call, but the raw pointer must not be kept for a later
// statement.
YSmartPtr<YString> S(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// The length comes from the string, so zero bytes and empty data survive. A plain literal turns
// into std::string only up to its first zero byte, so binary input needs the (pointer, length)
// form, as in std::string("\0\xff\x01", 3).
YSmartPtr<YData> D(const std::string& bytes)
{
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

// Null data gives "<null>" while empty data gives "", so a comparison tells a missing secret from
// an empty one.
std::string bytesOf(const YData* data)
{
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length())
                : std::string("<null>");
}

// A dictionary of text pairs: key, value, key, value...
YSmartPtr<YMutableDictionary> dict(std::initializer_list<const char*> pairs)
{
    auto result = YMutableDictionary::dictionary();
    // The list must hold an even number of entries: the loop steps by two and stops only when it
    // meets end() exactly. Values are all text here, so tests add data, dates and numbers
    // afterwards with setObjectForKey.
    for (auto at = pairs.begin(); at != pairs.end(); at += 2)
        result->setObjectForKey(S(at[1]).get(), S(at[0]).get());
    return result;
}

// Runs the body on a thread of its own, where calls wait for the store's answer.
void offMain(const std::function<void()>& body)
{
    // The join makes it safe for a body to capture the test's locals by reference. An ASSERT_
    // inside the body leaves only the body, so the test carries on after offMain returns.
    std::thread thread(body);
    thread.join();
}

std::string text(const YDictionary* dictionary, const char* key)
{
    YSmartPtr<YString> value = dictionary ? dictionary->stringForKey(S(key).get()) : nullptr;
    return value ? value->UTF8String() : "<none>";
}

// The command's standard output, bytes as they come; the exit status in `status`.
std::string run(const std::string& command, int* status = nullptr, const std::string* input = nullptr)
{
    std::string full = command;
    std::string inputPath = halvane::test::testHome() + "/stdin";
    if (input) {
        // The stream is a temporary, closed and flushed at the end of this statement, before the
        // shell opens the file. The path is the same for every call, so two calls with input must
        // not overlap.
        std::ofstream(inputPath, std::ios::binary) << *input;
        full += " < '" + inputPath + "'";
    }
    // A command that redirects its own error stream, such as one ending in "2>&1", is left alone;
    // for the others the error text is dropped so that it cannot mix with a secret.
    if (full.find("2>") == std::string::npos) full += " 2>/dev/null";
    FILE* pipe = popen(full.c_str(), "r");
    std::string output;
    char buffer[4096];
    size_t count;
    // Reading by count rather than by line keeps zero bytes and a missing final newline. Reading
    // to the end before pclose also lets the command finish its writing.
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    // pclose gives a wait status, not the bare exit code: 0 still means success, but an exit code
    // of 1 arrives as 256 on Linux. Callers here compare it with 0 only.
    int rc = pclose(pipe);
    if (status) *status = rc;
    return output;
}

// Holds the shared private service and a fresh keychain for each test. Secrets written by one test
// would reach the next through that service, so SetUp empties it first.
class KeychainLinux : public testing::Test {
protected:
    // One service for the whole program, stopped when it ends: the process keeps its first
    // session bus connection, so a second bus could not be reached (repeated runs included).
    static void SetUpTestSuite()
    {
        // With a tool missing, session_ stays null and startFailure_ empty, so nothing here
        // reports it; SetUp checks the same four tools before it uses anything else.
        for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool", "gdbus"})
            if (halvane::test::findTool(tool).empty()) return;
        static SecretServiceSession session;
        // Being static, this runs once however often the suite is set up. The result is kept so
        // that a failed start is reported by each test's SetUp rather than tried again.
        static const std::string failure = session.start();
        session_ = &session;
        startFailure_ = failure;
    }

    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("dbus-daemon");
        HALVANE_REQUIRE_TOOL("gnome-keyring-daemon");
        HALVANE_REQUIRE_TOOL("secret-tool");
        HALVANE_REQUIRE_TOOL("gdbus");
        ASSERT_EQ(startFailure_, "");
        keychain_ = YMake<YKeychainLinux>();
        // Each test starts from an empty store: ours and the other application's items go.
        YResult emptied = kYResultFail;
        // An empty query matches every item of ours. The call is made off the main thread because
        // there the result is the store's own answer; on the main thread OK would only mean the
        // delete was taken.
        offMain([&] { emptied = keychain_->deleteItems(YDictionary::dictionary().get()); });
        ASSERT_EQ(emptied, kYResultOK);
        // The keychain's delete leaves items outside its schema alone, so the one stored by
        // ItemsOfOtherApplicationsAreNeverMatched has to be cleared with the other tool.
        run("secret-tool clear service shared-name");
    }

    // How many of our items have the attribute.
    int64_t countWith(const char* key, const char* value)
    {
        // A failed query gives -1, so that an expected count of 0 cannot be met by an error. It
        // asks on the calling thread, so tests call it inside offMain.
        YSmartPtr<YArray> items;
        if (keychain_->copyAllAttributes(dict({key, value}).get(), &items) != kYResultOK) return -1;
        return int64_t(items->count());
    }

    // Static because gtest makes a new fixture object for each test while the service outlives
    // them all; keychain_ below is made anew each time.
    static inline SecretServiceSession* session_ = nullptr;
    static inline std::string startFailure_;
    YSmartPtr<YKeychainLinux> keychain_;
};

TEST_F(KeychainLinux, SetPasswordTwiceLeavesOneItemWithTheSecondSecret)
{
    offMain([&] {
        // The one name is stored as both the service and the account, which is why the reads below
        // find the item by either.
        ASSERT_EQ(keychain_->setPassword(D("first").get(), S("Halvane Cloud Keychain").get()), kYResultOK);
        ASSERT_EQ(keychain_->setPassword(D("second").get(), S("Halvane Cloud Keychain").get()), kYResultOK);
        EXPECT_EQ(countWith("account", "Halvane Cloud Keychain"), 1);
        EXPECT_EQ(bytesOf(keychain_->passwordForAccount(S("Halvane Cloud Keychain").get()).get()), "second");
        EXPECT_EQ(bytesOf(keychain_->passwordForService(S("Halvane Cloud Keychain").get()).get()), "second");
        YSmartPtr<YDictionary> attributes = keychain_->attributesForService(S("Halvane Cloud Keychain").get());
        EXPECT_EQ(text(attributes.get(), "account"), "Halvane Cloud Keychain");
        EXPECT_EQ(text(attributes.get(), "class"), "genericPassword");
        // Attribute reads leave the secret out; it comes only through the password and data calls.
        EXPECT_FALSE(attributes->objectForKey(S("data").get()));
        // The outside tool is a check on what really reached the service, since the keychain can
        // answer its own reads from what it remembers.
        EXPECT_EQ(run("secret-tool lookup service 'Halvane Cloud Keychain' account 'Halvane Cloud Keychain'"),
                  "second");
    });
}

TEST_F(KeychainLinux, MissingItemsReadAsNullAndRemovingThemSucceeds)
{
    offMain([&] {
        EXPECT_FALSE(keychain_->passwordForService(S("no-such-uid").get()));
        EXPECT_FALSE(keychain_->passwordForAccount(S("nobody").get()));
        EXPECT_FALSE(keychain_->attributesForService(S("no-such-uid").get()));
        YSmartPtr<YData> untouched = D("kept");
        // The out pointer starts with a known object, so the identity check after the call shows
        // that a failed copyData leaves the caller's pointer as it was.
        YSmartPtr<YData> out = untouched;
        EXPECT_EQ(keychain_->copyData(dict({"service", "no-such-uid"}).get(), &out), kYResultFail);
        EXPECT_EQ(out.get(), untouched.get());
        // Removing what is not there counts as success, unlike reading it through copyData, which
        // fails.
        EXPECT_EQ(keychain_->removePasswordForService(S("no-such-uid").get()), kYResultOK);
        EXPECT_EQ(keychain_->removePasswordForAccount(S("nobody").get()), kYResultOK);
    });
}

TEST_F(KeychainLinux, ServiceItemsCarryTheirAttributesAndGoTogether)
{
    offMain([&] {
        // The service is left out of the dictionary because setPasswordForService takes it, and
        // the secret, as arguments of their own.
        auto attributes = dict({"account", "alice", "label", "Halvane Computer: host.example"});
        ASSERT_EQ(keychain_->setPasswordForService(S("uid-1").get(), attributes.get(), D("pw-1").get()),
                  kYResultOK);
        EXPECT_FALSE(attributes->objectForKey(S("data").get())) << "the caller's dictionary keeps no secret";
        YSmartPtr<YDictionary> stored = keychain_->attributesForService(S("uid-1").get());
        EXPECT_EQ(text(stored.get(), "account"), "alice");
        EXPECT_EQ(text(stored.get(), "label"), "Halvane Computer: host.example");
        EXPECT_TRUE(YCastPtr<YDate>(stored->objectForKey(S("cdate").get()).get()));
        EXPECT_TRUE(YCastPtr<YDate>(stored->objectForKey(S("mdate").get()).get()));

        // A second write of the service updates the same item.
        ASSERT_EQ(keychain_->setPasswordForService(S("uid-1").get(), nullptr, D("pw-2").get()), kYResultOK);
        EXPECT_EQ(countWith("service", "uid-1"), 1);
        EXPECT_EQ(bytesOf(keychain_->passwordForService(S("uid-1").get()).get()), "pw-2");
        // The second write passed null attributes, which changes the secret and leaves the stored
        // account in place.
        EXPECT_EQ(text(keychain_->attributesForService(S("uid-1").get()).get(), "account"), "alice");

        ASSERT_EQ(keychain_->removePasswordForService(S("uid-1").get()), kYResultOK);
        EXPECT_FALSE(keychain_->passwordForService(S("uid-1").get()));
    });
}

TEST_F(KeychainLinux, DeleteRemovesEveryMatchAndNothingElse)
{
    offMain([&] {
        // Each query names a different service, so none finds an earlier item and three are added.
        // A query on the shared server would have updated the first item instead.
        for (const char* service : {"a", "b", "c"})
            ASSERT_EQ(keychain_->addOrUpdate(dict({"service", service}).get(),
                                             dict({"service", service, "server", "shared.example"}).get()),
                      kYResultOK);
        // This item has no server attribute, so it must outlive the delete below.
        ASSERT_EQ(keychain_->setPassword(D("x").get(), S("other").get()), kYResultOK);
        EXPECT_EQ(countWith("server", "shared.example"), 3);
        ASSERT_EQ(keychain_->deleteItems(dict({"server", "shared.example"}).get()), kYResultOK);
        EXPECT_EQ(countWith("server", "shared.example"), 0);
        EXPECT_EQ(bytesOf(keychain_->passwordForAccount(S("other").get()).get()), "x");
    });
}

TEST_F(KeychainLinux, UpdateChangesTheFirstMatchAndKeepsWhatItIsNotGiven)
{
    offMain([&] {
        // The first call finds no match and adds the item with all of these attributes; the second
        // finds it and gives only label and account, so desc, generic and the secret must come
        // through unchanged.
        auto first =
            dict({"class", "genericPassword", "service", "s", "account", "a", "desc", "kept", "generic", "g"});
        first->setObjectForKey(D("secret").get(), S("data").get());
        ASSERT_EQ(keychain_->addOrUpdate(dict({"service", "s"}).get(), first.get()), kYResultOK);

        ASSERT_EQ(keychain_->addOrUpdate(dict({"service", "s"}).get(),
                                         dict({"label", "new label", "account", "b"}).get()),
                  kYResultOK);
        YSmartPtr<YArray> items;
        ASSERT_EQ(keychain_->copyAllAttributes(dict({"service", "s"}).get(), &items), kYResultOK);
        ASSERT_EQ(items->count(), 1u);
        auto* item = YCastPtr<YDictionary>(items->objectAtIndex(0));
        EXPECT_EQ(text(item, "account"), "b");
        EXPECT_EQ(text(item, "label"), "new label");
        EXPECT_EQ(text(item, "desc"), "kept");
        EXPECT_EQ(text(item, "generic"), "g");
        EXPECT_EQ(bytesOf(keychain_->passwordForService(S("s").get()).get()), "secret");

        // A binary generic replaces the text one, and back, each losslessly.
        auto binary = YMutableDictionary::dictionary();
        // The bytes 00 ff 01 are neither valid text nor free of zero bytes, so they survive only
        // through the hex-encoded attribute. The text "g" must go at the same time, or the item
        // would hold two values for one key.
        binary->setObjectForKey(D(std::string("\0\xff\x01", 3)).get(), S("generic").get());
        ASSERT_EQ(keychain_->addOrUpdate(dict({"service", "s"}).get(), binary.get()), kYResultOK);
        // Kept in a variable because its cdate is used again further down, after another update of
        // the item.
        YSmartPtr<YDictionary> now = keychain_->attributesForService(S("s").get());
        EXPECT_EQ(bytesOf(now->dataForKey(S("generic").get()).get()), std::string("\0\xff\x01", 3));
        ASSERT_EQ(keychain_->addOrUpdate(dict({"service", "s"}).get(), dict({"generic", "text again"}).get()),
                  kYResultOK);
        EXPECT_EQ(text(keychain_->attributesForService(S("s").get()).get(), "generic"), "text again");

        // The dates the store keeps find the item again.
        auto byDate = dict({"service", "s"});
        // The date was read before the last update and still matches, so an update must leave the
        // creation date alone.
        byDate->setObjectForKey(now->objectForKey(S("cdate").get()).get(), S("cdate").get());
        YSmartPtr<YData> data;
        EXPECT_EQ(keychain_->copyData(byDate.get(), &data), kYResultOK);
        // 1000 seconds after the epoch is a well-formed date that no item has, so the answer is a
        // plain failure and not kYResultInvalidArguments.
        byDate->setObjectForKey(YDate::dateWithTimeIntervalSince1970(1000.0).get(), S("cdate").get());
        EXPECT_EQ(keychain_->copyData(byDate.get(), &data), kYResultFail);
    });
}

TEST_F(KeychainLinux, SecretsRoundTripByteForByte)
{
    offMain([&] {
        std::string all;
        for (int i = 0; i < 256; ++i)
            all += char(i);
        // In turn: empty; with zero bytes inside and at the end; not valid UTF-8, since c3 needs a
        // continuation byte and 28 is none; every byte value once; and one far longer than the
        // buffer in run, so that it takes several reads.
        const std::string secrets[] = {
            "", std::string("a\0b\0", 4), "\xc3\x28 not UTF-8 \xff\xfe", all, std::string(100000, 'z'),
        };
        for (const std::string& secret : secrets) {
            // The sizes are 0, 4, 15, 256 and 100000, all different, so the size alone names the
            // failing secret without printing raw bytes.
            SCOPED_TRACE(secret.size());
            ASSERT_EQ(keychain_->setPassword(D(secret).get(), S("bytes").get()), kYResultOK);
            EXPECT_EQ(bytesOf(keychain_->passwordForAccount(S("bytes").get()).get()), secret);
            // For the empty secret this matches even if no item exists, because the tool prints
            // nothing in either case. The read above settles it, as a missing item would give
            // "<null>".
            EXPECT_EQ(run("secret-tool lookup account bytes"), secret);
        }
    });
}

TEST_F(KeychainLinux, SecretToolSeesOurItemsAndWeReadItsItems)
{
    offMain([&] {
        auto attributes = dict({"account", "bob", "server", "vnc.example", "desc", "d", "label", "L"});
        ASSERT_EQ(keychain_->setPasswordForService(S("uid-7").get(), attributes.get(), D("s3cret").get()),
                  kYResultOK);
        // The redirect joins the tool's error stream to its output, so the whole listing is
        // searched whichever stream a line is printed on.
        std::string listing = run("secret-tool search --all service uid-7 2>&1");
        // Class and service are not in the dictionary passed above, so their lines show that the
        // keychain fills them in. The label has to appear twice, as the item's own label and as an
        // attribute.
        for (const char* line :
             {"label = L", "secret = s3cret", "attribute.class = genericPassword", "attribute.account = bob",
              "attribute.service = uid-7", "attribute.server = vnc.example", "attribute.desc = d",
              "attribute.label = L", "schema = org.halvane.Keychain"})
            EXPECT_NE(listing.find(line), std::string::npos) << line << " in\n" << listing;

        int status = -1;
        std::string secret = "from\nsecret-tool";
        // The xdg:schema attribute is what makes the item one of ours. The secret goes in on
        // standard input, and its inner newline must come back unchanged.
        run("secret-tool store --label=T xdg:schema org.halvane.Keychain class genericPassword service uid-8 "
            "account carol",
            &status, &secret);
        ASSERT_EQ(status, 0);
        // A keychain reads the store once, at its start: one made now sees the other tool's item.
        auto later = YMake<YKeychainLinux>();
        EXPECT_EQ(bytesOf(later->passwordForService(S("uid-8").get()).get()), secret);
        EXPECT_EQ(text(later->attributesForService(S("uid-8").get()).get(), "account"), "carol");
    });
}

TEST_F(KeychainLinux, ItemsOfOtherApplicationsAreNeverMatched)
{
    offMain([&] {
        int status = -1;
        std::string secret = "theirs";
        // Stored without our schema name, so the item belongs to someone else even though its
        // service and account use the same attribute names as ours.
        run("secret-tool store --label=Other service shared-name account shared-name", &status, &secret);
        ASSERT_EQ(status, 0);
        EXPECT_FALSE(keychain_->passwordForService(S("shared-name").get()));
        // An empty query is the widest delete there is, which makes it the strongest check that
        // the other application's item is left alone.
        EXPECT_EQ(keychain_->deleteItems(YDictionary::dictionary().get()), kYResultOK);
        EXPECT_EQ(run("secret-tool lookup service shared-name"), "theirs");
        EXPECT_FALSE(YCastPtr<MKeychainVNCStuff>(keychain_.get()));
    });
}

TEST_F(KeychainLinux, BadQueriesAreRefusedAndChangeNothing)
{
    offMain([&] {
        ASSERT_EQ(keychain_->setPassword(D("keep me").get(), S("victim").get()), kYResultOK);
        // Each bad entry is added to a query that does match the victim. If the entry were skipped
        // instead of refused, the delete or update below would hit the item and the last checks
        // would show it.
        auto badValue = [](const char* key, YObject* value) {
            auto query = dict({"account", "victim"});
            query->setObjectForKey(value, S(key).get());
            return query;
        };
        // Here the key itself is of the wrong type, not the value, so it cannot be built by
        // badValue.
        auto numberKey = dict({"account", "victim"});
        numberKey->setObjectForKey(S("x").get(), YNumber::numberWithInt(1).get());
        // Covers an unknown key, a class other than genericPassword, wrong value types, a key that
        // is not text, and no dictionary at all.
        YSmartPtr<YDictionary> bad[] = {
            dict({"acount", "victim"}),
            dict({"class", "internetPassword", "account", "victim"}),
            badValue("service", YNumber::numberWithInt(3).get()),
            badValue("generic", YNumber::numberWithInt(3).get()),
            badValue("cdate", S("yesterday").get()),
            badValue("data", S("text").get()),
            numberKey,
            nullptr,
        };
        YSmartPtr<YDictionary> good = dict({"account", "victim"});
        for (size_t i = 0; i < std::size(bad); ++i) {
            // The index names the failing entry in the order of the array, from 0 for the misspelt
            // key to 7 for null.
            SCOPED_TRACE(i);
            YSmartPtr<YDictionary> attributes;
            YSmartPtr<YArray> items;
            YSmartPtr<YData> data;
            EXPECT_EQ(keychain_->copyAttributes(bad[i].get(), &attributes), kYResultInvalidArguments);
            EXPECT_EQ(keychain_->copyAllAttributes(bad[i].get(), &items), kYResultInvalidArguments);
            EXPECT_EQ(keychain_->copyData(bad[i].get(), &data), kYResultInvalidArguments);
            EXPECT_EQ(keychain_->deleteItems(bad[i].get()), kYResultInvalidArguments);
            EXPECT_EQ(keychain_->addOrUpdate(bad[i].get(), good.get()), kYResultInvalidArguments);
            // The query is valid and matches, so only the check of the new attributes stands
            // between the bad entry and the stored item.
            EXPECT_EQ(keychain_->addOrUpdate(good.get(), bad[i].get()), kYResultInvalidArguments);
            EXPECT_FALSE(attributes || items || data);
        }
        EXPECT_EQ(countWith("account", "victim"), 1);
        EXPECT_EQ(bytesOf(keychain_->passwordForAccount(S("victim").get()).get()), "keep me");
    });
}

// The keyring daemon is stopped and started from the main thread: it dies with the thread that
// started it.
TEST_F(KeychainLinux, ReconnectsAfterTheKeyringDaemonRestarts)
{
    offMain([&] {
        ASSERT_EQ(keychain_->setPassword(D("one").get(), S("n").get()), kYResultOK);
        EXPECT_TRUE(keychain_->isReachable());
    });
    session_->stopKeyring();
    offMain([&] {
        EXPECT_FALSE(keychain_->isReachable());
        // With the daemon gone, the password read earlier is no longer answered from memory. A
        // daemon that is only paused behaves otherwise, as the stalled-service test shows.
        EXPECT_FALSE(keychain_->passwordForAccount(S("n").get()));
        EXPECT_EQ(keychain_->setPassword(D("lost").get(), S("n").get()), kYResultFail);
    });
    ASSERT_EQ(session_->startKeyring(), "");
    offMain([&] {
        EXPECT_TRUE(keychain_->isReachable());
        // The keyring survives the restart, and "lost" does not turn up: off the main thread a
        // refused write is reported to its caller and not kept for later.
        EXPECT_EQ(bytesOf(keychain_->passwordForAccount(S("n").get()).get()), "one");
        ASSERT_EQ(keychain_->setPassword(D("two").get(), S("n").get()), kYResultOK);
        EXPECT_EQ(bytesOf(keychain_->passwordForAccount(S("n").get()).get()), "two");
    });
}

TEST_F(KeychainLinux, AStalledServiceTimesOutAndIsUsedAgainOnceItAnswers)
{
    offMain([&] { ASSERT_EQ(keychain_->setPassword(D("one").get(), S("n").get()), kYResultOK); });
    // Shortened before the pause so that the write below gives up after about 0.3 seconds; the 5
    // second bound leaves room for a slow machine.
    keychain_->setCallTimeout(0.3);
    session_->pauseKeyring(true);
    offMain([&] {
        // What was read is answered without the service; a write waits for it, up to the time-out.
        EXPECT_EQ(bytesOf(keychain_->passwordForAccount(S("n").get()).get()), "one");
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(keychain_->setPassword(D("two").get(), S("n").get()), kYResultFail);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        // The refused write leaves the store's items unknown until it answers again.
        EXPECT_FALSE(keychain_->passwordForAccount(S("n").get()));
    });
    session_->pauseKeyring(false);
    // Back to the full time-out, because the read below has to fetch the items again and must not
    // fail just for taking longer than 0.3 seconds.
    keychain_->setCallTimeout(YKeychainLinux::kCallTimeoutSeconds);
    offMain([&] { EXPECT_EQ(bytesOf(keychain_->passwordForAccount(S("n").get()).get()), "one"); });
}

// The main thread's calls never wait: while the service is stopped they are answered at once
// (reads from what was read before, a write taken), the main loop turns, and the write reaches
// the store once it answers again.
TEST_F(KeychainLinux, TheMainThreadIsAnsweredAtOnceAndItsWritesLandOnceTheServiceAnswers)
{
    // SetUp's delete and the keychain's first read may still be finishing. Starting idle means
    // that the later waits are about this test's writes only.
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return keychain_->isIdle(); }));
    ASSERT_EQ(keychain_->setPasswordForService(S("uid-m").get(), dict({"account", "ann"}).get(), D("first").get()),
              kYResultOK);
    EXPECT_EQ(bytesOf(keychain_->passwordForService(S("uid-m").get()).get()), "first");
    // On the main thread OK means only that the write was taken, so the outside tool may be asked
    // only once the queue is empty.
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return keychain_->isIdle(); }));
    EXPECT_EQ(run("secret-tool lookup service uid-m"), "first");

    session_->pauseKeyring(true);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(keychain_->setPasswordForService(S("uid-m").get(), nullptr, D("typed while stalled").get()),
              kYResultOK);
    EXPECT_EQ(bytesOf(keychain_->passwordForService(S("uid-m").get()).get()), "typed while stalled");
    // The account comes from the first write, so a write still waiting is merged into the
    // remembered attributes and does not replace them.
    EXPECT_EQ(text(keychain_->attributesForService(S("uid-m").get()).get(), "account"), "ann");
    EXPECT_TRUE(keychain_->isReachable());
    int turns = 0;
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return ++turns > 20; }, 10));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    // The write is still waiting at this point, which proves that the answers above did not come
    // from the service.
    EXPECT_FALSE(keychain_->isIdle());
    session_->pauseKeyring(false);
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return keychain_->isIdle(); }));
    EXPECT_EQ(run("secret-tool lookup service uid-m"), "typed while stalled");
}

// Quitting while the service does not answer: the queued writes get a short while, then the
// call under way is cancelled, the write still queued is given up (and logged), and the end comes
// within two seconds.
TEST_F(KeychainLinux, TheEndIsNotHeldByAStalledService)
{
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return keychain_->isIdle(); }));
    // What the worker posted to the main loop holds the keychain until it is served.
    halvane::test::pumpPending();
    session_->pauseKeyring(true);
    // Two writes are needed: the first becomes the call under way and is cancelled, the second is
    // still queued. That is why the log line counts 1 and not 2.
    EXPECT_EQ(keychain_->setPassword(D("late").get(), S("n").get()), kYResultOK);
    EXPECT_EQ(keychain_->setPassword(D("later").get(), S("m").get()), kYResultOK);
    // Made before the keychain is dropped, since the warning is logged while it ends.
    halvane::test::LogCapture log;
    auto started = std::chrono::steady_clock::now();
    // Drops the last reference, so the keychain ends inside this statement and the time taken is
    // the time quitting would take.
    keychain_ = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_TRUE(log.contains("YKeychainLinux", kYLogLevelWarn, "1 keyring writes were given up at the end"));
    // The service is shared, so it must be running again before the next SetUp empties the store.
    // The checks above are EXPECT_ ones, so a failure there does not skip this line.
    session_->pauseKeyring(false);
}

TEST_F(KeychainLinux, CallersOnSeveralThreadsAreServedOneAtATime)
{
    offMain([&] {
        std::vector<std::thread> threads;
        // The threads only count their mismatches, and one check after the joins reports the
        // total.
        std::atomic<int> mismatches{0};
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([this, t, &mismatches] {
                // Each thread writes under its own name, so it must read back exactly what it last
                // wrote, however the calls of the four are interleaved.
                std::string name = "thread-" + std::to_string(t);
                for (int round = 0; round < 3; ++round) {
                    std::string secret = name + "/" + std::to_string(round);
                    if (keychain_->setPassword(D(secret).get(), S(name.c_str()).get()) != kYResultOK ||
                        bytesOf(keychain_->passwordForAccount(S(name.c_str()).get()).get()) != secret)
                        ++mismatches;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(mismatches.load(), 0);
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(countWith("account", ("thread-" + std::to_string(t)).c_str()), 1);
    });
}

// Told of the writes the store refused after the main thread was answered.
struct RefusedWrites : YObject {
    // Names are kept in the order told, so a test can check both which writes failed and that no
    // others were reported.
    std::vector<std::string> services;
    void failed(YKeychain*, YString* service) { services.push_back(service ? service->UTF8String() : "<none>"); }
};

// Every operation answers at once with a failure, nothing written anywhere else; the main
// thread's writes are answered at once and their failure told on the main loop. Run in a
// process of its own: a process keeps its first session bus connection.
void operateWithoutBus()
{
    std::string missing = "unix:path=" + halvane::test::testHome() + "/no-bus-here";
    // Must come before the keychain is made, because the first session bus connection stays for
    // the life of the process. Nothing listens at the path, so connecting fails at once and does
    // not run into a time-out.
    setenv("DBUS_SESSION_BUS_ADDRESS", missing.c_str(), 1);
    auto keychain = YMake<YKeychainLinux>();
    auto refused = YMake<RefusedWrites>();
    keychain->onWriteFailed.addSynchronous(refused.get(), &RefusedWrites::failed);
    auto started = std::chrono::steady_clock::now();
    auto query = dict({"service", "s"});
    YSmartPtr<YDictionary> attributes;
    YSmartPtr<YArray> items;
    YSmartPtr<YData> data;
    bool allFailed = false;
    offMain([&] {
        // The chain stops at the first call that does not fail, so allFailed is true only if every
        // call was made and gave the expected answer.
        allFailed = keychain->copyAttributes(query.get(), &attributes) == kYResultFail &&
                    keychain->copyAllAttributes(query.get(), &items) == kYResultFail &&
                    keychain->copyData(query.get(), &data) == kYResultFail &&
                    keychain->deleteItems(query.get()) == kYResultFail &&
                    keychain->addOrUpdate(query.get(), query.get()) == kYResultFail &&
                    keychain->setPassword(D("p").get(), S("n").get()) == kYResultFail &&
                    keychain->removePasswordForService(S("s").get()) == kYResultFail &&
                    !keychain->passwordForService(S("s").get()) && !keychain->isReachable() && !attributes &&
                    !items && !data;
    });
    bool mainAnswered = !keychain->passwordForService(S("s").get()) && !keychain->isReachable() &&
                        keychain->setPasswordForService(S("s").get(), nullptr, D("p").get()) == kYResultOK;
    // The list must be exactly {"s"}. The write for "n" was refused too, but its caller got the
    // failure directly, so it must not be told again here.
    bool told = halvane::test::pumpUntil([&] { return !refused->services.empty(); }, 10) &&
                refused->services == std::vector<std::string>{"s"};
    bool prompt = std::chrono::steady_clock::now() - started < std::chrono::seconds(5);
    std::error_code ignored;
    // When the folder does not exist, is_empty sets the error code and returns false, and the
    // second test then finds no keyrings folder. Either an empty folder or a missing keyrings
    // folder therefore passes.
    bool nothingWritten = std::filesystem::is_empty(halvane::test::testHome() + "/.local/share", ignored) ||
                          !std::filesystem::exists(halvane::test::testHome() + "/.local/share/keyrings");
    // The parent matches this line against its expected text, so a failure shows which of the five
    // conditions was not met.
    std::fprintf(stderr, "failed=%d main=%d told=%d prompt=%d clean=%d\n", allFailed, mainAnswered, told, prompt,
                 nothingWritten);
    std::exit(allFailed && mainAnswered && told && prompt && nothingWritten ? 0 : 1);
}

TEST(KeychainLinuxWithoutService, EveryOperationFailsAtOnce)
{
    // This style runs the test program again for the child instead of only forking, so the child
    // starts without the parent's threads or its bus connection.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(operateWithoutBus(), testing::ExitedWithCode(0), "failed=1 main=1 told=1 prompt=1 clean=1");
}

// A Secret Service that takes every call and never answers one, on a bus of the child's own:
// the main loop keeps turning, the main thread's reads and writes are answered at once, and the
// keychain's end (as at quitting) is not held by the call under way.
void operateAgainstSilentService()
{
    halvane::test::PrivateSessionBus bus;
    if (std::string failed = bus.start(); !failed.empty()) {
        std::fprintf(stderr, "bus: %s\n", failed.c_str());
        // An exit code of 2 marks a failed set-up, apart from 1 for a condition not met.
        std::exit(2);
    }
    std::string script = halvane::test::sourceFolder(__FILE__) / "../../../../Tests/Support/silent_secret_service.py";
    // With exec, Python takes the place of the shell, so no shell stays between this process and
    // the service.
    FILE* service = popen(("exec /usr/bin/python3 '" + script + "'").c_str(), "r");
    char line[64] = {};
    // Waits for the script's "ready" line, so that the keychain is not made before the service can
    // take its calls.
    if (!service || !std::fgets(line, sizeof line, service) || std::string(line) != "ready\n") {
        std::fprintf(stderr, "the silent service did not start\n");
        std::exit(2);
    }
    auto keychain = YMake<YKeychainLinux>();
    auto started = std::chrono::steady_clock::now();
    // The write is taken, yet the read gives null: this service never answered the first read of
    // its items, so there is nothing to merge the write into. Being silent does not count as being
    // unreachable.
    bool answered = keychain->setPasswordForService(S("uid-1").get(), nullptr, D("typed").get()) == kYResultOK &&
                    bytesOf(keychain->passwordForService(S("uid-1").get()).get()) == "<null>" &&
                    keychain->isReachable();
    // The loop turns: a chain of posts, each made by the one before, all served.
    int turns = 0;
    bool turned = halvane::test::pumpUntil(
        [&] {
            ++turns;
            return turns > 50;
        },
        10);
    bool quick = std::chrono::steady_clock::now() - started < std::chrono::seconds(2);
    auto ending = std::chrono::steady_clock::now();
    // Ends the keychain while its call still waits for an answer that never comes, so only
    // cancelling that call can keep this short.
    keychain = nullptr;
    bool ended = std::chrono::steady_clock::now() - ending < std::chrono::seconds(2);
    std::fprintf(stderr, "answered=%d turned=%d quick=%d ended=%d\n", answered, turned, quick, ended);
    // Leaves without running static destructors or exit handlers, so nothing after the measured
    // end can hold the child. The line above still gets out because stderr is unbuffered.
    std::_Exit(answered && turned && quick && ended ? 0 : 1);
}

TEST(KeychainLinuxSilentService, TheMainThreadNeverWaitsAndTheEndIsNotHeld)
{
    HALVANE_REQUIRE_TOOL("dbus-daemon");
    HALVANE_REQUIRE_TOOL("python3");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(operateAgainstSilentService(), testing::ExitedWithCode(0), "answered=1 turned=1 quick=1 ended=1");
}

// The check that keeps D-Bus off the main thread: a store call made there ends the program.
TEST(KeychainLinuxStoreCheck, AStoreCallOnTheMainThreadEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The store is used directly, without the keychain and its worker thread, and no service is
    // started for it. The text is matched against the child's error output, so a crash for another
    // reason does not pass.
    EXPECT_DEATH(
        {
            YKeychainLinuxStore store;
            store.deleteItems(dict({"service", "s"}).get());
        },
        "a Secret Service call on the main thread");
}

} // namespace
