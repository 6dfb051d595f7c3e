#include "Engine/ServerList/RFBServerSettings.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace server_list_test;

namespace {

class RFBServerSettingsCredentialsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestScreenSettings::registerOnce();
        keychain = YMake<RecordingKeychain>();
    }

    // A VNC entry with a password tunnel whose secret is kept, as its files would give it back.
    YSmartPtr<RFBServerSettings> loadTunnelEntry(bool needStoreAuth, const char* authType = kPasswordAuth)
    {
        YSmartPtr<YMutableDictionary> shared = YMutableDictionary::dictionary();
        shared->setObjectForKey(str("connectionTypeVNC"), str("connectionType"));
        shared->setObjectForKey(str("uid-1"), str("serverUid"));
        shared->setObjectForKey(str("pc.local"), str("address"));
        shared->setObjectForKey(YNumber::numberTrue(), str("ssh.useTunnel"));
        shared->setObjectForKey(YNumber::numberWithBool(needStoreAuth), str("ssh.tunnelNeedStoreAuth"));
        shared->setObjectForKey(str("me"), str("ssh.tunnelUsername"));
        YSmartPtr<YDictionary> device =
            YDictionary::dictionaryWithObjectForKey(str(authType), str("ssh.tunnelAuthType"));
        return load(shared, device);
    }

    YSmartPtr<RFBServerSettings> load(const YDictionary* shared, const YDictionary* device)
    {
        YSmartPtr<RFBServerSettings> settings =
            RFBServerSettings::settingsWithDictionary(shared, device, false);
        settings->setCredentialStore(keychain);
        return settings;
    }

    void storeItem(const char* attribute, const char* value, const YObject* credentials)
    {
        keychain->store(attribute, str(value), YPropertyListWriter::binaryDataWithObject(credentials));
    }

    static YSmartPtr<YDictionary> credentials(const char* key, const char* value)
    {
        return YDictionary::dictionaryWithObjectForKey(str(value), str(key));
    }

    static void save(RFBServerSettings* settings)
    {
        settings->prepareCredentialsForSave();
        EXPECT_EQ(settings->saveCredentials(), kYResultOK);
    }

    // The credential dictionary of the item of the service, parsed here.
    YSmartPtr<YDictionary> itemCredentials(const char* service) const
    {
        YSmartPtr<YMutableDictionary> item = keychain->item(kYKeychainService, str(service));
        if (!item) return nullptr;
        return YCast<YDictionary>(
            YPropertyList::objectWithBinaryData(item->dataForKey(str(kYKeychainData))).get());
    }

    static constexpr const char* kPasswordAuth = "ssh.tunnelAuthType.passwordOrInteractive";
    static constexpr const char* kKeyAuth = "ssh.tunnelAuthType.publickey";
    YSmartPtr<RecordingKeychain> keychain;
};

TEST_F(RFBServerSettingsCredentialsTest, ItemIsReadOnceOnTheFirstReadOfASecret)
{
    storeItem(kYKeychainService, "uid-1", credentials("sshPassword", "stored-pw"));
    YSmartPtr<RFBServerSettings> settings = loadTunnelEntry(true);
    EXPECT_EQ(settings->stringForKey(str("address")).get() != nullptr, true);
    EXPECT_EQ(keychain->reads, 0) << "no secret asked for yet";

    EXPECT_EQ(utf8(settings->stringForKey(str("ssh.tunnelPassword"))), "stored-pw");
    EXPECT_EQ(keychain->reads, 1);
    EXPECT_EQ(utf8(settings->stringForKey(str("ssh.tunnelPassword"))), "stored-pw");
    settings->stringForKey(str("vncPassword"));
    EXPECT_EQ(keychain->reads, 1);
    EXPECT_TRUE(settings->credentialsLoaded());

    // The stored password belongs to the tunnel only while its secret is to be kept.
    YSmartPtr<RFBServerSettings> notKept = loadTunnelEntry(false);
    EXPECT_EQ(notKept->stringForKey(str("ssh.tunnelPassword")), nullptr);
}

// A keychain that has no answer from its store yet (it reads it in the background) at the entry's
// first read: the entry goes on without its stored secrets and reads them once the keychain has
// them, unless a secret was set in the meantime; that one wins, and its save keeps the stored
// secrets the entry never saw instead of writing over them.
TEST_F(RFBServerSettingsCredentialsTest, SecretsReadBeforeTheKeychainAnsweredAreReadAgainAndNotLost)
{
    YSmartPtr<YMutableDictionary> stored = YMutableDictionary::dictionary();
    stored->setObjectForKey(str("stored-ssh"), str("sshPassword"));
    stored->setObjectForKey(str("stored-vnc"), str("vncPassword"));
    storeItem(kYKeychainService, "uid-1", stored);

    keychain->loaded = false;
    YSmartPtr<RFBServerSettings> waiting = loadTunnelEntry(true);
    EXPECT_EQ(waiting->stringForKey(str("ssh.tunnelPassword")), nullptr);
    keychain->loaded = true;
    EXPECT_EQ(utf8(waiting->stringForKey(str("ssh.tunnelPassword"))), "stored-ssh");
    EXPECT_EQ(utf8(waiting->stringForKey(str("vncPassword"))), "stored-vnc");

    keychain->loaded = false;
    YSmartPtr<RFBServerSettings> typed = loadTunnelEntry(true);
    typed->setSSHTunnelPassword(str("typed-ssh"));
    keychain->loaded = true;
    EXPECT_EQ(utf8(typed->stringForKey(str("ssh.tunnelPassword"))), "typed-ssh");
    save(typed);
    YSmartPtr<YDictionary> item = itemCredentials("uid-1");
    ASSERT_TRUE(item);
    EXPECT_EQ(utf8(item->stringForKey(str("sshPassword"))), "typed-ssh");
    EXPECT_EQ(utf8(item->stringForKey(str("vncPassword"))), "stored-vnc");

    // Still without an answer at the save, a change that would remove the item leaves it alone.
    keychain->loaded = false;
    YSmartPtr<RFBServerSettings> blind = loadTunnelEntry(true);
    blind->setSSHTunnelPassword(nullptr);
    blind->setSSHTunnelNeedStoreAuth(false);
    save(blind);
    keychain->loaded = true;
    EXPECT_TRUE(itemCredentials("uid-1"));
}

TEST_F(RFBServerSettingsCredentialsTest, EntryNeverAskedForASecretWritesNothing)
{
    storeItem(kYKeychainService, "uid-1", credentials("vncPassword", "kept"));
    for (bool needStoreAuth : {true, false}) {
        YSmartPtr<RFBServerSettings> settings = loadTunnelEntry(needStoreAuth);
        save(settings);
        EXPECT_EQ(keychain->writes, 0) << needStoreAuth;
        EXPECT_FALSE(settings->credentialsChanged());
    }
    // A new entry without a store keeps its secret in memory and writes nowhere.
    YSmartPtr<RFBServerSettings> unstored =
        RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str("x"), str("pc.local"));
    unstored->setValueForKey(str("pw"), str("vncPassword"));
    EXPECT_EQ(unstored->saveCredentials(), kYResultOK);
    EXPECT_EQ(utf8(unstored->stringForKey(str("vncPassword"))), "pw");
}

TEST_F(RFBServerSettingsCredentialsTest, ItemIsNamedAfterTheEntryAndHoldsABinaryPlist)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<RFBServerSettings> settings = loadTunnelEntry(true);
    settings->dictionary()->setObjectForKey(str("vnc-user"), str("username"));
    settings->setNeedStoreAuth(true);
    settings->setValueForKey(str("vnc-pw"), str("vncPassword"));
    settings->setSSHTunnelPassword(str("ssh-pw"));
    save(settings);

    ASSERT_EQ(keychain->items.size(), 1u);
    YSmartPtr<YMutableDictionary> item = keychain->items.front();
    EXPECT_EQ(utf8(item->stringForKey(str(kYKeychainService))), "uid-1");
    EXPECT_EQ(utf8(item->stringForKey(str(kYKeychainAccount))), "vnc-user");
    EXPECT_EQ(utf8(item->stringForKey(str(kYKeychainLabel))), "Halvane Computer: pc.local");
    EXPECT_EQ(utf8(item->stringForKey(str(kYKeychainClass))), kYKeychainClassGenericPassword);
    std::string parsed = halvane::test::trimmed(
        halvane::test::runPython("import plistlib, sys\n"
                                 "d = plistlib.load(open(sys.argv[1], \"rb\"), fmt=plistlib.FMT_BINARY)\n"
                                 "print(sorted(d.items()))\n",
                                 bytesOf(item->dataForKey(str(kYKeychainData)))));
    EXPECT_EQ(parsed, "[('sshPassword', 'ssh-pw'), ('vncPassword', 'vnc-pw')]");

    // A cloud entry is labelled by its address, which names the machine.
    YSmartPtr<RFBServerSettings> cloud =
        RFBServerSettings::cloudSettingsWithType(str("connectionTypeVNC"), str("Home"), str("m-5"));
    cloud->setCredentialStore(keychain);
    cloud->setNeedStoreAuth(true);
    cloud->setValueForKey(str("pw"), str("vncPassword"));
    save(cloud);
    YSmartPtr<YMutableDictionary> cloudItem = keychain->item(kYKeychainService, cloud->serverUid());
    ASSERT_TRUE(cloudItem);
    EXPECT_EQ(utf8(cloudItem->stringForKey(str(kYKeychainLabel))),
              std::string("Halvane Computer: m-5") + HVCloudDomain::kCloudDomainSuffix);
    EXPECT_FALSE(cloudItem->objectForKey(str(kYKeychainAccount)));
}

TEST_F(RFBServerSettingsCredentialsTest, OlderItemIsReadWhenTheNewOneIsMissingAndBothGoTogether)
{
    storeItem(kYKeychainAccount, "server_uid-1", credentials("sshPassword", "old-pw"));
    YSmartPtr<RFBServerSettings> settings = loadTunnelEntry(true);
    EXPECT_EQ(utf8(settings->stringForKey(str("ssh.tunnelPassword"))), "old-pw");

    storeItem(kYKeychainService, "uid-1", credentials("vncPassword", "x"));
    halvane::test::LogCapture log;
    settings->setSSHTunnelPassword(nullptr);
    save(settings);
    EXPECT_TRUE(keychain->items.empty()) << "the only secret was cleared";
    EXPECT_TRUE(log.contains("RFBServerSettings", kYLogLevelDebug, "item uid-1"));
}

TEST_F(RFBServerSettingsCredentialsTest, TunnelSecretNoLongerKeptLeavesTheItemAtTheNextSave)
{
    YSmartPtr<YMutableDictionary> stored = YMutableDictionary::dictionary();
    stored->setObjectForKey(str("stored-pw"), str("sshPassword"));
    stored->setObjectForKey(str("vnc-pw"), str("vncPassword"));
    storeItem(kYKeychainService, "uid-1", stored);
    YSmartPtr<RFBServerSettings> settings = loadTunnelEntry(false);
    settings->setNeedStoreAuth(true);
    save(settings);
    EXPECT_EQ(keychain->reads, 1);
    YSmartPtr<YDictionary> left = itemCredentials("uid-1");
    ASSERT_TRUE(left);
    EXPECT_FALSE(left->objectForKey(str("sshPassword")));
    EXPECT_EQ(utf8(left->stringForKey(str("vncPassword"))), "vnc-pw");

    // With nothing else left the item goes.
    keychain->items.clear();
    storeItem(kYKeychainService, "uid-1", credentials("sshPassword", "stored-pw"));
    save(loadTunnelEntry(false));
    EXPECT_TRUE(keychain->items.empty());
}

TEST_F(RFBServerSettingsCredentialsTest, URLPasswordSurvivesALaterLoad)
{
    storeItem(kYKeychainService, "uid-1", credentials("sshPassword", "stored-pw"));
    YSmartPtr<RFBServerSettings> settings = loadTunnelEntry(true);
    settings->applyURLParameters(
        YDictionary::dictionaryWithObjectForKey(str("url-pw"), str("sshTunnelPassword")));
    EXPECT_EQ(utf8(settings->stringForKey(str("ssh.tunnelPassword"))), "url-pw");

    // A secret written before any read is not replaced by the stored one either.
    YSmartPtr<RFBServerSettings> written = loadTunnelEntry(true);
    written->setValueForKey(str("typed-pw"), str("ssh.tunnelPassword"));
    EXPECT_EQ(utf8(written->stringForKey(str("ssh.tunnelPassword"))), "typed-pw");
}

TEST_F(RFBServerSettingsCredentialsTest, PrivateKeyMovesFromTheDeviceFileIntoTheItem)
{
    YSmartPtr<YData> key = YData::dataWithBytes("-----BEGIN KEY-----\0\xff", 22);
    YSmartPtr<YMutableDictionary> shared = YMutableDictionary::dictionary();
    shared->setObjectForKey(str("connectionTypeVNC"), str("connectionType"));
    shared->setObjectForKey(str("uid-1"), str("serverUid"));
    shared->setObjectForKey(YNumber::numberTrue(), str("ssh.useTunnel"));
    YSmartPtr<YMutableDictionary> device = YMutableDictionary::dictionary();
    device->setObjectForKey(str(kKeyAuth), str("ssh.tunnelAuthType"));
    device->setObjectForKey(str("/keys/id"), str("ssh.tunnelPrivateKeyPath"));
    device->setObjectForKey(key, str("ssh.tunnelPrivateKeyPathContent"));
    YSmartPtr<RFBServerSettings> settings = load(shared, device);
    EXPECT_TRUE(settings->credentialsChanged());
    EXPECT_FALSE(settings->deviceKeysDictionary()->objectForKey(str("ssh.tunnelPrivateKeyPathContent")));
    EXPECT_TRUE(settings->deviceKeysDictionary()->objectForKey(str("ssh.tunnelPrivateKeyPath")));
    save(settings);
    YSmartPtr<YDictionary> saved = itemCredentials("uid-1");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(key->isEqual(saved->dataForKey(str("sshPrivateKey"))))
        << "kept without the tunnel's password";

    // The next load finds the key in the item.
    device->removeObjectForKey(str("ssh.tunnelPrivateKeyPathContent"));
    YSmartPtr<RFBServerSettings> reloaded = load(shared, device);
    EXPECT_FALSE(reloaded->credentialsChanged());
    EXPECT_TRUE(key->isEqual(reloaded->dataForKey(str("ssh.tunnelPrivateKeyPathContent"))));
}

TEST_F(RFBServerSettingsCredentialsTest, ItemDataThatIsNoDictionaryCountsAsNoItem)
{
    YSmartPtr<YData> dictionaryPlist =
        YPropertyListWriter::binaryDataWithObject(credentials("sshPassword", "pw"));
    YSmartPtr<YData> truncated =
        YData::dataWithBytes(dictionaryPlist->bytes(), dictionaryPlist->length() - 5);
    YSmartPtr<YData> array = YPropertyListWriter::binaryDataWithObject(YArray::arrayWithObject(str("pw")));
    YSmartPtr<YData> garbage = YData::dataWithBytes("bplist00 not really", 19);
    for (const YSmartPtr<YData>& bad : {truncated, array, garbage}) {
        keychain->items.clear();
        keychain->store(kYKeychainService, str("uid-1"), bad);
        YSmartPtr<RFBServerSettings> settings = loadTunnelEntry(true);
        EXPECT_EQ(settings->stringForKey(str("ssh.tunnelPassword")), nullptr);
        EXPECT_EQ(utf8(settings->stringForKey(str("ssh.tunnelUsername"))), "me");
        settings->setSSHTunnelPassword(str("new-pw"));
        save(settings);
        ASSERT_EQ(keychain->items.size(), 1u);
        YSmartPtr<YDictionary> replaced = itemCredentials("uid-1");
        ASSERT_TRUE(replaced);
        EXPECT_EQ(utf8(replaced->stringForKey(str("sshPassword"))), "new-pw");
    }
}

TEST_F(RFBServerSettingsCredentialsTest, ForgettingClearsTheSecretsAndTheKeepFlag)
{
    storeItem(kYKeychainService, "uid-1", credentials("vncPassword", "pw"));
    YSmartPtr<RFBServerSettings> settings = loadTunnelEntry(true);
    settings->setNeedStoreAuth(true);
    settings->forgetCredentials();
    EXPECT_FALSE(settings->sshTunnelNeedStoreAuth());
    EXPECT_FALSE(settings->dictionary()->objectForKey(str("vncPassword")));
    save(settings);
    EXPECT_TRUE(keychain->items.empty());
}

} // namespace
