// RD gateway entries: new-entry values, the file's keys, titles, the content UID (recomputed with
// Python's hashlib and uuid), forms, checks, the keychain item (recording keychain and a private
// gnome-keyring read back with secret-tool), and gateways made from an RDP entry's own keys.

#include "Engine/ServerList/RDGServerSettings.h"

#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ServerList/ServerListSecretService.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "Engine/ServerList/SettingsModelTestSupport.h"
#include "RizuDuvadudova/YGUID.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace server_list_test;
using settings_model_test::errorKeys;
using settings_model_test::shell;

std::vector<std::string> formIds(YArray* items)
{
    std::vector<std::string> ids;
    for (uint64_t i = 0; i < items->count(); ++i) {
        auto* item = YCastPtr<YDictionary>(items->objectAtIndex(i));
        YSmartPtr<YString> id = item->stringForKey(str("id"));
        ids.push_back(id ? utf8(id) : utf8(item->stringForKey(str("type"))));
    }
    return ids;
}

YSmartPtr<RDGServerSettings> gateway(YKeychain* store, const char* uid)
{
    YSmartPtr<RDGServerSettings> entry = YMake<RDGServerSettings>(store);
    entry->setUID(str(uid));
    entry->setValueForKey(str("gw.example.test"), str("rdp.tsgHost"));
    entry->setValueForKey(YNumber::numberWithInt(443), str("rdp.tsgPort"));
    return entry;
}

// A gateway with credentials of its own.
YSmartPtr<RDGServerSettings> ownLogin(YKeychain* store, const char* uid)
{
    YSmartPtr<RDGServerSettings> entry = gateway(store, uid);
    entry->setBool(false, str("rdp.tsgUseSameCredentials"));
    entry->setValueForKey(str("bob"), str("rdp.tsgUsername"));
    entry->setValueForKey(str("gateway pass"), str("rdp.tsgPassword"));
    entry->setValueForKey(str("CORP"), str("rdp.tsgDomain"));
    return entry;
}

TEST(RDGServerSettings, NewGatewayUsesTheComputersCredentials)
{
    auto keychain = YMake<RecordingKeychain>();
    YSmartPtr<RDGServerSettings> entry = YMake<RDGServerSettings>(keychain.get());
    EXPECT_TRUE(YGUID::guidWithString(entry->uid()));
    EXPECT_TRUE(entry->boolForKey(str("rdp.tsgUseSameCredentials")));
    EXPECT_TRUE(entry->boolForKey(str("rdp.tsgBypassLocal")));
    EXPECT_EQ(formIds(entry->formItems(nullptr, nullptr)),
              (std::vector<std::string>{"sectionHeader", "rdp.tsgHost", "rdp.tsgPort",
                                        "rdp.tsgUseSameCredentials", "rdp.tsgBypassLocal"}));
    entry->setValueForKey(str("bob"), str("rdp.tsgUsername"));
    entry->saveCredentials();
    EXPECT_EQ(keychain->writes, 0);
    EXPECT_TRUE(keychain->items.empty());

    entry->setBool(false, str("rdp.tsgUseSameCredentials"));
    YSmartPtr<YMutableArray> items = entry->formItems(nullptr, nullptr);
    EXPECT_EQ(formIds(items),
              (std::vector<std::string>{"sectionHeader", "rdp.tsgHost", "rdp.tsgPort",
                                        "rdp.tsgUseSameCredentials", "rdp.tsgUsername", "rdp.tsgPassword",
                                        "rdp.tsgDomain", "rdp.tsgBypassLocal"}));
    EXPECT_TRUE(YCastPtr<YDictionary>(items->objectAtIndex(4))->boolForKey(str("isFirstResponder")));
    EXPECT_EQ(utf8(YCastPtr<YDictionary>(items->objectAtIndex(5))->stringForKey(str("type"))), "password");
    EXPECT_EQ(utf8(YCastPtr<YDictionary>(items->objectAtIndex(2))->stringForKey(str("promptValue"))),
              "promptTSGPort");
}

TEST(RDGServerSettings, TitlesAndChecks)
{
    YSmartPtr<RDGServerSettings> entry = YMake<RDGServerSettings>(nullptr);
    EXPECT_EQ(errorKeys(entry->validate(), "/"), std::vector<std::string>{"rdp.tsgHost/errorRDPTSGHost"});
    EXPECT_EQ(utf8(entry->title()), "");
    entry->setValueForKey(str("H"), str("rdp.tsgHost"));
    EXPECT_TRUE(errorKeys(entry->validate(), "/").empty());
    EXPECT_EQ(utf8(entry->title()), "H");
    entry->setValueForKey(YNumber::numberWithInt(443), str("rdp.tsgPort"));
    EXPECT_EQ(utf8(entry->title()), "H:443");
    // An empty user name gives no "@".
    entry->setValueForKey(str(""), str("rdp.tsgUsername"));
    EXPECT_EQ(utf8(entry->title()), "H:443");
    entry->setValueForKey(str("bob"), str("rdp.tsgUsername"));
    EXPECT_EQ(utf8(entry->title()), "bob@H:443");

    for (int port : {0, 65536, -1}) {
        entry->setValueForKey(YNumber::numberWithInt(port), str("rdp.tsgPort"));
        EXPECT_EQ(errorKeys(entry->validate(), "/"), std::vector<std::string>{"rdp.tsgPort/errorRDPTSGPort"})
            << port;
    }
}

TEST(RDGServerSettings, StoredKeysAndContentUID)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<RDGServerSettings> entry = ownLogin(nullptr, "G-1");
    YSmartPtr<YDictionary> stored = entry->storedDictionary();
    EXPECT_EQ(stored->count(), 6);
    for (const char* secret : {"rdp.tsgUsername", "rdp.tsgPassword"})
        EXPECT_FALSE(stored->objectForKey(str(secret))) << secret;
    EXPECT_EQ(utf8(stored->stringForKey(str("rdp.tsgDomain"))), "CORP");

    std::string expected = halvane::test::trimmed(halvane::test::runPython(
        "import hashlib, struct, uuid\n"
        "d = hashlib.sha256(b\"gw.example.test\" + struct.pack(\"<Q\", 443) + b\"bob\" + b\"CORP\" + "
        "bytes([1, 0])).digest()\n"
        "print(str(uuid.UUID(bytes_le=d[:16])).upper())\n",
        {}));
    EXPECT_EQ(utf8(entry->contentUID()), expected);

    // No password goes into it; the switches do.
    YSmartPtr<RDGServerSettings> twin = ownLogin(nullptr, "G-2");
    twin->setValueForKey(str("another pass"), str("rdp.tsgPassword"));
    EXPECT_EQ(utf8(twin->contentUID()), expected);
    twin->setBool(false, str("rdp.tsgBypassLocal"));
    EXPECT_NE(utf8(twin->contentUID()), expected);
    // An absent switch digests as off.
    twin->setValueForKey(nullptr, str("rdp.tsgBypassLocal"));
    YSmartPtr<RDGServerSettings> off = ownLogin(nullptr, "G-3");
    off->setBool(false, str("rdp.tsgBypassLocal"));
    EXPECT_EQ(utf8(twin->contentUID()), utf8(off->contentUID()));
}

TEST(RDGServerSettings, EqualityIsPerClassAndKeys)
{
    YSmartPtr<RDGServerSettings> entry = ownLogin(nullptr, "G-1");
    YSmartPtr<RDGServerSettings> copy = YCast<RDGServerSettings>(entry->copy().get());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(entry));
    copy->setValueForKey(str("changed"), str("rdp.tsgPassword"));
    EXPECT_FALSE(copy->isEqual(entry));
    YSmartPtr<SSHServerSettings> sameKeys = YMake<SSHServerSettings>(entry->dictionary(), nullptr);
    EXPECT_FALSE(sameKeys->isEqual(entry));
    EXPECT_FALSE(entry->isEqual(sameKeys));
}

TEST(RDGServerSettings, KeychainItem)
{
    auto keychain = YMake<RecordingKeychain>();
    YSmartPtr<RDGServerSettings> entry = ownLogin(keychain, "G-1");
    entry->saveCredentials();
    YSmartPtr<YMutableDictionary> item = keychain->item(kYKeychainService, str("Halvane RD Gateway: G-1"));
    ASSERT_TRUE(item);
    EXPECT_EQ(utf8(item->stringForKey(str(kYKeychainAccount))), "bob");
    EXPECT_EQ(bytesOf(item->dataForKey(str(kYKeychainData))),
              bytesOf(str("gateway pass")->dataUsingEncoding(kYStringEncodingUTF8)));

    YSmartPtr<RDGServerSettings> loaded = YMake<RDGServerSettings>(entry->storedDictionary(), keychain.get());
    EXPECT_TRUE(loaded->isEqual(entry));

    // With same credentials the item is not read.
    YSmartPtr<YMutableDictionary> same =
        YMutableDictionary::dictionaryWithDictionary(entry->storedDictionary());
    same->setObjectForKey(YNumber::numberTrue(), str("rdp.tsgUseSameCredentials"));
    int reads = keychain->reads;
    YSmartPtr<RDGServerSettings> sameLogin = YMake<RDGServerSettings>(same, keychain.get());
    EXPECT_FALSE(sameLogin->valueForKey(str("rdp.tsgUsername")));
    EXPECT_EQ(keychain->reads, reads);

    // A user name without a password keeps its item; a removed one does not come back.
    entry->setValueForKey(nullptr, str("rdp.tsgPassword"));
    entry->saveCredentials();
    loaded = YMake<RDGServerSettings>(entry->storedDictionary(), keychain.get());
    EXPECT_EQ(utf8(loaded->stringForKey(str("rdp.tsgUsername"))), "bob");
    EXPECT_FALSE(loaded->valueForKey(str("rdp.tsgPassword")));
    entry->setValueForKey(nullptr, str("rdp.tsgUsername"));
    entry->setValueForKey(str("p2"), str("rdp.tsgPassword"));
    entry->saveCredentials();
    loaded = YMake<RDGServerSettings>(entry->storedDictionary(), keychain.get());
    EXPECT_FALSE(loaded->valueForKey(str("rdp.tsgUsername")));
    EXPECT_EQ(utf8(loaded->stringForKey(str("rdp.tsgPassword"))), "p2");

    entry->removeCredentials();
    EXPECT_FALSE(keychain->item(kYKeychainService, str("Halvane RD Gateway: G-1")));
}

// An RDP entry's own gateway keys.

YSmartPtr<RFBServerSettings> rdpEntry(std::initializer_list<std::pair<const char*, YSmartPtr<YObject>>> keys)
{
    YSmartPtr<YMutableDictionary> dictionary = YMutableDictionary::dictionary();
    dictionary->setObjectForKey(str("connectionTypeRDP"), str("connectionType"));
    dictionary->setObjectForKey(str("RDP-1"), str("serverUid"));
    for (const auto& [key, value] : keys)
        dictionary->setObjectForKey(value, str(key));
    return RFBServerSettings::settingsWithDictionary(dictionary, nullptr, true);
}

TEST(RDGServerSettings, GatewayFromAnRDPEntrysOwnKeys)
{
    EXPECT_FALSE(RDGServerSettings::gatewayFromInlineKeys(nullptr));
    EXPECT_FALSE(RDGServerSettings::gatewayFromInlineKeys(rdpEntry({{"rdp.tsgHost", str("H")}})));

    // No bypass key: the gateway's own default goes, so bypass reads false.
    auto keychain = YMake<RecordingKeychain>();
    YSmartPtr<RFBServerSettings> entry = rdpEntry({{"rdp.tsgEnabled", YNumber::numberTrue()},
                                                   {"rdp.tsgHost", str("H")},
                                                   {"rdp.tsgPort", YNumber::numberWithInt(443)},
                                                   {"rdp.tsgUseSameCredentials", YNumber::numberTrue()},
                                                   {"rdp.tsgUsername", str("ignored")}});
    entry->setCredentialStore(keychain);
    YSmartPtr<RDGServerSettings> made = RDGServerSettings::gatewayFromInlineKeys(entry);
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->valueForKey(str("rdp.tsgBypassLocal")));
    EXPECT_FALSE(made->boolForKey(str("rdp.tsgBypassLocal")));
    EXPECT_TRUE(made->boolForKey(str("rdp.tsgUseSameCredentials")));
    EXPECT_FALSE(made->valueForKey(str("rdp.tsgUsername")));
    EXPECT_EQ(utf8(made->title()), "H:443");
    EXPECT_TRUE(YGUID::guidWithString(made->uid()));
    // Its secrets belong in the entry's keychain.
    EXPECT_EQ(made->credentialStore(), keychain.get());

    YSmartPtr<RFBServerSettings> own = rdpEntry({{"rdp.tsgEnabled", YNumber::numberTrue()},
                                                 {"rdp.tsgHost", str("H")},
                                                 {"rdp.tsgBypassLocal", YNumber::numberTrue()},
                                                 {"rdp.tsgUsername", str("bob")},
                                                 {"rdp.tsgPassword", str("pw")},
                                                 {"rdp.tsgDomain", str("CORP")}});
    made = RDGServerSettings::gatewayFromInlineKeys(own);
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->valueForKey(str("rdp.tsgUseSameCredentials")));
    EXPECT_TRUE(made->boolForKey(str("rdp.tsgBypassLocal")));
    EXPECT_EQ(utf8(made->title()), "bob@H");
    EXPECT_EQ(utf8(made->stringForKey(str("rdp.tsgPassword"))), "pw");
    EXPECT_EQ(utf8(made->stringForKey(str("rdp.tsgDomain"))), "CORP");
}

class RDGServerSettingsSecretService : public SecretServiceTest {};

TEST_F(RDGServerSettingsSecretService, ItemIsWhereSecretToolFindsIt)
{
    YSmartPtr<YKeychainLinux> keychain = YMake<YKeychainLinux>();
    YSmartPtr<RDGServerSettings> entry = ownLogin(keychain, "RDG-GK-1");
    entry->removeCredentials();
    entry->saveCredentials();
    ASSERT_TRUE(server_list_test::keyringSettled(keychain.get()));
    EXPECT_EQ(shell("secret-tool lookup service 'Halvane RD Gateway: RDG-GK-1' account bob"), "gateway pass");
    YSmartPtr<RDGServerSettings> loaded = YMake<RDGServerSettings>(entry->storedDictionary(), keychain.get());
    EXPECT_TRUE(loaded->isEqual(entry));

    // Without a password the item keeps the user name.
    entry->setValueForKey(nullptr, str("rdp.tsgPassword"));
    entry->saveCredentials();
    loaded = YMake<RDGServerSettings>(entry->storedDictionary(), keychain.get());
    EXPECT_EQ(utf8(loaded->stringForKey(str("rdp.tsgUsername"))), "bob");
    EXPECT_FALSE(loaded->valueForKey(str("rdp.tsgPassword")));

    entry->removeCredentials();
    ASSERT_TRUE(server_list_test::keyringSettled(keychain.get()));
    EXPECT_EQ(shell("secret-tool search --all service 'Halvane RD Gateway: RDG-GK-1'"), "");
}

} // namespace
