// The sync pane's cloud keychain and the cloud server editor against the fake cloud service, with
// a server list in step with its storage over gnome-keyring (read back with secret-tool): the
// keychain created through the Enabled radio, its password checked and changed, another device's
// keychain opened, a change refused while the keychain is closed, the cloud copy deleted while
// the local items stay, "Reset All", and the running cloud session restarted at a new address.

#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"

#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordController.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListSecretService.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/CloudStorageTestSupport.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"
#include "ZoduDideruz/Keychain/RecordingKeychain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

using halvane::test::commandOutput;
using halvane::test::pumpUntil;
using namespace halvane::test::preferences;

// The limit given to each pumpUntil in these tests.
constexpr double kBound = 30;

// The secret of the entry's item in this computer's keychain (its saved credentials), or "".
std::string entrySecret(const char* uid)
{
    // The uid goes into the shell command unquoted, so it has to be a plain word such as U1. Error
    // output is dropped so that it cannot be taken for a secret.
    return commandOutput(std::string("secret-tool lookup service ") + uid + " 2>/dev/null");
}

// Gives each test an emptied keyring, a signed-in server list connected to the fixture's cloud
// service, and the settings window open on its sync pane. Tests press the pane's controls and then
// look at the outcome from several sides: the labels, the stored settings, the list's keychain
// state and the keyring as secret-tool reads it.
class CloudKeychainPreferencesTest : public halvane::test::cloud::StorageSessionTest {
protected:
    static void SetUpTestSuite()
    {
        // The secret service is started once for the suite, and only where its tools exist. The
        // result is ignored here because SetUp asserts on it for each test.
        if (server_list_test::secretServiceToolsPresent()) server_list_test::secretServiceStartFailure();
    }
    void SetUp() override
    {
        for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool", "gdbus"})
            HALVANE_REQUIRE_TOOL(tool);
        ASSERT_EQ(server_list_test::secretServiceStartFailure(), "");
        StorageSessionTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before service_ and session_ are used.
        if (IsSkipped() || HasFatalFailure()) return;
        fake = HVFakeBackend::install();
        sharedSettingsFile();
        // The settings are shared by the whole process, so values left by an earlier test are
        // cleared before the sync method is chosen.
        resetSharedSettings();
        setMethod("sync.hvcloud");
        keyring = YMake<YKeychainLinux>();
        // The keyring also outlasts a single test. The query names no attribute, so it does not
        // limit the deletion to certain items.
        ASSERT_EQ(keyring->deleteItems(YDictionary::dictionary()), 0);
        YSmartPtr<YMutableDictionary> tokens = YMutableDictionary::dictionary();
        tokens->setObjectForKey(YStr("access-1").get(), YStr("gsAccessToken").get());
        tokens->setObjectForKey(YStr("refresh-1").get(), YStr("gsRefreshToken").get());
        // The tokens must be in the keyring before the list starts, because the list is meant to
        // come up already signed in.
        ASSERT_EQ(keyring->setPassword(YPropertyListWriter::binaryDataWithObject(tokens), YStr(kHVServerListSignInAccount).get()), 0);
        list = makeList();
        list->setCloudSyncEnabled(3);
        list->setCloudServerURL(YStr(service_->url().c_str()).get());
        // The sync setting, the address and the connection are all in place before the start. The
        // wait below then makes sure a test can use the cloud keychain at once.
        list->start();
        ASSERT_TRUE(pumpUntil([&] { return list->isCloudStorageReady(); }, kBound));
        prefs = YMake<HVAppSettingsWindowControllerCocoa>();
        prefs->showWithKeyMapperProfile(nullptr);
        prefs->setServerList(list.get());
        prefs->toolbarAction(HVAppSettingsWindowControllerCocoa::kSync);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, so the window and the fake backend may be
        // null. The window goes before the list it was given, and both go before the backend and
        // the cloud service.
        if (prefs) {
            prefs->cleanup();
            prefs->window()->close();
            prefs = nullptr;
        }
        list = nullptr;
        // The hook is static and may hold a raw pointer to this test's list, so it must not stay
        // set for the next test.
        RecordingPreferencesShell::onMenuAction() = nullptr;
        if (fake) {
            setMethod("sync.folder");
            HVUIBackend::setShared(nullptr);
        }
        StorageSessionTest::TearDown();
    }
    // A server list on this computer's keyring, or on the keychain given.
    YSmartPtr<HVServerList> makeList(YKeychain* keychain = nullptr)
    {
        // Lists made by one test share the home folder and the cloud session. Only the keychain
        // can differ.
        YSmartPtr<HVServerList> made = makeTestServerList(top_ / "home", keychain ? keychain : keyring.get());
        made->setCloudConnection(session_);
        return made;
    }
    static void setMethod(const char* method)
    {
        YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
        settings->setObjectForKey(YStr(method).get(), YStr("syncMethod").get());
        settings->synchronize();
    }
    bool keychainEnabledStored() const
    {
        // A setting that is missing or is not a number counts as off.
        auto* value = YCastPtr<YNumber>(YAppSettings::sharedSettings()->objectForKey(YStr("isCloudKeychainEnabled").get()).get());
        return value && value->boolValue();
    }
    // This reads the state from the list's keychain, not from the pane, which may show it later.
    // Use hintShows to wait for the pane.
    bool stateShown(YKeychainCloudState state)
    {
        return pumpUntil([&] { return list->cloudKeychain()->state() == state; }, kBound);
    }
    // The pane shows what the keychain reported, once its report reached the main thread.
    bool hintShows(const char* text)
    {
        return pumpUntil([&] { return utf8(prefs->syncPane().m_hvCloudKeychainHint->stringValue()) == text; }, kBound);
    }
    // An RDP entry with a saved password, in the keychain of this computer.
    void saveEntryPassword(const char* uid, const char* password)
    {
        YSmartPtr<RFBServerSettings> entry =
            RFBServerSettings::settingsWithType(YStr("connectionTypeRDP").get(), YStr("Office").get(), YStr("host.example").get());
        // The uid is also the service name under which entrySecret looks the item up. The keyring
        // write may finish after this method returns, so callers pump until the secret appears.
        entry->setServerUid(YStr(uid).get());
        entry->setValueForKey(YStr("ann").get(), YStr("rdp.username").get());
        entry->setValueForKey(YStr(password).get(), YStr("rdp.password").get());
        list->saveServer(entry);
    }
    // Replaces the field's whole text as a user's edit would, so the dialog's delegate runs and
    // updates the message and the OK button.
    static void type(HVTextField* field, const char* text) { field->userDidEdit(YStr(text).get()); }
    // The cloud keychain's password as secret-tool finds it in this computer's keyring, asked once
    // the keyring's thread has done the writes queued before.
    std::string keptCloudKeychainPassword()
    {
        EXPECT_TRUE(server_list_test::keyringSettled(keyring.get()));
        return commandOutput("secret-tool lookup service 'Halvane Cloud Keychain' 2>/dev/null");
    }

    // Stays null when SetUp returns early, which is how TearDown knows whether there is a backend
    // to remove.
    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<YKeychainLinux> keyring;
    YSmartPtr<HVServerList> list;
    YSmartPtr<HVAppSettingsWindowControllerCocoa> prefs;
};

} // namespace

TEST_F(CloudKeychainPreferencesTest, EnabledCreatesTheKeychainItsPasswordChangesAndDeleteWipesOnlyTheCloudCopy)
{
    ASSERT_TRUE(stateShown(kYKeychainCloudStateUninitialized));
    prefs->updateControlsState();
    EXPECT_EQ(utf8(prefs->syncPane().m_hvCloudKeychainHint->stringValue()), "Keychain is uninitialized.");
    // In the uninitialized state the Enabled radio leads to the editor in initial mode. When a
    // keychain exists but its password is not known here, the same radio opens the requester, as
    // the next test shows.
    EXPECT_TRUE(prefs->syncPane().m_hvCloudKeychainEnableButton->performClick());
    HVCloudKeychainPasswordEditor* editor = prefs->cloudKeychainPasswordEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isInitial());
    EXPECT_EQ(utf8(editor->titleLabel()->stringValue()),
              "Please create the password which will encrypt all your credentials.\nYou will need to enter this "
              "password on every device the credentials are synced to.");
    type(editor->password1Field(), "abc");
    // The two entries differ in their last letter, so the mismatch text takes the place of the
    // strength advice and OK is off until both read abc.
    type(editor->password2Field(), "abd");
    EXPECT_EQ(utf8(editor->validateLabel()->stringValue()), "Passwords do not match");
    EXPECT_FALSE(editor->okButton()->isEnabled());
    type(editor->password2Field(), "abc");
    // A result of 0 from rfind with start 0 means the text begins with this prefix. The rating
    // after it is left open.
    EXPECT_EQ(utf8(editor->validateLabel()->stringValue()).rfind("Password strength: ", 0), 0u);
    EXPECT_TRUE(editor->okButton()->isEnabled());
    // Return in the second field has to do the same as a click on OK.
    EXPECT_TRUE(editor->password2Field()->doCommandBySelector("insertNewline:"));
    EXPECT_EQ(prefs->window()->attachedSheet(), nullptr);
    EXPECT_TRUE(keychainEnabledStored());
    EXPECT_EQ(keptCloudKeychainPassword(), "abc");
    ASSERT_TRUE(hintShows("Credentials synchronized with cloud."));
    EXPECT_TRUE(prefs->syncPane().m_hvCloudKeychainEnableButton->state());
    EXPECT_TRUE(prefs->syncPane().m_hvCloudKeychainChangePasswordButton->isEnabled());
    // This entry is saved before the password change and the deletion below, so that the end of
    // the test can show that both left it alone.
    saveEntryPassword("U1", "first");
    ASSERT_TRUE(pumpUntil([&] { return entrySecret("U1").find("first") != std::string::npos; }, kBound));

    // Change Password: the current password first, a wrong one refused in the sheet.
    EXPECT_TRUE(prefs->syncPane().m_hvCloudKeychainChangePasswordButton->performClick());
    HVCloudKeychainPasswordRequester* requester = prefs->cloudKeychainPasswordRequester();
    ASSERT_NE(requester, nullptr);
    type(requester->passwordField(), "wrong");
    EXPECT_TRUE(requester->okButton()->performClick());
    EXPECT_EQ(utf8(requester->validateLabel()->stringValue()), "The password you entered is not valid.");
    EXPECT_FALSE(requester->validateLabel()->isHidden());
    EXPECT_FALSE(requester->okButton()->isEnabled());
    // The command counts as handled although OK is disabled, so Return neither repeats the check
    // nor closes the sheet.
    EXPECT_TRUE(requester->passwordField()->doCommandBySelector("insertNewline:"));
    EXPECT_EQ(prefs->window()->attachedSheet(), requester->window());
    type(requester->passwordField(), "abc");
    EXPECT_TRUE(requester->validateLabel()->isHidden());
    EXPECT_TRUE(requester->okButton()->performClick());
    // The accepted password leads straight to a second sheet, the editor in change mode. The
    // pointer is fetched again because this is not the editor from the first step.
    editor = prefs->cloudKeychainPasswordEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isInitial());
    EXPECT_EQ(prefs->window()->attachedSheet(), editor->window());
    type(editor->password1Field(), "n3w one");
    type(editor->password2Field(), "n3w one");
    EXPECT_TRUE(editor->okButton()->performClick());
    EXPECT_EQ(prefs->window()->attachedSheet(), nullptr);
    EXPECT_EQ(keptCloudKeychainPassword(), "n3w one");
    // The new password must open the keychain itself, not just be the one kept in the keyring.
    EXPECT_TRUE(list->cloudKeychain()->checkPassword(YStr("n3w one").get()));

    // Delete Keychain: the cloud copy goes and the keychain is off; this computer's items stay.
    EXPECT_TRUE(prefs->syncPane().m_hvCloudKeychainDeleteButton->performClick());
    ASSERT_TRUE(fake->hasPendingAlertSheet());
    EXPECT_EQ(fake->alerts().back().message, "Delete Cloud Keychain");
    EXPECT_EQ(fake->alerts().back().buttons, (std::vector<std::string>{"Delete Keychain", "Cancel"}));
    // Answer 0 stands for the first button in the list above, Delete Keychain.
    fake->answerAlertSheet(0);
    EXPECT_FALSE(keychainEnabledStored());
    EXPECT_EQ(keptCloudKeychainPassword(), "");
    ASSERT_TRUE(stateShown(kYKeychainCloudStateUninitialized));
    ASSERT_TRUE(hintShows("Keychain is uninitialized."));
    // Deletions still queued on the keyring's thread must be done before the lookup. Otherwise U1
    // could be found merely because its removal had not run yet.
    ASSERT_TRUE(server_list_test::keyringSettled(keyring.get()));
    EXPECT_NE(entrySecret("U1").find("first"), std::string::npos);
}

TEST_F(CloudKeychainPreferencesTest, AnotherDevicesKeychainOpensWithItsPasswordAndAChangeNeedsItOpen)
{
    ASSERT_TRUE(stateShown(kYKeychainCloudStateUninitialized));
    // Setting a password while the cloud has no keychain creates one. This plays the part of the
    // other device.
    ASSERT_EQ(list->setCloudKeychainPassword(YStr("shared").get(), false), 0);
    // As on a device that never had the password: the keychain is there, the password is not.
    ASSERT_EQ(list->setCloudKeychainPassword(nullptr, false), 0);
    // The state is NoPassword and not Uninitialized, because forgetting the password leaves the
    // keychain in the cloud.
    ASSERT_TRUE(stateShown(kYKeychainCloudStateNoPassword));
    ASSERT_TRUE(hintShows("Password is not set."));

    // A change while the keychain is closed is refused with its code, and the sheet stays.
    YSmartPtr<HVCloudKeychainPasswordEditor> change = YMake<HVCloudKeychainPasswordEditor>(list.get(), false);
    // The sheets end with 0 or 1, so -100 means that the handler has not run.
    int64_t ended = -100;
    prefs->window()->beginSheet(change->window(), [&](int64_t code) { ended = code; });
    type(change->password1Field(), "other");
    type(change->password2Field(), "other");
    EXPECT_TRUE(change->okButton()->performClick());
    // The pattern accepts any negative code, for example (-1), so the test does not depend on
    // which error the list returns.
    EXPECT_TRUE(std::regex_match(utf8(change->validateLabel()->stringValue()), std::regex(R"(Password change failed \(-\d+\)\.)")))
        << utf8(change->validateLabel()->stringValue());
    EXPECT_EQ(prefs->window()->attachedSheet(), change->window());
    EXPECT_EQ(keptCloudKeychainPassword(), "");
    // Escape is sent to a field, not to the button, and must end the sheet with the code of
    // Cancel.
    EXPECT_TRUE(change->password1Field()->doCommandBySelector("cancelOperation:"));
    EXPECT_EQ(ended, 1);

    // The keychain exists but is closed, so the radio now asks for its password and does not offer
    // to create one.
    EXPECT_TRUE(prefs->syncPane().m_hvCloudKeychainEnableButton->performClick());
    HVCloudKeychainPasswordRequester* requester = prefs->cloudKeychainPasswordRequester();
    ASSERT_NE(requester, nullptr);
    EXPECT_EQ(utf8(requester->titleLabel()->stringValue()),
              "You already have Halvane cloud keychain activated on other devices.\nPlease enter current password.");
    EXPECT_FALSE(requester->okButton()->isEnabled());
    type(requester->passwordField(), "not it");
    EXPECT_TRUE(requester->okButton()->performClick());
    EXPECT_EQ(utf8(requester->validateLabel()->stringValue()), "The password you entered is not valid.");
    // A refused password must not reach the keyring, not even for a short time after the message
    // appears.
    EXPECT_EQ(keptCloudKeychainPassword(), "");
    type(requester->passwordField(), "shared");
    EXPECT_TRUE(requester->okButton()->performClick());
    EXPECT_EQ(prefs->window()->attachedSheet(), nullptr);
    EXPECT_TRUE(keychainEnabledStored());
    EXPECT_EQ(keptCloudKeychainPassword(), "shared");
    ASSERT_TRUE(hintShows("Credentials synchronized with cloud."));
}

TEST_F(CloudKeychainPreferencesTest, ResetAllWipesTheSavedEntryPasswordsAndKeepsTheMasterPassword)
{
    RecordingPreferencesShell::registerFirst();
    // The hook captures a raw pointer, which holds because TearDown clears the hook before the
    // next test.
    HVServerList* shown = list.get();
    RecordingPreferencesShell::onMenuAction() = [shown](int32_t identifier) {
        // What the actions controller does for the action.
        if (identifier == 10000) shown->forgetAllCredentials();
    };
    YSmartPtr<HVMasterPasswordController> master = HVMasterPasswordController::sharedController();
    // The master password is set beforehand so that the test can show that the reset removes entry
    // passwords and nothing of this one.
    ASSERT_TRUE(master->setPassword(YStr("guard").get()));
    saveEntryPassword("U2", "saved");
    ASSERT_TRUE(pumpUntil([&] { return entrySecret("U2").find("saved") != std::string::npos; }, kBound));
    prefs->toolbarAction(HVAppSettingsWindowControllerCocoa::kSecurity);
    prefs->updateMasterPasswordStatus();
    EXPECT_TRUE(prefs->securityPane().m_resetStoredPasswordsButton->performClick());
    ASSERT_TRUE(fake->hasPendingAlertSheet());
    fake->answerAlertSheet(0);
    // The items are removed from the keyring some time after the alert is answered, so the test
    // waits for the secret to vanish.
    EXPECT_TRUE(pumpUntil([&] { return entrySecret("U2").empty(); }, kBound));
    EXPECT_TRUE(master->checkPassword(YStr("guard").get()));
    prefs->updateMasterPasswordStatus();
    EXPECT_EQ(utf8(prefs->securityPane().m_masterPasswordStatusLabel->stringValue()), "Master password is set.");
    // The controller is shared by the process, so the master password is cleared for the tests
    // that follow.
    master->setPassword(nullptr);
}

TEST_F(CloudKeychainPreferencesTest, OKRestartsTheRunningCloudSessionAtTheNewAddress)
{
    list->startCloudSession();
    // The session has to be running at a known address first, since the test is about moving a
    // live session and not about a first start.
    ASSERT_TRUE(pumpUntil([&] { return session_->isRunning() && session_->serviceURL(); }, kBound));
    const std::string address = service_->url();
    prefs->toolbarAction(HVAppSettingsWindowControllerCocoa::kNetwork);
    EXPECT_EQ(utf8(prefs->syncPane().m_gsCurrentLabel->stringValue()), "Custom");
    EXPECT_TRUE(prefs->syncPane().m_gsSetButton->performClick());
    HVGSEditor* editor = prefs->gsEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->customButton()->state());
    EXPECT_EQ(utf8(editor->gsURLField()->stringValue()), HVGSEditor::withoutDefaultPort(utf8(session_->serviceURL()->absoluteString())));
    // The added slash makes the address text differ while it still leads to the same service, so
    // the restarted session can connect and the change can be seen.
    const std::string moved = address + "/";
    // The spaces on both sides must be gone from the stored setting, which is compared with the
    // bare address below.
    type(editor->gsURLField(), (" " + moved + " ").c_str());
    EXPECT_TRUE(editor->okButton()->performClick());
    EXPECT_EQ(prefs->gsEditor(), nullptr);
    EXPECT_EQ(utf8(YCastPtr<YString>(YAppSettings::sharedSettings()->objectForKey(YStr("gsURL").get()).get())), moved);
    ASSERT_TRUE(pumpUntil([&] { return session_->serviceURL() && utf8(session_->serviceURL()->absoluteString()) == moved; }, kBound));
    EXPECT_TRUE(session_->isRunning());
    // The setting lives in the shared settings and would otherwise outlast this test.
    YAppSettings::sharedSettings()->removeObjectForKey(YStr("gsURL").get());
}

namespace {

// A keychain that takes no more writes once told so.
class RefusingKeychain : public halvane::test::RecordingKeychain {
public:
    // Only this write is refused. Lookups still reach the recording keychain, so tokens stored
    // before the switch stay readable.
    YResult addOrUpdate(const YDictionary* query, const YDictionary* attributes) override
    {
        if (refusing) return kYResultFail;
        return RecordingKeychain::addOrUpdate(query, attributes);
    }
    bool refusing = false;
};

} // namespace

TEST_F(CloudKeychainPreferencesTest, AKeychainThatRefusesWritesKeepsNoPasswordAndTheSheetsReportIt)
{
    YSmartPtr<RefusingKeychain> refusing = YMake<RefusingKeychain>();
    YSmartPtr<YMutableDictionary> tokens = YMutableDictionary::dictionary();
    tokens->setObjectForKey(YStr("access-1").get(), YStr("gsAccessToken").get());
    ASSERT_EQ(refusing->setPassword(YPropertyListWriter::binaryDataWithObject(tokens), YStr(kHVServerListSignInAccount).get()), 0);
    YSmartPtr<HVServerList> other = makeList(refusing.get());
    other->setCloudSyncEnabled(3);
    other->setCloudServerURL(YStr(service_->url().c_str()).get());
    other->start();
    ASSERT_TRUE(pumpUntil([&] { return other->isCloudStorageReady(); }, kBound));
    // Refusal starts only now, because the tokens had to be stored and the list had to become
    // ready first.
    refusing->refusing = true;
    const std::string huge(10000, 'k');
    // The capture has to exist before the click on OK that logs the warning.
    halvane::test::LogCapture log;

    // Initial mode ends with 0 whatever the result; the failure is logged and nothing is kept.
    YSmartPtr<HVCloudKeychainPasswordEditor> editor = YMake<HVCloudKeychainPasswordEditor>(other.get(), true);
    int64_t ended = -100;
    prefs->window()->beginSheet(editor->window(), [&](int64_t code) { ended = code; });
    type(editor->password1Field(), huge.c_str());
    type(editor->password2Field(), huge.c_str());
    EXPECT_TRUE(editor->okButton()->performClick());
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(log.contains("KeychainPWEdit", kYLogLevelWarn, "password setup failed"));
    // The list's own answer and the keychain's item are checked separately, so a password held in
    // just one of the two places would be noticed.
    EXPECT_FALSE(other->storedCloudKeychainPassword());
    EXPECT_FALSE(refusing->item("service", YStr(kHVServerListCloudKeychainService).get()));

    // The requester shows the failure that is no wrong password and stays open.
    YSmartPtr<HVCloudKeychainPasswordRequester> requester = YMake<HVCloudKeychainPasswordRequester>(other.get());
    // The editor's sheet left 0 here, so the marker is set back before the variable is used for
    // the next sheet.
    ended = -100;
    prefs->window()->beginSheet(requester->window(), [&](int64_t code) { ended = code; });
    EXPECT_FALSE(requester->okButton()->isEnabled());
    // Return with nothing typed is swallowed.
    EXPECT_TRUE(requester->passwordField()->doCommandBySelector("insertNewline:"));
    EXPECT_EQ(ended, -100);
    type(requester->passwordField(), huge.c_str());
    EXPECT_TRUE(requester->okButton()->performClick());
    EXPECT_EQ(ended, -100);
    EXPECT_EQ(prefs->window()->attachedSheet(), requester->window());
    EXPECT_EQ(utf8(requester->validateLabel()->stringValue()), "An error occurred while checking your password.");
    // This failure is not kWrongPassword, so OK stays enabled for another try, unlike after a
    // wrong password.
    EXPECT_TRUE(requester->okButton()->isEnabled());
    EXPECT_FALSE(other->storedCloudKeychainPassword());
    EXPECT_TRUE(requester->passwordField()->doCommandBySelector("cancelOperation:"));
    EXPECT_EQ(ended, 1);
}
