#include "Engine/ServerList/RFBServerSettings.h"

#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace server_list_test;

namespace {

std::string itemText(const YDictionary* item)
{
    YSmartPtr<YString> text = item ? item->description() : nullptr;
    return text ? text->UTF8String() : "<null>";
}

std::vector<std::string> textsOf(const YArray* list)
{
    std::vector<std::string> result;
    for (uint64_t i = 0; list && i < list->count(); ++i) {
        YObject* element = list->objectAtIndex(i);
        if (const YString* text = YCastPtr<YString>(element))
            result.push_back(utf8(text));
        else if (const YNumber* number = YCastPtr<YNumber>(element))
            result.push_back(std::to_string(number->longValue()));
    }
    return result;
}

class RFBServerSettingsFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestScreenSettings::registerOnce();
        settings =
            RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str("Office"), str("pc.local"));
    }
    YSmartPtr<YDictionary> item(const char* key) const { return settings->formItemForKey(str(key)); }
    std::string field(const char* key, const char* name) const
    {
        YSmartPtr<YDictionary> found = item(key);
        return found ? utf8(found->stringForKey(str(name))) : "<no item>";
    }
    std::vector<std::string> list(const char* key, const char* name) const
    {
        YSmartPtr<YDictionary> found = item(key);
        return textsOf(found ? found->arrayForKey(str(name)) : nullptr);
    }
    std::vector<std::string> errors()
    {
        std::vector<std::string> result;
        YSmartPtr<YMutableArray> found = settings->validate();
        for (uint64_t i = 0; i < found->count(); ++i) {
            auto* error = YCastPtr<HVSettingsModelValidateError>(found->objectAtIndex(i));
            EXPECT_EQ(error->model.get(), settings.get());
            result.push_back(utf8(error->key) + "/" + utf8(error->errorKey));
        }
        return result;
    }

    YSmartPtr<RFBServerSettings> settings;
};

TEST_F(RFBServerSettingsFormTest, EditorsOfTheEntryKeys)
{
    struct Case {
        const char* key;
        const char* type;
        const char* prompt;
    };
    const Case cases[] = {
        {"address", "string", "promptAddress"},
        {"ssh.tunnelHost", "string", "promptSSHTunnelHost"},
        {"ssh.tunnelPort", "int", "promptSSHTunnelPort"},
        {"agent.port", "int", "promptAgentPort"},
        {"ssh.tunnelUsername", "string", "promptSSHTunnelUsername"},
        {"ssh.tunnelPassword", "password", "promptSSHTunnelPassword"},
        {"ssh.tunnelPrivateKeyPathContent", "privatekey", "promptSSHTunnelPrivateKeyContent"},
        {"ssh.tunnelPublicKeyPassphrase", "password", "promptSSHTunnelPublicKeyPassphrase"},
        {"kiosk.masterPassword", "password", "promptKioskMasterPassword"},
        {"name", "string", "promptName"},
        {"hideLocalCursor", "bool", "<null>"},
        {"alwaysShowCursor", "bool", "<null>"},
        {"ssh.useTunnel", "bool", "<null>"},
        {"clipboard.isAutoSyncEnabled", "bool", "<null>"},
        {"displayOnInViewer", "bool", "<null>"},
        {"kHVAppSettingScrollInverted", "bool", "<null>"},
        {"kiosk.magtekProtocolString", "string", "<null>"},
        {"privacy.storeThumbnail", "bool", "<null>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(field(c.key, "type"), c.type) << c.key;
        EXPECT_EQ(field(c.key, "promptValue"), c.prompt) << c.key;
    }
    EXPECT_EQ(item("connectionType"), nullptr);
    EXPECT_EQ(item(nullptr), nullptr);

    for (const char* key :
         {"kiosk.fitAndLockScreen", "kiosk.lockScreen", "kiosk.fitScreen", "kiosk.longTapForDrag",
          "kiosk.threeFingerTapExit", "kiosk.dontDimScreen", "kiosk.keepWIFI", "kiosk.visualizeClicks",
          "kiosk.clickSounds", "kiosk.hideMouseCursor", "kiosk.lowBatteryNotifier",
          "kiosk.droidImmersiveMode", "kiosk.droidShowToolbar", "kiosk.iOSShowToolbar",
          "kiosk.askMasterPasswordForToolbar", "kiosk.lineaPassthroughSync", "kiosk.lineaKioskMode",
          "kiosk.autoReconnect"})
        EXPECT_EQ(itemText(item(key)),
                  itemText(YDictionary::dictionaryWithObjectForKey(str("bool"), str("type"))))
            << key;
}

TEST_F(RFBServerSettingsFormTest, ChoicesAndRanges)
{
    using Texts = std::vector<std::string>;
    EXPECT_EQ(list("serverKeyboardLayout", "values"),
              (Texts{"ar_AR", "cs_CZ", "da_DK", "en_US", "en_GB", "en_IE", "fi_FI", "fr_FR",
                     "fr_CH", "fr_CA", "fr_BE", "de_DE", "de_CH", "gr_EL", "he_IL", "hu_HU",
                     "it_IT", "ko_KO", "nb_NO", "ru_RU", "es_ES", "sv_SE", "tr_TR"}));
    EXPECT_FALSE(item("serverKeyboardLayout")->objectForKey(str("friendlyValues")));
    EXPECT_EQ(list("hostOS", "values"), (Texts{"other", "macosx", "windows", "linux"}));
    EXPECT_EQ(list("hostOS", "friendlyValues"), (Texts{"Auto", "macOS", "Windows", "Linux"}));
    EXPECT_EQ(
        list("droid.keyboardType", "values"),
        (Texts{"droid.keyboardType.auto", "droid.keyboardType.software", "droid.keyboardType.hardware"}));
    EXPECT_EQ(list("ssh.tunnelAuthType", "values"),
              (Texts{"ssh.tunnelAuthType.passwordOrInteractive", "ssh.tunnelAuthType.publickey"}));
    EXPECT_EQ(list("agent.useAgentKind", "values"), (Texts{"agent.useAgentNone", "agent.useCloud"}));
    EXPECT_EQ(list("agent.useAgentKind", "friendlyValues"), (Texts{"No", "Yes"}));
    EXPECT_EQ(list("kiosk.magtekMode", "friendlyValues"), (Texts{"Normal", "Diagnostic"}));
    EXPECT_EQ(list("kiosk.lineaBarcodeScanMode", "values").size(), 5u);
    EXPECT_EQ(list("kiosk.lineaBarcodeScanMode", "friendlyValues").back(), "Multi Scan, No Duplicates");
    EXPECT_EQ(list("kiosk.lineaUSBChargeCurrent", "friendlyValues"),
              (Texts{"0.5 A", "1 A", "2.1 A", "2.4 A"}));
    EXPECT_EQ(list("kHVAppSettingCursorScale", "values"), (Texts{"1", "2", "3"}));
    EXPECT_EQ(list("kHVAppSettingCursorScale", "friendlyValues"), (Texts{"1x", "2x", "3x"}));
    EXPECT_EQ(field("kHVAppSettingCursorScale", "type"), "select");

    struct Range {
        const char* key;
        int32_t minimum;
        int32_t maximum;
    };
    for (const Range& r :
         {Range{"kHVAppSettingMouseSensitivity", 1, 3}, Range{"kHVAppSettingMouseScrollSensitivity", 1, 5}}) {
        YSmartPtr<YDictionary> range = item(r.key);
        ASSERT_TRUE(range) << r.key;
        EXPECT_EQ(field(r.key, "type"), "range");
        EXPECT_EQ(range->intForKey(str("minValue")), r.minimum);
        EXPECT_EQ(range->intForKey(str("maxValue")), r.maximum);
    }
}

TEST_F(RFBServerSettingsFormTest, ValidationReportsEveryCheckInOrder)
{
    using Texts = std::vector<std::string>;
    EXPECT_EQ(errors(), Texts{});

    settings->setName(nullptr);
    settings->setAddress(YString::string());
    settings->setUseSSHTunnel(true);
    settings->setSSHTunnelAuthType(str("ssh.tunnelAuthType.publickey"));
    settings->setSSHTunnelPort(YNumber::numberWithInt(70000));
    EXPECT_EQ(errors(), (Texts{"name/errorServerName", "address/errorServerHost",
                               "ssh.tunnelUsername/errorSSHTunnelUsername",
                               "ssh.tunnelPrivateKeyPathContent/errorSSHTunnelPrivateKeyContent",
                               "ssh.tunnelPort/errorSSHTunnelPort"}));

    // A tunnel through a stored SSH host is checked with that host.
    settings->dictionary()->setObjectForKey(str("ssh-1"), str("ssh.tunnelUID"));
    EXPECT_EQ(errors(), (Texts{"name/errorServerName", "address/errorServerHost"}));
}

TEST_F(RFBServerSettingsFormTest, TunnelPortAndPrivateKey)
{
    using Texts = std::vector<std::string>;
    settings->setUseSSHTunnel(true);
    settings->setSSHTunnelUsername(str("me"));
    EXPECT_EQ(errors(), Texts{}) << "no port is port 22";
    for (int32_t port : {0, 70000, -1}) {
        settings->setSSHTunnelPort(YNumber::numberWithInt(port));
        EXPECT_EQ(errors(), Texts{"ssh.tunnelPort/errorSSHTunnelPort"}) << port;
    }
    settings->setSSHTunnelPort(YNumber::numberWithInt(65535));
    EXPECT_EQ(errors(), Texts{});
    // A port given as text reads as none.
    settings->dictionary()->setObjectForKey(str("2222"), str("ssh.tunnelPort"));
    EXPECT_EQ(errors(), Texts{});

    // A key file that can be read counts as the private key.
    settings->setSSHTunnelAuthType(str("ssh.tunnelAuthType.publickey"));
    EXPECT_EQ(errors(), Texts{"ssh.tunnelPrivateKeyPathContent/errorSSHTunnelPrivateKeyContent"});
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("halvane-key-" + std::to_string(getpid()));
    FILE* out = fopen(file.c_str(), "wb");
    ASSERT_TRUE(out);
    fputs("KEY", out);
    fclose(out);
    settings->dictionary()->setObjectForKey(str(file.c_str()), str("ssh.tunnelPrivateKeyPathSandbox"));
    EXPECT_EQ(errors(), Texts{});
    YSmartPtr<SSHServerSettings> tunnel = settings->sshTunnelSettings();
    EXPECT_EQ(std::string(static_cast<const char*>(tunnel->privateKeyContent()->bytes()), 3), "KEY");
    EXPECT_EQ(utf8(tunnel->host()), "pc.local");
    EXPECT_EQ(tunnel->port(), 22);
    std::filesystem::remove(file);
}

TEST_F(RFBServerSettingsFormTest, CloudEntryNeedsAMachineUIDOnly)
{
    using Texts = std::vector<std::string>;
    settings->setAgentKind(str("agent.useCloud"));
    settings->setAddress(nullptr);
    EXPECT_EQ(errors(), Texts{"agent.machineUID/errorAgentMachineUID"});
    settings->setAgentMachineUID(str("m-1"));
    EXPECT_EQ(errors(), Texts{});
    settings->setAgentMachineUID(YString::string());
    EXPECT_EQ(errors(), Texts{"agent.machineUID/errorAgentMachineUID"});
}

TEST(SSHServerSettings, NewAndStoredHosts)
{
    YSmartPtr<SSHServerSettings> fresh = YMake<SSHServerSettings>(nullptr);
    EXPECT_FALSE(utf8(fresh->stringForKey(str("ssh.tunnelUID"))).empty());
    EXPECT_EQ(utf8(fresh->authType()), "ssh.tunnelAuthType.passwordOrInteractive");
    EXPECT_EQ(fresh->port(), 22);
    fresh->setPrivateKeyContent(YData::dataWithBytes("K", 1));
    EXPECT_EQ(fresh->privateKeyContent(), nullptr) << "only public-key login has a key";
    fresh->setAuthType(str("ssh.tunnelAuthType.publickey"));
    EXPECT_TRUE(fresh->privateKeyContent());
    fresh->setPort(YNumber::numberWithInt(2222));
    EXPECT_EQ(fresh->port(), 2222);
    fresh->setHost(str("gw"));
    fresh->setHost(nullptr);
    EXPECT_FALSE(fresh->dictionary()->objectForKey(str("ssh.tunnelHost")));
    EXPECT_EQ(fresh->formItemForKey(str("ssh.tunnelHost")), nullptr);

    YSmartPtr<YDictionary> stored =
        YDictionary::dictionaryWithObjectForKey(str("me"), str("ssh.tunnelUsername"));
    YSmartPtr<SSHServerSettings> loaded = YMake<SSHServerSettings>(stored.get(), nullptr);
    EXPECT_EQ(utf8(loaded->username()), "me");
    EXPECT_EQ(loaded->stringForKey(str("ssh.tunnelUID")), nullptr);
    loaded->setUsername(str("you"));
    EXPECT_EQ(utf8(stored->stringForKey(str("ssh.tunnelUsername"))), "me") << "the stored keys are copied";
    EXPECT_TRUE(YCastPtr<HVGatewaySettings>(loaded.get()));
}

} // namespace
