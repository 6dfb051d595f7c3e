#include "Engine/ServerList/HVSettingsFromURL.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/ServerList/HVSecretMasking.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RDPFileImport.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "Engine/ServerList/VNCLocationImport.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace server_list_test;

namespace {

YSmartPtr<YURL> url(const std::string& text)
{
    return YURL::URLWithString(str(text.c_str()));
}

std::string value(const RFBServerSettings* settings, const char* key)
{
    YSmartPtr<YObject> object = settings->valueForKey(str(key));
    if (!object) return "(none)";
    return utf8(object->description());
}

std::string cloud(const std::string& uid)
{
    return uid + HVCloudDomain::kCloudDomainSuffix;
}
std::string product(const std::string& uid)
{
    return uid + HVCloudDomain::kProductDomainSuffix;
}

class HVSettingsFromURLTest : public ::testing::Test {
protected:
    // The VNC kind may be the test stand-in, whatever order the tests run in.
    void SetUp() override { TestScreenSettings::registerOnce(); }

    static YSmartPtr<RFBServerSettings> make(const std::string& text,
                                             YSmartPtr<YDictionary>* heldBack = nullptr)
    {
        YSmartPtr<YError> error;
        YSmartPtr<YURL> parsed = url(text);
        EXPECT_TRUE(parsed) << text;
        YSmartPtr<RFBServerSettings> settings =
            HVSettingsFromURL::settingsFromURL(parsed, &error, nullptr, heldBack);
        EXPECT_TRUE(settings) << text << ": " << (error ? utf8(error->humanReadableDescription()) : "");
        return settings;
    }
};

TEST_F(HVSettingsFromURLTest, TypeNameAndAddress)
{
    struct Case {
        std::string url;
        const char* type;
        std::string name;
        const char* machineUID;
    } cases[] = {
        {"vnc://H:5901", "connectionTypeVNC", "H", nullptr},
        {"zavad://H?type=vnc", "connectionTypeRDP", "H", nullptr},
        {"halvane://H?type=vesk", "connectionTypeHVP", "H", nullptr},
        {"halvane://H?type=hvp", "connectionTypeHVP", "H", nullptr},
        {"halvane://H?type=rdp", "connectionTypeRDP", "H", nullptr},
        {"rdp://H", "connectionTypeRDP", "H", nullptr},
        {"rdp://bob:p%40ss@H", "connectionTypeRDP", "H", nullptr},
        {"vnc://[::1]:5901", "connectionTypeVNC", "::1", nullptr},
        {"halvane://?host=Q&type=vnc", "connectionTypeVNC", "Q", nullptr},
        {"vnc://" + cloud("m1"), "connectionTypeVNC", "m1", "m1"},
        {"halvane://" + product("m2") + "?type=rdp", "connectionTypeRDP", "m2", "m2"},
        // One machine in the name and in the agent's UID: the suffix only at the end, then the
        // part before the last ".".
        {"vnc://" + cloud("m3.x"), "connectionTypeVNC", "m3", "m3"},
        {"vnc://" + product("m4" + std::string(HVCloudDomain::kProductDomainSuffix)), "connectionTypeVNC",
         "m4", "m4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        YSmartPtr<RFBServerSettings> settings = make(c.url);
        ASSERT_TRUE(settings);
        EXPECT_EQ(value(settings, "connectionType"), c.type);
        EXPECT_EQ(utf8(settings->name()), c.name);
        EXPECT_FALSE(settings->credentialStore());
        if (c.machineUID) {
            EXPECT_EQ(value(settings, "agent.machineUID"), c.machineUID);
            EXPECT_EQ(utf8(settings->agentKind()), "agent.useCloud");
        } else {
            EXPECT_EQ(utf8(settings->address()), c.name);
            EXPECT_NE(utf8(settings->agentKind()), "agent.useCloud");
        }
    }
}

TEST_F(HVSettingsFromURLTest, ErrorsInTheOrderOfTheSteps)
{
    struct Case {
        std::string url;
        const char* error;
    } cases[] = {
        {"halvane://?type=xyz", "Host is not set"},
        {"vnc://", "Host is not set"},
        {"halvane://H", "URL must contain 'type' parameter"},
        {"xyz://H", "Unknown connection type 'xyz'"},
        {"halvane://H?type=VNC", "Unknown connection type 'VNC'"},
        {"Vnc://H", "Unknown connection type 'Vnc'"},
        // A port that is none, never the kind's default port instead.
        {"vnc://H:0", "The port \u201c0\u201d can't be used: a port is a number from 1 to 65535."},
        {"rdp://H?port=abc", "The port \u201cabc\u201d can't be used: a port is a number from 1 to 65535."},
        {"halvane://H?type=vnc&port=70000",
         "The port \u201c70000\u201d can't be used: a port is a number from 1 to 65535."},
        {"vesk://H?port=0", "The port \u201c0\u201d can't be used: a port is a number from 1 to 65535."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        YSmartPtr<YURL> parsed = url(c.url);
        YSmartPtr<YMutableDictionary> properties =
            parsed ? HVSettingsFromURL::propertiesFromURL(parsed) : YMutableDictionary::dictionary();
        YSmartPtr<YError> error = YError::errorWithCode(-99);
        YSmartPtr<YDictionary> heldBack;
        EXPECT_FALSE(HVSettingsFromURL::settingsFromProperties(properties, &error, nullptr, &heldBack));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), -1);
        EXPECT_EQ(utf8(error->humanReadableDescription()), c.error);
        EXPECT_FALSE(heldBack);
    }
    // The suffix alone names no machine, even without a type.
    YSmartPtr<YError> error;
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
    properties->setObjectForKey(str(HVCloudDomain::kCloudDomainSuffix), str("host"));
    EXPECT_FALSE(HVSettingsFromURL::createSettings(properties, &error, nullptr));
    EXPECT_EQ(utf8(error->humanReadableDescription()), "Invalid Computer ID");
    properties->setObjectForKey(str(HVCloudDomain::kProductDomainSuffix), str("host"));
    EXPECT_FALSE(HVSettingsFromURL::createSettings(properties, &error, nullptr));
    EXPECT_EQ(utf8(error->humanReadableDescription()), "Invalid Computer ID");

    YSmartPtr<YMutableString> text = YMutableString::string();
    text->appendCString("Cannot open: ", kYStringEncodingUTF8);
    EXPECT_FALSE(HVSettingsFromURL::settingsFromURLWithErrorText(url("xyz://H"), text, nullptr, nullptr));
    EXPECT_EQ(utf8(text), "Cannot open: Unknown connection type 'xyz'");
    EXPECT_TRUE(HVSettingsFromURL::settingsFromURLWithErrorText(url("vnc://H"), text, nullptr, nullptr));
    EXPECT_EQ(utf8(text), "Cannot open: Unknown connection type 'xyz'");
}

TEST_F(HVSettingsFromURLTest, PropertiesOfTheURL)
{
    YSmartPtr<YDictionary> properties =
        HVSettingsFromURL::propertiesFromURL(url("halvane://me:pw@H:77/p?type=rdp&urlHost=other&x=1#y=2"));
    EXPECT_EQ(utf8(properties->stringForKey(str("urlScheme"))), "halvane");
    EXPECT_EQ(utf8(properties->stringForKey(str("urlHost"))), "H");
    EXPECT_EQ(utf8(properties->stringForKey(str("urlUser"))), "me");
    EXPECT_EQ(utf8(properties->stringForKey(str("urlPassword"))), "pw");
    EXPECT_EQ(utf8(properties->stringForKey(str("urlPath"))), "/p");
    EXPECT_EQ(properties->numberForKey(str("urlPort"))->intValue(), 77);
    EXPECT_EQ(utf8(properties->stringForKey(str("x"))), "1");
    EXPECT_EQ(utf8(properties->stringForKey(str("y"))), "2");

    // The port reaches the kinds' parameter handling.
    EXPECT_EQ(make("zavad://H:3390")->port(), 3390);
    EXPECT_EQ(make("halvane://H:5999?type=hvp")->port(), 5999);
}

TEST_F(HVSettingsFromURLTest, TokenIsStoredForEveryType)
{
    for (const char* type : {"vnc", "rdp", "hvp"}) {
        YSmartPtr<RFBServerSettings> settings = make(std::string("halvane://H?token=t-1&type=") + type);
        ASSERT_TRUE(settings) << type;
        EXPECT_EQ(utf8(settings->cloudConnectToken()), "t-1") << type;
    }
}

TEST_F(HVSettingsFromURLTest, RiskyParametersAreHeldBack)
{
    YSmartPtr<YDictionary> heldBack;
    YSmartPtr<RFBServerSettings> settings =
        make("halvane://H?type=rdp&ignoreCert=1&redirectFiles=all&printers=1&rdgHost=G&rdgPort=8443"
             "&rdgUsername=u&rdgPassword=p&altShell=sh&shellWorkDir=w&remoteAppMode=1&remoteAppProgram=prog"
             "&remoteAppCmdLine=c&remoteAppWorkDir=d&sshTunnelHost=S&sshTunnelUsername=su&sshTunnelPort=2222"
             "&sshTunnelPassword=sp&nscodec=1",
             &heldBack);
    ASSERT_TRUE(settings && heldBack);
    EXPECT_EQ(value(settings, "rdp.ignoreCert"), "(none)");
    EXPECT_EQ(value(settings, "rdp.redirectFilesMode"), "rdp.redirectDisksMode.none");
    EXPECT_FALSE(settings->boolForKey(str("rdp.redirectPrinters")));
    EXPECT_FALSE(settings->boolForKey(str("rdp.tsgEnabled")));
    EXPECT_EQ(value(settings, "rdp.tsgUsername"), "(none)");
    EXPECT_EQ(value(settings, "rdp.alternateShell"), "(none)");
    EXPECT_FALSE(settings->boolForKey(str("rdp.remoteAppMode")));
    EXPECT_EQ(value(settings, "rdp.remoteAppProgram"), "(none)");
    EXPECT_FALSE(settings->boolForKey(str("ssh.useTunnel")));
    EXPECT_TRUE(settings->boolForKey(str("rdp.enableNSCodec"))) << "harmless parameters apply at once";
    EXPECT_FALSE(heldBack->objectForKey(str("ignoreCert")));
    EXPECT_EQ(heldBack->count(), 16) << utf8(heldBack->description());

    // Accepted by the user, they apply as any parameters do; the certificate check stays on.
    settings->applyURLParameters(heldBack);
    EXPECT_EQ(value(settings, "rdp.redirectFilesMode"), "rdp.redirectDisksMode.allDisks");
    EXPECT_TRUE(settings->boolForKey(str("rdp.redirectPrinters")));
    EXPECT_TRUE(settings->boolForKey(str("rdp.tsgEnabled")));
    EXPECT_EQ(value(settings, "rdp.tsgHost"), "G");
    EXPECT_EQ(value(settings, "rdp.alternateShell"), "sh");
    EXPECT_EQ(value(settings, "rdp.remoteAppProgram"), "prog");
    EXPECT_TRUE(settings->boolForKey(str("ssh.useTunnel")));
    EXPECT_EQ(value(settings, "ssh.tunnelHost"), "S");
    EXPECT_EQ(value(settings, "rdp.ignoreCert"), "(none)");

    // A harmless link holds nothing back.
    make("vnc://H?fitAndLockScreen=1", &heldBack);
    ASSERT_TRUE(heldBack);
    EXPECT_EQ(heldBack->count(), 0);
}

// An RDP URL's user information is the computer's login.
TEST_F(HVSettingsFromURLTest, AnRDPURLsUserInformationIsTheLogin)
{
    YSmartPtr<RFBServerSettings> settings = make("rdp://bob:p%40ss@H:3390");
    ASSERT_TRUE(settings);
    EXPECT_EQ(value(settings, "rdp.username"), "bob");
    EXPECT_EQ(value(settings, "rdp.password"), "p@ss");
    EXPECT_EQ(value(settings, "rdp.port"), "3390");
}

TEST_F(HVSettingsFromURLTest, LogMasksSecrets)
{
    halvane::test::LogCapture capture;
    make("vnc://me:url-secret@H?token=tok-secret&vncPassword=vnc-secret&SSHTUNNELPASSWORD=ssh-secret"
         "&accessCode=code-secret&keep=visible");
    bool logged = false;
    for (const auto& record : capture.records()) {
        if (record.tag != "HVSettingsFromURL") continue;
        logged = true;
        EXPECT_EQ(record.level, kYLogLevelDebug);
        EXPECT_NE(record.message.find("generating settings with properties:"), std::string::npos);
        EXPECT_NE(record.message.find("keep = visible"), std::string::npos) << record.message;
        EXPECT_NE(record.message.find("urlPassword = *****"), std::string::npos) << record.message;
        EXPECT_EQ(record.message.find("secret"), std::string::npos) << record.message;
    }
    EXPECT_TRUE(logged);
}

TEST_F(HVSettingsFromURLTest, MaskedDescription)
{
    for (const char* key : {"password", "urlPassword", "PASSWORD", "cloudConnectToken", "token", "accessCode",
                            "ACCESSCODE", "access-code", "Access_Code", "sshTunnelPassword"})
        EXPECT_TRUE(HVSecretMasking::isSecretKey(str(key))) << key;
    for (const char* key : {"pass", "user", "tok", "access", "accessKode"})
        EXPECT_FALSE(HVSecretMasking::isSecretKey(str(key))) << key;

    YSmartPtr<YMutableDictionary> inner = YMutableDictionary::dictionary();
    inner->setObjectForKey(str("deep"), str("rdgPassword"));
    inner->setObjectForKey(YNumber::numberWithInt(3), str("n"));
    YSmartPtr<YMutableDictionary> outer = YMutableDictionary::dictionary();
    outer->setObjectForKey(inner, str("b"));
    outer->setObjectForKey(YMutableArray::arrayWithObject(inner), str("a"));
    outer->setObjectForKey(inner, str("token"));
    EXPECT_EQ(utf8(HVSecretMasking::maskedDescription(outer)),
              "{a = ({n = 3; rdgPassword = *****}); b = {n = 3; rdgPassword = *****}; token = *****}");
    EXPECT_EQ(utf8(HVSecretMasking::maskedDescription(nullptr)), "(null)");
}

TEST_F(HVSettingsFromURLTest, EntriesMadeWithAServerListCarryItsCredentialStore)
{
    std::string data = halvane::test::testHome() + "/from-url";
    std::filesystem::create_directories(data + "/servers");
    std::filesystem::create_directories(data + "/screenshots");
    YSmartPtr<RecordingKeychain> keychain = YMake<RecordingKeychain>();
    YSmartPtr<HVServerList> list =
        YMake<HVServerList>(str((data + "/servers").c_str()), nullptr, str((data + "/screenshots").c_str()),
                            nullptr, nullptr, nullptr, str("app.id"), str("lnx"), str("1.0"), keychain.get());
    ASSERT_EQ(list->cloudKeychain()->localKeychain(), keychain.get());

    YSmartPtr<YError> error;
    for (const std::string& text :
         std::vector<std::string>{"vnc://H", "halvane://H?type=rdp", "vnc://" + cloud("m1")}) {
        YSmartPtr<RFBServerSettings> settings =
            HVSettingsFromURL::settingsFromURL(url(text), &error, list, nullptr);
        ASSERT_TRUE(settings) << text;
        EXPECT_EQ(settings->credentialStore(), list->credentialStore()) << text;
    }
    YSmartPtr<RFBServerSettings> settings;
    std::string rdp = "full address:s:H\n";
    ASSERT_EQ(RDPFileImport::importData(str("R"), YData::dataWithBytes(rdp.data(), rdp.size()), &settings,
                                        list, nullptr),
              0);
    EXPECT_EQ(settings->credentialStore(), list->credentialStore());
    std::string vncloc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>URL</key>"
        "<string>vnc://H:5901</string></dict></plist>";
    ASSERT_EQ(VNCLocationImport::importData(str("V"), YData::dataWithBytes(vncloc.data(), vncloc.size()),
                                            list, &settings),
              0);
    EXPECT_EQ(settings->credentialStore(), list->credentialStore());
    EXPECT_EQ(settings->port(), 5901);
}

} // namespace
