#include "Engine/ServerList/RFBServerSettings.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <string>

using namespace server_list_test;

namespace {

const std::string kSuffix = HVCloudDomain::kCloudDomainSuffix;

class RFBServerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { TestScreenSettings::registerOnce(); }

    static YSmartPtr<RFBServerSettings> fromDictionary(YDictionary* dictionary)
    {
        return RFBServerSettings::settingsWithDictionary(dictionary, nullptr, false);
    }
    static YSmartPtr<RFBServerSettings> vnc(const char* address)
    {
        return RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str("Office"), str(address));
    }
    static std::string value(const RFBServerSettings* settings, const char* key)
    {
        return utf8(settings->stringForKey(str(key)));
    }
};

TEST_F(RFBServerSettingsTest, KindIsTheFirstRegisteredOneAcceptingTheType)
{
    YSmartPtr<RFBServerSettings> screen = vnc("pc.local");
    EXPECT_TRUE(YCastPtr<TestScreenSettings>(screen.get()));

    for (const char* type : {"connectionTypeSSH", "connectionTypeUnknown"}) {
        YSmartPtr<RFBServerSettings> plain = RFBServerSettings::settingsWithType(str(type), nullptr, nullptr);
        EXPECT_FALSE(YCastPtr<TestScreenSettings>(plain.get())) << type;
        EXPECT_EQ(value(plain, "connectionType"), type);
    }

    // Without a type no kind accepts, and the plain entry then stores the VNC default.
    YSmartPtr<RFBServerSettings> untyped =
        fromDictionary(YDictionary::dictionaryWithObjectForKey(str("Lab"), str("name")));
    EXPECT_FALSE(YCastPtr<TestScreenSettings>(untyped.get()));
    EXPECT_EQ(value(untyped, "connectionType"), "connectionTypeVNC");
    EXPECT_EQ(value(untyped, "name"), "Lab");
    // A type that is no string counts as missing.
    YSmartPtr<RFBServerSettings> numbered = fromDictionary(
        YDictionary::dictionaryWithObjectForKey(YNumber::numberWithInt(1), str("connectionType")));
    EXPECT_FALSE(YCastPtr<TestScreenSettings>(numbered.get()));
    EXPECT_TRUE(YCastPtr<HVCommonSettings>(numbered.get()));
    EXPECT_TRUE(fromDictionary(nullptr));
}

TEST_F(RFBServerSettingsTest, DefaultsAreStoredAndStoredAgainAfterEveryWrite)
{
    YSmartPtr<RFBServerSettings> settings = vnc("pc.local");
    EXPECT_FALSE(value(settings, "serverUid").empty());
    EXPECT_TRUE(settings->dictionary()->boolForKey(str("privacy.storeThumbnail")));
    EXPECT_TRUE(settings->dictionary()->numberForKey(str("hideLocalCursor")));
    EXPECT_FALSE(settings->hideLocalCursor());
    EXPECT_EQ(value(settings, "serverKeyboardLayout"), "en_US");
    EXPECT_EQ(value(settings, "droid.keyboardType"), "droid.keyboardType.auto");
    EXPECT_EQ(value(settings, "agent.useAgentKind"), "agent.useAgentNone");

    EXPECT_EQ(settings->setValueForKey(nullptr, str("hostOS")), kYResultOK);
    EXPECT_EQ(utf8(settings->dictionary()->stringForKey(str("hostOS"))), "other");
    EXPECT_EQ(settings->setValueForKey(nullptr, nullptr), kYResultInvalidArguments);

    // A kind's default is visible to reads without being stored.
    EXPECT_EQ(settings->intForKey(str("port")), 5900);
    EXPECT_FALSE(settings->dictionary()->objectForKey(str("port")));

    struct Case {
        const char* stored;
        const char* loaded;
    };
    for (const Case& c : {Case{"droid.keyboardType.softwareAutoCompletion", "droid.keyboardType.auto"},
                          Case{"droid.keyboardType.softwareNoAutoCompletion", "droid.keyboardType.auto"},
                          Case{"droid.keyboardType.hardware", "droid.keyboardType.hardware"}}) {
        YSmartPtr<RFBServerSettings> loaded =
            fromDictionary(YDictionary::dictionaryWithObjectForKey(str(c.stored), str("droid.keyboardType")));
        EXPECT_EQ(value(loaded, "droid.keyboardType"), c.loaded) << c.stored;
    }
}

TEST_F(RFBServerSettingsTest, MachineUIDIsDerivedFromTheAddressAndNeverStored)
{
    YSmartPtr<RFBServerSettings> settings = vnc("pc.local");
    settings->setMacAddress(YData::dataWithBytes("\x01\x02\x03\x04\x05\x06", 6));
    EXPECT_EQ(settings->agentMachineUID(), nullptr);

    EXPECT_EQ(settings->setAgentMachineUID(str("m-1")), kYResultOK);
    EXPECT_EQ(value(settings, "address"), "m-1" + kSuffix);
    EXPECT_EQ(utf8(settings->agentMachineUID()), "m-1");
    EXPECT_FALSE(settings->dictionary()->objectForKey(str("agent.machineUID")));
    EXPECT_TRUE(settings->macAddress()) << "only the address is rewritten";

    // Nothing that names a machine leaves no address behind (the check of the entry reports it).
    for (YSmartPtr<YObject> bad : {YSmartPtr<YObject>(), YSmartPtr<YObject>(YString::string()),
                                   YSmartPtr<YObject>(YNumber::numberWithInt(7))}) {
        settings->setAgentMachineUID(str("m-1"));
        settings->setValueForKey(bad, str("agent.machineUID"));
        EXPECT_FALSE(settings->address());
        EXPECT_FALSE(settings->agentMachineUID());
    }

    YSmartPtr<RFBServerSettings> cloud =
        RFBServerSettings::cloudSettingsWithType(str("connectionTypeVNC"), str("Home"), str("m-9"));
    EXPECT_EQ(value(cloud, "address"), "m-9" + kSuffix);
    EXPECT_TRUE(cloud->useCloud());
    EXPECT_EQ(utf8(cloud->displayAddress()), "m-9");
}

TEST_F(RFBServerSettingsTest, AddressChangesForgetTheWakeOnLANAddress)
{
    YSmartPtr<YData> mac = YData::dataWithBytes("\x01\x02\x03\x04\x05\x06", 6);
    YSmartPtr<RFBServerSettings> settings = vnc("pc.local");
    settings->setMacAddress(mac);
    settings->setAddress(str("pc.local"));
    EXPECT_TRUE(settings->macAddress());
    settings->setAddress(str("other.local"));
    EXPECT_FALSE(settings->macAddress());

    // With an SSH host entry the tunnel host counts instead of the address.
    settings->setMacAddress(mac);
    settings->dictionary()->setObjectForKey(str("ssh-1"), str("ssh.tunnelUID"));
    settings->setAddress(str("third.local"));
    EXPECT_TRUE(settings->macAddress());
    settings->setSSHTunnelHost(str("gw.local"));
    EXPECT_TRUE(settings->macAddress());
    settings->setSSHTunnelHost(nullptr);
    EXPECT_FALSE(settings->macAddress());
}

std::string plistKeys(const YData* data)
{
    return halvane::test::trimmed(
        halvane::test::runPython("import plistlib, sys\n"
                                 "d = plistlib.load(open(sys.argv[1], \"rb\"), fmt=plistlib.FMT_BINARY)\n"
                                 "print(\",\".join(sorted(d.keys())))\n",
                                 bytesOf(data)));
}

TEST_F(RFBServerSettingsTest, KeyListsFollowTheirOrderAndTheFilesHoldNoSecret)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<RFBServerSettings> settings = vnc("pc.local");
    settings->setUseSSHTunnel(true);
    settings->setSSHTunnelUsername(str("me"));
    settings->setSSHTunnelPassword(str("tunnel-secret"));
    settings->setValueForKey(str("vnc-secret"), str("vncPassword"));
    settings->dictionary()->setObjectForKey(str("/home/me/.ssh/id"), str("ssh.tunnelPrivateKeyPath"));
    settings->dictionary()->setObjectForKey(YData::dataWithBytes("KEY", 3),
                                            str("ssh.tunnelPrivateKeyPathContent"));
    settings->setValueForKey(str("kiosk-secret"), str("kiosk.masterPassword"));

    auto joined = [](const YArray* keys) {
        std::string result;
        for (uint64_t i = 0; i < keys->count(); ++i)
            result += (i ? "," : "") + utf8(YCastPtr<YString>(keys->objectAtIndex(i)));
        return result;
    };
    EXPECT_EQ(joined(settings->sharedKeys()),
              "connectionType,categories,serverUid,name,address,port,ssh.tunnelNeedStoreAuth,ssh.useTunnel,"
              "ssh.tunnelHost,ssh.tunnelPort,ssh.tunnelUsername,ssh.tunnelUID,agent.useAgentKind,agent.port,"
              "privacy.storeThumbnail");
    EXPECT_EQ(joined(settings->deviceKeys()),
              "generic.appSpecificSettings,macAddress,hideLocalCursor,alwaysShowCursor,vnc.needStoreAuth,"
              "ssh.tunnelAuthType");
    settings->setSSHTunnelAuthType(str("ssh.tunnelAuthType.publickey"));
    EXPECT_EQ(joined(settings->deviceKeys()),
              "generic.appSpecificSettings,macAddress,hideLocalCursor,alwaysShowCursor,vnc.needStoreAuth,"
              "ssh.tunnelAuthType,ssh.tunnelPrivateKeyPath");
    {
        CloudForbidden forbidden;
        EXPECT_FALSE(settings->sharedKeys()->containsObject(str("agent.useAgentKind")));
        EXPECT_FALSE(settings->sharedKeys()->containsObject(str("agent.port")));
    }
    EXPECT_TRUE(settings->sharedKeys()->containsObject(str("agent.port")));

    EXPECT_EQ(
        plistKeys(settings->sharedKeysData()),
        "address,agent.useAgentKind,connectionType,name,privacy.storeThumbnail,serverUid,ssh.tunnelUsername,"
        "ssh.useTunnel");
    EXPECT_EQ(plistKeys(settings->deviceKeysData()),
              "alwaysShowCursor,hideLocalCursor,ssh.tunnelAuthType,ssh.tunnelPrivateKeyPath");
    for (const YSmartPtr<YData>& data : {settings->sharedKeysData(), settings->deviceKeysData()}) {
        std::string bytes(reinterpret_cast<const char*>(data->bytes()), data->length());
        for (const char* secret : {"tunnel-secret", "vnc-secret", "kiosk-secret", "KEY"})
            EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
    }
}

TEST_F(RFBServerSettingsTest, EntryFromAScan)
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str("Mac"), str("mac.local"));
    struct Case {
        const char* type;
        int64_t port;
        const char* name;
        bool screenKind;
    };
    for (const Case& c :
         {Case{"connectionTypeVNC", 5901, "Mac (VNC)", true},
          Case{"connectionTypeRDP", 3390, "Mac (RDP)", false}, Case{"connectionTypeSSH", 22, "Mac", false}}) {
        YSmartPtr<HVServerInfoConnection> offer = YMake<HVServerInfoConnection>(str(c.type), c.port, 0, 0);
        YSmartPtr<RFBServerSettings> settings = RFBServerSettings::settingsFromScan(info, offer, true);
        ASSERT_TRUE(settings) << c.type;
        EXPECT_EQ(value(settings, "name"), c.name);
        EXPECT_EQ(value(settings, "address"), "mac.local");
        EXPECT_EQ(value(settings, "connectionType"), c.type);
        EXPECT_EQ(YCastPtr<TestScreenSettings>(settings.get()) != nullptr, c.screenKind);
        EXPECT_EQ(settings->scannedServerInfo().get(), info.get());
        EXPECT_EQ(settings->scannedServerInfoConnection().get(), offer.get());
        EXPECT_FALSE(settings->useCloud());
    }
    EXPECT_EQ(utf8(RFBServerSettings::settingsFromScan(info, nullptr, true)->connectionType()),
              "connectionTypeUnknown");
    EXPECT_FALSE(RFBServerSettings::settingsFromScan(
        info, YMake<HVServerInfoConnection>(str("connectionTypeFTP"), 21, 0, 0), false));

    YSmartPtr<HVServerInfo> cloud = HVServerInfo::create(str("PC"), str(("m-3" + kSuffix).c_str()));
    YSmartPtr<RFBServerSettings> hvp = RFBServerSettings::settingsFromScan(
        cloud, YMake<HVServerInfoConnection>(str("connectionTypeHVP"), 5999, 0, 0), true);
    EXPECT_EQ(value(hvp, "name"), "PC (VESK)");
    EXPECT_EQ(utf8(hvp->agentMachineUID()), "m-3");
    EXPECT_TRUE(hvp->useCloud());
}

TEST_F(RFBServerSettingsTest, AddressAndLabelsShownInLists)
{
    YSmartPtr<RFBServerSettings> settings = vnc(nullptr);
    EXPECT_EQ(utf8(settings->displayAddress()), "<unknown address>");
    settings->setAddress(str("pc.local"));
    EXPECT_EQ(utf8(settings->displayAddress()), "pc.local");
    settings->setAgentKind(str("agent.useLocal"));
    EXPECT_EQ(utf8(settings->shortTypeLabel()), "VNC+A");
    settings->setAddress(nullptr);
    EXPECT_EQ(settings->displayAddress(), nullptr);
    settings->setAgentKind(str("agent.somethingElse"));
    EXPECT_EQ(utf8(settings->displayAddress()), "");
    settings->setAddress(str("Mac-Mini.1234567.members.btmm.icloud.com."));
    EXPECT_EQ(utf8(settings->displayAddress()), "Mac-Mini (iCloud)");

    YSmartPtr<RFBServerSettings> labelled = vnc("pc.local");
    struct Case {
        int32_t port;
        const char* label;
    };
    for (const Case& c : {Case{5901, "VNC:5901"}, Case{5900, "VNC"}, Case{0, "VNC"}}) {
        labelled->setPort(c.port);
        EXPECT_EQ(utf8(labelled->shortTypeLabel()), c.label);
    }
    labelled->setPort(5901);
    labelled->dictionary()->setObjectForKey(str("ssh-1"), str("ssh.tunnelUID"));
    EXPECT_EQ(utf8(labelled->shortTypeLabel()), "VNC+SSH");

    EXPECT_EQ(utf8(RFBServerSettings::settingsWithType(str("connectionTypeSSH"), nullptr, nullptr)
                       ->shortTypeLabel()),
              "SSH");
    YSmartPtr<RFBServerSettings> rdp =
        RFBServerSettings::settingsWithType(str("connectionTypeRDP"), nullptr, nullptr);
    EXPECT_EQ(utf8(rdp->shortTypeLabel()), "RDP");
    rdp->dictionary()->setObjectForKey(str("gw-1"), str("rdpTsg.UID"));
    EXPECT_EQ(utf8(rdp->shortTypeLabel()), "RDP+RDG");
    YSmartPtr<RFBServerSettings> hvp =
        RFBServerSettings::settingsWithType(str("connectionTypeHVP"), nullptr, nullptr);
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str("PC"), str("pc"));
    info->setHvpFileTransfer(true);
    hvp->setScannedServerInfo(info);
    EXPECT_EQ(utf8(hvp->shortTypeLabel()), "VESK FT");
    EXPECT_EQ(RFBServerSettings::settingsWithType(str("connectionTypeUnknown"), nullptr, nullptr)
                  ->shortTypeLabels()
                  ->count(),
              0u);
}

TEST_F(RFBServerSettingsTest, EffectiveHostOS)
{
    YSmartPtr<RFBServerSettings> settings = vnc("pc.local");
    EXPECT_EQ(utf8(settings->effectiveHostOS()), "other");
    settings->setValueForKey(str("linux"), str("hostOS"));
    EXPECT_EQ(utf8(settings->effectiveHostOS()), "linux");
    // An RDP computer is not taken for Windows (xrdp serves Linux desktops): its system is the one
    // chosen, or unknown.
    YSmartPtr<RFBServerSettings> rdp = RFBServerSettings::settingsWithType(str("connectionTypeRDP"), nullptr, nullptr);
    EXPECT_EQ(utf8(rdp->effectiveHostOS()), "other");
    EXPECT_EQ(utf8(rdp->hostOSDescription()), "");
    rdp->setValueForKey(str("linux"), str("hostOS"));
    EXPECT_EQ(utf8(rdp->effectiveHostOS()), "linux");
    EXPECT_EQ(utf8(rdp->hostOSDescription()), "Linux");

    // A cloud record's system word wins over the stored system.
    YSmartPtr<HVServerInfo> cloud = HVServerInfo::create(str("PC"), str(("m-1" + kSuffix).c_str()));
    cloud->setOs(str("macOS"));
    settings->setScannedServerInfo(cloud);
    EXPECT_EQ(utf8(settings->effectiveHostOS()), "macosx");

    settings->setValueForKey(str("other"), str("hostOS"));
    YSmartPtr<HVServerInfo> found = HVServerInfo::create(str("PC"), str("pc.local"));
    settings->setScannedServerInfo(found);
    EXPECT_EQ(utf8(settings->effectiveHostOS()), "other");
    found->connections()->addObject(YMake<HVServerInfoConnection>(str("connectionTypeVNC"), 5900, 3, 889));
    EXPECT_EQ(utf8(settings->effectiveHostOS()), "macosx");
    found->connections()->insertObjectAtIndex(
        YMake<HVServerInfoConnection>(str("connectionTypeRDP"), 3389, 0, 0), 0);
    EXPECT_EQ(utf8(settings->effectiveHostOS()), "macosx");
    found->connections()->removeObjectAtIndex(1);
    EXPECT_EQ(utf8(settings->effectiveHostOS()), "other");
    found->setOs(str("windows"));
    EXPECT_EQ(utf8(settings->effectiveHostOS()), "windows");
    found->setOs(str("linux"));
    EXPECT_EQ(utf8(settings->effectiveHostOS()), "linux");
}

TEST_F(RFBServerSettingsTest, URLParametersSetTheTunnelAndTheKioskSwitches)
{
    YSmartPtr<RFBServerSettings> settings = vnc("pc.local");
    settings->applyURLParameters(
        YDictionary::dictionaryWithObjectForKey(str("gw.local"), str("sshTunnelHost")));
    EXPECT_FALSE(settings->dictionary()->objectForKey(str("ssh.tunnelHost")));
    EXPECT_FALSE(settings->dictionary()->objectForKey(str("ssh.useTunnel")));

    YSmartPtr<YMutableDictionary> parameters = YMutableDictionary::dictionary();
    parameters->setObjectForKey(str("me"), str("sshTunnelUsername"));
    parameters->setObjectForKey(str("gw.local"), str("sshTunnelHost"));
    parameters->setObjectForKey(str("2222"), str("sshTunnelPort"));
    parameters->setObjectForKey(str("pw"), str("sshTunnelPassword"));
    parameters->setObjectForKey(str("master"), str("masterPassword"));
    parameters->setObjectForKey(str("1"), str("fitAndLockScreen"));
    parameters->setObjectForKey(str("yes"), str("keepWIFI"));
    parameters->setObjectForKey(YNumber::numberWithInt(1), str("showToolbar"));
    settings->applyURLParameters(parameters);
    EXPECT_TRUE(settings->boolForKey(str("ssh.useTunnel")));
    EXPECT_EQ(settings->intForKey(str("ssh.tunnelPort")), 2222);
    EXPECT_EQ(value(settings, "ssh.tunnelUsername"), "me");
    EXPECT_EQ(value(settings, "ssh.tunnelHost"), "gw.local");
    EXPECT_EQ(value(settings, "ssh.tunnelAuthType"), "ssh.tunnelAuthType.passwordOrInteractive");
    EXPECT_EQ(value(settings, "ssh.tunnelPassword"), "pw");
    EXPECT_EQ(value(settings, "kiosk.masterPassword"), "master");
    EXPECT_TRUE(settings->boolForKey(str("kiosk.fitAndLockScreen")));
    EXPECT_TRUE(settings->dictionary()->numberForKey(str("kiosk.keepWIFI")));
    EXPECT_FALSE(settings->boolForKey(str("kiosk.keepWIFI")));
    EXPECT_TRUE(settings->boolForKey(str("kiosk.iOSShowToolbar")));
    EXPECT_FALSE(settings->sharedKeysDictionary()->objectForKey(str("kiosk.fitAndLockScreen")));

    // No port gives 22; a port that is no number counts as none.
    YSmartPtr<RFBServerSettings> plain = vnc("pc.local");
    YSmartPtr<YMutableDictionary> noPort = YMutableDictionary::dictionary();
    noPort->setObjectForKey(str("me"), str("sshTunnelUsername"));
    noPort->setObjectForKey(YNumber::numberWithInt(2222), str("sshTunnelPort"));
    plain->applyURLParameters(noPort);
    EXPECT_EQ(plain->intForKey(str("ssh.tunnelPort")), 22);
}

TEST_F(RFBServerSettingsTest, CopyIsIndependentAndDescriptionMasksSecrets)
{
    YSmartPtr<RecordingKeychain> keychain = YMake<RecordingKeychain>();
    YSmartPtr<RFBServerSettings> settings = vnc("pc.local");
    settings->setCredentialStore(keychain);
    settings->setValueForKey(str("vnc-secret"), str("vncPassword"));
    settings->setCloudConnectToken(str("token-secret"));

    YSmartPtr<RFBServerSettings> copy = RFBServerSettings::copyOf(settings);
    ASSERT_TRUE(YCastPtr<TestScreenSettings>(copy.get()));
    EXPECT_NE(copy.get(), settings.get());
    EXPECT_NE(copy->dictionary(), settings->dictionary());
    EXPECT_EQ(copy->credentialStore(), keychain.get());
    EXPECT_TRUE(copy->credentialsChanged()) << "the copy holds a secret that no item has";
    EXPECT_TRUE(copy->isEqual(settings));
    copy->setAddress(str("elsewhere.local"));
    EXPECT_EQ(value(settings, "address"), "pc.local");
    EXPECT_FALSE(copy->isEqual(settings));
    EXPECT_FALSE(settings->isEqual(YString::string()));

    std::string text = utf8(settings->description());
    EXPECT_EQ(text.rfind("RFBServerSettings ", 0), 0u) << text;
    EXPECT_NE(text.find("pc.local"), std::string::npos);
    for (const char* secret : {"vnc-secret", "token-secret"})
        EXPECT_EQ(text.find(secret), std::string::npos);
}

TEST_F(RFBServerSettingsTest, DisplayIndexFollowsTheActiveDisplay)
{
    // The base has no displays.
    YSmartPtr<RFBServerSettings> settings = vnc("pc.local");
    EXPECT_EQ(settings->activeDisplayIndex(), 0);
    settings->setActiveDisplayIndex(3);
    EXPECT_EQ(settings->activeDisplayID(), 0);
}

} // namespace
