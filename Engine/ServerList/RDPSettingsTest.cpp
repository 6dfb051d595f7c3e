#include "Engine/ServerList/RDPSettings.h"

#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "Engine/ServerList/SettingsFormTestSupport.h"
#include "Engine/ServerList/SettingsModelTestSupport.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace server_list_test;
using settings_form_test::changes;
using settings_form_test::describeItem;
using settings_form_test::strings;
using settings_form_test::textOf;
using settings_model_test::errorKeys;
using settings_model_test::exported;
using settings_model_test::read;
using settings_model_test::stored;

namespace {

using Pairs = std::vector<std::pair<const char*, YSmartPtr<YObject>>>;

YSmartPtr<YDictionary> dictionaryOf(const Pairs& list)
{
    YSmartPtr<YMutableDictionary> result = YMutableDictionary::dictionary();
    for (const auto& [key, value] : list)
        result->setObjectForKey(value, str(key));
    return result;
}

YSmartPtr<YObject> number(int64_t value)
{
    return YNumber::numberWithLongLong(value);
}

YSmartPtr<YObject> flag(bool value)
{
    return YNumber::numberWithBool(value);
}

class RDPSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { keychain = YMake<RecordingKeychain>(); }

    // An RDP entry as its files would give it back, made through the class factory.
    YSmartPtr<RDPSettings> rdp(const Pairs& keys = {})
    {
        YSmartPtr<YDictionary> stored = dictionaryOf({{"connectionType", str("connectionTypeRDP")},
                                                      {"serverUid", str("uid-rdp")},
                                                      {"name", str("Server")},
                                                      {"address", str("win.local")}});
        YSmartPtr<YMutableDictionary> all = YMutableDictionary::dictionaryWithDictionary(stored);
        all->addEntriesFromDictionary(dictionaryOf(keys));
        YSmartPtr<RFBServerSettings> settings =
            RFBServerSettings::settingsWithDictionary(all, nullptr, false);
        settings->setCredentialStore(keychain);
        return YCast<RDPSettings>(settings.get());
    }

    YSmartPtr<RecordingKeychain> keychain;
};

TEST_F(RDPSettingsTest, NewEntryReadsTheDefaultsAndItsSharedFileHoldsNoRDPKey)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<RFBServerSettings> made =
        RFBServerSettings::settingsWithType(str("connectionTypeRDP"), str("Server"), str("win.local"));
    YSmartPtr<RDPSettings> settings = YCast<RDPSettings>(made.get());
    ASSERT_TRUE(settings);
    const std::map<std::string, std::string> expected = {
        {"rdp.desktopSizeProfile", "rdp.desktopSizeProfileAutofit"},
        {"rdp.desktopWidth", "1024"},
        {"rdp.desktopHeight", "768"},
        {"rdp.desktopScaleProfile", "rdp.desktopScaleProfileAuto"},
        {"rdp.colorDepth", "32"},
        {"rdp.performanceProfile", "rdp.performanceProfileAuto"},
        {"rdp.enableWallpaper", "true"},
        {"rdp.enableFontSmoothing", "true"},
        {"rdp.enableCursorSettings", "true"},
        {"rdp.enableDesktopComposition", "false"},
        {"rdp.compression", "false"},
        {"rdp.redirectSound", "rdp.redirectSoundQualityDynamic"},
        {"rdp.redirectFilesMode", "rdp.redirectDisksMode.none"},
        {"rdp.RemoteFXMode", "rdp.RemoteFXMode.video"},
        {"rdp.keyboardMode", "vnc.keyboardModeUnicode"},
        {"rdp.needStoreAuth", "true"},
        {"rdp.tsgNeedStoreAuth", "true"},
        {"rdp.remoteAppMode", "false"},
        {"rdp.tsgEnabled", "<null>"},
        {"rdp.ignoreCert", "<null>"},
        {"rdp.disableEGFXH264", "<null>"},
        {"rdp.port", "<null>"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(read(settings, key.c_str()), value) << key;
    EXPECT_EQ(settings->port(), 3389);
    EXPECT_TRUE(settings->needStoreAuth());
    EXPECT_EQ(utf8(settings->protocolName()), "RDP");
    EXPECT_EQ(utf8(settings->hostOS()), "windows");
    EXPECT_FALSE(settings->hasMultipleDisplays());
    EXPECT_EQ(settings->displayTitles(), nullptr);

    const std::string keysOf = "import plistlib, sys\n"
                               "d = plistlib.load(open(sys.argv[1], \"rb\"), fmt=plistlib.FMT_BINARY)\n"
                               "print(\",\".join(sorted(d)))\n";
    EXPECT_EQ(halvane::test::trimmed(halvane::test::runPython(keysOf, bytesOf(settings->sharedKeysData()))),
              "address,agent.useAgentKind,connectionType,name,privacy.storeThumbnail,serverUid");
    EXPECT_EQ(halvane::test::trimmed(halvane::test::runPython(keysOf, bytesOf(settings->deviceKeysData()))),
              "alwaysShowCursor,hideLocalCursor,serverKeyboardLayout");
}

TEST_F(RDPSettingsTest, GatewayAndRemoteAppKeysAreSharedOnlyWhileSwitchedOn)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<RDPSettings> settings = rdp({{"rdp.port", number(3390)},
                                           {"rdp.tsgHost", str("gw.local")},
                                           {"rdp.tsgPort", number(8443)},
                                           {"rdp.tsgUseSameCredentials", flag(true)},
                                           {"rdp.remoteAppProgram", str("||calc")},
                                           {"rdp.alternateShell", str("notepad.exe")},
                                           {"rdp.password", str("secret")},
                                           {"rdp.tsgPassword", str("gw-secret")},
                                           {"rdp.ignoreCert", flag(true)},
                                           {"rdp.colorDepth", number(16)}});
    auto rdpShared = [&settings] {
        std::vector<std::string> keys;
        for (const std::string& key : strings(settings->sharedKeys()))
            if (key.rfind("rdp", 0) == 0) keys.push_back(key);
        return keys;
    };
    EXPECT_EQ(rdpShared(), (std::vector<std::string>{"rdp.port", "rdp.tsgEnabled", "rdpTsg.UID",
                                                     "rdp.remoteAppMode", "rdp.tsmfEnabled",
                                                     "rdp.alternateShell", "rdp.shellWorkingDirectory"}));
    settings->setBool(true, str("rdp.tsgEnabled"));
    settings->setBool(true, str("rdp.remoteAppMode"));
    EXPECT_EQ(rdpShared(),
              (std::vector<std::string>{"rdp.port", "rdp.tsgEnabled", "rdp.tsgHost", "rdp.tsgPort",
                                        "rdp.tsgBypassLocal", "rdp.tsgUseSameCredentials", "rdpTsg.UID",
                                        "rdp.remoteAppMode", "rdp.remoteAppProgram", "rdp.remoteAppCmdLine",
                                        "rdp.remoteAppWorkDir", "rdp.tsmfEnabled", "rdp.alternateShell",
                                        "rdp.shellWorkingDirectory"}));
    const std::vector<std::string> deviceKeys = {"generic.appSpecificSettings",
                                                 "macAddress",
                                                 "hideLocalCursor",
                                                 "alwaysShowCursor",
                                                 "rdp.tsgNeedStoreAuth",
                                                 "rdp.desktopSizeProfile",
                                                 "rdp.desktopScaleProfile",
                                                 "rdp.desktopWidth",
                                                 "rdp.desktopHeight",
                                                 "rdp.consoleSession",
                                                 "rdp.negotiateSecurityLayer",
                                                 "rdp.performanceProfile",
                                                 "rdp.colorDepth",
                                                 "rdp.enableWallpaper",
                                                 "rdp.enableFullWindowDrag",
                                                 "rdp.enableMenuAnimations",
                                                 "rdp.enableTheming",
                                                 "rdp.enableCursorShadow",
                                                 "rdp.enableCursorSettings",
                                                 "rdp.enableFontSmoothing",
                                                 "rdp.enableDesktopComposition",
                                                 "rdp.keyboardMode",
                                                 "serverKeyboardLayout",
                                                 "rdp.enableNSCodec",
                                                 "rdp.enableRemoteFX",
                                                 "rdp.RemoteFXMode",
                                                 "rdp.enableEGFX",
                                                 "rdp.redirectSound",
                                                 "rdp.redirectSoundRecording",
                                                 "rdp.redirectPrinters",
                                                 "rdp.redirectFilesMode",
                                                 "rdp.redirectDisksCustomFolder",
                                                 "rdp.redirectDisksCustomFolderBookmark",
                                                 "rdp.compression",
                                                 "rdp.certStore",
                                                 "ssh.tunnelAuthType"};
    EXPECT_EQ(strings(settings->deviceKeys()), deviceKeys);

    const std::string rdpKeysOf =
        "import plistlib, sys\n"
        "d = plistlib.load(open(sys.argv[1], \"rb\"), fmt=plistlib.FMT_BINARY)\n"
        "print(\" \".join(k + \"=\" + repr(d[k]) for k in sorted(d) if k.startswith(\"rdp\")))\n";
    auto sharedFile = [&] {
        return halvane::test::trimmed(
            halvane::test::runPython(rdpKeysOf, bytesOf(settings->sharedKeysData())));
    };
    EXPECT_EQ(sharedFile(), "rdp.alternateShell='notepad.exe' rdp.port=3390 rdp.remoteAppMode=True "
                            "rdp.remoteAppProgram='||calc' rdp.tsgEnabled=True rdp.tsgHost='gw.local' "
                            "rdp.tsgPort=8443 rdp.tsgUseSameCredentials=True");
    settings->setBool(false, str("rdp.tsgEnabled"));
    settings->setBool(false, str("rdp.remoteAppMode"));
    EXPECT_EQ(sharedFile(), "rdp.alternateShell='notepad.exe' rdp.port=3390 rdp.remoteAppMode=False "
                            "rdp.tsgEnabled=False");
    EXPECT_EQ(
        halvane::test::trimmed(halvane::test::runPython(rdpKeysOf, bytesOf(settings->deviceKeysData()))),
        "rdp.colorDepth=16");
}

TEST_F(RDPSettingsTest, CredentialsGoToTheItemWhileTheyAreToBeStored)
{
    struct Case {
        bool needStoreAuth;
        bool gateway;
        bool gatewayStores;
        const char* credentials;
    };
    const Case cases[] = {
        {true, false, true, "rdpDomain=CORP;rdpPassword=pw;rdpUsername=alice;"},
        {true, true, true,
         "rdpDomain=CORP;rdpGatewayDomain=GW;rdpGatewayPassword=gpw;rdpGatewayUsername=bob;rdpPassword=pw;"
         "rdpUsername=alice;"},
        {true, true, false, "rdpDomain=CORP;rdpPassword=pw;rdpUsername=alice;"},
        {false, true, true, "rdpGatewayDomain=GW;rdpGatewayPassword=gpw;rdpGatewayUsername=bob;"},
        {false, false, true, ""},
    };
    for (const Case& c : cases) {
        YSmartPtr<RDPSettings> settings = rdp({{"rdp.username", str("alice")},
                                               {"rdp.password", str("pw")},
                                               {"rdp.domain", str("CORP")},
                                               {"rdp.tsgUsername", str("bob")},
                                               {"rdp.tsgPassword", str("gpw")},
                                               {"rdp.tsgDomain", str("GW")},
                                               {"rdp.tsgEnabled", flag(c.gateway)},
                                               {"rdp.tsgNeedStoreAuth", flag(c.gatewayStores)}});
        settings->setNeedStoreAuth(c.needStoreAuth);
        EXPECT_EQ(exported(settings), c.credentials) << c.needStoreAuth << c.gateway << c.gatewayStores;
    }

    // A flag that is no number stores.
    EXPECT_TRUE(rdp({{"rdp.needStoreAuth", str("no")}})->needStoreAuth());
    EXPECT_FALSE(rdp({{"rdp.needStoreAuth", flag(false)}})->needStoreAuth());
}

TEST_F(RDPSettingsTest, AccountNameJoinsDomainAndUser)
{
    struct Case {
        YSmartPtr<YObject> domain;
        YSmartPtr<YObject> user;
        const char* account;
    };
    const Case cases[] = {{str("CORP"), str("alice"), "CORP\\alice"},
                          {str(""), str("alice"), "alice"},
                          {nullptr, str("alice"), "alice"},
                          {str("CORP"), nullptr, "<null>"},
                          {nullptr, nullptr, "<null>"}};
    for (const Case& c : cases) {
        YSmartPtr<RDPSettings> settings = rdp();
        settings->dictionary()->setOptionalObjectForKey(c.domain, str("rdp.domain"));
        settings->dictionary()->setOptionalObjectForKey(c.user, str("rdp.username"));
        EXPECT_EQ(utf8(settings->accountName()), c.account);
    }
}

TEST_F(RDPSettingsTest, StoredCredentialsLoadOnceAndUnstoredPasswordsGoAtSave)
{
    keychain->store(
        kYKeychainService, str("uid-rdp"),
        YPropertyListWriter::binaryDataWithObject(dictionaryOf({{"rdpUsername", str("alice")},
                                                                {"rdpPassword", str("pw")},
                                                                {"rdpDomain", str("CORP")},
                                                                {"rdpGatewayUsername", str("bob")},
                                                                {"rdpGatewayPassword", str("gpw")}})));
    YSmartPtr<RDPSettings> settings = rdp();
    EXPECT_EQ(utf8(settings->accountName()), "CORP\\alice");
    EXPECT_EQ(read(settings, "rdp.password"), "pw");
    EXPECT_EQ(read(settings, "rdp.tsgUsername"), "<null>") << "the gateway is off";
    EXPECT_EQ(keychain->reads, 1);
    EXPECT_FALSE(settings->credentialsChanged());

    YSmartPtr<RDPSettings> gateway =
        rdp({{"rdp.tsgEnabled", flag(true)}, {"rdp.tsgNeedStoreAuth", flag(false)}});
    gateway->setNeedStoreAuth(false);
    gateway->prepareCredentialsForSave();
    EXPECT_EQ(read(gateway, "rdp.password"), "<null>");
    EXPECT_EQ(read(gateway, "rdp.tsgPassword"), "<null>");
    EXPECT_EQ(read(gateway, "rdp.username"), "alice");
    EXPECT_EQ(read(gateway, "rdp.tsgUsername"), "bob");
    EXPECT_EQ(gateway->saveCredentials(), kYResultOK);
    EXPECT_FALSE(keychain->item(kYKeychainService, str("uid-rdp"))) << "nothing is left to keep";

    settings->dictionary()->setObjectForKey(YData::dataWithBytes("cert", 4), str("rdp.certStore"));
    settings->clearCredentials();
    EXPECT_TRUE(settings->credentialsChanged());
    for (const char* key : {"rdp.password", "rdp.tsgPassword", "rdp.certStore"})
        EXPECT_EQ(stored(settings, key), "<null>") << key;
    EXPECT_EQ(stored(settings, "rdp.username"), "alice");
}

TEST_F(RDPSettingsTest, URLParametersApplyInTableOrderAndIgnoreWhatTheyCannotRead)
{
    struct Case {
        const char* what;
        YSmartPtr<YDictionary> parameters;
        std::map<std::string, std::string> changed;
    };
    const Case cases[] = {
        {"width with an unreadable height",
         dictionaryOf({{"rdpDesktopWidth", str("1600")}, {"rdpDesktopHeight", str("12x")}}),
         {}},
        {"width and height",
         dictionaryOf({{"rdpDesktopWidth", str("1600")}, {"rdpDesktopHeight", str("1200")}}),
         {{"rdp.desktopSizeProfile", "rdp.desktopSizeProfileCustom"},
          {"rdp.desktopWidth", "1600"},
          {"rdp.desktopHeight", "1200"}}},
        {"wallpaper 0",
         dictionaryOf({{"wallpaper", str("0")}}),
         {{"rdp.enableWallpaper", "false"}, {"rdp.performanceProfile", "rdp.performanceProfileCustom"}}},
        {"wallpaper yes",
         dictionaryOf({{"wallpaper", str("yes")}}),
         {{"rdp.enableWallpaper", "false"}, {"rdp.performanceProfile", "rdp.performanceProfileCustom"}}},
        {"cursor blinking and font smoothing",
         dictionaryOf({{"cursorBlinking", str("1")}, {"fontSmoothing", str("0")}}),
         {{"rdp.enableCursorSettings", "true"},
          {"rdp.enableFontSmoothing", "false"},
          {"rdp.performanceProfile", "rdp.performanceProfileCustom"}}},
        {"h264 1", dictionaryOf({{"h264", str("1")}}), {}},
        {"h264 0", dictionaryOf({{"h264", str("0")}}), {{"rdp.disableEGFXH264", "true"}}},
        {"gateway port without host", dictionaryOf({{"rdgPort", str("8443")}}), {}},
        {"gateway host and port",
         dictionaryOf({{"rdgHost", str("gw.local")}, {"rdgPort", str("8443")}}),
         {{"rdp.tsgEnabled", "true"},
          {"rdp.tsgHost", "gw.local"},
          {"rdp.tsgPort", "8443"},
          {"rdp.tsgUseSameCredentials", "true"}}},
        {"gateway host with its own login",
         dictionaryOf(
             {{"rdgHost", str("gw.local")}, {"rdgUsername", str("bob")}, {"rdgPassword", str("gpw")}}),
         {{"rdp.tsgEnabled", "true"},
          {"rdp.tsgHost", "gw.local"},
          {"rdp.tsgUseSameCredentials", "false"},
          {"rdp.tsgUsername", "bob"},
          {"rdp.tsgPassword", "gpw"}}},
        {"computer login",
         dictionaryOf({{"rdpUsername", str("alice")}, {"rdpDomain", str("CORP")}}),
         {{"rdp.username", "alice"}, {"rdp.domain", "CORP"}}},
        {"password without user", dictionaryOf({{"rdpPassword", str("pw")}}), {}},
        {"the URL's user information, decoded",
         dictionaryOf({{"urlUser", str("bob")}, {"urlPassword", str("p%40ss")}}),
         {{"rdp.username", "bob"}, {"rdp.password", "p@ss"}}},
        {"a login parameter before the URL's user",
         dictionaryOf({{"rdpUsername", str("alice")}, {"urlUser", str("bob")}, {"urlPassword", str("pw")}}),
         {{"rdp.username", "alice"}}},
        {"URL port before port",
         dictionaryOf({{"urlPort", number(3390)}, {"port", number(3391)}}),
         {{"rdp.port", "3390"}}},
        {"choices",
         dictionaryOf({{"scale", str("125")},
                       {"sound", str("remote")},
                       {"redirectFiles", str("home")},
                       {"bpp", str("16")},
                       {"rfxmode", str("image")}}),
         {{"rdp.desktopScaleProfile", "rdp.desktopScaleProfile125"},
          {"rdp.redirectSound", "rdp.redirectSoundPlayOnComputer"},
          {"rdp.redirectFilesMode", "rdp.redirectDisksMode.home"},
          {"rdp.colorDepth", "16"},
          {"rdp.RemoteFXMode", "rdp.RemoteFXMode.image"}}},
        {"switches and programs",
         dictionaryOf({{"printers", str("1")},
                       {"nscodec", str("2")},
                       {"remotefx", str("0")},
                       {"egfx", str("1")},
                       {"ignoreCert", str("1")},
                       {"remoteAppMode", str("1")},
                       {"remoteAppProgram", str("||calc")},
                       {"remoteAppCmdLine", str("-x")},
                       {"remoteAppWorkDir", str("C:\\")},
                       {"altShell", str("cmd.exe")},
                       {"shellWorkDir", str("C:\\tmp")}}),
         {{"rdp.redirectPrinters", "true"},
          {"rdp.enableNSCodec", "true"},
          {"rdp.enableRemoteFX", "false"},
          {"rdp.enableEGFX", "true"},
          {"rdp.ignoreCert", "true"},
          {"rdp.remoteAppMode", "true"},
          {"rdp.remoteAppProgram", "||calc"},
          {"rdp.remoteAppCmdLine", "-x"},
          {"rdp.remoteAppWorkDir", "C:\\"},
          {"rdp.alternateShell", "cmd.exe"},
          {"rdp.shellWorkingDirectory", "C:\\tmp"}}},
        {"unreadable values",
         dictionaryOf({{"port", str("3390")},
                       {"bpp", str("24")},
                       {"scale", str("300")},
                       {"sound", str("loud")},
                       {"redirectFiles", str("C:")},
                       {"rfxmode", str("Video")},
                       {"Sound", str("none")},
                       {"wallpaper", number(0)},
                       {"rdpDesktopWidth", number(800)},
                       {"rdpDesktopHeight", number(600)}}),
         {}},
    };
    for (const Case& c : cases) {
        YSmartPtr<RDPSettings> settings = rdp({{"rdp.tsgPort", number(443)}});
        YSmartPtr<YDictionary> before = YDictionary::dictionaryWithDictionary(settings->dictionary());
        settings->applyURLParameters(c.parameters);
        EXPECT_EQ(changes(before, settings->dictionary()), c.changed) << c.what;
    }

    // A stored gateway with a login of its own keeps it when the parameters name no gateway.
    YSmartPtr<RDPSettings> own =
        rdp({{"rdp.tsgEnabled", flag(true)}, {"rdp.tsgUseSameCredentials", flag(false)}});
    own->applyURLParameters(dictionaryOf({{"wallpaper", str("1")}}));
    EXPECT_FALSE(own->boolForKey(str("rdp.tsgUseSameCredentials")));
}

TEST_F(RDPSettingsTest, DesktopSizeComesFromTheProfile)
{
    struct Case {
        YSmartPtr<YObject> profile;
        bool known;
        int64_t width;
        int64_t height;
    };
    const Case cases[] = {
        {str("rdp.desktopSizeProfileCustom"), true, 1600, 1200},
        {str("rdp.desktopSizeProfile1920x1080"), true, 1920, 1080},
        {str("rdp.desktopSizeProfile2208x1242"), true, 2208, 1242},
        {str("rdp.desktopSizeProfile800x600"), true, 800, 600},
        {str("rdp.desktopSizeProfileAutofit"), false, -7, -7},
        {str("rdp.desktopSizeProfileFullscreen"), false, -7, -7},
        {str("rdp.desktopSizeProfile1920X1080"), false, -7, -7},
        {number(1920), false, -7, -7},
        {nullptr, false, -7, -7},
    };
    for (const Case& c : cases) {
        YSmartPtr<RDPSettings> settings =
            rdp({{"rdp.desktopWidth", number(1600)}, {"rdp.desktopHeight", number(1200)}});
        settings->dictionary()->setOptionalObjectForKey(c.profile, str("rdp.desktopSizeProfile"));
        int64_t width = -7, height = -7;
        EXPECT_EQ(RDPSettings::desktopSizeForProfile(settings, &width, &height), c.known)
            << textOf(c.profile);
        EXPECT_EQ(width, c.width) << textOf(c.profile);
        EXPECT_EQ(height, c.height) << textOf(c.profile);
    }
    // The custom profile without a size of its own uses the default size.
    YSmartPtr<RDPSettings> custom = rdp({{"rdp.desktopSizeProfile", str("rdp.desktopSizeProfileCustom")}});
    int64_t width = 0, height = 0;
    EXPECT_TRUE(RDPSettings::desktopSizeForProfile(custom, &width, &height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_FALSE(RDPSettings::desktopSizeForProfile(custom, nullptr, &height));
}

TEST_F(RDPSettingsTest, FormItemsDescribeEveryRDPKey)
{
    YSmartPtr<RDPSettings> settings = rdp();
    std::map<std::string, std::string> expected = {
        {"rdp.port", "int promptValue=promptPortRDP"},
        {"rdp.tsgPort", "int promptValue=promptTSGPort"},
        {"rdp.desktopWidth", "int promptValue=promptRDPDesktopWidth"},
        {"rdp.desktopHeight", "int promptValue=promptRDPDesktopHeight"},
        {"rdp.tsgHost", "string promptValue=promptAddress"},
        {"rdp.domain", "string promptValue=promptRDPDomain"},
        {"rdp.tsgDomain", "string promptValue=promptRDPDomain"},
        {"rdp.username", "string promptValue=promptRDPUsername"},
        {"rdp.tsgUsername", "string promptValue=promptRDPUsername"},
        {"rdp.password", "password promptValue=promptRDPPassword"},
        {"rdp.tsgPassword", "password promptValue=promptRDPPassword"},
        {"rdp.alternateShell", "string promptValue=For example c:\\windows\\notepad.exe"},
        {"rdp.shellWorkingDirectory", "string promptValue=For example c:\\windows"},
        {"rdp.remoteAppProgram", "string"},
        {"rdp.remoteAppWorkDir", "string"},
        {"rdp.remoteAppCmdLine", "string maxLength=16000"},
        {"rdp.keyboardMode", "select values=[vnc.keyboardModeUnicode,vnc.keyboardModeKeysyms]"},
        {"rdp.desktopSizeProfile",
         "select values=[rdp.desktopSizeProfileAutofit,rdp.desktopSizeProfileFullscreen,"
         "rdp.desktopSizeProfile2048x1536,rdp.desktopSizeProfile1920x1080,rdp.desktopSizeProfile1440x900,"
         "rdp.desktopSizeProfile1334x750,rdp.desktopSizeProfile1280x1024,rdp.desktopSizeProfile1280x800,"
         "rdp.desktopSizeProfile1136x640,rdp.desktopSizeProfile1024x768,rdp.desktopSizeProfile1024x640,"
         "rdp.desktopSizeProfile960x640,rdp.desktopSizeProfile800x600,rdp.desktopSizeProfileCustom] "
         "friendlyValues=[Autofit,Fullscreen,2048 x 1536,1920 x 1080,1440 x 900,1334 x 750,1280 x 1024,1280 "
         "x 800,"
         "1136 x 640,1024 x 768,1024 x 640,960 x 640,800 x 600,Custom]"},
        {"rdp.desktopScaleProfile",
         "select values=[rdp.desktopScaleProfileAuto,rdp.desktopScaleProfile100,rdp.desktopScaleProfile125,"
         "rdp.desktopScaleProfile150,rdp.desktopScaleProfile175,rdp.desktopScaleProfile200] "
         "friendlyValues=[Auto,100%,125%,150%,175%,200%]"},
        {"rdp.performanceProfile",
         "select values=[rdp.performanceProfileAuto,rdp.performanceProfile3G,rdp.performanceProfileBroadband,"
         "rdp.performanceProfileLAN,rdp.performanceProfileCustom] "
         "friendlyValues=[Auto,3G,Broadband,LAN,Custom]"},
        {"rdp.redirectSound",
         "select "
         "values=[rdp.redirectSoundNone,rdp.redirectSoundPlayOnComputer,rdp.redirectSoundQualityDynamic,"
         "rdp.redirectSoundQualityMedium,rdp.redirectSoundQualityHigh] "
         "friendlyValues=[None,Play on Computer,Dynamic Quality,Medium Quality,High Quality]"},
        {"rdp.redirectFilesMode",
         "select "
         "values=[rdp.redirectDisksMode.none,rdp.redirectDisksMode.allDisks,rdp.redirectDisksMode.home,"
         "rdp.redirectDisksMode.documents,rdp.redirectDisksMode.customFolder] "
         "friendlyValues=[None,All Files,Home Folder,Documents Folder,Custom Folder]"},
        {"rdp.RemoteFXMode",
         "select values=[rdp.RemoteFXMode.video,rdp.RemoteFXMode.image] friendlyValues=[Video,Image]"},
        {"rdp.colorDepth",
         "select values=[8,15,16,24,32] friendlyValues=[8 bits,15 bits,16 bits,24 bits,32 bits]"},
        {"rdp.redirectDisksCustomFolderBookmark", "sandboxFolderBookmark"},
        {"rdp.redirectDisksCustomFolder", "folderpath"},
        // The base's answers stay.
        {"address", "string promptValue=promptAddress"},
        {"rdp.needStoreAuth", "<none>"},
    };
    for (const char* key : {"rdp.enableWallpaper",      "rdp.enableFullWindowDrag",
                            "rdp.enableMenuAnimations", "rdp.enableTheming",
                            "rdp.enableCursorShadow",   "rdp.enableCursorSettings",
                            "rdp.enableFontSmoothing",  "rdp.enableDesktopComposition",
                            "rdp.enableNSCodec",        "rdp.enableRemoteFX",
                            "rdp.enableEGFX",           "rdp.enableUSBDR",
                            "rdp.consoleSession",       "rdp.redirectSoundRecording",
                            "rdp.redirectPrinters",     "rdp.compression",
                            "rdp.tsgEnabled",           "rdp.tsgUseSameCredentials",
                            "rdp.remoteAppMode",        "rdp.tsmfEnabled",
                            "rdp.tsgBypassLocal",       "rdp.disableEGFXH264",
                            "rdp.disableExtRAIL",       "rdp.disableRAILMultiwindow",
                            "hideLocalCursor"})
        expected[key] = "bool";
    for (const auto& [key, item] : expected)
        EXPECT_EQ(describeItem(settings->formItemForKey(str(key.c_str()))), item) << key;
}

TEST_F(RDPSettingsTest, ValidationChecksPortFolderAndGatewayInOrder)
{
    struct Case {
        const char* what;
        Pairs keys;
        std::vector<std::string> errors;
    };
    const std::string portError = "rdp.port:errorServerPort";
    const Case cases[] = {
        {"defaults", {}, {}},
        {"port 65535", {{"rdp.port", number(65535)}}, {}},
        {"port 0", {{"rdp.port", number(0)}}, {portError}},
        {"port 65536", {{"rdp.port", number(65536)}}, {portError}},
        {"custom folder missing",
         {{"rdp.redirectFilesMode", str("rdp.redirectDisksMode.customFolder")}},
         {"rdp.redirectDisksCustomFolder:errorRedirectFolder"}},
        {"custom folder empty",
         {{"rdp.redirectFilesMode", str("rdp.redirectDisksMode.customFolder")},
          {"rdp.redirectDisksCustomFolder", str("")}},
         {"rdp.redirectDisksCustomFolder:errorRedirectFolder"}},
        {"custom folder given",
         {{"rdp.redirectFilesMode", str("rdp.redirectDisksMode.customFolder")},
          {"rdp.redirectDisksCustomFolder", str("/home/me")}},
         {}},
        {"gateway off is not checked", {{"rdp.tsgPort", number(0)}}, {}},
        {"gateway without host or port", {{"rdp.tsgEnabled", flag(true)}}, {"rdp.tsgHost:errorRDPTSGHost"}},
        {"everything wrong",
         {{"rdp.port", number(0)},
          {"rdp.redirectFilesMode", str("rdp.redirectDisksMode.customFolder")},
          {"rdp.tsgEnabled", flag(true)},
          {"rdp.tsgPort", number(70000)}},
         {portError, "rdp.redirectDisksCustomFolder:errorRedirectFolder", "rdp.tsgHost:errorRDPTSGHost",
          "rdp.tsgPort:errorRDPTSGPort"}},
        {"gateway port 443",
         {{"rdp.tsgEnabled", flag(true)}, {"rdp.tsgHost", str("gw")}, {"rdp.tsgPort", number(443)}},
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorKeys(rdp(c.keys)->validate(), ":"), c.errors) << c.what;

    YSmartPtr<RDPSettings> nameless = rdp({{"rdp.port", number(0)}});
    nameless->dictionary()->removeObjectForKey(str("name"));
    EXPECT_EQ(errorKeys(nameless->validate(), ":"),
              (std::vector<std::string>{"name:errorServerName", portError}));
}

} // namespace
