/*
 * Runs the master password model against a settings file on disk, with the requester window and
 * the application shell replaced by recorders in a factory made for each test. Another start of
 * the program is played by building a second controller over a freshly read file, so what one
 * controller stored is judged by what the next one finds. Order matters throughout: a matching
 * check unlocks a run only after its requester has been shown.
 */
#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordController.h"

#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordRequesterController.h"
#include "Client/Desktop/Sources/Models/Settings/SettingsTestSupport.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <regex>

using namespace settings::test;

namespace {

// Global because the factory creates the requester through a plain static function; SetUp zeroes
// it, since tests in one process share it.
int gRequesterShows = 0;

class RecordingRequester : public HVMasterPasswordRequesterController {
public:
    static YObject* create() { return new RecordingRequester; }
    void showCentred() override { ++gRequesterShows; }
};

// The password as Python writes it and as the program gets it.
const char* const kPassword = "p\xc3\xa4ssw\xc3\xb6rd abc";
const char* const kPasswordPython = "p\\u00e4ssw\\u00f6rd abc";

class HVMasterPasswordTest : public testing::Test {
protected:
    void SetUp() override
    {
        gRequesterShows = 0;
        factory = YMake<YClassFactory>();
        // The recorders are registered under the interfaces' own names, so a lookup of the
        // interface in this factory yields the recorder.
        factory->registerClass(HVMasterPasswordRequesterController::kClassName, &RecordingRequester::create);
        factory->registerClass(HVSettingsShell::kClassName, &RecordingShell::create);
        settings = openSettings();
        controller = newRun();
        // This is the factory's shared shell, the same object the controller reaches, so calls
        // made by the controller show up in its list.
        shell = YCast<RecordingShell>(HVSettingsShell::shared(factory));
    }
    void TearDown() override { factory->terminate(); }

    // A new start of the program on the same settings file.
    YSmartPtr<HVMasterPasswordController> newRun()
    {
        return YMake<HVMasterPasswordController>(openSettings().get(), factory.get());
    }
    // Reads the file again instead of asking the open store, so a value counts only once it has
    // really been written.
    std::string stored() const
    {
        YSmartPtr<YObject> value = openSettings()->objectForKey(str("masterPassword"));
        return value ? utf8(YCastPtr<YString>(value)) : std::string("(absent)");
    }

    YSmartPtr<YClassFactory> factory;
    YSmartPtr<CountingSettings> settings;
    YSmartPtr<HVMasterPasswordController> controller;
    RecordingShell* shell = nullptr;
};

TEST_F(HVMasterPasswordTest, WithoutAPasswordTheRunIsUnprotected)
{
    EXPECT_FALSE(controller->isPasswordSet());
    EXPECT_TRUE(controller->isUnlocked());
    EXPECT_FALSE(controller->checkPassword(str("")));
    EXPECT_FALSE(controller->checkPassword(str("abc")));
    EXPECT_FALSE(controller->checkPassword(nullptr));

    // An empty string under the key must count as no password: the next run is unlocked, and even
    // the empty password does not match.
    settings->setObjectForKey(str(""), str("masterPassword"));
    settings->synchronize();
    YSmartPtr<HVMasterPasswordController> run = newRun();
    EXPECT_FALSE(run->isPasswordSet());
    EXPECT_TRUE(run->isUnlocked());
    EXPECT_FALSE(run->checkPassword(str("")));
}

TEST_F(HVMasterPasswordTest, SettingStoresASaltedSlowCheckValueThatPythonConfirms)
{
    HALVANE_REQUIRE_TOOL("python3");
    ASSERT_TRUE(controller->setPassword(str(kPassword)));
    std::string value = stored();
    // The fields are scheme, iteration count, 16 salt bytes as 32 hex digits and 32 key bytes as
    // 64, all in lower case.
    EXPECT_TRUE(std::regex_match(value, std::regex("pbkdf2-sha256\\$200000\\$[0-9a-f]{32}\\$[0-9a-f]{64}"))) << value;

    // The first raw string ends just after an opening Python quote and the second begins with the
    // closing one, so the escaped password becomes a Python string literal. The script derives the
    // key again from the stored salt and count, which checks the format independently of the C++
    // code.
    std::string script = std::string(R"(
import hashlib, hmac, plistlib, sys
value = plistlib.load(open(sys.argv[1], "rb"))["masterPassword"]
scheme, iterations, salt, key = value.split("$")
derived = hashlib.pbkdf2_hmac("sha256", ")") + kPasswordPython + R"(".encode("utf-8"), bytes.fromhex(salt), int(iterations))
print(scheme, iterations, len(bytes.fromhex(salt)), "match" if hmac.compare_digest(derived, bytes.fromhex(key)) else "differs")
)";
    std::string file = appservices::test::readFile(settingsFile());
    EXPECT_EQ(halvane::test::trimmed(halvane::test::runPython(script, std::vector<uint8_t>(file.begin(), file.end()))),
              "pbkdf2-sha256 200000 16 match");

    YSmartPtr<HVMasterPasswordController> run = newRun();
    EXPECT_TRUE(run->isPasswordSet());
    EXPECT_TRUE(run->checkPassword(str(kPassword)));
    // Near misses, one in letter case and one with a trailing space, show that the password is
    // compared exactly, without folding or trimming.
    EXPECT_FALSE(run->checkPassword(str("p\xc3\xa4ssw\xc3\xb6rd ABC")));
    EXPECT_FALSE(run->checkPassword(str((std::string(kPassword) + " ").c_str())));
    EXPECT_FALSE(run->checkPassword(str("")));

    // Every set draws a new salt.
    ASSERT_TRUE(run->setPassword(str(kPassword)));
    EXPECT_NE(stored(), value);
    EXPECT_TRUE(newRun()->checkPassword(str(kPassword)));
}

TEST_F(HVMasterPasswordTest, TheThreeStatesOfARun)
{
    ASSERT_TRUE(controller->setPassword(str("abc")));
    // Set during this run: the requester was never shown, so the run counts as locked.
    EXPECT_FALSE(controller->isUnlocked());

    YSmartPtr<HVMasterPasswordController> run = newRun();
    EXPECT_FALSE(run->isUnlocked());
    EXPECT_TRUE(run->checkPassword(str("abc")));
    EXPECT_FALSE(run->isUnlocked()); // a check before the requester unlocks nothing
    // Showing the requester also brings the application forward through the shell, but the run
    // stays locked until a check succeeds.
    run->showRequester();
    EXPECT_EQ(gRequesterShows, 1);
    EXPECT_EQ(shell->calls, std::vector<std::string>{"activateApplication"});
    EXPECT_FALSE(run->isUnlocked());
    EXPECT_FALSE(run->checkPassword(str("abd")));
    EXPECT_FALSE(run->isUnlocked());
    EXPECT_TRUE(run->checkPassword(str("abc")));
    EXPECT_TRUE(run->isUnlocked());
    EXPECT_FALSE(run->checkPassword(str("wrong")));
    EXPECT_TRUE(run->isUnlocked()); // a later failure does not lock again

    // An empty or null password removes the key from the file instead of storing a check value for
    // it, and the run becomes unlocked at once.
    ASSERT_TRUE(run->setPassword(str("")));
    EXPECT_EQ(stored(), "(absent)");
    EXPECT_FALSE(run->isPasswordSet());
    EXPECT_TRUE(run->isUnlocked());
    ASSERT_TRUE(run->setPassword(str("abc")));
    ASSERT_TRUE(run->setPassword(nullptr));
    EXPECT_EQ(stored(), "(absent)");
}

TEST_F(HVMasterPasswordTest, TheResetWipesEveryCredentialThenRemovesThePassword)
{
    ASSERT_TRUE(controller->setPassword(str("abc")));
    YSmartPtr<HVMasterPasswordController> run = newRun();
    run->showRequester();
    bool setWhileWiping = false;
    // The callback runs inside the shell's wipe, so it sees whether the password still exists at
    // that moment. It must: the password goes last, after the credentials it guards.
    shell->onForget = [&] { setWhileWiping = run->isPasswordSet(); };
    halvane::test::LogCapture log;
    EXPECT_TRUE(run->resetCredentialsAndPassword());
    EXPECT_TRUE(setWhileWiping);
    EXPECT_EQ(shell->calls, (std::vector<std::string>{"activateApplication", "forgetAllCredentials"}));
    EXPECT_TRUE(log.contains("MasterPassword", kYLogLevelDebug, "resetting credentials and master password."));
    EXPECT_EQ(stored(), "(absent)");
    EXPECT_TRUE(run->isUnlocked());
    ASSERT_TRUE(run->setPassword(str("new")));
    EXPECT_TRUE(run->isUnlocked()); // the reset ran after the requester was shown

    // Without a shell nothing can be wiped, so the password stays.
    YSmartPtr<YClassFactory> bare = YMake<YClassFactory>();
    YSmartPtr<HVMasterPasswordController> alone = YMake<HVMasterPasswordController>(openSettings().get(), bare.get());
    // This factory has neither requester nor shell, and showing the requester must cope with that.
    // The run finds the password "new" stored above and stays locked.
    alone->showRequester();
    EXPECT_FALSE(alone->resetCredentialsAndPassword());
    EXPECT_TRUE(alone->isPasswordSet());
    EXPECT_FALSE(alone->isUnlocked());
    // TearDown ends only the fixture's factory, so this one is ended here.
    bare->terminate();
}

// Feeds malformed values straight into the settings. A string that is not empty still counts as a
// set password, so damage keeps the run locked instead of opening it; a value that is no string
// counts as no password.
TEST_F(HVMasterPasswordTest, DamagedCheckValuesNeverMatch)
{
    ASSERT_TRUE(controller->setPassword(str("abc")));
    const std::string good = stored();
    const std::string salt(32, 'a');
    const std::string key(64, 'b');
    struct Case {
        std::string what;
        YSmartPtr<YObject> value;
        bool set;
    };
    // An intact value has 118 characters: 13 of scheme, 6 of count, 32 of salt, 64 of key and
    // three separators. Cutting two leaves 62 key digits, cutting at the last separator leaves no
    // key field, and substr(13) keeps everything from the first separator on.
    const Case cases[] = {
        {"a number", YNumber::numberWithInt(5), false},
        {"truncated", str(good.substr(0, good.size() - 2)), true},
        {"cut after the salt", str(good.substr(0, good.rfind('$'))), true},
        {"unknown scheme", str("md5$200000$" + salt + "$" + key), true},
        {"upper-case scheme", str("PBKDF2-SHA256" + good.substr(13)), true},
        {"no iterations", str("pbkdf2-sha256$0$" + salt + "$" + key), true},
        {"too many iterations", str("pbkdf2-sha256$999999999$" + salt + "$" + key), true},
        {"signed iterations", str("pbkdf2-sha256$-5$" + salt + "$" + key), true},
        {"not hex", str("pbkdf2-sha256$200000$" + std::string(32, 'g') + "$" + key), true},
        {"an extra field", str(good + "$00"), true},
        {"an old digest", str("900150983CD24FB0D6963F7D28E17F72"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YSmartPtr<CountingSettings> store = openSettings();
        store->setObjectForKey(c.value, str("masterPassword"));
        // Must come before newRun, which reads the file and not this store.
        store->synchronize();
        YSmartPtr<HVMasterPasswordController> run = newRun();
        EXPECT_EQ(run->isPasswordSet(), c.set);
        // With the requester shown, a wrongly accepted check would unlock the run, so the last
        // expectation would catch it too.
        run->showRequester();
        EXPECT_FALSE(run->checkPassword(str("abc")));
        EXPECT_EQ(run->isUnlocked(), !c.set);
    }
}

TEST_F(HVMasterPasswordTest, NoLogLineHoldsThePasswordOrItsCheckValue)
{
    halvane::test::LogCapture log;
    ASSERT_TRUE(controller->setPassword(str("s3cret-Word")));
    const std::string value = stored();
    YSmartPtr<HVMasterPasswordController> run = newRun();
    run->showRequester();
    run->checkPassword(str("s3cret-Word"));
    // Differs from the real password in its last letter only; both begin with "s3cret", so one
    // search covers the accepted and the rejected input.
    run->checkPassword(str("s3cret-Wore"));
    run->resetCredentialsAndPassword();
    // "pbkdf2-sha256$200000$" is 21 characters long, so the 32 salt digits start at index 21; the
    // key is what follows the last separator.
    const std::string salt = value.substr(21, 32), key = value.substr(value.rfind('$') + 1);
    // Without a captured record the loop below would pass without checking anything.
    ASSERT_FALSE(log.records().empty());
    for (const halvane::test::LogRecord& record : log.records())
        for (const std::string& secret : {std::string("s3cret"), value, salt, key})
            EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
}

// Uses no fixture, because the shared controller does not come from a factory the test made; two
// calls must give the same object.
TEST(HVMasterPasswordRegistration, TheSharedControllerComesFromTheFactory)
{
    YSmartPtr<HVMasterPasswordController> shared = HVMasterPasswordController::sharedController();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared, HVMasterPasswordController::sharedController());
}

} // namespace
