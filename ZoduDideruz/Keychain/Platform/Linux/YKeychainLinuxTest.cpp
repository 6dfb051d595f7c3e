// The libsecret keychain against a private gnome-keyring-daemon, with secret-tool as the second
// opinion on what is stored.

#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/Keychain/KeychainTestSession.h"
#include "ZoduDideruz/Keychain/MKeychainVNCStuff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using halvane::test::SecretServiceSession;

YSmartPtr<YString> S(const char* text)
{
    return YString::stringWithUTF8String(text);
}

YSmartPtr<YData> D(const std::string& bytes)
{
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

std::string bytesOf(const YData* data)
{
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length())
                : std::string("<null>");
}

// A dictionary of text pairs: key, value, key, value...
YSmartPtr<YMutableDictionary> dict(std::initializer_list<const char*> pairs)
{
    auto result = YMutableDictionary::dictionary();
    for (auto at = pairs.begin(); at != pairs.end(); at += 2)
        result->setObjectForKey(S(at[1]).get(), S(at[0]).get());
    return result;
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
        std::ofstream(inputPath, std::ios::binary) << *input;
        full += " < '" + inputPath + "'";
    }
    if (full.find("2>") == std::string::npos) full += " 2>/dev/null";
    FILE* pipe = popen(full.c_str(), "r");
    std::string output;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    int rc = pclose(pipe);
    if (status) *status = rc;
    return output;
}

class KeychainLinux : public testing::Test {
protected:
    // One service for the whole program, stopped when it ends: the process keeps its first
    // session bus connection, so a second bus could not be reached (repeated runs included).
    static void SetUpTestSuite()
    {
        for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool", "gdbus"})
            if (halvane::test::findTool(tool).empty()) return;
        static SecretServiceSession session;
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
        ASSERT_EQ(keychain_->deleteItems(YDictionary::dictionary().get()), kYResultOK);
        run("secret-tool clear service shared-name");
    }

    // How many of our items have the attribute.
    int64_t countWith(const char* key, const char* value)
    {
        YSmartPtr<YArray> items;
        if (keychain_->copyAllAttributes(dict({key, value}).get(), &items) != kYResultOK) return -1;
        return int64_t(items->count());
    }

    static inline SecretServiceSession* session_ = nullptr;
    static inline std::string startFailure_;
    YSmartPtr<YKeychainLinux> keychain_;
};

TEST_F(KeychainLinux, SetPasswordTwiceLeavesOneItemWithTheSecondSecret)
{
    ASSERT_EQ(keychain_->setPassword(D("first").get(), S("Halvane Cloud Keychain").get()), kYResultOK);
    ASSERT_EQ(keychain_->setPassword(D("second").get(), S("Halvane Cloud Keychain").get()), kYResultOK);
    EXPECT_EQ(countWith("account", "Halvane Cloud Keychain"), 1);
    EXPECT_EQ(bytesOf(keychain_->passwordForAccount(S("Halvane Cloud Keychain").get()).get()), "second");
    EXPECT_EQ(bytesOf(keychain_->passwordForService(S("Halvane Cloud Keychain").get()).get()), "second");
    YSmartPtr<YDictionary> attributes = keychain_->attributesForService(S("Halvane Cloud Keychain").get());
    EXPECT_EQ(text(attributes.get(), "account"), "Halvane Cloud Keychain");
    EXPECT_EQ(text(attributes.get(), "class"), "genericPassword");
    EXPECT_FALSE(attributes->objectForKey(S("data").get()));
    EXPECT_EQ(run("secret-tool lookup service 'Halvane Cloud Keychain' account 'Halvane Cloud Keychain'"),
              "second");
}

TEST_F(KeychainLinux, MissingItemsReadAsNullAndRemovingThemSucceeds)
{
    EXPECT_FALSE(keychain_->passwordForService(S("no-such-uid").get()));
    EXPECT_FALSE(keychain_->passwordForAccount(S("nobody").get()));
    EXPECT_FALSE(keychain_->attributesForService(S("no-such-uid").get()));
    YSmartPtr<YData> untouched = D("kept");
    YSmartPtr<YData> out = untouched;
    EXPECT_EQ(keychain_->copyData(dict({"service", "no-such-uid"}).get(), &out), kYResultFail);
    EXPECT_EQ(out.get(), untouched.get());
    EXPECT_EQ(keychain_->removePasswordForService(S("no-such-uid").get()), kYResultOK);
    EXPECT_EQ(keychain_->removePasswordForAccount(S("nobody").get()), kYResultOK);
}

TEST_F(KeychainLinux, ServiceItemsCarryTheirAttributesAndGoTogether)
{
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
    EXPECT_EQ(text(keychain_->attributesForService(S("uid-1").get()).get(), "account"), "alice");

    ASSERT_EQ(keychain_->removePasswordForService(S("uid-1").get()), kYResultOK);
    EXPECT_FALSE(keychain_->passwordForService(S("uid-1").get()));
}

TEST_F(KeychainLinux, DeleteRemovesEveryMatchAndNothingElse)
{
    for (const char* service : {"a", "b", "c"})
        ASSERT_EQ(keychain_->addOrUpdate(dict({"service", service}).get(),
                                         dict({"service", service, "server", "shared.example"}).get()),
                  kYResultOK);
    ASSERT_EQ(keychain_->setPassword(D("x").get(), S("other").get()), kYResultOK);
    EXPECT_EQ(countWith("server", "shared.example"), 3);
    ASSERT_EQ(keychain_->deleteItems(dict({"server", "shared.example"}).get()), kYResultOK);
    EXPECT_EQ(countWith("server", "shared.example"), 0);
    EXPECT_EQ(bytesOf(keychain_->passwordForAccount(S("other").get()).get()), "x");
}

TEST_F(KeychainLinux, UpdateChangesTheFirstMatchAndKeepsWhatItIsNotGiven)
{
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
    binary->setObjectForKey(D(std::string("\0\xff\x01", 3)).get(), S("generic").get());
    ASSERT_EQ(keychain_->addOrUpdate(dict({"service", "s"}).get(), binary.get()), kYResultOK);
    YSmartPtr<YDictionary> now = keychain_->attributesForService(S("s").get());
    EXPECT_EQ(bytesOf(now->dataForKey(S("generic").get()).get()), std::string("\0\xff\x01", 3));
    ASSERT_EQ(keychain_->addOrUpdate(dict({"service", "s"}).get(), dict({"generic", "text again"}).get()),
              kYResultOK);
    EXPECT_EQ(text(keychain_->attributesForService(S("s").get()).get(), "generic"), "text again");

    // The dates the store keeps find the item again.
    auto byDate = dict({"service", "s"});
    byDate->setObjectForKey(now->objectForKey(S("cdate").get()).get(), S("cdate").get());
    YSmartPtr<YData> data;
    EXPECT_EQ(keychain_->copyData(byDate.get(), &data), kYResultOK);
    byDate->setObjectForKey(YDate::dateWithTimeIntervalSince1970(1000.0).get(), S("cdate").get());
    EXPECT_EQ(keychain_->copyData(byDate.get(), &data), kYResultFail);
}

TEST_F(KeychainLinux, SecretsRoundTripByteForByte)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    const std::string secrets[] = {
        "", std::string("a\0b\0", 4), "\xc3\x28 not UTF-8 \xff\xfe", all, std::string(100000, 'z'),
    };
    for (const std::string& secret : secrets) {
        SCOPED_TRACE(secret.size());
        ASSERT_EQ(keychain_->setPassword(D(secret).get(), S("bytes").get()), kYResultOK);
        EXPECT_EQ(bytesOf(keychain_->passwordForAccount(S("bytes").get()).get()), secret);
        EXPECT_EQ(run("secret-tool lookup account bytes"), secret);
    }
}

TEST_F(KeychainLinux, SecretToolSeesOurItemsAndWeReadItsItems)
{
    auto attributes = dict({"account", "bob", "server", "vnc.example", "desc", "d", "label", "L"});
    ASSERT_EQ(keychain_->setPasswordForService(S("uid-7").get(), attributes.get(), D("s3cret").get()),
              kYResultOK);
    std::string listing = run("secret-tool search --all service uid-7 2>&1");
    for (const char* line :
         {"label = L", "secret = s3cret", "attribute.class = genericPassword", "attribute.account = bob",
          "attribute.service = uid-7", "attribute.server = vnc.example", "attribute.desc = d",
          "attribute.label = L", "schema = org.halvane.Keychain"})
        EXPECT_NE(listing.find(line), std::string::npos) << line << " in\n" << listing;

    int status = -1;
    std::string secret = "from\nsecret-tool";
    run("secret-tool store --label=T xdg:schema org.halvane.Keychain class genericPassword service uid-8 "
        "account carol",
        &status, &secret);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(bytesOf(keychain_->passwordForService(S("uid-8").get()).get()), secret);
    EXPECT_EQ(text(keychain_->attributesForService(S("uid-8").get()).get(), "account"), "carol");
}

TEST_F(KeychainLinux, ItemsOfOtherApplicationsAreNeverMatched)
{
    int status = -1;
    std::string secret = "theirs";
    run("secret-tool store --label=Other service shared-name account shared-name", &status, &secret);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(keychain_->passwordForService(S("shared-name").get()));
    EXPECT_EQ(keychain_->deleteItems(YDictionary::dictionary().get()), kYResultOK);
    EXPECT_EQ(run("secret-tool lookup service shared-name"), "theirs");
    EXPECT_FALSE(YCastPtr<MKeychainVNCStuff>(keychain_.get()));
}

TEST_F(KeychainLinux, BadQueriesAreRefusedAndChangeNothing)
{
    ASSERT_EQ(keychain_->setPassword(D("keep me").get(), S("victim").get()), kYResultOK);
    auto badValue = [](const char* key, YObject* value) {
        auto query = dict({"account", "victim"});
        query->setObjectForKey(value, S(key).get());
        return query;
    };
    auto numberKey = dict({"account", "victim"});
    numberKey->setObjectForKey(S("x").get(), YNumber::numberWithInt(1).get());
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
        SCOPED_TRACE(i);
        YSmartPtr<YDictionary> attributes;
        YSmartPtr<YArray> items;
        YSmartPtr<YData> data;
        EXPECT_EQ(keychain_->copyAttributes(bad[i].get(), &attributes), kYResultInvalidArguments);
        EXPECT_EQ(keychain_->copyAllAttributes(bad[i].get(), &items), kYResultInvalidArguments);
        EXPECT_EQ(keychain_->copyData(bad[i].get(), &data), kYResultInvalidArguments);
        EXPECT_EQ(keychain_->deleteItems(bad[i].get()), kYResultInvalidArguments);
        EXPECT_EQ(keychain_->addOrUpdate(bad[i].get(), good.get()), kYResultInvalidArguments);
        EXPECT_EQ(keychain_->addOrUpdate(good.get(), bad[i].get()), kYResultInvalidArguments);
        EXPECT_FALSE(attributes || items || data);
    }
    EXPECT_EQ(countWith("account", "victim"), 1);
    EXPECT_EQ(bytesOf(keychain_->passwordForAccount(S("victim").get()).get()), "keep me");
}

TEST_F(KeychainLinux, ReconnectsAfterTheKeyringDaemonRestarts)
{
    ASSERT_EQ(keychain_->setPassword(D("one").get(), S("n").get()), kYResultOK);
    EXPECT_TRUE(keychain_->isReachable());
    session_->stopKeyring();
    EXPECT_FALSE(keychain_->isReachable());
    EXPECT_FALSE(keychain_->passwordForAccount(S("n").get()));
    EXPECT_EQ(keychain_->setPassword(D("lost").get(), S("n").get()), kYResultFail);
    ASSERT_EQ(session_->startKeyring(), "");
    EXPECT_TRUE(keychain_->isReachable());
    ASSERT_EQ(keychain_->setPassword(D("two").get(), S("n").get()), kYResultOK);
    EXPECT_EQ(bytesOf(keychain_->passwordForAccount(S("n").get()).get()), "two");
}

TEST_F(KeychainLinux, AStalledServiceTimesOutAndIsUsedAgainOnceItAnswers)
{
    ASSERT_EQ(keychain_->setPassword(D("one").get(), S("n").get()), kYResultOK);
    keychain_->setCallTimeout(0.3);
    session_->pauseKeyring(true);
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(keychain_->passwordForAccount(S("n").get()));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    session_->pauseKeyring(false);
    keychain_->setCallTimeout(YKeychainLinux::kCallTimeoutSeconds);
    EXPECT_EQ(bytesOf(keychain_->passwordForAccount(S("n").get()).get()), "one");
}

TEST_F(KeychainLinux, CallersOnSeveralThreadsAreServedOneAtATime)
{
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t, &mismatches] {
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
}

// Every operation answers at once with a failure, nothing written anywhere else. Run in a
// process of its own: a process keeps its first session bus connection.
void operateWithoutBus()
{
    std::string missing = "unix:path=" + halvane::test::testHome() + "/no-bus-here";
    setenv("DBUS_SESSION_BUS_ADDRESS", missing.c_str(), 1);
    auto keychain = YMake<YKeychainLinux>();
    auto started = std::chrono::steady_clock::now();
    auto query = dict({"service", "s"});
    YSmartPtr<YDictionary> attributes;
    YSmartPtr<YArray> items;
    YSmartPtr<YData> data;
    bool allFailed = keychain->copyAttributes(query.get(), &attributes) == kYResultFail &&
                     keychain->copyAllAttributes(query.get(), &items) == kYResultFail &&
                     keychain->copyData(query.get(), &data) == kYResultFail &&
                     keychain->deleteItems(query.get()) == kYResultFail &&
                     keychain->addOrUpdate(query.get(), query.get()) == kYResultFail &&
                     keychain->setPassword(D("p").get(), S("n").get()) == kYResultFail &&
                     keychain->removePasswordForService(S("s").get()) == kYResultFail &&
                     !keychain->passwordForService(S("s").get()) && !keychain->isReachable() && !attributes &&
                     !items && !data;
    bool prompt = std::chrono::steady_clock::now() - started < std::chrono::seconds(5);
    std::error_code ignored;
    bool nothingWritten = std::filesystem::is_empty(halvane::test::testHome() + "/.local/share", ignored) ||
                          !std::filesystem::exists(halvane::test::testHome() + "/.local/share/keyrings");
    std::fprintf(stderr, "failed=%d prompt=%d clean=%d\n", allFailed, prompt, nothingWritten);
    std::exit(allFailed && prompt && nothingWritten ? 0 : 1);
}

TEST(KeychainLinuxWithoutService, EveryOperationFailsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(operateWithoutBus(), testing::ExitedWithCode(0), "failed=1 prompt=1 clean=1");
}

} // namespace
