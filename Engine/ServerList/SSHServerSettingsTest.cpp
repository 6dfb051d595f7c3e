// SSH host entries: new-entry values, the file's keys, titles, the content UID (recomputed with
// Python's hashlib and uuid), forms, checks, and the keychain item over a recording keychain and
// against a private gnome-keyring read back with secret-tool.

#include "Engine/ServerList/SSHServerSettings.h"

#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "Engine/ServerList/ServerListSecretService.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "Engine/ServerList/SettingsFormItems.h"
#include "Engine/ServerList/SettingsModelTestSupport.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace server_list_test;
using settings_model_test::errorKeys;
using settings_model_test::shell;

constexpr const char* kPassword = "ssh.tunnelAuthType.passwordOrInteractive";
constexpr const char* kPublicKey = "ssh.tunnelAuthType.publickey";

YSmartPtr<YData> bytes(const std::string& content)
{
    return YData::dataWithBytes(content.data(), content.size());
}

std::string textOf(const YData* data)
{
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : "<null>";
}

// "type id" of every form item.
std::vector<std::string> formShape(YArray* items)
{
    std::vector<std::string> shape;
    for (uint64_t i = 0; i < items->count(); ++i) {
        auto* item = YCastPtr<YDictionary>(items->objectAtIndex(i));
        YSmartPtr<YString> id = item->stringForKey(str("id"));
        shape.push_back(utf8(item->stringForKey(str("type"))) + (id ? " " + utf8(id) : ""));
    }
    return shape;
}

YSmartPtr<SSHServerSettings> host(YKeychain* store, const char* uid, const char* authType)
{
    YSmartPtr<SSHServerSettings> entry = YMake<SSHServerSettings>(store);
    entry->setUID(str(uid));
    entry->setHost(str("ssh.example.test"));
    entry->setPort(YNumber::numberWithInt(2222));
    entry->setUsername(str("alice"));
    entry->setAuthType(str(authType));
    return entry;
}

TEST(SSHServerSettings, NewHostValuesChecksAndTitles)
{
    YSmartPtr<SSHServerSettings> entry = YMake<SSHServerSettings>(nullptr);
    EXPECT_TRUE(YGUID::guidWithString(entry->uid()));
    EXPECT_FALSE(entry->uid()->isEqual(YMake<SSHServerSettings>(nullptr)->uid()));
    EXPECT_EQ(utf8(entry->stringForKey(str("ssh.tunnelAuthType"))), kPassword);
    EXPECT_EQ(entry->port(), 22);
    EXPECT_EQ(errorKeys(entry->validate(), "/"),
              (std::vector<std::string>{"ssh.tunnelHost/errorSSHTunnelHost",
                                        "ssh.tunnelUsername/errorSSHTunnelUsername"}));

    std::string sameHost = utf8(YLocalizedString("<same host>", "No SSH host"));
    EXPECT_EQ(utf8(entry->title()), sameHost);
    entry->setPort(YNumber::numberWithInt(2222));
    EXPECT_EQ(utf8(entry->title()), sameHost + ":2222");
    entry->setUsername(str("alice"));
    EXPECT_EQ(utf8(entry->title()), "alice@" + sameHost + ":2222");
    // A user name that is there but empty still gives its "@".
    entry->setUsername(str(""));
    entry->setHost(str("h"));
    EXPECT_EQ(utf8(entry->title()), "@h:2222");
}

TEST(SSHServerSettings, ChecksInOrder)
{
    struct Case {
        const char* authType;
        YSmartPtr<YNumber> port;
        bool withKey;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        {kPassword, YNumber::numberWithInt(22), false, {}},
        {kPassword, YNumber::numberWithInt(0), false, {"ssh.tunnelPort/errorSSHTunnelPort"}},
        {kPassword, YNumber::numberWithInt(65536), false, {"ssh.tunnelPort/errorSSHTunnelPort"}},
        {kPublicKey, nullptr, false, {"ssh.tunnelPrivateKeyPathContent/errorSSHTunnelPrivateKeyContent"}},
        {kPublicKey, YNumber::numberWithInt(65535), true, {}},
    };
    for (const Case& c : cases) {
        YSmartPtr<SSHServerSettings> entry = host(nullptr, "U", c.authType);
        entry->setPort(c.port);
        if (c.withKey) entry->setPrivateKeyContent(bytes("KEY"));
        EXPECT_EQ(errorKeys(entry->validate(), "/"), c.errors) << c.authType;
    }
}

TEST(SSHServerSettings, StoredDictionaryHoldsNoSecret)
{
    YSmartPtr<SSHServerSettings> entry = host(nullptr, "U-1", kPublicKey);
    entry->setPassword(str("pw"));
    entry->setPublicKeyPassphrase(str("phrase"));
    entry->setPrivateKeyContent(bytes("KEY"));
    YSmartPtr<YDictionary> stored = entry->storedDictionary();
    EXPECT_EQ(stored->count(), 5);
    for (const char* key :
         {"ssh.tunnelUID", "ssh.tunnelHost", "ssh.tunnelPort", "ssh.tunnelUsername", "ssh.tunnelAuthType"})
        EXPECT_TRUE(stored->objectForKey(str(key))->isEqual(entry->valueForKey(str(key)))) << key;
}

TEST(SSHServerSettings, ContentUIDDigestsOnlyWhatTheHostConnectsTo)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<SSHServerSettings> entry = host(nullptr, "U-1", kPassword);
    std::string expected = halvane::test::trimmed(halvane::test::runPython(
        "import hashlib, struct, uuid\n"
        "d = hashlib.sha256(b\"ssh.example.test\" + struct.pack(\"<Q\", 2222) + b\"alice\" + "
        "b\"ssh.tunnelAuthType.passwordOrInteractive\").digest()\n"
        "print(str(uuid.UUID(bytes_le=d[:16])).upper())\n",
        {}));
    EXPECT_EQ(utf8(entry->contentUID()), expected);

    // Another UID and other secrets: the same host.
    YSmartPtr<SSHServerSettings> twin = host(nullptr, "U-2", kPassword);
    twin->setPassword(str("secret"));
    EXPECT_EQ(utf8(twin->contentUID()), expected);
    // What it connects to, or how, is another host.
    twin->setAuthType(str(kPublicKey));
    EXPECT_NE(utf8(twin->contentUID()), expected);
    YSmartPtr<SSHServerSettings> otherPort = host(nullptr, "U-3", kPassword);
    otherPort->setPort(YNumber::numberWithInt(22));
    EXPECT_NE(utf8(otherPort->contentUID()), expected);
}

TEST(SSHServerSettings, FormFollowsTheAuthenticationType)
{
    const std::vector<std::string> common = {"sectionHeader",      "string ssh.tunnelHost",
                                             "int ssh.tunnelPort", "string ssh.tunnelUsername",
                                             "sectionHeader",      "select ssh.tunnelAuthType"};
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {kPassword, {"password ssh.tunnelPassword"}},
        {kPublicKey,
         {"privatekey ssh.tunnelPrivateKeyPathContent", "password ssh.tunnelPublicKeyPassphrase"}},
        {"ssh.tunnelAuthType.other", {}},
    };
    for (const auto& [authType, tail] : cases) {
        YSmartPtr<SSHServerSettings> entry = host(nullptr, "U", authType);
        YSmartPtr<YMutableArray> items = entry->formItems(str("settingsModelKind.Desktop"), nullptr);
        std::vector<std::string> expected = common;
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(formShape(items), expected) << authType;
        auto* last = YCastPtr<YDictionary>(items->lastObject());
        EXPECT_EQ(last->boolForKey(str("isFirstResponder")), !tail.empty()) << authType;
    }
    YSmartPtr<YMutableArray> items = host(nullptr, "U", kPassword)->formItems(nullptr, nullptr);
    auto* select = YCastPtr<YDictionary>(items->objectAtIndex(5));
    EXPECT_TRUE(select->arrayForKey(str("values"))->isEqual(settings_form::texts({kPassword, kPublicKey})));
    EXPECT_FALSE(select->objectForKey(str("friendlyValues")));
    EXPECT_FALSE(host(nullptr, "U", kPassword)->formItemForKey(str("ssh.tunnelHost")));
}

TEST(SSHServerSettings, EqualityAndCopies)
{
    auto keychain = YMake<RecordingKeychain>();
    YSmartPtr<SSHServerSettings> entry = host(keychain, "U-1", kPassword);
    entry->setPassword(str("pw"));
    YSmartPtr<SSHServerSettings> copy = YCast<SSHServerSettings>(entry->copy().get());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), entry.get());
    EXPECT_TRUE(copy->isEqual(entry));
    EXPECT_EQ(copy->credentialStore(), keychain.get());
    // The copy is independent, and a password counts for equality.
    copy->setPassword(str("other"));
    EXPECT_FALSE(copy->isEqual(entry));
    EXPECT_EQ(utf8(entry->password()), "pw");

    // A copy reads the item again, yet an edit not saved yet is what it keeps.
    entry->saveCredentials();
    entry->setPassword(str("edited"));
    entry->setPublicKeyPassphrase(nullptr);
    copy = YCast<SSHServerSettings>(entry->copy().get());
    EXPECT_EQ(utf8(copy->password()), "edited");
    EXPECT_TRUE(copy->isEqual(entry));
}

// The keychain item over a recording keychain.

class SSHServerSettingsItem : public testing::Test {
protected:
    YSmartPtr<YMutableDictionary> item(const char* uid)
    {
        return keychain->item(kYKeychainService, str((std::string("Halvane SSH Tunnel: ") + uid).c_str()));
    }
    YSmartPtr<SSHServerSettings> reload(const SSHServerSettings* entry)
    {
        return YMake<SSHServerSettings>(entry->storedDictionary(), keychain.get());
    }

    YSmartPtr<RecordingKeychain> keychain = YMake<RecordingKeychain>();
};

TEST_F(SSHServerSettingsItem, PasswordItemRoundTrip)
{
    YSmartPtr<SSHServerSettings> entry = host(keychain, "U-1", kPassword);
    entry->setPassword(str("pässword"));
    entry->saveCredentials();
    YSmartPtr<YMutableDictionary> stored = item("U-1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(utf8(stored->stringForKey(str(kYKeychainAccount))), "alice");
    EXPECT_EQ(textOf(stored->dataForKey(str(kYKeychainData))), "pässword");

    YSmartPtr<SSHServerSettings> loaded = reload(entry);
    EXPECT_EQ(utf8(loaded->password()), "pässword");
    EXPECT_TRUE(loaded->isEqual(entry));

    entry->removeCredentials();
    EXPECT_FALSE(item("U-1"));
    EXPECT_FALSE(reload(entry)->password());
}

TEST_F(SSHServerSettingsItem, ClearedSecretsAreNotReadBack)
{
    YSmartPtr<SSHServerSettings> entry = host(keychain, "U-1", kPassword);
    entry->setPassword(str("old"));
    entry->saveCredentials();
    entry->setPassword(nullptr);
    entry->saveCredentials();
    EXPECT_FALSE(reload(entry)->password());
    EXPECT_EQ(utf8(reload(entry)->username()), "alice");

    // Neither a user name nor a secret: nothing to keep.
    entry->setUsername(nullptr);
    entry->saveCredentials();
    EXPECT_FALSE(item("U-1"));
    entry->setPassword(str("new"));
    entry->saveCredentials();
    ASSERT_TRUE(item("U-1"));
    EXPECT_FALSE(item("U-1")->objectForKey(str(kYKeychainAccount)));
    EXPECT_EQ(utf8(reload(entry)->password()), "new");
}

TEST_F(SSHServerSettingsItem, PublicKeyItemIsAPropertyList)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<SSHServerSettings> entry = host(keychain, "U-1", kPublicKey);
    entry->setPrivateKeyContent(bytes("-----BEGIN KEY-----"));
    entry->setPassword(str("not kept with a key"));
    entry->saveCredentials();
    ASSERT_TRUE(item("U-1"));
    std::string shown = halvane::test::trimmed(halvane::test::runPython(
        "import plistlib, sys\n"
        "d = plistlib.load(open(sys.argv[1], \"rb\"), fmt=plistlib.FMT_BINARY)\n"
        "print(sorted((k, v.decode() if isinstance(v, bytes) else v) for k, v in d.items()))\n",
        bytesOf(item("U-1")->dataForKey(str(kYKeychainData)))));
    EXPECT_EQ(shown, "[('privateKey', '-----BEGIN KEY-----')]");

    entry->setPublicKeyPassphrase(str("phrase"));
    entry->saveCredentials();
    YSmartPtr<SSHServerSettings> loaded = reload(entry);
    EXPECT_EQ(textOf(loaded->privateKeyContent()), "-----BEGIN KEY-----");
    EXPECT_EQ(utf8(loaded->publicKeyPassphrase()), "phrase");
    EXPECT_FALSE(loaded->password());
}

TEST_F(SSHServerSettingsItem, OlderAndOtherItems)
{
    YSmartPtr<SSHServerSettings> entry = host(keychain, "U-1", kPublicKey);
    YSmartPtr<YString> label = str("Halvane SSH Tunnel: U-1");

    // The older form: the passphrase alone, as text; the key stays as it was.
    keychain->store(kYKeychainService, label, bytes("old phrase"));
    {
        halvane::test::LogCapture log;
        YSmartPtr<SSHServerSettings> loaded = reload(entry);
        EXPECT_EQ(utf8(loaded->publicKeyPassphrase()), "old phrase");
        EXPECT_FALSE(loaded->privateKeyContent());
        EXPECT_TRUE(log.contains("SSHServerSettings", kYLogLevelDebug, "old school private key passphase"));
        EXPECT_TRUE(log.contains("SSHServerSettings", kYLogLevelDebug, "Checking Halvane SSH Tunnel: U-1"));
    }

    // A property list that is no dictionary changes nothing; a dictionary replaces both secrets.
    keychain->items.clear();
    keychain->store(kYKeychainService, label,
                    YPropertyListWriter::binaryDataWithObject(YArray::arrayWithObject(str("x"))));
    YSmartPtr<YMutableDictionary> keys =
        YMutableDictionary::dictionaryWithDictionary(entry->storedDictionary());
    keys->setObjectForKey(str("kept"), str("ssh.tunnelPublicKeyPassphrase"));
    EXPECT_EQ(utf8(YMake<SSHServerSettings>(keys, keychain.get())->publicKeyPassphrase()), "kept");
    keychain->items.clear();
    keychain->store(kYKeychainService, label,
                    YPropertyListWriter::binaryDataWithObject(
                        YDictionary::dictionaryWithObjectForKey(bytes("K"), str("privateKey"))));
    YSmartPtr<SSHServerSettings> loaded = YMake<SSHServerSettings>(keys, keychain.get());
    EXPECT_FALSE(loaded->publicKeyPassphrase());
    EXPECT_EQ(textOf(loaded->privateKeyContent()), "K");

    // A password that is not UTF-8 is ignored; no item changes nothing.
    keychain->items.clear();
    keychain->store(kYKeychainService, str("Halvane SSH Tunnel: U-2"), bytes("\xff\xfe"));
    YSmartPtr<SSHServerSettings> bad = reload(host(keychain, "U-2", kPassword));
    EXPECT_FALSE(bad->password());
    EXPECT_EQ(utf8(bad->username()), "alice");
    EXPECT_EQ(utf8(reload(host(keychain, "U-3", kPassword))->username()), "alice");
}

TEST_F(SSHServerSettingsItem, UnusableUIDsReachNoItem)
{
    keychain->store(kYKeychainService, str("Halvane SSH Tunnel: "), bytes("someone else's"));
    for (const char* uid : {"", ".", "..", "a/b", "/"}) {
        YSmartPtr<SSHServerSettings> entry = host(keychain, uid, kPassword);
        entry->setPassword(str("pw"));
        EXPECT_FALSE(entry->keychainLabel()) << uid;
        entry->saveCredentials();
        entry->removeCredentials();
        EXPECT_EQ(keychain->writes, 0) << uid;
        EXPECT_FALSE(YMake<SSHServerSettings>(entry->storedDictionary(), keychain.get())->password()) << uid;
    }
    EXPECT_EQ(keychain->items.size(), 1u);
    EXPECT_TRUE(HVGatewaySettings::isUsableUID(str("a.b")));
    EXPECT_TRUE(HVGatewaySettings::isUsableUID(str("...x")));
    EXPECT_FALSE(HVGatewaySettings::isUsableUID(nullptr));
}

// Against a private gnome-keyring, with secret-tool as the second opinion.

class SSHServerSettingsSecretService : public SecretServiceTest {};

TEST_F(SSHServerSettingsSecretService, ItemsAreWhereSecretToolFindsThem)
{
    YSmartPtr<YKeychainLinux> keychain = YMake<YKeychainLinux>();
    YSmartPtr<SSHServerSettings> entry = host(keychain, "SSH-GK-1", kPassword);
    entry->removeCredentials();
    entry->setPassword(str("tunnel secret"));
    entry->saveCredentials();
    ASSERT_TRUE(server_list_test::keyringSettled(keychain.get()));
    EXPECT_EQ(shell("secret-tool lookup service 'Halvane SSH Tunnel: SSH-GK-1'"), "tunnel secret");
    EXPECT_EQ(utf8(YMake<SSHServerSettings>(entry->storedDictionary(), keychain.get())->password()),
              "tunnel secret");

    YSmartPtr<SSHServerSettings> keyed = host(keychain, "SSH-GK-2", kPublicKey);
    keyed->setPrivateKeyContent(bytes("KEY DATA"));
    keyed->setPublicKeyPassphrase(str("phrase"));
    keyed->saveCredentials();
    ASSERT_TRUE(server_list_test::keyringSettled(keychain.get()));
    std::vector<uint8_t> raw;
    for (char c : shell("secret-tool lookup service 'Halvane SSH Tunnel: SSH-GK-2'"))
        raw.push_back(static_cast<uint8_t>(c));
    HALVANE_REQUIRE_TOOL("python3");
    EXPECT_EQ(halvane::test::trimmed(
                  halvane::test::runPython("import plistlib, sys\n"
                                           "d = plistlib.load(open(sys.argv[1], \"rb\"))\n"
                                           "print(d[\"privateKey\"].decode(), d[\"privateKeyPassphrase\"])\n",
                                           raw)),
              "KEY DATA phrase");

    entry->removeCredentials();
    keyed->removeCredentials();
    ASSERT_TRUE(server_list_test::keyringSettled(keychain.get()));
    EXPECT_EQ(shell("secret-tool lookup service 'Halvane SSH Tunnel: SSH-GK-1'"), "");
    EXPECT_FALSE(YMake<SSHServerSettings>(entry->storedDictionary(), keychain.get())->password());
}

} // namespace
