// The TV form of server entries, compared with lists written down from the form's layout.

#include "Engine/ServerList/HVTVModel.h"

#include "Engine/ServerList/FormModelTestSupport.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using form_model_test::entry;
using form_model_test::flag;
using form_model_test::join;
using form_model_test::Lines;
using form_model_test::linesOf;
using form_model_test::number;
using form_model_test::section;
using form_model_test::str;
using form_model_test::text;

Lines tvForm(HVSettingsModel* settings)
{
    return linesOf(settings->formItems(str("settingsModelKind.tvOS"), nullptr));
}

const char* const kTVMachineUID =
    "string:agent.machineUID:::|isDisabled=true|localizedTitle=Computer ID|promptValue=computer ID";

TEST(HVTVModel, VNCEntries)
{
    const Lines vncRows = {
        "key:port",
        "key:privacy.storeThumbnail",
        "sectionHeader:Authentication:0::",
        "key:securityType",
        "key:vncPassword",
        "sectionHeader:VNC Settings:0::",
        "key:serverType",
        "key:generic.preferredEncodings",
        "key:generic.preferredBpp",
        "key:hideLocalCursor",
    };
    YSmartPtr<RFBSettings> direct = entry<RFBSettings>(
        "connectionTypeVNC", {{"serverType", text("x11vnc")}, {"securityType", number(2)}});
    EXPECT_EQ(tvForm(direct),
              join({{"sectionHeader:Connection:0::", "key:name", "key:agent.useAgentKind", "key:address"},
                    vncRows,
                    {"sectionHeader:SSH Tunnel:0:ssh:", "sshServer:ssh.tunnelUID:::"}}));

    // Through the cloud the computer ID is shown but cannot be edited; no tunnel.
    YSmartPtr<RFBSettings> cloud =
        entry<RFBSettings>("connectionTypeVNC", {{"serverType", text("x11vnc")},
                                                 {"securityType", number(2)},
                                                 {"agent.useAgentKind", text("agent.useCloud")}});
    EXPECT_EQ(tvForm(cloud),
              join({{"sectionHeader:Connection:0::", "key:name", "key:agent.useAgentKind", kTVMachineUID},
                    vncRows}));

    // With the cloud forbidden, a local-agent entry shows no agent rows and no address.
    server_list_test::CloudForbidden forbidden;
    YSmartPtr<RFBSettings> local =
        entry<RFBSettings>("connectionTypeVNC", {{"serverType", text("x11vnc")},
                                                 {"securityType", number(2)},
                                                 {"agent.useAgentKind", text("agent.useLocal")}});
    EXPECT_EQ(tvForm(local), join({{"sectionHeader:Connection:0::", "key:name"}, vncRows}));
}

const char* const kTVAutofitHint = "hint:Note: Autofit and Desktop Scale are only available on non-server "
                                   "Windows editions starting from 8.1:::";

TEST(HVTVModel, RDPEntries)
{
    YSmartPtr<RDPSettings> plain = entry<RDPSettings>("connectionTypeRDP");
    EXPECT_EQ(tvForm(plain),
              (Lines{
                  "sectionHeader:Connection:0::",
                  "key:name",
                  "key:agent.useAgentKind",
                  "key:address",
                  "key:rdp.port",
                  "key:privacy.storeThumbnail",
                  "sectionHeader:Authentication:0::",
                  "key:rdp.username",
                  "key:rdp.password",
                  "key:rdp.domain",
                  "sectionHeader:Desktop:0::",
                  "key:rdp.desktopSizeProfile",
                  "key:rdp.desktopScaleProfile",
                  kTVAutofitHint,
                  "sectionHeader:Performance:0::",
                  "key:rdp.performanceProfile",
                  "key:rdp.compression",
                  "key:rdp.colorDepth",
                  "key:rdp.enableEGFX",
                  "sectionHeader:Audio:0::",
                  "key:rdp.redirectSound",
                  "sectionHeader:SSH Tunnel:0:ssh:",
                  "sshServer:ssh.tunnelUID:::",
                  "sectionHeader:RD Gateway:0::",
                  "rdGatewayUID:rdpTsg.UID:::",
                  "sectionHeader:Advanced:0::",
                  "key:rdp.consoleSession",
                  "key:rdp.alternateShell",
                  "key:rdp.shellWorkingDirectory",
                  "hint:Startup and console options are only available on Windows Server versions:::",
              }));

    // The custom profiles: the codec switches belong to the custom performance profile, and
    // RemoteFX's mode is listed even with RemoteFX off.
    YSmartPtr<RDPSettings> custom = entry<RDPSettings>(
        "connectionTypeRDP", {{"rdp.desktopSizeProfile", text("rdp.desktopSizeProfileCustom")},
                              {"rdp.performanceProfile", text("rdp.performanceProfileCustom")},
                              {"ssh.tunnelUID", text("T1")}});
    Lines form = tvForm(custom);
    EXPECT_EQ(section(form, "sectionHeader:Desktop:0::", "sectionHeader:Audio"),
              (Lines{
                  "sectionHeader:Desktop:0::",     "key:rdp.desktopSizeProfile",
                  "key:rdp.desktopWidth",          "key:rdp.desktopHeight",
                  "key:rdp.desktopScaleProfile",   kTVAutofitHint,
                  "sectionHeader:Performance:0::", "key:rdp.performanceProfile",
                  "key:rdp.compression",           "key:rdp.colorDepth",
                  "key:rdp.enableWallpaper",       "key:rdp.enableFullWindowDrag",
                  "key:rdp.enableMenuAnimations",  "key:rdp.enableTheming",
                  "key:rdp.enableCursorShadow",    "key:rdp.enableCursorSettings",
                  "key:rdp.enableFontSmoothing",   "key:rdp.enableDesktopComposition",
                  "key:rdp.enableNSCodec",         "key:rdp.enableRemoteFX",
                  "key:rdp.RemoteFXMode",          "key:rdp.enableEGFX",
              }));
    // A stored tunnel in use disables the gateway choice, and a hint says why.
    EXPECT_EQ(section(form, "sectionHeader:SSH Tunnel:0:ssh:", "sectionHeader:Advanced"),
              (Lines{"sectionHeader:SSH Tunnel:0:ssh:", "sshServer:ssh.tunnelUID:::",
                     "sectionHeader:RD Gateway:0::", "rdGatewayUID:rdpTsg.UID:::|isDisabled=true",
                     "hint:You can only use RD Gateway if SSH tunnel is disabled:::"}));

    YSmartPtr<RDPSettings> gateway =
        entry<RDPSettings>("connectionTypeRDP", {{"rdp.tsgEnabled", flag(true)}});
    EXPECT_EQ(section(tvForm(gateway), "sectionHeader:SSH Tunnel:0:ssh:", "sectionHeader:Advanced"),
              (Lines{"sectionHeader:SSH Tunnel:0:ssh:", "sshServer:ssh.tunnelUID:::|isDisabled=true",
                     "hint:You can only use SSH tunnel if RD Gateway is disabled:::",
                     "sectionHeader:RD Gateway:0::", "rdGatewayUID:rdpTsg.UID:::"}));

    // Without the agent kind none there is neither selector.
    YSmartPtr<RDPSettings> agent =
        entry<RDPSettings>("connectionTypeRDP", {{"agent.useAgentKind", text("agent.useLocal")}});
    Lines agentForm = tvForm(agent);
    EXPECT_EQ(section(agentForm, "sectionHeader:Connection:0::", "key:rdp.port"),
              (Lines{"sectionHeader:Connection:0::", "key:name", "key:agent.useAgentKind", "key:address",
                     "key:agent.port"}));
    EXPECT_EQ(section(agentForm, "sectionHeader:Audio:0::", "hint"),
              (Lines{"sectionHeader:Audio:0::", "key:rdp.redirectSound", "sectionHeader:Advanced:0::",
                     "key:rdp.consoleSession", "key:rdp.alternateShell", "key:rdp.shellWorkingDirectory"}));
}

TEST(HVTVModel, AnHVPEntryHasOnlyTheConnectionHeader)
{
    YSmartPtr<HVPSettings> direct = entry<HVPSettings>("connectionTypeHVP", {{"hvp.authType", number(5)}});
    EXPECT_EQ(tvForm(direct),
              (Lines{
                  "sectionHeader:Connection:0::",
                  "key:name",
                  "key:address",
                  "key:hvp.port",
                  "key:privacy.storeThumbnail",
                  "key:hvp.authType",
                  "password:hvp.password:::|localizedTitle=Access Code|promptValue=access code",
                  "key:hvp.qualityLevel",
                  "bool:hvp.enableScaling:::|localizedTitle=Server Scaling",
                  "bool:hvp.enableSound:::|localizedTitle=Redirect Sound",
                  "key:hideLocalCursor",
                  "key:alwaysShowCursor",
              }));

    YSmartPtr<HVPSettings> cloud = entry<HVPSettings>(
        "connectionTypeHVP", {{"hvp.authType", number(6)}, {"agent.useAgentKind", text("agent.useCloud")}});
    EXPECT_EQ(tvForm(cloud), (Lines{
                                 "sectionHeader:Connection:0::",
                                 "key:name",
                                 kTVMachineUID,
                                 "key:privacy.storeThumbnail",
                                 "key:hvp.authType",
                                 "key:hvp.username",
                                 "password:hvp.password:::|localizedTitle=Password|promptValue=password",
                                 "key:hvp.qualityLevel",
                                 "bool:hvp.enableScaling:::|localizedTitle=Server Scaling",
                                 "bool:hvp.enableSound:::|localizedTitle=Redirect Sound",
                                 "key:hideLocalCursor",
                                 "key:alwaysShowCursor",
                             }));
}

TEST(HVTVModel, OtherTypesAndCloudComputers)
{
    YSmartPtr<RFBServerSettings> ssh = entry<RFBServerSettings>("connectionTypeSSH");
    EXPECT_EQ(tvForm(ssh),
              (Lines{"sectionHeader:Connection:0::", "key:name", "key:agent.useAgentKind", "key:address"}));

    YSmartPtr<HVCloudSettings> cloud = YMake<HVCloudSettings>(nullptr, nullptr, nullptr);
    EXPECT_EQ(tvForm(cloud).size(), 0u);
    EXPECT_EQ(ssh->formItems(str("settingsModelKind.TV"), nullptr)->count(), 0u);
}

} // namespace
