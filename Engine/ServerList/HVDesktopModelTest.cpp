// The desktop form of server entries and cloud computers, asked for through the entries as the
// settings sheet and the viewer do, compared with lists written down from the form's layout.

#include "Engine/ServerList/HVDesktopModel.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/FormModelTestSupport.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using form_model_test::entry;
using form_model_test::flag;
using form_model_test::join;
using form_model_test::Lines;
using form_model_test::linesOf;
using form_model_test::Names;
using form_model_test::number;
using form_model_test::section;
using form_model_test::str;
using form_model_test::text;
using form_model_test::Values;

Lines desktopForm(HVSettingsModel* settings, const char* kind = "settingsModelKind.Desktop",
                  const Names& names = {})
{
    return linesOf(settings->formItems(str(kind), nullptr), names);
}

const Lines kDesktopHead = {
    "sectionHeader:Connection:0:computer:",
    "sectionHint:Basic connection settings::computer:",
    "key:name",
    "key:categories",
    "key:privacy.storeThumbnail",
};

const char* const kMachineUID =
    "string:agent.machineUID:::|localizedTitle=Computer ID|promptValue=computer ID";

// The rows after the head's thumbnail key, by agent kind and policy; an HVP entry never shows
// the agent kind.
Lines desktopAgentRows(const std::string& agent, bool cloudAllowed, bool hvp)
{
    Lines kind = hvp ? Lines{} : Lines{"key:agent.useAgentKind"};
    if (agent == "agent.useAgentNone")
        return cloudAllowed ? join({kind, {"key:address"}}) : Lines{"key:address"};
    if (!cloudAllowed) return {};
    if (agent == "agent.useLocal") return join({kind, {"key:address", "key:agent.port"}});
    return join({kind, {kMachineUID}});
}

// A VNC entry of server type "x11vnc" with a VNC password.
Lines desktopVNCRows(bool agentNone)
{
    Lines before = {
        "key:port",
        "sectionHeader:VNC:0::",
        "sectionHeader:Authentication:1:authentication:",
        "sectionHint:VNC authentication scheme::authentication:",
        "key:securityType",
        "key:vncPassword",
    };
    Lines tunnel = {"sectionHeader:SSH Tunnel:0:ssh:", "sshServer:ssh.tunnelUID:::"};
    Lines after = {
        "sectionHeader:Settings:1:settings:", "key:serverType",      "key:generic.preferredEncodings",
        "key:generic.preferredBpp",           "key:hideLocalCursor",
    };
    return agentNone ? join({before, tunnel, after}) : join({before, after});
}

const char* const kAutofitHint = "hint:Note: Autofit and Desktop Scale are only available on non-server "
                                 "Windows editions starting from 8.1:::";
const char* const kStartupHint = "hint:Note: startup options are only available on Windows Server:::";

// An RDP entry with its defaults: autofit, automatic performance, no RemoteFX, no folders.
Lines desktopRDPRows(bool agentNone)
{
    Lines before = {
        "key:rdp.port",
        "sectionHeader:RDP:0::",
        "sectionHeader:Authentication:1:authentication:",
        "sectionHint:RDP authentication parameters::authentication:",
        "key:rdp.username",
        "key:rdp.password",
        "key:rdp.domain",
    };
    Lines gateway = {
        "sectionHeader:Gateway:1:rdg:",
        "sectionHint:Select either SSH tunnel or RD gateway::rdg:",
        "sshServer:ssh.tunnelUID:::",
        "rdGatewayUID:rdpTsg.UID:::",
    };
    Lines after = {
        "sectionHeader:Settings:1:settings:",
        "key:rdp.desktopSizeProfile",
        "key:rdp.desktopScaleProfile",
        kAutofitHint,
        "key:rdp.consoleSession",
        "key:rdp.redirectSound",
        "key:rdp.redirectSoundRecording",
        "key:rdp.redirectPrinters",
        "key:rdp.redirectFilesMode",
        "sectionHeader:Performance:1:performance:",
        "sectionHint:Settings which affect the performance of your RDP connection::performance:",
        "key:rdp.performanceProfile",
        "key:rdp.compression",
        "key:rdp.colorDepth",
        "key:rdp.enableNSCodec",
        "key:rdp.enableRemoteFX",
        "key:rdp.enableEGFX",
        "sectionHeader:Startup:1:startup:",
        "key:rdp.alternateShell",
        "key:rdp.shellWorkingDirectory",
        kStartupHint,
    };
    return agentNone ? join({before, gateway, after}) : join({before, after});
}

// The VESK sections of an entry whose authentication type asks for nothing, named `submodel`.
Lines desktopHVPSection(const std::string& submodel, const Lines& credentials = {})
{
    return join({{
                     "sectionHeader:VESK:0::" + submodel,
                     "sectionHeader:Authentication:1:authentication:" + submodel,
                     "sectionHint:VESK authentication scheme::authentication:",
                     "key:hvp.authType",
                 },
                 credentials,
                 {
                     "sectionHeader:Settings:1:settings:" + submodel,
                     "key:hvp.qualityLevel",
                     "bool:hvp.enableSound:::|localizedTitle=Enable Remote Sound",
                     "bool:hvp.enablePrinting:::|localizedTitle=Enable Remote Printing",
                     "key:hvp.keyboardMode",
                     "key:hideLocalCursor",
                     "key:alwaysShowCursor",
                 }});
}

YSmartPtr<RFBServerSettings> desktopEntry(const std::string& type, const char* agent)
{
    Values values = {{"agent.useAgentKind", text(agent)}};
    if (type == "connectionTypeVNC") {
        values.push_back({"serverType", text("x11vnc")});
        values.push_back({"securityType", number(2)});
        return entry<RFBSettings>(type.c_str(), values);
    }
    if (type == "connectionTypeRDP") return entry<RDPSettings>(type.c_str(), values);
    if (type == "connectionTypeHVP") return entry<HVPSettings>(type.c_str(), values);
    return entry<RFBServerSettings>(type.c_str(), values);
}

TEST(HVDesktopModel, ServerFormsOfEveryTypeAgentKindAndPolicy)
{
    const char* const types[] = {"connectionTypeVNC", "connectionTypeRDP", "connectionTypeHVP",
                                 "connectionTypeSSH"};
    const char* const agents[] = {"agent.useAgentNone", "agent.useLocal", "agent.useCloud"};
    for (bool cloudAllowed : {true, false}) {
        std::optional<server_list_test::CloudForbidden> forbidden;
        if (!cloudAllowed) forbidden.emplace();
        for (const std::string type : types) {
            for (const std::string agent : agents) {
                SCOPED_TRACE(type + " " + agent + (cloudAllowed ? " cloud allowed" : " cloud forbidden"));
                bool none = agent == "agent.useAgentNone";
                Lines rows;
                if (type == "connectionTypeVNC") rows = desktopVNCRows(none);
                if (type == "connectionTypeRDP") rows = desktopRDPRows(none);
                if (type == "connectionTypeHVP")
                    rows = join({none ? Lines{"key:hvp.port"} : Lines{}, desktopHVPSection("entry")});
                YSmartPtr<RFBServerSettings> settings = desktopEntry(type, agent.c_str());
                Lines expected = join(
                    {kDesktopHead, desktopAgentRows(agent, cloudAllowed, type == "connectionTypeHVP"), rows});
                EXPECT_EQ(desktopForm(settings, "settingsModelKind.Desktop", {{settings.get(), "entry"}}),
                          expected);
            }
        }
    }
}

TEST(HVDesktopModel, LiveKindChangesOnlyTheVNCSettingsSubsection)
{
    YSmartPtr<RFBSettings> apple =
        entry<RFBSettings>("connectionTypeVNC", {{"serverType", text("apple")},
                                                 {"securityType", number(30)},
                                                 {"clipboard.isAutoSyncAvailable", flag(true)},
                                                 {"apple.displayTypeSupported", flag(true)}});
    Lines desktop = desktopForm(apple);
    Lines live = desktopForm(apple, "settingsModelKind.Live");
    const std::string settingsHeader = "sectionHeader:Settings:1:settings:";
    EXPECT_EQ(section(desktop, settingsHeader, "sectionHeader"),
              (Lines{settingsHeader, "key:serverType", "key:apple.encryptionMode", "key:apple.qualityLevel",
                     "key:apple.serverScalingEnabled", "key:hideLocalCursor"}));
    EXPECT_EQ(section(live, settingsHeader, "sectionHeader"),
              (Lines{settingsHeader, "key:apple.qualityLevel", "key:apple.serverScalingEnabled",
                     "key:apple.displayType", "key:clipboard.isAutoSyncEnabled", "key:hideLocalCursor"}));
    // Everything up to the Settings header is the same, Apple's credentials included.
    auto upToSettings = [&](const Lines& lines) {
        return Lines(lines.begin(), std::find(lines.begin(), lines.end(), settingsHeader));
    };
    EXPECT_EQ(upToSettings(desktop), upToSettings(live));
    EXPECT_EQ(section(desktop, "key:securityType", "sectionHeader"),
              (Lines{"key:securityType", "key:apple.username", "key:apple.password"}));

    // An RDP entry's form does not depend on the kind.
    YSmartPtr<RDPSettings> rdp = entry<RDPSettings>("connectionTypeRDP");
    EXPECT_EQ(desktopForm(rdp, "settingsModelKind.Live"), desktopForm(rdp));
}

TEST(HVDesktopModel, RDPRowsFollowTheProfilesAndTheTunnelOrGateway)
{
    YSmartPtr<RDPSettings> custom = entry<RDPSettings>(
        "connectionTypeRDP", {{"rdp.desktopSizeProfile", text("rdp.desktopSizeProfileCustom")},
                              {"rdp.performanceProfile", text("rdp.performanceProfileCustom")},
                              {"rdp.enableRemoteFX", flag(true)},
                              {"rdp.redirectFilesMode", text("rdp.redirectDisksMode.customFolder")}});
    Lines form = desktopForm(custom);
    EXPECT_EQ(section(form, "sectionHeader:Settings:1:settings:", "sectionHeader:Startup"),
              (Lines{
                  "sectionHeader:Settings:1:settings:",
                  "key:rdp.desktopSizeProfile",
                  "key:rdp.desktopWidth",
                  "key:rdp.desktopHeight",
                  "key:rdp.desktopScaleProfile",
                  kAutofitHint,
                  "key:rdp.consoleSession",
                  "key:rdp.redirectSound",
                  "key:rdp.redirectSoundRecording",
                  "key:rdp.redirectPrinters",
                  "key:rdp.redirectFilesMode",
                  "key:rdp.redirectDisksCustomFolder",
                  "sectionHeader:Performance:1:performance:",
                  "sectionHint:Settings which affect the performance of your RDP connection::performance:",
                  "key:rdp.performanceProfile",
                  "key:rdp.compression",
                  "key:rdp.colorDepth",
                  "key:rdp.enableWallpaper",
                  "key:rdp.enableFullWindowDrag",
                  "key:rdp.enableMenuAnimations",
                  "key:rdp.enableTheming",
                  "key:rdp.enableCursorShadow",
                  "key:rdp.enableCursorSettings",
                  "key:rdp.enableFontSmoothing",
                  "key:rdp.enableDesktopComposition",
                  "key:rdp.enableNSCodec",
                  "key:rdp.enableRemoteFX",
                  "key:rdp.RemoteFXMode",
                  "key:rdp.enableEGFX",
              }));
    // The RemoteApp keys and the connection type are placed by no model.
    for (const char* key : {"key:rdp.remoteAppMode", "key:connectionType"})
        EXPECT_EQ(std::find(form.begin(), form.end(), key), form.end()) << key;
    // An entry that an imported file or a link set to RemoteApp is told that it opens as a desktop.
    const std::string remoteAppHint =
        "hint:RemoteApp is not available here: this computer opens its whole desktop in one window:::";
    EXPECT_EQ(std::find(form.begin(), form.end(), remoteAppHint), form.end());
    YSmartPtr<RDPSettings> remoteApp = entry<RDPSettings>(
        "connectionTypeRDP", {{"rdp.remoteAppMode", flag(true)}, {"rdp.remoteAppProgram", text("notepad")}});
    EXPECT_EQ(section(desktopForm(remoteApp), "sectionHeader:Startup:1:startup:", "sectionHeader"),
              (Lines{"sectionHeader:Startup:1:startup:", "key:rdp.alternateShell", "key:rdp.shellWorkingDirectory",
                     kStartupHint, remoteAppHint}));

    struct Case {
        const char* what;
        Values values;
        Lines selectors;
    };
    const Case cases[] = {
        {"neither", {}, {"sshServer:ssh.tunnelUID:::", "rdGatewayUID:rdpTsg.UID:::"}},
        {"own tunnel",
         {{"ssh.useTunnel", flag(true)}},
         {"sshServer:ssh.tunnelUID:::", "rdGatewayUID:rdpTsg.UID:::|isDisabled=true"}},
        {"stored tunnel",
         {{"ssh.tunnelUID", text("T1")}},
         {"sshServer:ssh.tunnelUID:::", "rdGatewayUID:rdpTsg.UID:::|isDisabled=true"}},
        {"own gateway",
         {{"rdp.tsgEnabled", flag(true)}},
         {"sshServer:ssh.tunnelUID:::|isDisabled=true", "rdGatewayUID:rdpTsg.UID:::"}},
        {"stored gateway",
         {{"rdpTsg.UID", text("G1")}},
         {"sshServer:ssh.tunnelUID:::|isDisabled=true", "rdGatewayUID:rdpTsg.UID:::"}},
        {"both",
         {{"ssh.useTunnel", flag(true)}, {"rdpTsg.UID", text("G1")}},
         {"sshServer:ssh.tunnelUID:::|isDisabled=true", "rdGatewayUID:rdpTsg.UID:::|isDisabled=true"}},
        {"empty identifiers name nothing",
         {{"ssh.tunnelUID", text("")}, {"rdpTsg.UID", text("")}},
         {"sshServer:ssh.tunnelUID:::", "rdGatewayUID:rdpTsg.UID:::"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lines gateway = section(desktopForm(entry<RDPSettings>("connectionTypeRDP", c.values)),
                                "sectionHeader:Gateway:1:rdg:", "sectionHeader");
        // No hint says why a selector is disabled.
        EXPECT_EQ(gateway, join({{"sectionHeader:Gateway:1:rdg:",
                                  "sectionHint:Select either SSH tunnel or RD gateway::rdg:"},
                                 c.selectors}));
    }
}

TEST(HVDesktopModel, HVPCredentialFieldsFollowTheAuthenticationType)
{
    const Lines logon = {"key:hvp.username",
                         "password:hvp.password:::|localizedTitle=Password|promptValue=password"};
    struct Case {
        YSmartPtr<YObject> authType;
        Lines credentials;
    };
    const Case cases[] = {
        {number(-1), {}},
        {number(0), {}},
        {number(5), {"password:hvp.password:::|localizedTitle=Access Code|promptValue=access code"}},
        {number(6), logon},
        {number(3), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(form_model_test::fieldText(c.authType, {}));
        YSmartPtr<HVPSettings> hvp =
            entry<HVPSettings>("connectionTypeHVP", {{"hvp.authType", c.authType},
                                                     {"agent.useAgentKind", text("agent.useCloud")}});
        EXPECT_EQ(desktopForm(hvp, "settingsModelKind.Desktop", {{hvp.get(), "entry"}}),
                  join({kDesktopHead, {kMachineUID}, desktopHVPSection("entry", c.credentials)}));
    }
    // Without any authentication type (the plain entry has no default): the system logon.
    YSmartPtr<RFBServerSettings> plain = entry<RFBServerSettings>("connectionTypeHVP");
    EXPECT_EQ(desktopForm(plain, "settingsModelKind.Desktop", {{plain.get(), "entry"}}),
              join({kDesktopHead, {"key:address", "key:hvp.port"}, desktopHVPSection("entry", logon)}));
}

// An entry of a class no model knows: only what its keys tell.
class DesktopBareEntry : public HVCommonSettings {
public:
    YSmartPtr<YMutableArray> validate() override { return YMutableArray::array(); }
    YSmartPtr<YString> displayAddress() const override { return nullptr; }
    YSmartPtr<YArray> shortTypeLabels() const override { return nullptr; }
    YSmartPtr<YString> effectiveHostOS() const override { return nullptr; }
};

TEST(HVDesktopModel, UnknownKindsAndUnknownEntries)
{
    YSmartPtr<RFBSettings> vnc = entry<RFBSettings>("connectionTypeVNC");
    for (const char* kind : {"settingsModelKind.desktop", "settingsModelKind.Mac", ""})
        EXPECT_EQ(vnc->formItems(str(kind), nullptr)->count(), 0u) << kind;
    EXPECT_EQ(vnc->formItems(nullptr, nullptr)->count(), 0u);
    // The desktop model reads no options, whatever they are.
    EXPECT_EQ(linesOf(vnc->formItems(str("settingsModelKind.Desktop"), str("options"))), desktopForm(vnc));

    YSmartPtr<DesktopBareEntry> bare = YMake<DesktopBareEntry>();
    EXPECT_EQ(desktopForm(bare), join({kDesktopHead, {"key:agent.useAgentKind"}}));
    bare->setValueForKey(str("connectionTypeVNC"), str("connectionType"));
    bare->setValueForKey(str("agent.useAgentNone"), str("agent.useAgentKind"));
    EXPECT_EQ(desktopForm(bare), join({kDesktopHead,
                                       {
                                           "key:agent.useAgentKind",
                                           "key:address",
                                           "key:port",
                                           "sectionHeader:VNC:0::",
                                           "sectionHeader:Authentication:1:authentication:",
                                           "sectionHint:VNC authentication scheme::authentication:",
                                           "key:securityType",
                                           "sectionHeader:SSH Tunnel:0:ssh:",
                                           "sshServer:ssh.tunnelUID:::",
                                           "sectionHeader:Settings:1:settings:",
                                           "key:serverType",
                                           "key:hideLocalCursor",
                                       }}));
}

// Cloud computers, over a started server list that makes their subsettings.
class HVDesktopModelCloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sidebar_test::RecordingCloudScanner::install();
        list = sidebar_test::makeServerList();
        list->start();
    }

    YSmartPtr<HVCloudSettings> computer(const char* uid,
                                        std::initializer_list<std::pair<const char*, int64_t>> offers)
    {
        YSmartPtr<HVServerInfo> info =
            HVServerInfo::create(str("Office"), HVCloudDomain::addressForMachineUID(str(uid)));
        for (const auto& [type, port] : offers)
            info->addConnection(str(type), port);
        return HVCloudSettings::createFromServerInfo(info, list);
    }

    // The computer's subsetting of the offer with that index.
    static YSmartPtr<RFBServerSettings> subsetting(HVCloudSettings* cloud, uint64_t index)
    {
        auto* offer = YCastPtr<HVServerInfoConnection>(cloud->connections()->objectAtIndex(index));
        return cloud->subsettingForConnection(offer);
    }

    YSmartPtr<HVServerList> list;
};

const Lines kComputerSection = {
    "sectionHeader:Computer:0:computer:",
    "sectionHint:Basic computer parameters::computer:",
    "key:name",
    "key:categories",
    "key:privacy.storeThumbnail",
};

Lines cloudVNCGroup()
{
    return {
        "sectionHeader:VNC:0::vnc",
        "sectionHeader:Authentication:1:authentication:vnc",
        "sectionHint:VNC server port and authentication scheme::authentication:",
        "key:securityType",
        "key:vncPassword",
        "sectionHeader:Settings:1:settings:vnc",
        "key:serverType",
        "key:generic.preferredEncodings",
        "key:generic.preferredBpp",
        "key:hideLocalCursor",
    };
}

Lines cloudRDPGroup()
{
    return {
        "sectionHeader:RDP:0::rdp",
        "sectionHeader:Authentication:1:authentication:rdp",
        "sectionHint:RDP port and authentication. Domain is optional.::authentication:",
        "key:rdp.username",
        "key:rdp.password",
        "key:rdp.domain",
        "sectionHeader:Settings:1:settings:rdp",
        "key:rdp.desktopSizeProfile",
        "key:rdp.desktopScaleProfile",
        kAutofitHint,
        "key:rdp.consoleSession",
        "key:rdp.redirectSound",
        "key:rdp.redirectSoundRecording",
        "key:rdp.redirectPrinters",
        "key:rdp.redirectFilesMode",
        "sectionHeader:Performance:1:performance:rdp",
        "sectionHint:Settings which affect the performance of your RDP connection::performance:",
        "key:rdp.performanceProfile",
        "key:rdp.compression",
        "key:rdp.colorDepth",
        "key:rdp.enableNSCodec",
        "key:rdp.enableRemoteFX",
        "key:rdp.enableEGFX",
        "sectionHeader:Startup:1:startup:",
        "key:rdp.alternateShell",
        "key:rdp.shellWorkingDirectory",
        kStartupHint,
    };
}

TEST_F(HVDesktopModelCloudTest, AComputerWithoutConnectionsShowsOnlyItsComputerSection)
{
    YSmartPtr<HVCloudSettings> bare = computer("M1", {{"connectionTypeSSH", 22}});
    EXPECT_EQ(desktopForm(bare), kComputerSection);
    EXPECT_EQ(desktopForm(bare, "settingsModelKind.Live"), kComputerSection);
}

TEST_F(HVDesktopModelCloudTest, EachConnectionGetsItsGroupInTheComputersOrder)
{
    YSmartPtr<HVCloudSettings> cloud = computer(
        "M2", {{"connectionTypeVNC", 5900}, {"connectionTypeRDP", 3389}, {"connectionTypeHVP", 5850}});
    // The computer keeps its offers in the record's order: VESK first, then VNC and RDP.
    ASSERT_EQ(cloud->connections()->count(), 3u);
    YSmartPtr<RFBServerSettings> hvp = subsetting(cloud, 0);
    YSmartPtr<RFBServerSettings> vnc = subsetting(cloud, 1);
    YSmartPtr<RFBServerSettings> rdp = subsetting(cloud, 2);
    ASSERT_TRUE(YCastPtr<HVPSettings>(hvp.get()));
    ASSERT_TRUE(YCastPtr<RFBSettings>(vnc.get()));
    ASSERT_TRUE(YCastPtr<RDPSettings>(rdp.get()));
    vnc->setValueForKey(str("x11vnc"), str("serverType"));
    vnc->setValueForKey(YNumber::numberWithInt(2), str("securityType"));
    Names names = {{vnc.get(), "vnc"}, {rdp.get(), "rdp"}, {hvp.get(), "hvp"}};
    EXPECT_EQ(desktopForm(cloud, "settingsModelKind.Desktop", names),
              join({kComputerSection, desktopHVPSection("hvp"), cloudVNCGroup(), cloudRDPGroup()}));

    // A computer whose connection list names RDP before VNC: the groups follow that list. The
    // form makes and keeps the subsettings the computer lacks.
    YSmartPtr<HVCloudSettings> two =
        computer("M3", {{"connectionTypeVNC", 5900}, {"connectionTypeRDP", 3389}});
    YSmartPtr<YMutableArray> offers = YMutableArray::array();
    offers->addObject(two->connections()->objectAtIndex(1));
    offers->addObject(two->connections()->objectAtIndex(0));
    YSmartPtr<HVCloudSettings> reversed = YMake<HVCloudSettings>(two->dictionary(), offers, list);
    auto kept = [&](uint64_t index) {
        auto* offer = YCastPtr<HVServerInfoConnection>(reversed->connections()->objectAtIndex(index));
        return reversed->subsettingForKey(HVCloudSettings::subsettingsKey(offer));
    };
    ASSERT_FALSE(kept(0));
    desktopForm(reversed);
    ASSERT_TRUE(YCastPtr<RDPSettings>(kept(0).get()));
    ASSERT_TRUE(YCastPtr<RFBSettings>(kept(1).get()));
    kept(1)->setValueForKey(str("x11vnc"), str("serverType"));
    kept(1)->setValueForKey(YNumber::numberWithInt(2), str("securityType"));
    Names reversedNames = {{kept(0).get(), "rdp"}, {kept(1).get(), "vnc"}};
    EXPECT_EQ(desktopForm(reversed, "settingsModelKind.Desktop", reversedNames),
              join({kComputerSection, cloudRDPGroup(), cloudVNCGroup()}));
}

} // namespace
